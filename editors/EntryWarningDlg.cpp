/*
 * Shows one warning and waits until it is closed. The constructor only stores the ids and the
 * icon; Run creates the window, OnInitDialog fills it, and OnCommand ends it with the same result
 * for either id.
 */
#include "EntryWarningDlg.h"
#include <windowsx.h>
#include <string>
#include "TextResourceLoader.h"
#include "resource.h"

CEntryWarningDlg::CEntryWarningDlg(UINT titleId, UINT messageId, UINT buttonId, HICON icon)
    : CDialogBase(IDD_ENTRY_WARNING, IDD_ENTRY_WARNING_RTL), m_titleId(titleId), m_messageId(messageId),
      m_buttonId(buttonId), m_icon(icon)
{}

INT_PTR CEntryWarningDlg::Run(HWND owner, bool rightToLeft)
{
    return RunModal(owner, rightToLeft);
}

// Looks back in the source, not in the result, to tell a bare line feed from a CR LF: "a\nb" grows
// from 3 to 4 characters, "a\r\nb" stays at 4.
CPString CEntryWarningDlg::ToDialogText(const CPString& message)
{
    std::wstring text;
    const wchar_t* source = message.GetString();
    const int length = message.GetLength();
    for (int i = 0; i < length; ++i) {
        const wchar_t ch = source[i];
        if (ch == L'\n' && (i == 0 || source[i - 1] != L'\r'))
            text.push_back(L'\r');
        text.push_back(ch);
    }
    if (text.size() > kMessageBufferSize - 1) {
        // Leaves 503 characters, the 504th being the terminator.
        text.resize(kMessageBufferSize - 1);
        // Never end on half of a line break or of a surrogate pair.
        if (!text.empty() && (text.back() == L'\r' || (text.back() >= 0xD800 && text.back() <= 0xDBFF)))
            text.pop_back();
    }
    return CPString(text.c_str());
}

BOOL CEntryWarningDlg::OnInitDialog()
{
    SetControlTexts(m_window, {{0, m_titleId}, {IDCANCEL, m_buttonId}});
    if (m_icon)
        Static_SetIcon(GetItem(IDC_WARN_ICON), m_icon);
    if (m_messageId != 0)
        ToDialogText(TextResourceLoader::LoadStringW(m_messageId)).SetWindowTextW(GetItem(IDC_WARN_TEXT));
    // The only button is the default button: Enter ends the dialog too.
    ::SendMessageW(m_window, DM_SETDEFID, IDCANCEL, 0);
    ::SendMessageW(m_window, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetItem(IDCANCEL)), TRUE);
    // FALSE keeps the focus set just above; TRUE would let the system choose the control.
    return FALSE;
}

bool CEntryWarningDlg::OnCommand(WORD id)
{
    if (id != IDCANCEL && id != IDOK)
        return false;
    End(IDCANCEL);
    return true;
}
