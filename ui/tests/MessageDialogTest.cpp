#include <windows.h>
#include <gtest/gtest.h>

#include <string>

#include "MessageDialog.h"
#include "ModalResponder.h"
#include "resource.h"

namespace {

using pbtest::Modal;
using pbtest::ModalWindow;

std::wstring ControlText(HWND dialog, int id)
{
    return pbtest::WindowText(GetDlgItem(dialog, id));
}

// Each test runs the dialog over an owner window of its own.
class MessageDialogTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_owner = CreateWindowExW(0, L"STATIC", L"Phone book", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
        ASSERT_TRUE(m_owner);
    }
    void TearDown() override { DestroyWindow(m_owner); }

    INT_PTR Show(bool rightToLeft, const wchar_t* text = L"The entry \"Smith\" already exists.\nChange its name.")
    {
        return ShowMessageDialog(m_owner, L"Add entry", text, L"Close", rightToLeft);
    }

    HWND m_owner = nullptr;
};

TEST_F(MessageDialogTest, ShowsTheCallersTextsWithTheWarningIconAndEndsWithItsButton)
{
    bool ownerDisabled = false;
    HICON icon = nullptr;
    std::wstring button;
    Modal().Expect([&](const ModalWindow& w) {
        ownerDisabled = !IsWindowEnabled(m_owner);
        icon = reinterpret_cast<HICON>(SendDlgItemMessageW(w.window, IDC_MSG_ICON, STM_GETICON, 0, 0));
        button = ControlText(w.window, IDC_MSG_BUTTON);
        EXPECT_TRUE(pbtest::FocusSettlesOn(w.window, GetDlgItem(w.window, IDC_MSG_BUTTON)));
        pbtest::ClickButton(w.window, IDC_MSG_BUTTON);
    });

    EXPECT_EQ(Show(false), IDOK);

    ASSERT_EQ(Modal().Seen().size(), 1u);
    const ModalWindow& w = Modal().Seen()[0];
    EXPECT_EQ(w.templateId, IDD_MESSAGE);
    EXPECT_FALSE(w.rightToLeft);
    EXPECT_EQ(w.owner, m_owner);
    EXPECT_TRUE(ownerDisabled);
    EXPECT_EQ(w.title, L"Add entry");
    EXPECT_EQ(w.text, L"The entry \"Smith\" already exists.\nChange its name.");
    EXPECT_EQ(w.buttonIds, std::vector<int>{IDC_MSG_BUTTON});
    EXPECT_EQ(button, L"Close");
    EXPECT_NE(icon, nullptr);
    EXPECT_EQ(icon, LoadIconW(nullptr, IDI_WARNING));
    EXPECT_TRUE(IsWindowEnabled(m_owner)) << "the owner is given back";
}

TEST_F(MessageDialogTest, RightToLeftUsesTheMirroredTwin)
{
    std::wstring button;
    Modal().Expect([&](const ModalWindow& w) {
        button = ControlText(w.window, IDC_MSG_BUTTON);
        pbtest::ClickButton(w.window, IDC_MSG_BUTTON);
    });

    EXPECT_EQ(Show(true), IDOK);

    ASSERT_EQ(Modal().Seen().size(), 1u);
    EXPECT_EQ(Modal().Seen()[0].templateId, IDD_MESSAGE_RTL);
    EXPECT_TRUE(Modal().Seen()[0].rightToLeft);
    EXPECT_EQ(Modal().Seen()[0].title, L"Add entry");
    EXPECT_EQ(button, L"Close");
}

TEST_F(MessageDialogTest, AnAmpersandInTheTextIsShownAsWritten)
{
    // Names in store messages may hold '&' ("Smith & Sons"); the text control must not take it as the
    // mark of an access key, in either twin.
    for (bool rightToLeft : {false, true}) {
        LONG style = 0;
        Modal().Expect([&](const ModalWindow& w) {
            style = GetWindowLongW(GetDlgItem(w.window, IDC_MSG_TEXT), GWL_STYLE);
            pbtest::ClickButton(w.window, IDC_MSG_BUTTON);
        });

        EXPECT_EQ(Show(rightToLeft, L"The entry \"Smith & Sons\" already exists."), IDOK);
        EXPECT_TRUE(style & SS_NOPREFIX) << (rightToLeft ? "right-to-left" : "left-to-right");
    }
}

TEST_F(MessageDialogTest, EnterEndsTheDialog)
{
    Modal().Expect([](const ModalWindow& w) { pbtest::PressKey(w.window, VK_RETURN); });

    EXPECT_EQ(Show(false), IDOK);
}

TEST_F(MessageDialogTest, EscapeEndsTheDialogWithOk)
{
    Modal().Expect([](const ModalWindow& w) { pbtest::PressKey(w.window, VK_ESCAPE); });

    EXPECT_EQ(Show(false), IDOK);
    EXPECT_EQ(Modal().Pending(), 0u);
}

TEST_F(MessageDialogTest, TheCloseBoxEndsTheDialogWithOk)
{
    Modal().Expect([](const ModalWindow& w) { SendMessageW(w.window, WM_SYSCOMMAND, SC_CLOSE, 0); });

    EXPECT_EQ(Show(true), IDOK);
}

TEST_F(MessageDialogTest, ALongTextIsCutByTheControlNotScrolled)
{
    std::wstring longText;
    for (int i = 0; i < 60; ++i)
        longText += L"Line " + std::to_wstring(i) + L" of a very long message that wraps in its control.\n";
    RECT expected = {0, 0, 200, 90};
    RECT shown = {};
    LONG style = 0;
    Modal().Expect([&](const ModalWindow& w) {
        HWND text = GetDlgItem(w.window, IDC_MSG_TEXT);
        MapDialogRect(w.window, &expected);
        GetClientRect(text, &shown);
        style = GetWindowLongW(text, GWL_STYLE);
        EXPECT_EQ(pbtest::WindowText(text), longText);
        pbtest::ClickButton(w.window, IDC_MSG_BUTTON);
    });

    EXPECT_EQ(Show(false, longText.c_str()), IDOK);
    EXPECT_EQ(shown.right, expected.right);
    EXPECT_EQ(shown.bottom, expected.bottom);
    EXPECT_FALSE(style & (WS_VSCROLL | WS_HSCROLL));
}

TEST_F(MessageDialogTest, WithoutOwnerOrTextsItStillShows)
{
    Modal().Expect(IDC_MSG_BUTTON);

    EXPECT_EQ(ShowMessageDialog(nullptr, L"", L"", L"", false), IDOK);
    ASSERT_EQ(Modal().Seen().size(), 1u);
    EXPECT_EQ(Modal().Seen()[0].owner, nullptr);
}

TEST_F(MessageDialogTest, AnOwnerThatIsNoWindowGivesMinusOne)
{
    HWND gone = CreateWindowExW(0, L"STATIC", L"", WS_OVERLAPPEDWINDOW, 0, 0, 10, 10, nullptr, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
    DestroyWindow(gone);

    EXPECT_EQ(ShowMessageDialog(gone, L"t", L"x", L"b", false), -1);
    EXPECT_TRUE(Modal().Seen().empty());
}

}  // namespace
