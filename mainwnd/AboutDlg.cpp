#include "AboutDlg.h"
#include "DialogCalls.h"
#include "TextIds.h"
#include "TextResourceLoader.h"
#include "resource.h"
#include <utility>

namespace {
// Marks a static control that has been given its font.
constexpr const wchar_t* kFontGivenProperty = L"PbAboutFontGiven";
}  // namespace

CAboutDlg::Handles::~Handles()
{
    if (picture)
        ::DeleteObject(picture);
    if (nameFont)
        ::DeleteObject(nameFont);
    if (versionFont)
        ::DeleteObject(versionFont);
    if (textFont)
        ::DeleteObject(textFont);
}

INT_PTR CAboutDlg::Run(HWND owner, bool rightToLeft)
{
    return mainwnd::RunModalDialog(mainwnd::PickTemplate(IDD_ABOUT, IDD_ABOUT_RTL, rightToLeft), owner,
                                   &CAboutDlg::DialogProc, 0);
}

HFONT CAboutDlg::CreateArialFont(HDC dc, int points, int weight)
{
    LOGFONTW font{};
    font.lfHeight = -::MulDiv(points, ::GetDeviceCaps(dc, LOGPIXELSY), 72);
    font.lfWeight = weight;
    lstrcpynW(font.lfFaceName, L"Arial", LF_FACESIZE);
    return ::CreateFontIndirectW(&font);
}

INT_PTR CALLBACK CAboutDlg::DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    try {
        switch (message) {
        case WM_INITDIALOG:
            OnInitDialog(dialog);
            return TRUE;
        case WM_CTLCOLORSTATIC:
            return OnCtlColorStatic(dialog, reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam));
        case WM_COMMAND:
            if (LOWORD(wParam) == IDOK)
                Close(dialog);
            return TRUE;    // every other command, Escape's IDCANCEL included, is ignored
        case WM_CLOSE:
            Close(dialog);
            return TRUE;
        case WM_DESTROY: {
            // Ended some other way (owner destroyed): the handles still go.
            auto* handles = reinterpret_cast<Handles*>(::GetWindowLongPtrW(dialog, GWLP_USERDATA));
            ::SetWindowLongPtrW(dialog, GWLP_USERDATA, 0);
            delete handles;
            return FALSE;
        }
        default:
            return FALSE;
        }
    } catch (...) {
        return FALSE;
    }
}

void CAboutDlg::OnInitDialog(HWND dialog)
{
    auto* handles = new Handles;
    ::SetWindowLongPtrW(dialog, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(handles));
    handles->picture = static_cast<HBITMAP>(
        ::LoadImageW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDB_ABOUT_PICTURE), IMAGE_BITMAP, 0, 0, 0));
    if (handles->picture) {
        // The static hands back any bitmap it held before (none from this template); the record keeps ours.
        HGDIOBJ previous = reinterpret_cast<HGDIOBJ>(::SendDlgItemMessageW(
            dialog, IDC_ABOUT_PICTURE, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(handles->picture)));
        if (previous && previous != handles->picture)
            ::DeleteObject(previous);
    }

    TextResourceLoader::LoadStringW(TextId::AboutTitle).SetWindowTextW(dialog);

    // The name keeps its left edge, width and bottom edge and gets exactly the height its text needs.
    HWND name = ::GetDlgItem(dialog, IDC_ABOUT_NAME);
    RECT place{};
    ::GetWindowRect(name, &place);
    ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&place), 2);
    if (place.left > place.right)   // mirrored client coordinates
        std::swap(place.left, place.right);
    const CPString appName = TextResourceLoader::LoadStringW(TextId::ApplicationName);
    appName.SetWindowTextW(name);
    RECT client{};
    ::GetClientRect(name, &client);
    if (HDC dc = ::GetDC(dialog)) {
        HFONT measuring = CreateArialFont(dc, 24, FW_BOLD);
        HGDIOBJ old = measuring ? ::SelectObject(dc, measuring) : nullptr;
        RECT text{0, 0, client.right - client.left, 0};
        ::DrawTextW(dc, appName.GetString(), appName.GetLength(), &text, DT_CALCRECT | DT_WORDBREAK);
        if (old)
            ::SelectObject(dc, old);
        if (measuring)
            ::DeleteObject(measuring);
        ::ReleaseDC(dialog, dc);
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
    TextResourceLoader::LoadStringW(TextId::TrademarkNotice).SetWindowTextW(::GetDlgItem(dialog, IDC_ABOUT_TRADEMARK));
    TextResourceLoader::LoadStringW(TextId::MessageButton).SetWindowTextW(::GetDlgItem(dialog, IDOK));
}

INT_PTR CAboutDlg::OnCtlColorStatic(HWND dialog, HDC dc, HWND control)
{
    auto* handles = reinterpret_cast<Handles*>(::GetWindowLongPtrW(dialog, GWLP_USERDATA));
    if (!handles)
        return FALSE;
    HFONT* slot = &handles->textFont;
    int points = 9;
    int weight = FW_NORMAL;
    switch (::GetDlgCtrlID(control)) {
    case IDC_ABOUT_NAME:
        slot = &handles->nameFont;
        points = 24;
        weight = FW_BOLD;
        break;
    case IDC_ABOUT_VERSION:
        slot = &handles->versionFont;
        points = 10;
        weight = FW_BOLD;
        break;
    default:
        break;
    }
    if (!*slot)
        *slot = CreateArialFont(dc, points, weight);
    if (*slot) {
        ::SelectObject(dc, *slot);
        // Some static controls select their own font after asking for colours: give the control the font
        // too, so that its next painting uses it whichever way it draws.
        // Once per text control (the picture has no text; a control that ignores the font is not asked again).
        const LONG_PTR kind = ::GetWindowLongPtrW(control, GWL_STYLE) & SS_TYPEMASK;
        const bool text = kind != SS_BITMAP && kind != SS_ICON && kind != SS_ENHMETAFILE;
        if (text && !::GetPropW(control, kFontGivenProperty) &&
            reinterpret_cast<HFONT>(::SendMessageW(control, WM_GETFONT, 0, 0)) != *slot) {
            ::SetPropW(control, kFontGivenProperty, reinterpret_cast<HANDLE>(1));
            ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(*slot), FALSE);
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

void CAboutDlg::Close(HWND dialog)
{
    auto* handles = reinterpret_cast<Handles*>(::GetWindowLongPtrW(dialog, GWLP_USERDATA));
    ::SetWindowLongPtrW(dialog, GWLP_USERDATA, 0);
    // The picture static still shows the bitmap until the window goes; take it out before deleting it.
    if (handles && handles->picture)
        ::SendDlgItemMessageW(dialog, IDC_ABOUT_PICTURE, STM_SETIMAGE, IMAGE_BITMAP, 0);
    // The statics let go of the fonts before they are deleted.
    for (HWND child = ::GetWindow(dialog, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        if (::RemovePropW(child, kFontGivenProperty))
            ::SendMessageW(child, WM_SETFONT, 0, FALSE);
    }
    delete handles;
    ::EndDialog(dialog, IDOK);
}
