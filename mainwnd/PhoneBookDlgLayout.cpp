#include "PhoneBookDlg.h"
#include <algorithm>
#include "ListViewUIControl.h"
#include "RegistryKey.h"
#include "TextIds.h"
#include "TextResourceLoader.h"
#include "resource.h"

// The main window's size and layout: its first size, the places of its controls as the window is resized
// or moves to a screen of another DPI, the list's columns, and the size saved between runs.

// 364 x 268 pixels, the size the window is designed for with the standard dialog font at 96 dpi. Where the
// dialog font or the resolution make the controls larger, the window grows just enough to show them all
// (with a margin of 4 pixels), so that no button is cut off.
SIZE CPhoneBookDlg::InitialSize() const
{
    RECT needed{0, 0, 0, 0};
    for (HWND child = ::GetWindow(m_window, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        RECT place{};
        ::GetWindowRect(child, &place);
        ::MapWindowPoints(nullptr, m_window, reinterpret_cast<POINT*>(&place), 2);
        needed.right = std::max(needed.right, std::max(place.left, place.right) + kControlMargin);
        needed.bottom = std::max(needed.bottom, place.bottom + kControlMargin);
    }
    RECT window{}, client{};
    ::GetWindowRect(m_window, &window);
    ::GetClientRect(m_window, &client);
    const int frameWidth = (window.right - window.left) - (client.right - client.left);
    const int frameHeight = (window.bottom - window.top) - (client.bottom - client.top);
    return SIZE{std::max<LONG>(kInitialWidth, needed.right + frameWidth),
                std::max<LONG>(kInitialHeight, needed.bottom + frameHeight)};
}

void CPhoneBookDlg::OnSize()
{
    LayOutControls();
    if (m_list && m_list->GetListWindow()) {
        HWND list = m_list->GetListWindow();
        SpreadColumns();
        int row = m_list->GetNextSelectedItem(0);
        if (row < 0)
            row = 0;
        ListView_EnsureVisible(list, row, FALSE);
    }
    ::InvalidateRect(m_window, nullptr, TRUE);
}

// The window moved to a screen of another DPI: the smallest size, the controls' places and the image
// buttons follow it, and the window takes the place the system suggests.
void CPhoneBookDlg::OnDpiChanged(UINT dpi, const RECT* suggested)
{
    const UINT previous = m_buttons[0].GetDpi();
    if (dpi == 0 || previous == 0)
        return;
    if (dpi != previous) {
        const auto scale = [&](LONG length) { return static_cast<LONG>(::MulDiv(length, dpi, previous)); };
        m_minimumSize = SIZE{scale(m_minimumSize.cx), scale(m_minimumSize.cy)};
        m_layoutClient = SIZE{scale(m_layoutClient.cx), scale(m_layoutClient.cy)};
        for (ControlPlace& p : m_places)
            p.place = RECT{scale(p.place.left), scale(p.place.top), scale(p.place.right), scale(p.place.bottom)};
    }
    for (CImageButton& button : m_buttons)
        button.SetDpi(dpi);
    if (suggested)
        ::SetWindowPos(m_window, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                       suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
    OnSize();
}

// Notes where every control sits at the template's size (client coordinates, mirrored ones in a
// right-to-left window, which the layout then uses as they are).
void CPhoneBookDlg::CaptureLayout()
{
    static constexpr struct
    {
        int controlId;
        Anchor anchor;
    } kAnchors[] = {
        {IDC_MAIN_SEARCH_TEXT, AnchorGrowWidth},
        {IDC_MAIN_BOOK_MENU, AnchorRight},
        {IDC_MAIN_LIST, AnchorGrowBoth},
        {IDC_MAIN_HELP, AnchorBottom},
        {IDC_MAIN_NEW_ENTRY, AnchorBottom},
        {IDC_MAIN_NEW_GROUP, AnchorBottom},
        {IDC_MAIN_EDIT, AnchorBottom},
        {IDC_MAIN_DELETE, AnchorBottom},
        {IDC_MAIN_COPY_TO_PERSONAL, AnchorBottom},
        {IDC_MAIN_COUNT, AnchorBottomRight},
    };
    RECT client{};
    ::GetClientRect(m_window, &client);
    m_places.clear();
    for (const auto& anchor : kAnchors) {
        HWND control = ::GetDlgItem(m_window, anchor.controlId);
        if (!control)
            continue;
        RECT place{};
        ::GetWindowRect(control, &place);
        ::MapWindowPoints(nullptr, m_window, reinterpret_cast<POINT*>(&place), 2);
        if (place.left > place.right)
            std::swap(place.left, place.right);
        m_places.push_back(ControlPlace{anchor.controlId, anchor.anchor, place});
    }
    m_layoutClient = SIZE{client.right, client.bottom};
}

// The list grows with the window, the search field widens, the book-menu button keeps to the right edge
// and the row of buttons to the bottom edge. At the template's size every control is where the template
// puts it.
void CPhoneBookDlg::LayOutControls()
{
    if (m_places.empty() || m_layoutClient.cx <= 0)
        return;
    RECT client{};
    ::GetClientRect(m_window, &client);
    const int dx = std::max<int>(0, client.right - m_layoutClient.cx);
    const int dy = std::max<int>(0, client.bottom - m_layoutClient.cy);
    HDWP batch = ::BeginDeferWindowPos(static_cast<int>(m_places.size()));
    for (const ControlPlace& p : m_places) {
        RECT r = p.place;
        switch (p.anchor) {
        case AnchorGrowWidth:
            r.right += dx;
            break;
        case AnchorRight:
            ::OffsetRect(&r, dx, 0);
            break;
        case AnchorGrowBoth:
            r.right += dx;
            r.bottom += dy;
            break;
        case AnchorBottom:
            ::OffsetRect(&r, 0, dy);
            break;
        case AnchorBottomRight:
            ::OffsetRect(&r, dx, dy);
            break;
        }
        HWND control = ::GetDlgItem(m_window, p.controlId);
        if (batch)
            batch = ::DeferWindowPos(batch, control, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                                     SWP_NOZORDER | SWP_NOACTIVATE);
    }
    if (batch)
        ::EndDeferWindowPos(batch);
}

// Shares the list's width between its columns so that they fill it without a horizontal scroll bar, room
// for the vertical one kept whether or not it shows.
void CPhoneBookDlg::SpreadColumns()
{
    HWND list = m_list ? m_list->GetListWindow() : nullptr;
    const int columns = m_list ? m_list->GetColumnCount() : 0;
    if (!list || columns == 0)
        return;
    RECT inside{};
    ::GetClientRect(list, &inside);
    int width = inside.right - inside.left;
    if (!(::GetWindowLongPtrW(list, GWL_STYLE) & WS_VSCROLL))
        width -= ::GetSystemMetrics(SM_CXVSCROLL);
    width = std::max(width, columns);
    for (int c = 0; c < columns; ++c) {
        const int share = c + 1 < columns ? width / columns : width - (columns - 1) * (width / columns);
        ListView_SetColumnWidth(list, c, share);
    }
}

// The size written when the window last closed, kept at least the smallest size and at most the work
// area of the screen. False (size unchanged) when none was written.
bool CPhoneBookDlg::RestoreSavedSize(SIZE& size) const
{
    CPString keyPath = L"Software\\Pellam\\";
    keyPath += TextResourceLoader::LoadStringW(TextId::MainWindowClassName);
    RegistryKey user(HKEY_CURRENT_USER, false);
    RegistryKey key;
    if (!RegistryKey::CreateRegistryKey(key, user, keyPath.GetString(), KEY_QUERY_VALUE))
        return false;
    DWORD width = 0, height = 0;
    if (!key.GetDwordValue(L"InitSize_X", width) || !key.GetDwordValue(L"InitSize_Y", height))
        return false;
    MONITORINFO monitor{sizeof monitor};
    ::GetMonitorInfoW(::MonitorFromWindow(m_window, MONITOR_DEFAULTTONEAREST), &monitor);
    const LONG maxWidth = monitor.rcWork.right - monitor.rcWork.left;
    const LONG maxHeight = monitor.rcWork.bottom - monitor.rcWork.top;
    size.cx = std::max<LONG>(m_minimumSize.cx, static_cast<LONG>(std::min<DWORD>(width, 0x7FFF)));
    size.cy = std::max<LONG>(m_minimumSize.cy, static_cast<LONG>(std::min<DWORD>(height, 0x7FFF)));
    if (maxWidth > 0)
        size.cx = std::min(size.cx, std::max(maxWidth, m_minimumSize.cx));
    if (maxHeight > 0)
        size.cy = std::min(size.cy, std::max(maxHeight, m_minimumSize.cy));
    return true;
}

void CPhoneBookDlg::WriteWindowSize()
{
    // The window's own size, also when it is maximised or minimised: the size it takes when restored.
    RECT rect{};
    WINDOWPLACEMENT placement{sizeof placement};
    if (::GetWindowPlacement(m_window, &placement) && placement.showCmd != SW_SHOWNORMAL)
        rect = placement.rcNormalPosition;
    else
        ::GetWindowRect(m_window, &rect);
    CPString keyPath = L"Software\\Pellam\\";
    keyPath += TextResourceLoader::LoadStringW(TextId::MainWindowClassName);
    RegistryKey user(HKEY_CURRENT_USER, false);
    RegistryKey key;
    if (!RegistryKey::CreateRegistryKey(key, user, keyPath.GetString(), KEY_QUERY_VALUE | KEY_SET_VALUE))
        return;
    key.SetDwordValue(L"InitSize_X", static_cast<DWORD>(rect.right - rect.left));
    key.SetDwordValue(L"InitSize_Y", static_cast<DWORD>(rect.bottom - rect.top));
}
