#include "ConvertPhonebookDlg.h"
#include "Help.h"
#include "ImageButtonSet.h"
#include "TextIds.h"
#include "TextResourceLoader.h"
#include "resource.h"

CConvertPhonebookDlg::CConvertPhonebookDlg() : CDialogBase(IDD_CONVERT_PROMPT, IDD_CONVERT_PROMPT_RTL)
{
    m_picture.LoadBitmapResource(IDB_CONVERT_PICTURE);
}

CConvertPhonebookDlg::~CConvertPhonebookDlg() = default;

INT_PTR CConvertPhonebookDlg::Run(HWND parent, bool rightToLeft)
{
    return RunModal(parent, rightToLeft);
}

void CConvertPhonebookDlg::OnYes()
{
    ::EndDialog(m_window, IDYES);
}

void CConvertPhonebookDlg::OnNo()
{
    ::EndDialog(m_window, IDNO);
}

INT_PTR CConvertPhonebookDlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT: {
        // The background is erased first (BeginPaint), then the picture goes on top at the hidden
        // placeholder's place; the default painting that follows finds nothing left to paint.
        PAINTSTRUCT paint{};
        ::BeginPaint(m_window, &paint);
        ::EndPaint(m_window, &paint);
        m_picture.DrawAt(m_window, IDC_CONVERT_PICTURE);
        return FALSE;
    }
    case WM_DRAWITEM:
        if (wParam == IDC_CONVERT_HELP && lParam)
            m_helpButton.DrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        return FALSE;
    case WM_COMMAND:
        CDialogBase::OnMessage(message, wParam, lParam);
        return TRUE;  // answered here: IDCANCEL (Escape, close box) must not reach the default handling
    default:
        return CDialogBase::OnMessage(message, wParam, lParam);
    }
}

bool CConvertPhonebookDlg::OnCommand(WORD id)
{
    switch (id) {
    case IDYES:
        OnYes();
        return true;
    case IDNO:
        OnNo();
        return true;
    case IDC_CONVERT_HELP:
        ShowHelpTopic(L"db_convert_book");
        return true;
    default:
        return false;
    }
}

BOOL CConvertPhonebookDlg::OnInitDialog()
{
    SetControlTexts(m_window, {
                                  {0, TextId::ConvertTitle},
                                  {IDC_CONVERT_MESSAGE, TextId::ConvertOldFormatNote},
                                  {IDC_CONVERT_NOTE, TextId::ConvertSecondNote},
                                  {IDYES, TextId::Yes},
                                  {IDNO, TextId::No},
                                  // No tip, but a name: screen readers read the button's window text.
                                  {IDC_CONVERT_HELP, TextId::Help},
                              });

    SetUpImageButton(m_window, {21, 22, 14, 13}, {m_helpButton, IDC_CONVERT_HELP, IDB_HELP, 0});
    return TRUE;
}
