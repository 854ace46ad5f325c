#include <windows.h>
#include <gtest/gtest.h>
#include <string>
#include "PEdit.h"
#include "TestDialog.h"
#include "resource.h"

namespace {

struct SetCase
{
    const wchar_t* definition;
    const wchar_t* allowed;   // every one of these is allowed
    const wchar_t* rejected;  // every one of these is rejected
};

class SetDefinition : public ::testing::TestWithParam<SetCase>
{};

TEST_P(SetDefinition, NamesExactlyItsCharacters)
{
    const SetCase& c = GetParam();
    PEdit field;
    field.SetCharacters(c.definition, true);
    for (const wchar_t* p = c.allowed; *p; ++p)
        EXPECT_TRUE(field.IsAllowed(*p)) << "U+" << std::hex << static_cast<unsigned>(*p);
    for (const wchar_t* p = c.rejected; *p; ++p)
        EXPECT_FALSE(field.IsAllowed(*p)) << "U+" << std::hex << static_cast<unsigned>(*p);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SetDefinition,
    ::testing::Values(SetCase{L"0-9", L"0123456789", L"/:a-"}, SetCase{L"a-c", L"abc", L"d`-"},
                      SetCase{L"-a", L"-a", L"b"}, SetCase{L"a-", L"a-", L"b"}, SetCase{L"\\-", L"-", L"\\"},
                      SetCase{L"\\\\", L"\\", L"a"}, SetCase{L"ab\\", L"ab", L"\\"},
                      SetCase{L"z-a", L"az", L"by"},  // a range that runs backwards adds only its end
                      SetCase{L"a-c-e", L"abcde", L"f-"}, SetCase{L"0-9 ()+\\-", L"0189 ()+-", L"ap"},
                      // Characters above 255 are themselves: Arabic-Indic digits as a range.
                      SetCase{L"0-9\u0660-\u0669", L"1\u0660\u0665\u0669", L"\u0131\u0161\u0670"},
                      // U+0131 shares its low eight bits with "1": it must not get in with it.
                      SetCase{L"1", L"1", L"\u0131\u0231\uFF31"}));

TEST(PEditFilter, EditingKeysAlwaysPassAndCtrlVNever)
{
    PEdit digits;
    digits.SetCharacters(L"0-9", true);
    for (wchar_t key : {wchar_t(3), wchar_t(8), wchar_t(24), wchar_t(26)})
        EXPECT_TRUE(digits.IsAllowed(key)) << int(key);
    EXPECT_FALSE(digits.IsAllowed(22));

    PEdit everything;
    everything.SetCharacters(L"\x01-\xFF", true);
    EXPECT_FALSE(everything.IsAllowed(22));
    // Codes whose low byte is a special code are ordinary characters.
    EXPECT_FALSE(digits.IsAllowed(0x0103));
    EXPECT_FALSE(digits.IsAllowed(0x0108));
}

TEST(PEditFilter, RemovingCharactersFromEverything)
{
    PEdit field;
    field.SetCharacters(L"a-z", true);
    field.SetCharacters(L"b-d", false);
    EXPECT_TRUE(field.IsAllowed(L'a'));
    EXPECT_FALSE(field.IsAllowed(L'c'));
    EXPECT_TRUE(field.IsAllowed(L'e'));
}

// The entry editor's fields: name, fax number and organisation restricted as the editor restricts them,
// the e-mail field left plain.
constexpr WORD kName = IDC_ENTRY_NAME, kFax = IDC_ENTRY_FAX, kOrganisation = IDC_ENTRY_ORGANIZATION,
               kOther = IDC_ENTRY_EMAIL;
constexpr wchar_t kFaxSet[] = L"0-9 ()+\\-*#,pPwW";

INT_PTR CALLBACK PlainProc(HWND, UINT message, WPARAM, LPARAM)
{
    return message == WM_INITDIALOG;
}

class FieldDialog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dialog = uitest::CreateFromTemplate(IDD_ENTRY_EDITOR, &PlainProc);
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(name.Attach(kName, dialog, nullptr));
        name.SetCharacters(L"|[]", false);
        ASSERT_TRUE(fax.Attach(kFax, dialog, kFaxSet));
        ASSERT_TRUE(organisation.Attach(kOrganisation, dialog, nullptr));
        organisation.SetCharacters(L"|", false);
        ::SetActiveWindow(dialog);
    }
    void TearDown() override { ::DestroyWindow(dialog); }

    HWND Edit(WORD id) const { return ::GetDlgItem(dialog, id); }
    std::wstring Text(WORD id) const
    {
        wchar_t text[256] = {};
        ::GetWindowTextW(Edit(id), text, 256);
        return text;
    }
    void Type(WORD id, const std::wstring& keys) const
    {
        for (wchar_t ch : keys)
            ::SendMessageW(Edit(id), WM_CHAR, ch, 1);
    }
    static void PutOnClipboard(const wchar_t* text)
    {
        ASSERT_TRUE(::OpenClipboard(nullptr));
        ::EmptyClipboard();
        const size_t bytes = (wcslen(text) + 1) * sizeof(wchar_t);
        HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, bytes);
        memcpy(::GlobalLock(memory), text, bytes);
        ::GlobalUnlock(memory);
        ::SetClipboardData(CF_UNICODETEXT, memory);
        ::CloseClipboard();
    }

    HWND dialog = nullptr;
    PEdit name, fax, organisation;
};

TEST_F(FieldDialog, TypedCharactersAreFilteredPerField)
{
    Type(kFax, L"+49 (30) 1234-5x");
    EXPECT_EQ(Text(kFax), L"+49 (30) 1234-5");
    EXPECT_EQ(::SendMessageW(Edit(kFax), WM_CHAR, L'a', 1), 1) << "a rejected key is swallowed";

    Type(kName, L"Smith | Co [UK]");
    EXPECT_EQ(Text(kName), L"Smith  Co UK");
    Type(kOrganisation, L"Smith | Co [UK]");
    EXPECT_EQ(Text(kOrganisation), L"Smith  Co [UK]");
}

TEST_F(FieldDialog, NamesInAnyScriptCanBeTypedButNumbersStayNumbers)
{
    const std::wstring names =
        L"\u0391\u03B8\u03AE\u03BD\u03B1 \u05D3\u05D5\u05D3 \u0645\u062D\u0645\u062F \u738B\u5C0F\u660E";
    Type(kName, names);
    EXPECT_EQ(Text(kName), names);
    // U+015B and U+015D share their low bytes with "[" and "]": they are letters, not brackets.
    Type(kOrganisation, L"\u015B\u015D\u017C");
    EXPECT_EQ(Text(kOrganisation), L"\u015B\u015D\u017C");
    // U+0131 and U+0132 share their low bytes with "1" and "2".
    Type(kFax, L"\u0131\u01322");
    EXPECT_EQ(Text(kFax), L"2");
}

TEST_F(FieldDialog, CtrlVPastesNothingButCopyCutUndoAndBackspaceWork)
{
    PutOnClipboard(L"999");
    Type(kFax, L"123");
    ::SendMessageW(Edit(kFax), WM_CHAR, 22, 1);
    EXPECT_EQ(Text(kFax), L"123");

    ::SendMessageW(Edit(kFax), EM_SETSEL, 0, -1);
    ::SendMessageW(Edit(kFax), WM_CHAR, 3, 1);  // Ctrl+C
    ::SendMessageW(Edit(kFax), EM_SETSEL, 3, 3);
    ::SendMessageW(Edit(kFax), WM_CHAR, 8, 1);  // backspace
    EXPECT_EQ(Text(kFax), L"12");
    ::SendMessageW(Edit(kFax), WM_CHAR, 26, 1);  // Ctrl+Z
    EXPECT_EQ(Text(kFax), L"123");
    ::SendMessageW(Edit(kFax), EM_SETSEL, 0, 1);
    ::SendMessageW(Edit(kFax), WM_CHAR, 24, 1);  // Ctrl+X
    EXPECT_EQ(Text(kFax), L"23");

    // What Ctrl+C copied is what the context menu's paste now inserts.
    ::SendMessageW(Edit(kOther), WM_PASTE, 0, 0);
    EXPECT_EQ(Text(kOther), L"1");
}

TEST_F(FieldDialog, PastedTextIsCleanedWhenTheFieldLosesTheFocus)
{
    PutOnClipboard(L"+1 (555) call me");
    ::SetFocus(Edit(kFax));
    ::SendMessageW(Edit(kFax), WM_PASTE, 0, 0);  // the context menu's paste is not filtered
    EXPECT_EQ(Text(kFax), L"+1 (555) call me");
    ::SetFocus(Edit(kOther));
    EXPECT_EQ(Text(kFax), L"+1 (555)  ") << "the letters are gone, the spaces stay";

    // Nothing to drop: the text is left alone (no new text is set, so the typing can still be undone).
    ::SetFocus(Edit(kName));
    Type(kName, L"Ann");
    ::SetFocus(Edit(kOther));
    EXPECT_EQ(Text(kName), L"Ann");
    EXPECT_TRUE(::SendMessageW(Edit(kName), EM_CANUNDO, 0, 0));
}

TEST_F(FieldDialog, CleaningOnRequestDropsWhatPastingBroughtWhileTheFieldKeepsTheFocus)
{
    PutOnClipboard(L"[Smith | Co]");
    ::SetFocus(Edit(kName));
    ::SendMessageW(Edit(kName), WM_PASTE, 0, 0);
    ASSERT_EQ(Text(kName), L"[Smith | Co]");
    name.Clean();  // what the OK handler does before it reads the field
    EXPECT_EQ(Text(kName), L"Smith  Co");
    EXPECT_EQ(::GetFocus(), Edit(kName));

    PEdit never;  // not attached: nothing to clean
    never.Clean();
}

TEST_F(FieldDialog, AttachFailsWithoutDialogOrControlAndDestructionRestores)
{
    PEdit missing;
    EXPECT_FALSE(missing.Attach(4444, dialog, nullptr));
    EXPECT_FALSE(missing.Attach(kOther, nullptr, nullptr));
    // The set is still defined: every character allowed.
    EXPECT_TRUE(missing.IsAllowed(L'|'));

    const LONG_PTR original = ::GetWindowLongPtrW(Edit(kOther), GWLP_WNDPROC);
    {
        PEdit other;
        ASSERT_TRUE(other.Attach(kOther, dialog, L"0-9"));
        EXPECT_NE(::GetWindowLongPtrW(Edit(kOther), GWLP_WNDPROC), original);
    }
    EXPECT_EQ(::GetWindowLongPtrW(Edit(kOther), GWLP_WNDPROC), original);
    Type(kOther, L"x1");
    EXPECT_EQ(Text(kOther), L"x1");
}

TEST_F(FieldDialog, AttachingAgainRedefinesTheSetWithoutSubclassingTwice)
{
    const LONG_PTR original = ::GetWindowLongPtrW(Edit(kOther), GWLP_WNDPROC);
    {
        PEdit other;
        ASSERT_TRUE(other.Attach(kOther, dialog, L"0-9"));
        ASSERT_TRUE(other.Attach(kOther, dialog, L"a-c"));
        Type(kOther, L"1ab9c");
        EXPECT_EQ(Text(kOther), L"abc");
        // Moved to another control: the first one is unfiltered again.
        ASSERT_TRUE(other.Attach(IDC_ENTRY_MAILBOX, dialog, L"0-9"));
        EXPECT_EQ(::GetWindowLongPtrW(Edit(kOther), GWLP_WNDPROC), original);
        Type(IDC_ENTRY_MAILBOX, L"x7");
        EXPECT_EQ(Text(IDC_ENTRY_MAILBOX), L"7");
    }
    EXPECT_EQ(::GetWindowLongPtrW(Edit(kOther), GWLP_WNDPROC), original);
    Type(kOther, L"z");
    EXPECT_EQ(Text(kOther), L"abcz");
}

}  // namespace
