#include "AboutDlg.h"
#include <string>
#include "BidiText.h"
#include <windowsx.h>
#include "TextIds.h"
#include "TextResourceLoader.h"
#include "resource.h"
#include <utility>

namespace {
// Marks a static control that has been given its font.
constexpr const wchar_t* kFontGivenProperty = L"PbAboutFontGiven";
}  // namespace

CAboutDlg::CAboutDlg() : CDialogBase(IDD_ABOUT, IDD_ABOUT_RTL) {}

INT_PTR CAboutDlg::Run(HWND owner, bool rightToLeft)
{
    CAboutDlg box;
    return box.RunModal(owner, rightToLeft);
}

HFONT CAboutDlg::CreateArialFont(HDC dc, int points, int weight)
{
    LOGFONTW font{};
    font.lfHeight = -::MulDiv(points, ::GetDeviceCaps(dc, LOGPIXELSY), 72);
    font.lfWeight = weight;
    lstrcpynW(font.lfFaceName, L"Arial", LF_FACESIZE);
    return ::CreateFontIndirectW(&font);
}

INT_PTR CAboutDlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CTLCOLORSTATIC:
        return OnCtlColorStatic(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam));
    case WM_COMMAND:
        CDialogBase::OnMessage(message, wParam, lParam);
        return TRUE;  // every other command is ignored
    case WM_CLOSE:
        Close();
        return TRUE;
    case WM_DESTROY:
        // Ended some other way (owner destroyed): the statics let go of what the box owns.
        ReleaseControls();
        return FALSE;
    default:
        return CDialogBase::OnMessage(message, wParam, lParam);
    }
}

// The button, Enter and Escape close the box.
bool CAboutDlg::OnCommand(WORD id)
{
    if (id != IDOK && id != IDCANCEL)
        return false;
    Close();
    return true;
}

BOOL CAboutDlg::OnInitDialog()
{
    HWND dialog = m_window;
    m_picture.Reset(CreateFillingPicture(dialog));
    if (m_picture) {
        // The static hands back any bitmap it held before (none from this template); the box keeps ours.
        ScopedBitmap previous(reinterpret_cast<HBITMAP>(::SendDlgItemMessageW(
            dialog, IDC_ABOUT_PICTURE, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(m_picture.Get()))));
        if (previous.Get() == m_picture.Get())
            previous.Release();
    }

    SetControlTexts(
        dialog,
        {{0, TextId::AboutTitle}, {IDC_ABOUT_TRADEMARK, TextId::TrademarkNotice}, {IDOK, TextId::MessageButton}});

    // The name keeps its left edge, width and bottom edge and gets exactly the height its text needs.
    HWND name = ::GetDlgItem(dialog, IDC_ABOUT_NAME);
    RECT place{};
    ::GetWindowRect(name, &place);
    ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&place), 2);
    if (place.left > place.right)  // mirrored client coordinates
        std::swap(place.left, place.right);
    const CPString appName = TextResourceLoader::LoadStringW(TextId::ApplicationName);
    appName.SetWindowTextW(name);
    RECT client{};
    ::GetClientRect(name, &client);
    if (ScopedWindowDC dc(dialog); dc.Get()) {
        ScopedFont measuring(CreateArialFont(dc.Get(), 24, FW_BOLD));
        RECT text{0, 0, client.right - client.left, 0};
        {
            ScopedSelect select(dc.Get(), measuring.Get());
            ::DrawTextW(dc.Get(), appName.GetString(), appName.GetLength(), &text, DT_CALCRECT | DT_WORDBREAK);
        }
        const int height = text.bottom - text.top;
        ::SetWindowPos(name, nullptr, place.left, place.bottom - height, place.right - place.left, height,
                       SWP_NOZORDER | SWP_NOACTIVATE);
    }

    CPString version = TextResourceLoader::LoadStringW(TextId::VersionLabel);
    version += L" ";
    version += kVersionText;
    version.SetWindowTextW(::GetDlgItem(dialog, IDC_ABOUT_VERSION));
    // The rights text is the program's own; the years are a fixed value of the build.
    CPString rights;
    rights.Format(TextResourceLoader::LoadStringW(TextId::RightsLine).GetString(), kRightsYears);
    rights.SetWindowTextW(::GetDlgItem(dialog, IDC_ABOUT_RIGHTS));
    // Mirrored: each text reads right to left, its full stops and numbers in their places.
    if (::GetWindowLongPtrW(dialog, GWL_EXSTYLE) & WS_EX_LAYOUTRTL) {
        for (int id : {IDC_ABOUT_NAME, IDC_ABOUT_VERSION, IDC_ABOUT_RIGHTS, IDC_ABOUT_TRADEMARK}) {
            HWND control = ::GetDlgItem(dialog, id);
            const int length = ::GetWindowTextLengthW(control);
            std::wstring text(static_cast<size_t>(length) + 1, L'\0');
            ::GetWindowTextW(control, text.data(), length + 1);
            text.resize(static_cast<size_t>(length));
            ::SetWindowTextW(control, AsRightToLeftText(text).c_str());
        }
    }
    return TRUE;
}

HBITMAP CAboutDlg::CreateFillingPicture(HWND dialog)
{
    RECT client{};
    ::GetClientRect(dialog, &client);
    const int width = client.right - client.left;
    const int height = client.bottom - client.top;
    if (width <= 0 || height <= 0)
        return nullptr;
    // The picture is 496 x 320 pixels, also drawn at twice that size: the larger one whenever the box is
    // more than a quarter larger than the small one, so that the picture is reduced rather than enlarged.
    const bool large = width * 4 > 496 * 5 || height * 4 > 320 * 5;
    HINSTANCE module = ::GetModuleHandleW(nullptr);
    ScopedBitmap source(static_cast<HBITMAP>(::LoadImageW(
        module, MAKEINTRESOURCEW(large ? IDB_AT_192 + IDB_ABOUT_PICTURE : IDB_ABOUT_PICTURE), IMAGE_BITMAP, 0, 0, 0)));
    if (!source && large)
        source.Reset(
            static_cast<HBITMAP>(::LoadImageW(module, MAKEINTRESOURCEW(IDB_ABOUT_PICTURE), IMAGE_BITMAP, 0, 0, 0)));
    BITMAP info{};
    if (!source || !::GetObjectW(source.Get(), sizeof(info), &info) || info.bmWidth <= 0 || info.bmHeight <= 0)
        return nullptr;

    // Scaled evenly to cover the whole client area; what stands over is cut off evenly at the left and
    // right and at the bottom (the drawing sits at the top).
    int sourceWidth = info.bmWidth;
    int sourceHeight = ::MulDiv(height, info.bmWidth, width);
    if (sourceHeight > info.bmHeight) {
        sourceHeight = info.bmHeight;
        sourceWidth = ::MulDiv(width, info.bmHeight, height);
    }
    const int sourceLeft = (info.bmWidth - sourceWidth) / 2;

    ScopedWindowDC screen(nullptr);
    if (!screen)
        return nullptr;
    ScopedBitmap filled(::CreateCompatibleBitmap(screen.Get(), width, height));
    ScopedMemoryDC target(::CreateCompatibleDC(screen.Get()));
    ScopedMemoryDC from(::CreateCompatibleDC(screen.Get()));
    if (!filled || !target || !from)
        return nullptr;
    {
        ScopedSelect selectTarget(target.Get(), filled.Get());
        ScopedSelect selectFrom(from.Get(), source.Get());
        ::SetStretchBltMode(target.Get(), HALFTONE);
        ::SetBrushOrgEx(target.Get(), 0, 0, nullptr);
        ::StretchBlt(target.Get(), 0, 0, width, height, from.Get(), sourceLeft, 0, sourceWidth, sourceHeight, SRCCOPY);
    }
    return filled.Release();
}

INT_PTR CAboutDlg::OnCtlColorStatic(HDC dc, HWND control)
{
    HWND dialog = m_window;
    ScopedFont* slot = &m_textFont;
    int points = 9;
    int weight = FW_NORMAL;
    switch (::GetDlgCtrlID(control)) {
    case IDC_ABOUT_NAME:
        slot = &m_nameFont;
        points = 24;
        weight = FW_BOLD;
        break;
    case IDC_ABOUT_VERSION:
        slot = &m_versionFont;
        points = 10;
        weight = FW_BOLD;
        break;
    default:
        break;
    }
    if (!*slot)
        slot->Reset(CreateArialFont(dc, points, weight));
    if (*slot) {
        ::SelectObject(dc, slot->Get());
        // Some static controls select their own font after asking for colours: give the control the font
        // too, so that its next painting uses it whichever way it draws.
        // Once per text control (the picture has no text; a control that ignores the font is not asked again).
        const LONG_PTR kind = ::GetWindowLongPtrW(control, GWL_STYLE) & SS_TYPEMASK;
        const bool text = kind != SS_BITMAP && kind != SS_ICON && kind != SS_ENHMETAFILE;
        if (text && !::GetPropW(control, kFontGivenProperty) && GetWindowFont(control) != slot->Get()) {
            ::SetPropW(control, kFontGivenProperty, reinterpret_cast<HANDLE>(1));
            SetWindowFont(control, slot->Get(), FALSE);
            // The text is drawn over the picture: the picture beneath is painted again with it.
            RECT place{};
            ::GetWindowRect(control, &place);
            ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&place), 2);
            ::RedrawWindow(dialog, &place, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
        }
    }
    ::SetTextColor(dc, RGB(255, 255, 255));
    ::SetBkMode(dc, TRANSPARENT);
    return reinterpret_cast<INT_PTR>(::GetStockObject(NULL_BRUSH));
}

// The picture static and the text statics let go of the picture and the fonts, which the box deletes when
// it goes.
void CAboutDlg::ReleaseControls()
{
    if (!m_window)
        return;
    if (m_picture)
        ::SendDlgItemMessageW(m_window, IDC_ABOUT_PICTURE, STM_SETIMAGE, IMAGE_BITMAP, 0);
    for (HWND child = ::GetWindow(m_window, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        if (::RemovePropW(child, kFontGivenProperty))
            SetWindowFont(child, nullptr, FALSE);
    }
}

void CAboutDlg::Close()
{
    ReleaseControls();
    End(IDOK);
}
