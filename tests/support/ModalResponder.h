#pragma once
// The modal-window responder of the tests.
//
// Every test executable links pb_test_main, whose main() installs the responder on the test thread before
// any test runs. From then on every modal window shown on that thread (a message box, a modal dialog, a
// nested modal dialog) is recorded and answered as the running test asked:
//
//     pbtest::ModalResponder& modal = pbtest::Modal();
//     modal.Expect(IDOK);                                   // the next modal window: click its OK button
//     modal.Expect([](const pbtest::ModalWindow& w) {       // or inspect it and act on it yourself
//         EXPECT_EQ(w.templateId, 187);
//         pbtest::ClickButton(w.window, 1257);
//     });
//     ShowSomethingModal();
//     ASSERT_EQ(modal.Seen().size(), 2u);                   // what the user saw, in order
//     EXPECT_EQ(modal.Seen()[0].text, L"...");
//
// Rules:
// - Answers are used in the order they were queued, one per turn: a turn comes when a modal window's loop
//   has nothing else to do (after WM_INITDIALOG and whatever the dialog posted to itself) and the window
//   shows. A modal window
//   that is still open after its answer takes the next answer at its next turn, so that a dialog that shows
//   a nested message box and stays open can be answered step by step.
// - A modal window that meets no queued answer fails the running test (the failure names its title, text
//   and template) and is closed with EndDialog, so that nothing hangs. So does an answer that names a button
//   the window does not have.
// - At the end of every test (and of every ModalScope) an answer that was never used fails the test:
//   "expected a modal window, none appeared".
// - A popup menu (TrackPopupMenu, "#32768") is a modal window too: Expect(commandId) chooses that item with
//   the keyboard (down arrows, Enter); an unexpected menu fails the test and is closed with EndMenu.
// - Modeless dialogs (CreateDialogParamW) are never answered. Pump their messages with PumpMessages(dialog):
//   a hand-written loop that calls IsDialogMessageW for an ownerless modeless dialog can look like a modal
//   loop to the responder.
// - The responder watches the thread that installed it (the tests' main thread) only.
#include <windows.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace pbtest {

// A modal window as the user saw it when the responder answered it.
struct ModalWindow
{
    HWND window = nullptr;       // valid only inside an action; closed afterwards
    HWND owner = nullptr;        // the owner window given at creation (null for none)
    std::wstring className;      // "#32770" for dialogs and message boxes
    std::wstring title;          // caption
    std::wstring text;           // the texts of its static controls, in control order, joined by "\n"
    std::vector<int> buttonIds;  // ids of its push buttons, in control order
    std::vector<std::wstring> buttonTexts;
    int templateId = 0;        // the dialog template (integer resource id) it was made from; 0 unknown
    bool rightToLeft = false;  // mirrored layout (WS_EX_LAYOUTRTL)
    bool messageBox = false;   // a system message box (MessageBoxW and friends)
    bool popupMenu = false;    // a popup menu (TrackPopupMenu): buttonIds/buttonTexts are its items,
                               // text their texts joined by "\n", title empty

    bool HasButton(int id) const;
    std::wstring Describe() const;  // title, text and template in one line, for failure messages
};

// An action run at a modal window's turn. It may read the window, change its controls, click buttons, press
// keys. If the window is still open afterwards, the next queued answer is used at its next turn.
using ModalAction = std::function<void(const ModalWindow&)>;

class ModalResponder
{
public:
    // Installs the hooks on the calling thread. Called once by the test main.
    static void Install();

    // The next modal window is answered with the button buttonId (as if the user clicked it), or for a
    // popup menu with its item buttonId.
    void Expect(int buttonId);
    // The next modal window is handed to action.
    void Expect(ModalAction action);
    // Every modal window that meets no other queued answer is answered with buttonId (or ended with it when
    // the window has no such button) without failing the test, until Reset.
    void ExpectAnything(int buttonId = IDCANCEL);

    // Every modal window answered since the last Reset, in the order they took their first turn.
    const std::vector<ModalWindow>& Seen() const;
    // Answers queued and not yet used.
    std::size_t Pending() const;

    // Fails the running test for every queued answer that was not used, then drops them.
    void Verify();
    // Drops queued answers, ExpectAnything and the record of seen windows.
    void Reset();

private:
    friend ModalResponder& Modal();
    ModalResponder() = default;
};

// The responder of the test thread.
ModalResponder& Modal();

// RAII: starts with a clean responder (no answers, nothing seen) and verifies on leaving that every answer
// queued inside it was used.
class ModalScope
{
public:
    ModalScope();
    ~ModalScope();
    ModalScope(const ModalScope&) = delete;
    ModalScope& operator=(const ModalScope&) = delete;

    ModalResponder& responder() const { return Modal(); }
};

// What a user's click on the button id of dialog produces: WM_COMMAND with BN_CLICKED from that control.
// Returns false when the dialog has no such control.
bool ClickButton(HWND dialog, int id);
// Posts the key press (down and up) to the control that has the focus in dialog, or to dialog itself, so
// that the dialog's message loop (IsDialogMessageW) handles it as it would a user's key: VK_RETURN for the
// default button, VK_ESCAPE for cancel.
void PressKey(HWND dialog, UINT virtualKey);
// Dispatches every message already waiting for the calling thread (sent and posted), without waiting. With
// a modeless dialog, its messages go through IsDialogMessageW first (keyboard navigation, Enter, Escape),
// as the program's message loop does for the main window.
void PumpMessages(HWND dialog = nullptr);
// Whether the focus is on control while dialog is the active window, waiting up to three seconds for it.
// Under Wine a dialog whose message box has just closed may get its activation back from the X server a
// moment later, and tests of other programs running at the same time on the display can take it away: the
// dialog is then activated again, as a user's click on it would, and restores the focus it keeps for itself.
bool FocusSettlesOn(HWND dialog, HWND control);

// The texts of a window's static controls joined by "\n", as ModalWindow::text.
std::wstring StaticTexts(HWND dialog);
// A window's text (caption or control text).
std::wstring WindowText(HWND window);

}  // namespace pbtest
