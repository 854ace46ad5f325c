// What the user is told: the message box every part of the program shows, and the system's words for an
// error.
#include <gtest/gtest.h>

#include <string>

#include "ModalResponder.h"
#include "SystemErrorText.h"
#include "TestFiles.h"
#include "TextResourceLoader.h"
#include "UserMessageBox.h"

namespace {

std::wstring TextLibrary(const wchar_t* language)
{
    return pbtest::ExeFolder() + L"Pellam\\Language Data\\V5.0\\" + language + L"\\p2txtL8.dll";
}

// What the program asked the system for, recorded instead of a box.
struct Asked
{
    std::wstring text;
    std::wstring title;
    UINT style = 0;
    int calls = 0;
};
Asked g_asked;

int WINAPI RecordBox(HWND, const wchar_t* text, const wchar_t* title, UINT style)
{
    g_asked.text = text ? text : L"";
    g_asked.title = title ? title : L"";
    g_asked.style = style;
    ++g_asked.calls;
    return IDNO;
}

TEST(UserMessageBox, ReadsInTheLanguagesDirectionAndKeepsIsolatedNamesInTheirOwnOrder)
{
    struct Case
    {
        const wchar_t* language;
        UINT reading;
        const wchar_t* embeddingStart;  // a right-to-left text is one right-to-left embedding per line
        const wchar_t* embeddingEnd;
    } cases[] = {{L"en-US", 0, L"", L""}, {L"he-IL", MB_RTLREADING | MB_RIGHT, L"\x202B", L"\x202C"}};
    const MessageBoxFunction previous = SetMessageBoxFunctionForTesting(RecordBox);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        ASSERT_TRUE(TextResourceLoader::Initialize(TextLibrary(c.language).c_str(), false));
        g_asked = {};
        // A path inside the sentence, isolated as the text library's formats isolate it.
        EXPECT_EQ(UserMessageBox(nullptr, L"Title",
                                 L"Cannot open \x2068"
                                 L"C:\\Books\\a.xpb\x2069.",
                                 MB_YESNO | MB_ICONWARNING),
                  IDNO);
        EXPECT_EQ(g_asked.calls, 1);
        EXPECT_EQ(g_asked.title, L"Title");
        EXPECT_EQ(g_asked.text, std::wstring(c.embeddingStart) +
                                    L"Cannot open \x202A"
                                    L"C:\\Books\\a.xpb\x202C." +
                                    c.embeddingEnd);
        EXPECT_EQ(g_asked.style, MB_YESNO | MB_ICONWARNING | c.reading);
    }
    SetMessageBoxFunctionForTesting(previous);
    TextResourceLoader::Initialize(TextLibrary(L"en-US").c_str(), false);
}

// The real box: what the user sees and the button they chose.
TEST(UserMessageBox, ShowsTheTextAndReturnsTheButtonChosen)
{
    ASSERT_TRUE(pbtest::LoadEnglishTextsOnce());
    struct Case
    {
        UINT style;
        int answer;
        size_t buttons;
    } cases[] = {{MB_OK | MB_ICONWARNING, IDOK, 1}, {MB_YESNO | MB_ICONQUESTION, IDYES, 2}, {MB_YESNO, IDNO, 2}};
    for (const Case& c : cases) {
        pbtest::Modal().Expect(c.answer);
        EXPECT_EQ(UserMessageBox(nullptr, L"Title", L"plain \x2068text\x2069", c.style), c.answer);
        pbtest::Modal().Verify();
        const pbtest::ModalWindow& seen = pbtest::Modal().Seen().back();
        EXPECT_TRUE(seen.messageBox);
        EXPECT_EQ(seen.title, L"Title");
        EXPECT_EQ(seen.text, L"plain \x202Atext\x202C");
        EXPECT_EQ(seen.buttonIds.size(), c.buttons);
    }
}

TEST(SystemErrorText, IsTheSystemsSentenceWithoutItsLineBreak)
{
    const CPString known = SystemErrorText(ERROR_FILE_NOT_FOUND);
    ASSERT_FALSE(known.IsEmpty());
    const std::wstring text = known.GetString();
    EXPECT_EQ(text.find_first_of(L"\r\n"), std::wstring::npos) << text;
    EXPECT_NE(text.back(), L' ');
    // A code the system has no words for.
    EXPECT_TRUE(SystemErrorText(0x2FFFFFFF).IsEmpty());
}

}  // namespace
