#pragma once
#include <windows.h>

#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

#include "CPString.h"

class CImageButton;
struct ImageButtonItem;
struct ImageButtonSize;
struct ImageButtonTip;

// The one base of every dialog of the program. A dialog object derives from it, names its template and
// right-to-left twin, and overrides the handlers it needs; the dialog procedure lives here once:
// - it stores the object in the window's GWLP_USERDATA at WM_INITDIALOG, ignores every message before it
//   and forgets the object at WM_NCDESTROY;
// - it forwards each message to OnMessage, whose default dispatches to OnInitDialog, OnCommand,
//   OnControlNotification and OnNotify, and draws the image buttons it has attached (WM_DRAWITEM by control
//   id);
// - it is the one exception barrier: a handler that throws is answered by OnHandlerFailure (FALSE, the
//   default processing, unless a dialog says otherwise), reported once per dialog with OutputDebugStringW.
// Creation, modal or modeless, goes through RunModal and CreateModeless, which pick the twin and create the
// dialog from the program's own module under the manifest's activation context.
class CDialogBase
{
public:
    CDialogBase(UINT templateId, UINT rightToLeftTemplateId);
    virtual ~CDialogBase();
    CDialogBase(const CDialogBase&) = delete;
    CDialogBase& operator=(const CDialogBase&) = delete;

    // Runs the dialog modally over owner (null for none), from the right-to-left twin when rightToLeft is
    // set. The value given to EndDialog, or -1 when the dialog cannot be created (also for the 0 that the
    // system answers for an owner that is no window; no dialog of the program ends with 0).
    INT_PTR RunModal(HWND owner, bool rightToLeft);
    // Creates the dialog modeless, owned by owner. Null when it cannot be created.
    HWND CreateModeless(HWND owner, bool rightToLeft);

    // The dialog's window from WM_INITDIALOG until it is destroyed; null otherwise.
    HWND GetWindow() const { return m_window; }
    HWND GetItem(int controlId) const { return ::GetDlgItem(m_window, controlId); }
    // A control enabled or disabled, shown or hidden; its text (empty when there is no such control).
    void EnableItem(int controlId, bool enable) const { ::EnableWindow(GetItem(controlId), enable ? TRUE : FALSE); }
    void ShowItem(int controlId, bool show) const { ::ShowWindow(GetItem(controlId), show ? SW_SHOW : SW_HIDE); }
    CPString ItemText(int controlId) const;

    // True when a WM_COMMAND with this notification code and control handle asks for a command to run: a
    // click of a button (BN_CLICKED), a menu item (code 0, no control) or an accelerator (code 1, no
    // control). Never a double-click (BN_DOUBLECLICKED), so a quick second click runs nothing twice.
    static bool IsInvocation(WORD code, HWND control);

    // A control and the text it shows: control 0 is the dialog itself (its title); text 0 leaves the
    // control's text as it is.
    struct ControlText
    {
        int controlId;
        UINT textId;
    };
    // Sets each control's text from the process's text library, in the table's order.
    static void SetControlTexts(HWND dialog, std::initializer_list<ControlText> texts);

protected:
    // Every message after WM_INITDIALOG's storing of the object. Returns what the dialog procedure
    // answers. The default dispatches the messages below and answers FALSE for everything else.
    virtual INT_PTR OnMessage(UINT message, WPARAM wParam, LPARAM lParam);

    // WM_INITDIALOG: TRUE to let the dialog manager set the focus.
    virtual BOOL OnInitDialog() { return TRUE; }
    // A command invoked by the user (see IsInvocation). True when handled.
    virtual bool OnCommand(WORD id) { return false; }
    // Every other WM_COMMAND from a control (EN_CHANGE, LBN_SELCHANGE, BN_DOUBLECLICKED, ...). True when
    // handled.
    virtual bool OnControlNotification(WORD id, WORD code, HWND control) { return false; }
    // WM_NOTIFY; the value is the dialog procedure's answer (set with DWLP_MSGRESULT where it matters).
    virtual INT_PTR OnNotify(const NMHDR& header) { return FALSE; }
    // The answer to message when a handler threw. The default answers FALSE.
    virtual INT_PTR OnHandlerFailure(UINT message) { return FALSE; }

    // Chooses the template pair of the next RunModal or CreateModeless (a dialog with two layouts).
    void SetTemplates(UINT templateId, UINT rightToLeftTemplateId)
    {
        m_templateId = templateId;
        m_rightToLeftTemplateId = rightToLeftTemplateId;
    }
    // What the dialog procedure answers to messages that come before WM_INITDIALOG (which have no object
    // yet): FALSE, the default processing, unless a dialog asks for TRUE before it is created.
    void AnswerTrueBeforeInit() { m_trueBeforeInit = true; }
    // Ends a modal dialog with result.
    void End(INT_PTR result) { ::EndDialog(m_window, result); }
    // Runs work once the dialog has been painted for the first time (from WM_INITDIALOG on): for what
    // nobody needs before the window shows, such as tooltips, each a window of its own. The first WM_PAINT
    // starts a 0 ms timer, whose message comes after that paint; work not run by the time the dialog goes
    // (or of a dialog never painted) is dropped.
    void AfterFirstPaint(std::function<void()> work);

    // Sets up the dialog's image buttons as SetUpImageButtons (ImageButtonSet.h) does, from WM_INITDIALOG,
    // and records each, so that its WM_DRAWITEM is forwarded to it by control id. The buttons are members
    // of the dialog object, which outlives its window.
    void AttachImageButtons(const ImageButtonSize& size, std::initializer_list<ImageButtonItem> items);
    void AttachImageButton(const ImageButtonSize& size, const ImageButtonItem& item);
    // The same without their tooltips, which are returned for AddImageButtonTips once the dialog shows.
    std::vector<ImageButtonTip> AttachImageButtonsWithoutTips(const ImageButtonSize& size,
                                                              std::initializer_list<ImageButtonItem> items);

    HWND m_window = nullptr;

private:
    template <INT_PTR BeforeInit>
    static INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
    DLGPROC Procedure() const;
    const wchar_t* TemplateName(bool rightToLeft) const;

    UINT m_templateId;
    UINT m_rightToLeftTemplateId;
    // Draws the attached image button with the item's control id. False when there is none.
    bool DrawImageButton(const DRAWITEMSTRUCT& item) const;

    std::vector<std::function<void()>> m_afterFirstPaint;
    std::vector<std::pair<int, CImageButton*>> m_imageButtons;  // control id, button (a member of the dialog)
    bool m_painted = false;
    bool m_failureReported = false;
    bool m_trueBeforeInit = false;
};
