/*
 * Runs ShowMessageDialog for real and checks what the user would meet: texts, icon, layout, and
 * the ways to end the dialog. The call blocks until the dialog ends, so a test first hands
 * Modal().Expect what to do with the dialog, then makes the call. A handler works on the live
 * window, copies what it needs into locals captured by reference, and ends the dialog. After the
 * call the test checks those locals, the result, and the record kept in Modal().Seen().
 */
#include <windows.h>
#include <gtest/gtest.h>

#include <string>

#include "MessageDialog.h"
#include "ModalResponder.h"
#include "resource.h"

namespace {

using pbtest::Modal;
using pbtest::ModalWindow;

// Reads the live control, so call it from a handler while the dialog is still open.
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
        // Created without WS_VISIBLE, so the owner never appears, and without WS_DISABLED, so it
        // starts out enabled; the first test relies on that when it checks the owner's state
        // during and after the dialog.
        m_owner = CreateWindowExW(0, L"STATIC", L"Phone book", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
        // A fatal failure here makes the framework skip the test body.
        ASSERT_TRUE(m_owner);
    }
    void TearDown() override { DestroyWindow(m_owner); }

    // Covers the cases that keep the default icon; a test that chooses the icon or another owner
    // calls ShowMessageDialog itself.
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
        // Must be read while the dialog is up: by the time Show returns, the owner is enabled
        // again.
        ownerDisabled = !IsWindowEnabled(m_owner);
        icon = reinterpret_cast<HICON>(SendDlgItemMessageW(w.window, IDC_MSG_ICON, STM_GETICON, 0, 0));
        button = ControlText(w.window, IDC_MSG_BUTTON);
        EXPECT_TRUE(pbtest::FocusSettlesOn(w.window, GetDlgItem(w.window, IDC_MSG_BUTTON)));
        pbtest::ClickButton(w.window, IDC_MSG_BUTTON);
    });

    EXPECT_EQ(Show(false), IDOK);

    // Fatal, because the next line takes element 0.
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
    // Without this check, two null handles would pass the comparison below.
    EXPECT_NE(icon, nullptr);
    // System icons loaded with a null instance are shared, so the same icon gives the same handle
    // and comparing handles is enough; nothing has to be destroyed.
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
        // Reset on each pass: if the handler did not run, the style would stay 0 and the check
        // below would fail instead of seeing the first twin's bits.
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
    // SC_CLOSE is the command the close box sends. This case also covers the mirrored twin, while
    // the two key tests use the left-to-right one.
    Modal().Expect([](const ModalWindow& w) { SendMessageW(w.window, WM_SYSCOMMAND, SC_CLOSE, 0); });

    EXPECT_EQ(Show(true), IDOK);
}

TEST_F(MessageDialogTest, ALongTextIsCutByTheControlNotScrolledAndTheDialogStaysOnTheScreen)
{
    std::wstring longText;
    for (int i = 0; i < 60; ++i)
        longText += L"Line " + std::to_wstring(i) + L" of a very long message that wraps in its control.\n";
    // GetWindowRect and rcWork both give screen coordinates, so these can be compared directly.
    RECT window = {}, text = {}, button = {}, work = {};
    LONG style = 0;
    Modal().Expect([&](const ModalWindow& w) {
        HWND control = GetDlgItem(w.window, IDC_MSG_TEXT);
        GetWindowRect(w.window, &window);
        GetWindowRect(control, &text);
        GetWindowRect(GetDlgItem(w.window, IDC_MSG_BUTTON), &button);
        // GetMonitorInfoW needs cbSize filled in beforehand; the braces set it and zero the rest.
        MONITORINFO monitor{sizeof monitor};
        GetMonitorInfoW(MonitorFromWindow(w.window, MONITOR_DEFAULTTONEAREST), &monitor);
        work = monitor.rcWork;
        style = GetWindowLongW(control, GWL_STYLE);
        // The control keeps the whole text even though only part of it fits; the cut is in the
        // display only.
        EXPECT_EQ(pbtest::WindowText(control), longText);
        pbtest::ClickButton(w.window, IDC_MSG_BUTTON);
    });

    EXPECT_EQ(Show(false, longText.c_str()), IDOK);
    EXPECT_GE(window.top, work.top);
    EXPECT_LE(window.bottom, work.bottom);
    EXPECT_LE(text.bottom, button.top) << "the button stays below the text";
    EXPECT_LE(button.bottom, window.bottom);
    EXPECT_FALSE(style & (WS_VSCROLL | WS_HSCROLL));
}

// The dialog's height for a text, and where its text and button end (screen coordinates).
struct Measured
{
    LONG height = 0;
    LONG textBottom = 0;
    LONG buttonTop = 0;
    LONG textHeight = 0;
};

TEST_F(MessageDialogTest, TheDialogIsAsTallAsItsTextNeedsAndCarriesTheIconAsked)
{
    // Shows one dialog and returns its measurements. Capturing the local m by reference is sound
    // because the handler runs before ShowMessageDialog returns. If it never ran, m would stay all
    // zeros.
    const auto measure = [this](const wchar_t* text, bool rightToLeft, const wchar_t* icon, HICON* shown) {
        Measured m;
        Modal().Expect([&](const ModalWindow& w) {
            RECT window{}, control{}, button{};
            GetWindowRect(w.window, &window);
            GetWindowRect(GetDlgItem(w.window, IDC_MSG_TEXT), &control);
            GetWindowRect(GetDlgItem(w.window, IDC_MSG_BUTTON), &button);
            m = Measured{window.bottom - window.top, control.bottom, button.top, control.bottom - control.top};
            if (shown)
                *shown = reinterpret_cast<HICON>(SendDlgItemMessageW(w.window, IDC_MSG_ICON, STM_GETICON, 0, 0));
            pbtest::ClickButton(w.window, IDC_MSG_BUTTON);
        });
        EXPECT_EQ(ShowMessageDialog(m_owner, L"Copy", text, L"Close", rightToLeft, icon), IDOK);
        return m;
    };
    HICON icon = nullptr;
    const Measured one = measure(L"3 entries were copied.", false, IDI_INFORMATION, &icon);
    EXPECT_EQ(icon, LoadIconW(nullptr, IDI_INFORMATION));
    std::wstring tenLines;
    for (int i = 0; i < 10; ++i)
        tenLines += L"Line " + std::to_wstring(i) + L"\n";
    for (bool rightToLeft : {false, true}) {
        const Measured ten = measure(tenLines.c_str(), rightToLeft, nullptr, nullptr);
        EXPECT_GT(ten.height, one.height) << "ten lines need more room than one";
        EXPECT_LE(ten.textBottom, ten.buttonTop);
        // A lower bound, not the exact height: ten lines of at least 8 pixels make 80.
        EXPECT_GE(ten.textHeight, 10 * 8) << "every line shows";
    }
    // One line: lower than the template (the icon beside it sets the least height).
    HWND probe = CreateDialogParamW(
        GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_MESSAGE), m_owner,
        [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; }, 0);
    ASSERT_TRUE(probe);
    RECT probeWindow{};
    GetWindowRect(probe, &probeWindow);
    DestroyWindow(probe);
    EXPECT_LT(one.height, probeWindow.bottom - probeWindow.top);
}

TEST_F(MessageDialogTest, WithoutOwnerOrTextsItStillShows)
{
    Modal().Expect(IDC_MSG_BUTTON);

    // The texts are empty strings, not null pointers; only the owner is null.
    EXPECT_EQ(ShowMessageDialog(nullptr, L"", L"", L"", false), IDOK);
    ASSERT_EQ(Modal().Seen().size(), 1u);
    EXPECT_EQ(Modal().Seen()[0].owner, nullptr);
}

TEST_F(MessageDialogTest, AnOwnerThatIsNoWindowGivesMinusOne)
{
    // Creating and destroying a window yields a handle that is not null but no longer names a
    // window, unlike the null owner above, which is accepted.
    HWND gone = CreateWindowExW(0, L"STATIC", L"", WS_OVERLAPPEDWINDOW, 0, 0, 10, 10, nullptr, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
    DestroyWindow(gone);

    // No handler is registered, since no dialog may come up; the empty record below confirms it.
    // The result -1 cannot be confused with IDOK, which is 1.
    EXPECT_EQ(ShowMessageDialog(gone, L"t", L"x", L"b", false), -1);
    EXPECT_TRUE(Modal().Seen().empty());
}

}  // namespace
