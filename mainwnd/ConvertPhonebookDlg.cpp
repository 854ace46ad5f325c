#include "ConvertPhonebookDlg.h"
#include "BidiText.h"
#include "Help.h"
#include "ImageButtonSet.h"
#include "TextIds.h"
#include "TextResourceLoader.h"
#include "ScopedGdi.h"
#include "resource.h"
#include <algorithm>
#include <string>
#include <utility>

namespace {
// A control's rectangle in the dialog's client coordinates (mirrored ones in a right-to-left dialog, as
// SetWindowPos takes them there).
RECT PlaceInDialog(HWND dialog, HWND control)
{
    RECT place{};
    ::GetWindowRect(control, &place);
    ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&place), 2);
    if (place.left > place.right)
        std::swap(place.left, place.right);
    return place;
}
}  // namespace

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

// The two paragraphs read as one text: the note starts at the message's left edge and keeps its width, one
// blank line below the message's last line (never lower than the template puts it).
void CConvertPhonebookDlg::AlignNote()
{
    HWND message = ::GetDlgItem(m_window, IDC_CONVERT_MESSAGE);
    HWND note = ::GetDlgItem(m_window, IDC_CONVERT_NOTE);
    if (!message || !note)
        return;
    const RECT messagePlace = PlaceInDialog(m_window, message);
    const RECT notePlace = PlaceInDialog(m_window, note);
    int top = notePlace.top;
    ScopedWindowDC dc(message);
    if (dc) {
        ScopedSelect font(dc.Get(), reinterpret_cast<HGDIOBJ>(::SendMessageW(message, WM_GETFONT, 0, 0)));
        const int length = ::GetWindowTextLengthW(message);
        std::wstring text(static_cast<size_t>(length) + 1, L'\0');
        ::GetWindowTextW(message, text.data(), length + 1);
        RECT measured{0, 0, messagePlace.right - messagePlace.left, 0};
        ::DrawTextW(dc.Get(), text.c_str(), length, &measured, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
        TEXTMETRICW metrics{};
        if (length > 0 && ::GetTextMetricsW(dc.Get(), &metrics))
            top = std::min<int>(top, messagePlace.top + measured.bottom + metrics.tmHeight);
    }
    ::SetWindowPos(note, nullptr, messagePlace.left, top, messagePlace.right - messagePlace.left,
                   notePlace.bottom - top, SWP_NOZORDER | SWP_NOACTIVATE);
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
    // Mirrored: each paragraph reads right to left, its full stops and the extension in their places.
    if (::GetWindowLongPtrW(m_window, GWL_EXSTYLE) & WS_EX_LAYOUTRTL) {
        for (int id : {IDC_CONVERT_MESSAGE, IDC_CONVERT_NOTE}) {
            HWND control = ::GetDlgItem(m_window, id);
            const int length = ::GetWindowTextLengthW(control);
            std::wstring text(static_cast<size_t>(length) + 1, L'\0');
            ::GetWindowTextW(control, text.data(), length + 1);
            text.resize(static_cast<size_t>(length));
            ::SetWindowTextW(control, AsRightToLeftText(text).c_str());
        }
    }

    AlignNote();

    AttachImageButton({21, 22, 14, 13}, {m_helpButton, IDC_CONVERT_HELP, IDB_HELP, 0});
    return TRUE;
}
