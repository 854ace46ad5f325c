#include "MessageDialog.h"
#include <windowsx.h>

#include <algorithm>

#include "BidiText.h"
#include "ScopedGdi.h"
#include "resource.h"

INT_PTR ShowMessageDialog(HWND owner, const CPString& title, const CPString& text, const CPString& buttonText,
                          bool rightToLeft, const wchar_t* icon)
{
    // Names and numbers inside the sentence keep their reading order in every renderer; a right-to-left
    // text reads right to left even where its control lays paragraphs out left to right.
    const CPString shownText(
        (rightToLeft ? AsRightToLeftText(text.GetString()) : IsolatesAsEmbeddings(text.GetString())).c_str());
    MessageDialog dialog(title, shownText, buttonText, icon);
    return dialog.Run(owner, rightToLeft);
}

MessageDialog::MessageDialog(const CPString& title, const CPString& text, const CPString& buttonText,
                             const wchar_t* icon)
    : CDialogBase(IDD_MESSAGE, IDD_MESSAGE_RTL), m_title(title), m_text(text), m_buttonText(buttonText),
      m_icon(icon ? icon : IDI_WARNING)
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
    HICON icon = LoadIconW(nullptr, m_icon);  // shared system icon: not destroyed
    Static_SetIcon(GetItem(IDC_MSG_ICON), icon);
    m_title.SetWindowTextW(dialog);
    m_text.SetWindowTextW(GetDlgItem(dialog, IDC_MSG_TEXT));
    m_buttonText.SetWindowTextW(GetDlgItem(dialog, IDC_MSG_BUTTON));
    FitToText();
    return TRUE;
}

void MessageDialog::FitToText()
{
    HWND textControl = GetItem(IDC_MSG_TEXT);
    HWND button = GetItem(IDC_MSG_BUTTON);
    HWND iconControl = GetItem(IDC_MSG_ICON);
    if (!textControl || !button)
        return;
    const auto placeOf = [this](HWND control) {
        RECT place{};
        ::GetWindowRect(control, &place);
        ::MapWindowPoints(nullptr, m_window, reinterpret_cast<POINT*>(&place), 2);
        if (place.left > place.right)  // mirrored
            std::swap(place.left, place.right);
        return place;
    };
    const RECT textPlace = placeOf(textControl);
    const RECT buttonPlace = placeOf(button);
    RECT needed{0, 0, textPlace.right - textPlace.left, 0};
    {
        HDC dc = ::GetDC(textControl);
        if (!dc)
            return;
        ScopedSelect font(dc, reinterpret_cast<HGDIOBJ>(::SendMessageW(textControl, WM_GETFONT, 0, 0)));
        ::DrawTextW(dc, m_text.GetString(), -1, &needed, DT_CALCRECT | DT_WORDBREAK | DT_EDITCONTROL | DT_NOPREFIX);
        ::ReleaseDC(textControl, dc);
    }
    // Never lower than the icon beside it.
    LONG height = needed.bottom;
    if (iconControl)
        height = std::max(height, placeOf(iconControl).bottom - textPlace.top);
    // No taller than the screen can show: the rest of the dialog stays on it.
    RECT window{};
    ::GetWindowRect(m_window, &window);
    MONITORINFO monitor{sizeof monitor};
    if (::GetMonitorInfoW(::MonitorFromWindow(m_window, MONITOR_DEFAULTTONEAREST), &monitor)) {
        const LONG rest = (window.bottom - window.top) - (textPlace.bottom - textPlace.top);
        height = std::min(height, (monitor.rcWork.bottom - monitor.rcWork.top) - rest);
    }
    const LONG delta = height - (textPlace.bottom - textPlace.top);
    if (delta == 0)
        return;
    ::SetWindowPos(textControl, nullptr, 0, 0, textPlace.right - textPlace.left, height,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // Places in a mirrored window, as mapped above, are what SetWindowPos takes there too.
    ::SetWindowPos(button, nullptr, buttonPlace.left, buttonPlace.top + delta, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    // As centred as the template's style placed it at its first size, and on the screen.
    LONG top = window.top - delta / 2;
    if (monitor.rcWork.bottom > monitor.rcWork.top)
        top = std::max(monitor.rcWork.top, std::min(top, monitor.rcWork.bottom - (window.bottom - window.top) - delta));
    ::SetWindowPos(m_window, nullptr, window.left, top, window.right - window.left,
                   (window.bottom - window.top) + delta, SWP_NOZORDER | SWP_NOACTIVATE);
}
