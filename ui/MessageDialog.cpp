#include "MessageDialog.h"
#include <windowsx.h>

#include "BidiText.h"
#include "resource.h"

INT_PTR ShowMessageDialog(HWND owner, const CPString& title, const CPString& text, const CPString& buttonText,
                          bool rightToLeft)
{
    // Names and numbers inside the sentence keep their reading order in every renderer.
    const CPString shownText(IsolatesAsEmbeddings(text.GetString()).c_str());
    MessageDialog dialog(title, shownText, buttonText);
    return dialog.Run(owner, rightToLeft);
}

MessageDialog::MessageDialog(const CPString& title, const CPString& text, const CPString& buttonText)
    : CDialogBase(IDD_MESSAGE, IDD_MESSAGE_RTL), m_title(title), m_text(text), m_buttonText(buttonText)
{}

INT_PTR MessageDialog::Run(HWND owner, bool rightToLeft)
{
    return RunModal(owner, rightToLeft);
}

// Nothing may cross into the window manager; the dialog cannot go on without its texts.
INT_PTR MessageDialog::OnHandlerFailure(UINT)
{
    End(IDOK);
    return TRUE;
}

INT_PTR MessageDialog::OnMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        OnInitDialog();
        return TRUE;  // the focus goes to the button, the default
    case WM_CLOSE:
        End(IDOK);
        return TRUE;
    default:
        return CDialogBase::OnMessage(message, wParam, lParam);
    }
}

// The button (or Enter) and Escape end the dialog: there is only one answer.
bool MessageDialog::OnCommand(WORD id)
{
    if (id != IDC_MSG_BUTTON && id != IDCANCEL)
        return false;
    End(IDOK);
    return true;
}

BOOL MessageDialog::OnInitDialog()
{
    HWND dialog = m_window;
    HICON warning = LoadIconW(nullptr, IDI_WARNING);  // shared system icon: not destroyed
    Static_SetIcon(GetItem(IDC_MSG_ICON), warning);
    m_title.SetWindowTextW(dialog);
    m_text.SetWindowTextW(GetDlgItem(dialog, IDC_MSG_TEXT));
    m_buttonText.SetWindowTextW(GetDlgItem(dialog, IDC_MSG_BUTTON));
    return TRUE;
}
