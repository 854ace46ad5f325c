#include "MessageDialog.h"

#include "ActivationContext.h"
#include "resource.h"

INT_PTR ShowMessageDialog(HWND owner, const CPString& title, const CPString& text, const CPString& buttonText,
                          bool rightToLeft)
{
    MessageDialog dialog(title, text, buttonText);
    return dialog.Run(owner, rightToLeft);
}

MessageDialog::MessageDialog(const CPString& title, const CPString& text, const CPString& buttonText)
    : m_title(title), m_text(text), m_buttonText(buttonText)
{
}

INT_PTR MessageDialog::Run(HWND owner, bool rightToLeft)
{
    int templateId = rightToLeft ? IDD_MESSAGE_RTL : IDD_MESSAGE;
    INT_PTR result = ActivationContext::DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(templateId), owner,
                                                        &MessageDialog::DialogProc, reinterpret_cast<LPARAM>(this));
    // DialogBoxParamW gives 0 when the owner is not a window: the dialog was not created then either.
    return result == 0 ? -1 : result;
}

INT_PTR CALLBACK MessageDialog::DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG)
        SetWindowLongPtrW(dialog, GWLP_USERDATA, lParam);
    auto* self = reinterpret_cast<MessageDialog*>(GetWindowLongPtrW(dialog, GWLP_USERDATA));
    if (!self)
        return FALSE;
    try {
        return self->OnMessage(dialog, message, wParam, lParam);
    } catch (...) {
        // Nothing may cross into the window manager; the dialog cannot go on without its texts.
        EndDialog(dialog, IDOK);
        return TRUE;
    }
}

INT_PTR MessageDialog::OnMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG:
        OnInitDialog(dialog);
        return TRUE;   // the focus goes to the button, the default
    case WM_COMMAND:
        if (LOWORD(wParam) == IDC_MSG_BUTTON && HIWORD(wParam) == BN_CLICKED) {
            EndDialog(dialog, IDOK);
            return TRUE;
        }
        return FALSE;   // not IDCANCEL: Escape leaves the dialog open
    case WM_CLOSE:
        EndDialog(dialog, IDOK);
        return TRUE;
    default:
        return FALSE;
    }
}

void MessageDialog::OnInitDialog(HWND dialog)
{
    HICON warning = LoadIconW(nullptr, IDI_WARNING);   // shared system icon: not destroyed
    SendDlgItemMessageW(dialog, IDC_MSG_ICON, STM_SETICON, reinterpret_cast<WPARAM>(warning), 0);
    m_title.SetWindowTextW(dialog);
    m_text.SetWindowTextW(GetDlgItem(dialog, IDC_MSG_TEXT));
    m_buttonText.SetWindowTextW(GetDlgItem(dialog, IDC_MSG_BUTTON));
}
