// The dialog base as the window manager sees it: each message in, which handler it reached, and what the
// dialog procedure answered. The probe is made from a real template of the program (the conversion prompt:
// two push buttons and an image button).
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <stdexcept>
#include <string>

#include "DialogBase.h"
#include "ImageButton.h"
#include "ImageButtonSet.h"
#include "resource.h"

namespace {

// The override of the probe that ran last. None is also the expected value when the base deals
// with a message itself, as it does when it draws an attached image button.
enum class Handler
{
    None,
    Command,
    ControlNotification,
    Notify,
    Failure
};

// Turns the value into text so that a failed comparison prints the handler names instead of bare
// numbers.
const char* Name(Handler handler)
{
    switch (handler) {
    case Handler::None:
        return "none";
    case Handler::Command:
        return "OnCommand";
    case Handler::ControlNotification:
        return "OnControlNotification";
    case Handler::Notify:
        return "OnNotify";
    case Handler::Failure:
        return "OnHandlerFailure";
    }
    return "?";
}

constexpr WORD kThrowingCommand = 666;
// This and kFailureAnswer differ from TRUE and FALSE, so finding them in the procedure's answer
// proves that the handler's own value was passed through.
constexpr INT_PTR kNotifyAnswer = 7;
constexpr INT_PTR kFailureAnswer = 5;

// Overrides the handlers of the base to record the call and its arguments. The tests call the
// dialog procedure directly and then read these public fields.
class ProbeDialog : public CDialogBase
{
public:
    ProbeDialog() : CDialogBase(IDD_CONVERT_PROMPT, IDD_CONVERT_PROMPT_RTL) {}

    Handler called = Handler::None;
    WORD id = 0;
    WORD code = 0;
    int failures = 0;
    // Zero means that no message has arrived yet; OnMessage fills it once and later messages leave
    // it alone.
    UINT firstMessage = 0;
    using CDialogBase::AnswerTrueBeforeInit;

protected:
    INT_PTR OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (firstMessage == 0)
            firstMessage = message;
        return CDialogBase::OnMessage(message, wParam, lParam);
    }
    BOOL OnInitDialog() override
    {
        // Makes the help button one that the base draws itself. The two WM_DRAWITEM rows of the
        // dispatch test depend on it: this id answers TRUE, while IDYES, which is not attached,
        // answers FALSE.
        AttachImageButton({21, 22, 14, 13}, {m_help, IDC_CONVERT_HELP, IDB_HELP, 0});
        return TRUE;
    }
    bool OnCommand(WORD commandId) override
    {
        // Throws before anything is recorded, so id stays 0 and the failure handler is the one
        // that sets called.
        if (commandId == kThrowingCommand)
            throw std::runtime_error("handler failed");
        called = Handler::Command;
        id = commandId;
        return true;
    }
    bool OnControlNotification(WORD controlId, WORD notification, HWND) override
    {
        called = Handler::ControlNotification;
        id = controlId;
        code = notification;
        return true;
    }
    INT_PTR OnNotify(const NMHDR& header) override
    {
        called = Handler::Notify;
        // Both header fields are wider than a WORD and lose their upper bits here. NM_CLICK is -2,
        // so it is recorded as 0xFFFE, and the expected value in the table is cast the same way.
        id = static_cast<WORD>(header.idFrom);
        code = static_cast<WORD>(header.code);
        return kNotifyAnswer;
    }
    INT_PTR OnHandlerFailure(UINT) override
    {
        called = Handler::Failure;
        ++failures;
        return kFailureAnswer;
    }

private:
    CImageButton m_help;
};

// The dialog procedure itself: what it answers is what the window manager gets (SendMessageW would give
// DWLP_MSGRESULT instead).
DLGPROC ProcedureOf(HWND dialog)
{
    return reinterpret_cast<DLGPROC>(GetWindowLongPtrW(dialog, DWLP_DLGPROC));
}

TEST(DialogBase, DispatchesEachMessageToItsHandlerAndAnswersForIt)
{
    ProbeDialog probe;
    HWND dialog = probe.CreateModeless(nullptr, false);
    ASSERT_NE(dialog, nullptr);
    // The system can send messages such as WM_SETFONT ahead of WM_INITDIALOG; they must not reach
    // OnMessage, because the object is not tied to the window yet.
    EXPECT_EQ(probe.firstMessage, static_cast<UINT>(WM_INITDIALOG)) << "a message before WM_INITDIALOG reached it";
    HWND yes = GetDlgItem(dialog, IDYES);
    NMHDR header{yes, IDYES, static_cast<UINT>(NM_CLICK)};
    DRAWITEMSTRUCT helpItem{ODT_BUTTON, IDC_CONVERT_HELP, 0, ODA_DRAWENTIRE, 0, GetDlgItem(dialog, IDC_CONVERT_HELP)};
    HDC dc = GetDC(helpItem.hwndItem);
    helpItem.hDC = dc;
    GetClientRect(helpItem.hwndItem, &helpItem.rcItem);
    // Keeps the window, context and rectangle of the help button and changes the control id, so
    // the different answer can only come from the id.
    DRAWITEMSTRUCT otherItem = helpItem;
    otherItem.CtlID = IDYES;

    // One message with the handler it must reach, the id and code that handler must record, and
    // the answer of the procedure. OnCommand is not given a notification code, so code stays 0
    // even for the accelerator row, whose wParam carries 1 in its high word.
    struct Case
    {
        const char* what;
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        Handler handler;
        WORD id;
        WORD code;
        INT_PTR answer;
    } cases[] = {
        {"button click", WM_COMMAND, MAKEWPARAM(IDYES, BN_CLICKED), reinterpret_cast<LPARAM>(yes), Handler::Command,
         IDYES, 0, TRUE},
        {"button double-click", WM_COMMAND, MAKEWPARAM(IDYES, BN_DOUBLECLICKED), reinterpret_cast<LPARAM>(yes),
         Handler::ControlNotification, IDYES, BN_DOUBLECLICKED, TRUE},
        {"menu item (code 0)", WM_COMMAND, MAKEWPARAM(40001, 0), 0, Handler::Command, 40001, 0, TRUE},
        {"accelerator (code 1)", WM_COMMAND, MAKEWPARAM(40002, 1), 0, Handler::Command, 40002, 0, TRUE},
        {"edit change", WM_COMMAND, MAKEWPARAM(IDNO, EN_CHANGE), reinterpret_cast<LPARAM>(yes),
         Handler::ControlNotification, IDNO, EN_CHANGE, TRUE},
        {"notification", WM_NOTIFY, IDYES, reinterpret_cast<LPARAM>(&header), Handler::Notify, IDYES,
         static_cast<WORD>(NM_CLICK), kNotifyAnswer},
        {"notification without its header", WM_NOTIFY, IDYES, 0, Handler::None, 0, 0, FALSE},
        {"attached image button drawn", WM_DRAWITEM, IDC_CONVERT_HELP, reinterpret_cast<LPARAM>(&helpItem),
         Handler::None, 0, 0, TRUE},
        {"other owner-drawn control", WM_DRAWITEM, IDYES, reinterpret_cast<LPARAM>(&otherItem), Handler::None, 0, 0,
         FALSE},
        {"throwing handler", WM_COMMAND, MAKEWPARAM(kThrowingCommand, 0), 0, Handler::Failure, 0, 0, kFailureAnswer},
        {"unhandled message", WM_USER + 5, 0, 0, Handler::None, 0, 0, FALSE},
    };
    DLGPROC procedure = ProcedureOf(dialog);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared for each row; otherwise a row that reaches no handler would be judged by what
        // the row before it left behind.
        probe.called = Handler::None;
        probe.id = probe.code = 0;
        EXPECT_EQ(procedure(dialog, c.message, c.wParam, c.lParam), c.answer);
        EXPECT_STREQ(Name(probe.called), Name(c.handler));
        EXPECT_EQ(probe.id, c.id);
        EXPECT_EQ(probe.code, c.code);
    }
    // The barrier held once and keeps holding: the dialog goes on dispatching afterwards.
    EXPECT_EQ(procedure(dialog, WM_COMMAND, MAKEWPARAM(kThrowingCommand, 0), 0), kFailureAnswer);
    // One failure comes from the throwing row of the table and one from the call just above.
    EXPECT_EQ(probe.failures, 2);
    EXPECT_EQ(procedure(dialog, WM_COMMAND, MAKEWPARAM(IDNO, 0), 0), TRUE);
    EXPECT_EQ(probe.id, IDNO);
    // The context belongs to the help button, so it is given back while that window still exists.
    ReleaseDC(helpItem.hwndItem, dc);
    DestroyWindow(dialog);
    // Destroying the window must also clear the handle in the object, which outlives it here.
    EXPECT_EQ(probe.GetWindow(), nullptr);
}

// Before WM_INITDIALOG the window has no object: the procedure answers what the dialog asked for and
// reaches no handler.
TEST(DialogBase, MessagesBeforeItsObjectIsStoredReachNoHandler)
{
    for (const bool answerTrue : {false, true}) {
        SCOPED_TRACE(answerTrue ? "answers TRUE before init" : "answers FALSE before init");
        ProbeDialog probe;
        if (answerTrue)
            probe.AnswerTrueBeforeInit();
        HWND dialog = probe.CreateModeless(nullptr, false);
        ASSERT_NE(dialog, nullptr);
        DLGPROC procedure = ProcedureOf(dialog);
        // A window the procedure has stored no object for, as every dialog is until WM_INITDIALOG.
        HWND bare = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(bare, nullptr);
        // Creating the dialog may already have reached a handler, so the field is reset and only
        // the call below can set it.
        probe.called = Handler::None;
        // Yes clicked would reach OnCommand in a dialog with an object. Here the answer is the one
        // chosen before creation: FALSE by default, TRUE after AnswerTrueBeforeInit.
        EXPECT_EQ(procedure(bare, WM_COMMAND, MAKEWPARAM(IDYES, BN_CLICKED), 0), answerTrue ? TRUE : FALSE);
        EXPECT_STREQ(Name(probe.called), Name(Handler::None));
        DestroyWindow(bare);
        DestroyWindow(dialog);
    }
}

// The helpers over the dialog's controls.
TEST(DialogBase, ItemHelpersEnableShowAndReadControls)
{
    ProbeDialog probe;
    HWND dialog = probe.CreateModeless(nullptr, false);
    ASSERT_NE(dialog, nullptr);
    probe.EnableItem(IDNO, false);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, IDNO)));
    probe.EnableItem(IDNO, true);
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, IDNO)));
    probe.ShowItem(IDYES, false);
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(dialog, IDYES)));
    SetDlgItemTextW(dialog, IDC_CONVERT_MESSAGE, L"Old book");
    EXPECT_STREQ(probe.ItemText(IDC_CONVERT_MESSAGE).GetString(), L"Old book");
    // No control has this id; reading it gives an empty text and not an error.
    EXPECT_TRUE(probe.ItemText(12345).IsEmpty());
    DestroyWindow(dialog);
}

// A modal dialog that cannot be created answers -1, whatever the system answered.
TEST(DialogBase, RunModalAnswersMinusOneWhenTheDialogCannotBeCreated)
{
    ProbeDialog probe;
    // A handle value that names no window, used as the owner so that creation fails. The system's
    // modal call answers 0 for a bad owner, which a caller could not tell from a dialog that ended
    // with 0.
    HWND notAWindow = reinterpret_cast<HWND>(static_cast<INT_PTR>(0x7FFF0001));
    EXPECT_EQ(probe.RunModal(notAWindow, false), -1);
}

}  // namespace
