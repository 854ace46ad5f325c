// The main window's size and layout: resizing from the template's size, a move to a screen of another DPI,
// the size saved between runs, and the list's columns.
#include "MainWindowFixture.h"

namespace {

using namespace mainwndtest;

// Where a control of the main window sits, in dialog units of its template.
RECT TemplatePlace(HWND window, int x, int y, int cx, int cy)
{
    RECT place{x, y, x + cx, y + cy};
    MapDialogRect(window, &place);
    return place;
}

TEST(MainWindow, ResizesFromItsTemplateSizeUpAndKeepsItsControlsInPlace)
{
    MainWindow main;
    ASSERT_TRUE(main.Open());
    const LONG_PTR style = GetWindowLongPtrW(main.window, GWL_STYLE);
    EXPECT_TRUE(style & WS_THICKFRAME);
    EXPECT_TRUE(style & WS_MAXIMIZEBOX);
    EXPECT_TRUE(style & WS_MINIMIZEBOX);

    // The smallest size is the template's: there the controls sit where the template puts them.
    const SIZE minimum = main.dialog.GetMinimumSize();
    MINMAXINFO info{};
    SendMessageW(main.window, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(info.ptMinTrackSize.x, minimum.cx);
    EXPECT_EQ(info.ptMinTrackSize.y, minimum.cy);
    SetWindowPos(main.window, nullptr, 0, 0, minimum.cx, minimum.cy, SWP_NOMOVE | SWP_NOZORDER);
    const RECT search = TemplatePlace(main.window, 7, 7, 208, 14);
    const RECT list = TemplatePlace(main.window, 7, 28, 224, 98);
    EXPECT_EQ(PlaceOf(main.Item(IDC_MAIN_SEARCH_TEXT)).right, search.right);
    EXPECT_EQ(PlaceOf(main.List()).right, list.right);
    EXPECT_EQ(PlaceOf(main.List()).bottom, list.bottom);
    EXPECT_EQ(PlaceOf(main.Item(IDC_MAIN_HELP)).top, TemplatePlace(main.window, 7, 129, 15, 14).top);
    EXPECT_EQ(PlaceOf(main.Item(IDC_MAIN_BOOK_MENU)).left, TemplatePlace(main.window, 217, 7, 15, 14).left);

    // 200 pixels wider and 150 taller: the list and the search field grow, the book-menu button keeps to
    // the right edge and the buttons to the bottom edge.
    SetWindowPos(main.window, nullptr, 0, 0, minimum.cx + 200, minimum.cy + 150, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_EQ(PlaceOf(main.Item(IDC_MAIN_SEARCH_TEXT)).right, search.right + 200);
    EXPECT_EQ(PlaceOf(main.List()).right, list.right + 200);
    EXPECT_EQ(PlaceOf(main.List()).bottom, list.bottom + 150);
    EXPECT_EQ(PlaceOf(main.Item(IDC_MAIN_BOOK_MENU)).left, TemplatePlace(main.window, 217, 7, 15, 14).left + 200);
    for (int id : {IDC_MAIN_HELP, IDC_MAIN_NEW_ENTRY, IDC_MAIN_EDIT, IDC_MAIN_COPY_TO_PERSONAL})
        EXPECT_EQ(PlaceOf(main.Item(id)).top, TemplatePlace(main.window, 7, 129, 15, 14).top + 150) << id;
}

// Moved to a 144-dpi screen: the system suggests a place half as large again; the window takes it, its
// image buttons grow with their images drawn for 144 dpi, and its smallest size grows alike.
TEST(MainWindow, FollowsAMoveToAScreenOfAnotherDpi)
{
    MainWindow main;
    ASSERT_TRUE(main.Open());
    const SIZE minimum = main.dialog.GetMinimumSize();
    RECT before{};
    GetWindowRect(main.window, &before);
    RECT suggested{before.left, before.top, before.left + MulDiv(before.right - before.left, 144, 96),
                   before.top + MulDiv(before.bottom - before.top, 144, 96)};
    SendMessageW(main.window, WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));

    RECT after{};
    GetWindowRect(main.window, &after);
    EXPECT_EQ(after.right - after.left, suggested.right - suggested.left);
    EXPECT_EQ(after.bottom - after.top, suggested.bottom - suggested.top);
    EXPECT_EQ(main.dialog.GetMinimumSize().cx, MulDiv(minimum.cx, 144, 96));
    EXPECT_EQ(main.dialog.GetMinimumSize().cy, MulDiv(minimum.cy, 144, 96));
    RECT client{};
    GetClientRect(main.window, &client);
    for (int id : {IDC_MAIN_HELP, IDC_MAIN_NEW_ENTRY, IDC_MAIN_BOOK_MENU}) {
        const RECT place = PlaceOf(main.Item(id));
        EXPECT_EQ(place.right - place.left, 32) << id;
        EXPECT_EQ(place.bottom - place.top, 33) << id;
        EXPECT_LE(place.bottom, client.bottom) << id;
        EXPECT_LE(place.right, client.right) << id;
    }
    // The buttons keep to the bottom edge, below the list.
    EXPECT_LT(PlaceOf(main.List()).bottom, PlaceOf(main.Item(IDC_MAIN_HELP)).top);
}

TEST(MainWindow, StartsWithTheSizeWrittenWhenItLastClosed)
{
    const std::wstring key = L"Software\\Pellam\\" + Text(TextId::MainWindowClassName);
    SIZE minimum{};
    {
        MainWindow first;
        ASSERT_TRUE(first.Open());
        minimum = first.dialog.GetMinimumSize();
        SetWindowPos(first.window, nullptr, 0, 0, minimum.cx + 123, minimum.cy + 45, SWP_NOMOVE | SWP_NOZORDER);
        SendMessageW(first.window, WM_CLOSE, 0, 0);
        pbtest::PumpMessages();
    }
    {
        MainWindow second;
        ASSERT_TRUE(second.Open());
        RECT rect{};
        GetWindowRect(second.window, &rect);
        EXPECT_EQ(rect.right - rect.left, minimum.cx + 123);
        EXPECT_EQ(rect.bottom - rect.top, minimum.cy + 45);
    }
    // A size below the smallest one is raised to it.
    HKEY handle = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &handle, nullptr),
              ERROR_SUCCESS);
    const DWORD tiny = 20;
    RegSetValueExW(handle, L"InitSize_X", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&tiny), sizeof tiny);
    RegSetValueExW(handle, L"InitSize_Y", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&tiny), sizeof tiny);
    RegCloseKey(handle);
    MainWindow third;
    ASSERT_TRUE(third.Open());
    RECT rect{};
    GetWindowRect(third.window, &rect);
    EXPECT_GE(rect.right - rect.left, minimum.cx);
    EXPECT_GE(rect.bottom - rect.top, minimum.cy);
    RegDeleteKeyW(HKEY_CURRENT_USER, key.c_str());
}

TEST(MainWindow, ResizingSharesTheListWidthBetweenItsColumns)
{
    const std::wstring path = MakeBook(TestFolder() + L"book.xpb", true, 3, 0);
    MainWindow main;
    ASSERT_TRUE(main.Open(path));
    for (int width : {640, 900}) {
        SetWindowPos(main.window, nullptr, 0, 0, width, 420, SWP_NOMOVE | SWP_NOZORDER);
        // The columns fill the list, room kept for the vertical scroll bar: no horizontal one.
        RECT inside{};
        GetClientRect(main.List(), &inside);
        const int room = inside.right - GetSystemMetrics(SM_CXVSCROLL);
        const auto first = SendMessageW(main.List(), LVM_GETCOLUMNWIDTH, 0, 0);
        const auto second = SendMessageW(main.List(), LVM_GETCOLUMNWIDTH, 1, 0);
        EXPECT_EQ(first + second, room) << width;
        EXPECT_LE(std::abs(static_cast<int>(first - second)), 1) << width;
        EXPECT_FALSE(GetWindowLongPtrW(main.List(), GWL_STYLE) & WS_HSCROLL) << width;
    }
}

}  // namespace
