/*
 * Connects a Win32 dialog to a C++ object. RunModal and CreateModeless pass the object as the
 * creation parameter; DialogProc stores it in the window's user data at WM_INITDIALOG and from
 * then on hands messages to OnMessage, which sorts them into initialisation, commands,
 * notifications and owner drawing. The link is cut at WM_NCDESTROY or by the destructor, whichever
 * comes first. Deferred work and attached image buttons belong to one showing and are dropped when
 * the next begins.
 */
#include "DialogBase.h"

#include "ActivationContext.h"
#include "ImageButtonSet.h"
#include "TextResourceLoader.h"

CDialogBase::CDialogBase(UINT templateId, UINT rightToLeftTemplateId)
    : m_templateId(templateId), m_rightToLeftTemplateId(rightToLeftTemplateId)
{}

// A dialog still showing when its object goes (a modeless one whose owner forgot to destroy it) must not
// reach the object again.
CDialogBase::~CDialogBase()
{
    if (m_window && ::IsWindow(m_window))
        ::SetWindowLongPtrW(m_window, GWLP_USERDATA, 0);
}

const wchar_t* CDialogBase::TemplateName(bool rightToLeft) const
{
    return MAKEINTRESOURCEW(rightToLeft ? m_rightToLeftTemplateId : m_templateId);
}

// Messages such as WM_SETFONT arrive before WM_INITDIALOG, when there is no object to ask yet, so
// the answer to them is built into the procedure chosen here.
DLGPROC CDialogBase::Procedure() const
{
    return m_trueBeforeInit ? &CDialogBase::DialogProc<TRUE> : &CDialogBase::DialogProc<FALSE>;
}

void CDialogBase::SetControlTexts(HWND dialog, std::initializer_list<ControlText> texts)
{
    // Text id 0 leaves a control as the template made it; control id 0 means the dialog itself,
    // whose text is its caption.
    for (const ControlText& text : texts) {
        if (text.textId == 0)
            continue;
        HWND target = text.controlId == 0 ? dialog : ::GetDlgItem(dialog, text.controlId);
        TextResourceLoader::LoadStringW(text.textId).SetWindowTextW(target);
    }
}

INT_PTR CDialogBase::RunModal(HWND owner, bool rightToLeft)
{
    const INT_PTR result = ActivationContext::DialogBoxParamW(::GetModuleHandleW(nullptr), TemplateName(rightToLeft),
                                                              owner, Procedure(), reinterpret_cast<LPARAM>(this));
    // Windows reports an invalid owner as 0 and other failures as -1; both come out as -1. A
    // dialog ended with EndDialog(dialog, 0) gives -1 as well, so a meaningful result must not be
    // 0.
    return result == 0 ? -1 : result;
}

HWND CDialogBase::CreateModeless(HWND owner, bool rightToLeft)
{
    return ActivationContext::CreateDialogParamW(::GetModuleHandleW(nullptr), TemplateName(rightToLeft), owner,
                                                 Procedure(), reinterpret_cast<LPARAM>(this));
}

CPString CDialogBase::ItemText(int controlId) const
{
    CPString text;
    if (HWND control = GetItem(controlId))
        text.GetWindowTextW(control);
    return text;
}

void CDialogBase::AttachImageButtons(const ImageButtonSize& size, std::initializer_list<ImageButtonItem> items)
{
    SetUpImageButtons(m_window, size, items);
    // Only the address of each button is kept, so the button must still exist whenever the dialog
    // draws. Attach during or after OnInitDialog: WM_INITDIALOG clears this list.
    for (const ImageButtonItem& item : items)
        m_imageButtons.emplace_back(item.controlId, &item.button);
}

void CDialogBase::AttachImageButton(const ImageButtonSize& size, const ImageButtonItem& item)
{
    SetUpImageButton(m_window, size, item);
    m_imageButtons.emplace_back(item.controlId, &item.button);
}

std::vector<ImageButtonTip> CDialogBase::AttachImageButtonsWithoutTips(const ImageButtonSize& size,
                                                                       std::initializer_list<ImageButtonItem> items)
{
    std::vector<ImageButtonTip> tips = SetUpImageButtonsWithoutTips(m_window, size, items);
    for (const ImageButtonItem& item : items)
        m_imageButtons.emplace_back(item.controlId, &item.button);
    return tips;
}

bool CDialogBase::DrawImageButton(const DRAWITEMSTRUCT& item) const
{
    for (const auto& [controlId, button] : m_imageButtons) {
        if (static_cast<UINT>(controlId) == item.CtlID) {
            button->DrawItem(item);
            return true;
        }
    }
    return false;
}

bool CDialogBase::IsInvocation(WORD code, HWND control)
{
    // From a control only code 0 counts; without one, 0 is a menu choice and 1 an accelerator. An
    // edit's EN_CHANGE (0x0300) thus goes to OnControlNotification.
    if (control)
        return code == BN_CLICKED;
    return code == 0 || code == 1;
}

namespace {
// The timer of AfterFirstPaint; dialogs number their own timers from 1.
constexpr UINT_PTR kAfterFirstPaintTimer = 0x7AF1;
}  // namespace

void CDialogBase::AfterFirstPaint(std::function<void()> work)
{
    if (!m_window)
        return;
    // Once painted, the work is due at once; before, the first WM_PAINT starts the timer. (A timer started
    // now would come too early: a modal dialog is shown only once its owner's queue is empty, and a due
    // timer's message counts.)
    if (m_afterFirstPaint.empty() && m_painted)
        ::SetTimer(m_window, kAfterFirstPaintTimer, 0, nullptr);
    // When other work is already waiting, the timer started for it runs this too, in the order
    // queued.
    m_afterFirstPaint.push_back(std::move(work));
}

template <INT_PTR BeforeInit>
INT_PTR CALLBACK CDialogBase::DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        ::SetWindowLongPtrW(dialog, GWLP_USERDATA, lParam);
        // The same object can be shown again, so leftovers of its last showing are cleared before
        // OnInitDialog can add new ones.
        if (auto* self = reinterpret_cast<CDialogBase*>(lParam)) {
            self->m_window = dialog;
            self->m_painted = false;
            self->m_afterFirstPaint.clear();
            self->m_imageButtons.clear();
        }
    }
    auto* self = reinterpret_cast<CDialogBase*>(::GetWindowLongPtrW(dialog, GWLP_USERDATA));
    if (!self)
        return BeforeInit;  // before WM_INITDIALOG, or after the object has gone
    INT_PTR result = FALSE;
    try {
        if (message == WM_PAINT && !self->m_painted) {
            // The timer's message comes after this paint, which the dialog goes on to do.
            self->m_painted = true;
            if (!self->m_afterFirstPaint.empty())
                ::SetTimer(dialog, kAfterFirstPaintTimer, 0, nullptr);
        }
        if (message == WM_TIMER && wParam == kAfterFirstPaintTimer) {
            ::KillTimer(dialog, kAfterFirstPaintTimer);
            // Swapped out first, because work may call AfterFirstPaint again: that lands in the
            // emptied member and starts a new timer instead of growing the vector being walked.
            std::vector<std::function<void()>> due;
            due.swap(self->m_afterFirstPaint);
            for (const std::function<void()>& work : due)
                work();
            return TRUE;
        }
        result = self->OnMessage(message, wParam, lParam);
    } catch (...) {
        // An exception must not pass into the system code that called this procedure. It is
        // reported once per object, so a handler failing on every paint does not flood the debug
        // output.
        if (!self->m_failureReported) {
            self->m_failureReported = true;
            wchar_t text[96];
            ::wsprintfW(text, L"PhoneBookEditor: a dialog handler failed on message 0x%04X\n", message);
            ::OutputDebugStringW(text);
        }
        result = self->OnHandlerFailure(message);
    }
    // This is the window's last message. OnMessage has already had it with m_window still set, and
    // must not have deleted the object, which is written to here.
    if (message == WM_NCDESTROY) {
        ::SetWindowLongPtrW(dialog, GWLP_USERDATA, 0);
        self->m_window = nullptr;
    }
    return result;
}

INT_PTR CDialogBase::OnMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        return OnInitDialog();
    case WM_COMMAND: {
        const WORD id = LOWORD(wParam);
        const WORD code = HIWORD(wParam);
        const auto control = reinterpret_cast<HWND>(lParam);
        if (IsInvocation(code, control))
            return OnCommand(id) ? TRUE : FALSE;
        return OnControlNotification(id, code, control) ? TRUE : FALSE;
    }
    case WM_NOTIFY:
        if (lParam)
            return OnNotify(*reinterpret_cast<const NMHDR*>(lParam));
        return FALSE;
    case WM_DRAWITEM:
        return lParam && DrawImageButton(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam)) ? TRUE : FALSE;
    default:
        return FALSE;
    }
}
