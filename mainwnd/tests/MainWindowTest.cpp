// The main window, the conversion prompt and the About box, created from their real templates and driven
// with the messages a user's actions produce. Books are written through the store library on drive C:.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>
#include <shlobj.h>
#include <commdlg.h>
#include <oleacc.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "AboutDlg.h"
#include "BookFixture.h"
#include "CPhonebook.h"
#include "ActivityDlg.h"
#include "ConvertPhonebookDlg.h"
#include "HeldBookLock.h"
#include "ListViewUIControl.h"
#include "ModalResponder.h"
#include "TestFiles.h"
#include "TestLists.h"
#include "PhoneBookDlg.h"
#include "TextIds.h"
#include "TextResourceLoader.h"
#include "resource.h"

namespace {

using pbtest::ExeFolder;
using pbtest::Text;

// The main window's title with a book open: text id's pattern with the book's file name.
std::wstring BookTitle(UINT id, const std::wstring& path)
{
    CPString title;
    title.Format(TextResourceLoader::LoadStringW(id).GetString(), path.substr(path.find_last_of(L"\\/") + 1).c_str());
    return title.GetString();
}

// The search field's cue banner (the grey prompt shown while it is empty).
std::wstring CueBanner(HWND edit)
{
    wchar_t text[256] = {};
    SendMessageW(edit, EM_GETCUEBANNER, reinterpret_cast<WPARAM>(text), 256);
    return text;
}

// The en-US text library beside the test executable, loaded once for every test.
class TextLibraryEnvironment : public testing::Environment
{
    void SetUp() override { ASSERT_TRUE(pbtest::LoadEnglishTextsOnce()) << "no text library at the test"; }
};
const auto* const kTextLibrary = testing::AddGlobalTestEnvironment(new TextLibraryEnvironment);

// A folder of its own for one test, on drive C: inside the Wine prefix.
std::wstring TestFolder()
{
    return pbtest::TestFolder(L"mainwnd");
}

// The hidden top window of the process entry: counts the WM_CLOSE the main window posts to it.
struct OwnerWindow
{
    static inline int closes = 0;
    HWND window = nullptr;

    OwnerWindow()
    {
        WNDCLASSEXW wc{sizeof(wc)};
        wc.lpfnWndProc = [](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
            if (m == WM_CLOSE) {
                ++closes;
                return 0;
            }
            return DefWindowProcW(w, m, wp, lp);
        };
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"MainWindowTestOwner";
        RegisterClassExW(&wc);
        window = CreateWindowExW(0, wc.lpszClassName, L"", WS_OVERLAPPEDWINDOW, 0, 0, 0, 0, nullptr, nullptr,
                                 wc.hInstance, nullptr);
        closes = 0;
    }
    ~OwnerWindow() { DestroyWindow(window); }
};

// One main window over a hidden owner, destroyed (without closing) at the end of the test.
struct MainWindow
{
    OwnerWindow owner;
    CPhoneBookDlg dialog;
    HWND window = nullptr;
    // The -p option (never written unless a test copies to it; empty: started without one).
    std::wstring personalBook = L"C:\\pb-tests-personal.xpb";

    HWND Open(const std::wstring& bookPath = L"", bool readOnlyRequest = false)
    {
        dialog.SetPersonalBookPath(personalBook.c_str());
        dialog.SetBookPath(bookPath.c_str());
        dialog.SetReadOnlyRequest(readOnlyRequest);
        window = dialog.Create(owner.window);
        if (window)
            ShowWindow(window, SW_SHOW);
        pbtest::PumpMessages();
        return window;
    }
    ~MainWindow()
    {
        if (IsWindow(window))
            DestroyWindow(window);
    }

    HWND Item(int id) const { return GetDlgItem(window, id); }
    HWND List() const { return Item(IDC_MAIN_LIST); }
    bool Enabled(int id) const { return IsWindowEnabled(Item(id)) != FALSE; }
    std::wstring Title() const { return pbtest::WindowText(window); }
    int Rows() const { return pbtest::RowCount(List()); }
    int Selected() const { return static_cast<int>(pbtest::SelectedRows(List()).size()); }
    std::wstring Cell(int row, int column) const { return pbtest::CellText(List(), row, column); }
    std::vector<std::wstring> Names() const { return pbtest::ColumnTexts(List(), 0); }
    // What the list does when the user clicks rows: the selection changes and the list notifies the window.
    void Select(std::initializer_list<int> rows) const { pbtest::SelectRows(List(), rows); }
    // Typing into the search field: select what is there, then one WM_CHAR per character; the list shows
    // the result once the window has handled its messages.
    void Type(const std::wstring& text) const
    {
        HWND search = Item(IDC_MAIN_SEARCH_TEXT);
        SendMessageW(search, EM_SETSEL, 0, -1);
        for (wchar_t c : text)
            SendMessageW(search, WM_CHAR, c, 1);
        pbtest::PumpMessages(window);
    }
    void ClickHeader(int column) const
    {
        NMLISTVIEW note{};
        note.hdr.hwndFrom = List();
        note.hdr.idFrom = IDC_MAIN_LIST;
        note.hdr.code = LVN_COLUMNCLICK;
        note.iItem = -1;
        note.iSubItem = column;
        SendMessageW(window, WM_NOTIFY, IDC_MAIN_LIST, reinterpret_cast<LPARAM>(&note));
    }
    // What the shell sends when files are dropped on the window.
    void Drop(const std::vector<std::wstring>& files) const
    {
        size_t chars = 1;
        for (const auto& f : files)
            chars += f.size() + 1;
        HGLOBAL memory = GlobalAlloc(GHND, sizeof(DROPFILES) + chars * sizeof(wchar_t));
        auto* drop = static_cast<DROPFILES*>(GlobalLock(memory));
        drop->pFiles = sizeof(DROPFILES);
        drop->fWide = TRUE;
        auto* out = reinterpret_cast<wchar_t*>(reinterpret_cast<char*>(drop) + sizeof(DROPFILES));
        for (const auto& f : files) {
            wcscpy(out, f.c_str());
            out += f.size() + 1;
        }
        *out = 0;
        GlobalUnlock(memory);
        SendMessageW(window, WM_DROPFILES, reinterpret_cast<WPARAM>(memory), 0);
        // Whatever the window made of the drop, it has finished it: the shell's memory is freed.
        EXPECT_EQ(GlobalFlags(memory), static_cast<UINT>(GMEM_INVALID_HANDLE)) << "drop not finished";
        pbtest::PumpMessages();
    }
};

std::wstring MakeBook(const std::wstring& path, bool current, int entries, int groups)
{
    const std::wstring error = fixture::WriteBook(path, current, fixture::SampleBook(entries, groups));
    EXPECT_EQ(error, L"");
    return path;
}

bool Exists(const std::wstring& path)
{
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The store binding's message about a book that cannot be opened, answered with its button.
void ExpectOpenFailure(const std::wstring& path)
{
    pbtest::Modal().Expect([path](const pbtest::ModalWindow& w) {
        EXPECT_EQ(w.title, Text(TextId::OpenFailedTitle));
        EXPECT_NE(w.text.find(path), std::wstring::npos) << w.Describe();
        pbtest::ClickButton(w.window, w.buttonIds.empty() ? IDOK : w.buttonIds.front());
    });
}

// ---- Start without a book -----------------------------------------------------------------------------

TEST(MainWindow, WithoutABookShowsItsTextsAndKeepsNewButtonsDisabled)
{
    MainWindow main;
    ASSERT_TRUE(main.Open());
    EXPECT_EQ(main.Title(), Text(TextId::MainWindowTitle));
    // The prompt is a cue banner, not the field's content.
    EXPECT_EQ(pbtest::WindowText(main.Item(IDC_MAIN_SEARCH_TEXT)), L"");
    EXPECT_EQ(CueBanner(main.Item(IDC_MAIN_SEARCH_TEXT)), Text(TextId::SearchInitialText));
    EXPECT_EQ(main.dialog.GetLocation(), CPhoneBookDlg::LocationNone);
    EXPECT_FALSE(main.Enabled(IDC_MAIN_NEW_ENTRY));
    EXPECT_FALSE(main.Enabled(IDC_MAIN_NEW_GROUP));
    EXPECT_FALSE(main.Enabled(IDC_MAIN_EDIT));
    EXPECT_FALSE(main.Enabled(IDC_MAIN_DELETE));
    EXPECT_TRUE(main.Enabled(IDC_MAIN_HELP));
    EXPECT_TRUE(main.Enabled(IDC_MAIN_BOOK_MENU));
    EXPECT_EQ(main.Rows(), 0);
    EXPECT_EQ(main.dialog.GetList()->GetColumnCount(), 2);

    // Buttons carry their texts (the same as their tips); the search field is limited to 100 characters.
    EXPECT_EQ(pbtest::WindowText(main.Item(IDC_MAIN_EDIT)), Text(TextId::EditEntry));
    EXPECT_EQ(pbtest::WindowText(main.Item(IDC_MAIN_NEW_ENTRY)), Text(TextId::NewEntry));
    EXPECT_EQ(pbtest::WindowText(main.Item(IDC_MAIN_NEW_GROUP)), Text(TextId::NewGroup));
    EXPECT_EQ(pbtest::WindowText(main.Item(IDC_MAIN_DELETE)), Text(TextId::Delete));
    EXPECT_EQ(pbtest::WindowText(main.Item(IDC_MAIN_BOOK_MENU)), Text(TextId::BookMenu));
    EXPECT_EQ(pbtest::WindowText(main.Item(IDC_MAIN_HELP)), Text(TextId::Help));
    EXPECT_EQ(pbtest::WindowText(main.Item(IDC_MAIN_COPY_TO_PERSONAL)), Text(TextId::CopyToPersonalBook));
    EXPECT_EQ(SendMessageW(main.Item(IDC_MAIN_SEARCH_TEXT), EM_GETLIMITTEXT, 0, 0), 100);

    // Size, icon and the About item of the system menu.
    // At least 364 x 268 pixels, and large enough that no control is cut off.
    RECT rect{}, client{};
    GetWindowRect(main.window, &rect);
    GetClientRect(main.window, &client);
    EXPECT_GE(rect.right - rect.left, 364);
    EXPECT_GE(rect.bottom - rect.top, 268);
    for (HWND child = GetWindow(main.window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        RECT place{};
        GetWindowRect(child, &place);
        MapWindowPoints(nullptr, main.window, reinterpret_cast<POINT*>(&place), 2);
        EXPECT_LE(place.right, client.right) << "control " << GetDlgCtrlID(child);
        EXPECT_LE(place.bottom, client.bottom) << "control " << GetDlgCtrlID(child);
    }
    EXPECT_NE(SendMessageW(main.window, WM_GETICON, ICON_BIG, 0), 0);
    HMENU system = GetSystemMenu(main.window, FALSE);
    wchar_t item[100] = {};
    GetMenuStringW(system, IDM_MAIN_SYS_ABOUT, item, 100, MF_BYCOMMAND);
    EXPECT_EQ(std::wstring(item), Text(TextId::SystemMenuAbout));
    const LONG_PTR exStyle = GetWindowLongPtrW(main.window, GWL_EXSTYLE);
    EXPECT_TRUE(exStyle & WS_EX_ACCEPTFILES);
    EXPECT_FALSE(exStyle & WS_EX_LAYOUTRTL);

    // Typing with no book open refills nothing and shows nothing.
    main.Type(L"Ad");
    EXPECT_EQ(main.Rows(), 0);
}

// Where a control of the main window sits, in dialog units of its template.
RECT TemplatePlace(HWND window, int x, int y, int cx, int cy)
{
    RECT place{x, y, x + cx, y + cy};
    MapDialogRect(window, &place);
    return place;
}

RECT PlaceOf(HWND control)
{
    RECT place{};
    GetWindowRect(control, &place);
    MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&place), 2);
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

// ---- A current-format book at start ----------------------------------------------------------------------

TEST(MainWindow, StartBookIsListedSortedWithNothingSelected)
{
    const std::wstring path = MakeBook(TestFolder() + L"book.xpb", true, 30, 3);
    MainWindow main;
    ASSERT_TRUE(main.Open(path));
    EXPECT_EQ(main.Rows(), 33);
    EXPECT_EQ(main.Selected(), 0);
    const auto names = main.Names();
    for (size_t i = 1; i < names.size(); ++i) {
        std::wstring a = names[i - 1], b = names[i];
        for (auto* s : {&a, &b}) {
            s->erase(std::remove(s->begin(), s->end(), L'['), s->end());
            s->erase(std::remove(s->begin(), s->end(), L']'), s->end());
        }
        EXPECT_LE(_wcsicmp(a.c_str(), b.c_str()), 0) << "rows " << i - 1 << " and " << i;
    }
    EXPECT_EQ(main.Cell(0, 0), L"Adams, Alice");
    EXPECT_EQ(main.Cell(0, 1), L"+49 30 5550100");
    EXPECT_EQ(main.dialog.GetBookPath(), CPString(path.c_str()));
    EXPECT_EQ(main.dialog.GetLocation(), CPhoneBookDlg::LocationLocal);
    EXPECT_TRUE(main.dialog.IsEditable());
    EXPECT_TRUE(main.Enabled(IDC_MAIN_NEW_ENTRY));
    EXPECT_TRUE(main.Enabled(IDC_MAIN_NEW_GROUP));
    EXPECT_EQ(main.Title(), BookTitle(TextId::MainWindowTitleWithBook, path));
    EXPECT_EQ(main.Title(), L"book.xpb - " + Text(TextId::MainWindowTitle));
    // The search field is empty, with its prompt as a cue banner.
    EXPECT_EQ(pbtest::WindowText(main.Item(IDC_MAIN_SEARCH_TEXT)), L"");

    // The first header click sorts descending (the start sorted ascending), the next ascending again.
    main.ClickHeader(0);
    EXPECT_EQ(main.Cell(main.Rows() - 1, 0), L"Adams, Alice");
    main.ClickHeader(0);
    EXPECT_EQ(main.Cell(0, 0), L"Adams, Alice");
}

TEST(MainWindow, TypingNarrowsTheListToMatchingRows)
{
    const std::wstring path = MakeBook(TestFolder() + L"book.xpb", true, 30, 2);
    MainWindow main;
    ASSERT_TRUE(main.Open(path));
    main.Type(L"Fisch");
    ASSERT_GT(main.Rows(), 0);
    EXPECT_LT(main.Rows(), 30);
    for (const auto& name : main.Names())
        EXPECT_EQ(name.rfind(L"Fischer", 0), 0u) << name;
    EXPECT_EQ(main.dialog.GetPhonebook()->GetSearchText(), CPString(L"Fisch"));

    // Clearing the field brings every row back.
    SetWindowTextW(main.Item(IDC_MAIN_SEARCH_TEXT), L"");
    pbtest::PumpMessages(main.window);
    EXPECT_EQ(main.Rows(), 32);
}

TEST(MainWindow, ButtonsFollowTheSelection)
{
    const std::wstring path = MakeBook(TestFolder() + L"book.xpb", true, 5, 1);
    MainWindow main;
    ASSERT_TRUE(main.Open(path));
    struct Case
    {
        std::initializer_list<int> rows;
        bool edit, remove, copy;
    };
    const Case cases[] = {{{1}, true, true, true}, {{0, 2}, false, true, true}, {{}, false, false, false}};
    for (const Case& c : cases) {
        main.Select(c.rows);
        EXPECT_EQ(main.Enabled(IDC_MAIN_EDIT), c.edit) << c.rows.size() << " selected";
        EXPECT_EQ(main.Enabled(IDC_MAIN_DELETE), c.remove) << c.rows.size() << " selected";
        EXPECT_EQ(main.Enabled(IDC_MAIN_COPY_TO_PERSONAL), c.copy) << c.rows.size() << " selected";
    }
    // Ctrl+E with two rows and a double-click with nothing selected open nothing (the responder would fail).
    main.Select({0, 1});
    SendMessageW(main.window, WM_COMMAND, ID_EDIT_SELECTED, 0);
    main.Select({});
    NMITEMACTIVATE activate{};
    activate.hdr = {main.List(), IDC_MAIN_LIST, static_cast<UINT>(NM_DBLCLK)};
    activate.iItem = -1;
    SendMessageW(main.window, WM_NOTIFY, IDC_MAIN_LIST, reinterpret_cast<LPARAM>(&activate));
}

// What the list saw each time it was emptied for a refill: the search field's text and whether the field
// had painted it by then.
struct RefillWatch
{
    static inline HWND list = nullptr;
    static inline HWND search = nullptr;
    static inline std::vector<std::pair<std::wstring, bool>> refills;
    static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam)
    {
        const auto* call = reinterpret_cast<const CWPSTRUCT*>(lParam);
        if (code == HC_ACTION && call->hwnd == list && call->message == LVM_DELETEALLITEMS)
            refills.emplace_back(pbtest::WindowText(search), GetUpdateRect(search, nullptr, FALSE) == FALSE);
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }
};

TEST(MainWindow, TypedKeysArePaintedBeforeOneRefillAndNoneIsLost)
{
    const std::wstring path = MakeBook(TestFolder() + L"book.xpb", true, 30, 2);
    MainWindow main;
    ASSERT_TRUE(main.Open(path));
    HWND search = main.Item(IDC_MAIN_SEARCH_TEXT);
    SendMessageW(search, EM_SETSEL, 0, -1);
    RefillWatch::list = main.List();
    RefillWatch::search = search;
    RefillWatch::refills.clear();
    HHOOK hook = SetWindowsHookExW(WH_CALLWNDPROC, RefillWatch::Hook, nullptr, GetCurrentThreadId());
    // Five keys waiting in the queue at once, as fast typing leaves them.
    for (wchar_t c : std::wstring(L"Fisch"))
        PostMessageW(search, WM_CHAR, c, 1);
    pbtest::PumpMessages(main.window);
    UnhookWindowsHookEx(hook);

    EXPECT_EQ(pbtest::WindowText(search), L"Fisch");
    ASSERT_EQ(RefillWatch::refills.size(), 1u) << "one refill for the burst of keys";
    EXPECT_EQ(RefillWatch::refills[0].first, L"Fisch");
    EXPECT_TRUE(RefillWatch::refills[0].second) << "the field had not painted the typed text before the refill";
    ASSERT_GT(main.Rows(), 0);
    for (const auto& name : main.Names())
        EXPECT_EQ(name.rfind(L"Fischer", 0), 0u) << name;
    // The buttons follow the refilled list's selection (its first row).
    EXPECT_EQ(main.Selected(), 1);
    EXPECT_TRUE(main.Enabled(IDC_MAIN_EDIT));
    EXPECT_TRUE(main.Enabled(IDC_MAIN_DELETE));
}

TEST(MainWindow, ReadOnlyRequestOpensReadOnlyAndKeepsEditingOff)
{
    const std::wstring path = MakeBook(TestFolder() + L"book.xpb", true, 4, 0);
    MainWindow main;
    ASSERT_TRUE(main.Open(path, true));
    EXPECT_EQ(main.Rows(), 4);
    EXPECT_EQ(main.Title(), BookTitle(TextId::MainWindowTitleWithBookReadOnly, path));
    EXPECT_EQ(main.dialog.GetLocation(), CPhoneBookDlg::LocationShared);
    EXPECT_FALSE(main.dialog.IsEditable());
    EXPECT_FALSE(main.Enabled(IDC_MAIN_NEW_ENTRY));
    main.Select({0});
    EXPECT_FALSE(main.Enabled(IDC_MAIN_EDIT));
    EXPECT_FALSE(main.Enabled(IDC_MAIN_DELETE));
    EXPECT_TRUE(main.Enabled(IDC_MAIN_COPY_TO_PERSONAL));

    // A dropped book that cannot be opened brings the previous one back, still read-only.
    const std::wstring missing = path.substr(0, path.rfind(L'\\') + 1) + L"missing.xpb";
    ExpectOpenFailure(missing);
    main.Drop({missing});
    pbtest::Modal().Verify();
    EXPECT_EQ(main.Rows(), 4);
    EXPECT_TRUE(main.dialog.GetPhonebook()->m_db.IsReadOnly());
    EXPECT_EQ(main.Title(), BookTitle(TextId::MainWindowTitleWithBookReadOnly, path));
}

// Whether the window paints anything for button id when asked to draw it (into a bitmap of one colour).
bool PaintsButton(const MainWindow& main, int id)
{
    HWND button = main.Item(id);
    RECT rect{};
    GetClientRect(button, &rect);
    HDC screen = GetDC(button);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, rect.right, rect.bottom);
    HGDIOBJ old = SelectObject(dc, bitmap);
    const COLORREF fill = RGB(255, 0, 255);
    HBRUSH brush = CreateSolidBrush(fill);
    FillRect(dc, &rect, brush);
    DeleteObject(brush);
    DRAWITEMSTRUCT item{};
    item.CtlType = ODT_BUTTON;
    item.CtlID = static_cast<UINT>(id);
    item.itemAction = ODA_DRAWENTIRE;
    item.hwndItem = button;
    item.hDC = dc;
    item.rcItem = rect;
    SendMessageW(main.window, WM_DRAWITEM, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(&item));
    bool painted = false;
    for (int y = 0; y < rect.bottom && !painted; ++y)
        for (int x = 0; x < rect.right && !painted; ++x)
            painted = GetPixel(dc, x, y) != fill;
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(button, screen);
    return painted;
}

TEST(MainWindow, CopyButtonIsPaintedOnlyBesideAReadOnlyBook)
{
    const std::wstring path = MakeBook(TestFolder() + L"book.xpb", true, 2, 0);
    {
        MainWindow main;
        ASSERT_TRUE(main.Open(path));
        EXPECT_FALSE(PaintsButton(main, IDC_MAIN_COPY_TO_PERSONAL));
        EXPECT_TRUE(PaintsButton(main, IDC_MAIN_EDIT));
    }
    MainWindow main;
    ASSERT_TRUE(main.Open(path, true));
    EXPECT_TRUE(PaintsButton(main, IDC_MAIN_COPY_TO_PERSONAL));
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

TEST(MainWindow, BookOnASharedDriveIsNotEditable)
{
    // Wine shows the Linux file system as drive Z:, a shared location for the editor.
    const std::wstring path = L"Z:\\tmp\\mainwnd-shared-" + std::to_wstring(GetCurrentProcessId()) + L".xpb";
    MakeBook(path, true, 3, 0);
    {
        MainWindow main;
        ASSERT_TRUE(main.Open(path));
        EXPECT_EQ(main.Rows(), 3);
        EXPECT_EQ(main.dialog.GetLocation(), CPhoneBookDlg::LocationShared);
        EXPECT_FALSE(main.dialog.IsEditable());
        EXPECT_FALSE(main.Enabled(IDC_MAIN_NEW_ENTRY));
        EXPECT_FALSE(main.Enabled(IDC_MAIN_NEW_GROUP));
        main.Select({0});
        EXPECT_FALSE(main.Enabled(IDC_MAIN_EDIT));
        // The title says why editing is off.
        EXPECT_EQ(main.Title(), BookTitle(TextId::MainWindowTitleWithBookShared, path));
    }
    DeleteFileW(path.c_str());
}

TEST(MainWindow, LocationIsJudgedByThePath)
{
    struct Case
    {
        const wchar_t* path;
        int location;
    };
    const Case cases[] = {
        {L"C:\\books\\a.xpb", CPhoneBookDlg::LocationLocal},
        {L"f:\\a.xpb", CPhoneBookDlg::LocationLocal},
        {L"G:\\a.xpb", CPhoneBookDlg::LocationShared},
        {L"z:\\a.xpb", CPhoneBookDlg::LocationShared},
        {L"\\\\server\\share\\a.xpb", CPhoneBookDlg::LocationShared},
        {L"a.xpb", CPhoneBookDlg::LocationLocal},
        {L"\\a.xpb", CPhoneBookDlg::LocationLocal},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CPhoneBookDlg::JudgeLocation(c.path), c.location) << c.path;
    EXPECT_EQ(CPhoneBookDlg::SiblingPath(L"C:\\a.b\\book.pb"), CPString(L"C:\\a.b\\book.xpb"));
    EXPECT_EQ(CPhoneBookDlg::SiblingPath(L"book"), CPString(L"book.xpb"));
    EXPECT_EQ(CPhoneBookDlg::SiblingPath(L"C:\\my.books\\contacts"), CPString(L"C:\\my.books\\contacts.xpb"));
}

// ---- Books that cannot be opened -------------------------------------------------------------------------

TEST(MainWindow, StartBookThatCannotBeOpenedLeavesAnEmptyWindow)
{
    const std::wstring dir = TestFolder();
    // Another program's file, a damaged book, a folder, a path that does not exist.
    const std::wstring foreign = dir + L"notes.xpb";
    HANDLE f = CreateFileW(foreign.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(f, "hello, this is not a phone book\r\n", 33, &written, nullptr);
    CloseHandle(f);
    const std::wstring damaged = MakeBook(dir + L"damaged.xpb", true, 10, 1);
    f = CreateFileW(damaged.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    SetFilePointer(f, 24, nullptr, FILE_BEGIN);
    WriteFile(f, "\xff\xff\xff\xff\xff\xff\xff\xff", 8, &written, nullptr);
    SetFilePointer(f, 64, nullptr, FILE_BEGIN);
    SetEndOfFile(f);
    CloseHandle(f);
    const std::wstring folder = dir + L"folder.xpb";
    CreateDirectoryW(folder.c_str(), nullptr);

    for (const std::wstring& path : {dir + L"missing.xpb", folder, foreign, damaged}) {
        SCOPED_TRACE(std::string(path.begin(), path.end()));
        ExpectOpenFailure(path);
        MainWindow main;
        ASSERT_TRUE(main.Open(path));
        pbtest::Modal().Verify();
        EXPECT_EQ(main.Rows(), 0);
        EXPECT_EQ(main.dialog.GetLocation(), CPhoneBookDlg::LocationLocal);
        EXPECT_FALSE(main.Enabled(IDC_MAIN_NEW_ENTRY));
        EXPECT_FALSE(main.Enabled(IDC_MAIN_NEW_GROUP));
        EXPECT_EQ(main.Title(), Text(TextId::MainWindowTitle));
        EXPECT_FALSE(main.dialog.GetPhonebook()->IsBookOpen());
    }
}

TEST(MainWindow, DroppingOneBookOpensItAndAFailedDropKeepsThePreviousBook)
{
    const std::wstring dir = TestFolder();
    const std::wstring first = MakeBook(dir + L"first.xpb", true, 6, 0);
    const std::wstring second = MakeBook(dir + L"second.xpb", true, 9, 1);
    MainWindow main;
    ASSERT_TRUE(main.Open(first));
    EXPECT_EQ(main.Rows(), 6);

    main.Drop({second});
    EXPECT_EQ(main.Rows(), 10);
    EXPECT_EQ(main.dialog.GetBookPath(), CPString(second.c_str()));

    // Two files at once: ignored, no message.
    main.Drop({first, second});
    EXPECT_EQ(main.Rows(), 10);
    EXPECT_EQ(main.dialog.GetBookPath(), CPString(second.c_str()));

    // A folder: the store binding says it cannot be opened; the previous book comes back.
    ExpectOpenFailure(dir);
    main.Drop({dir});
    pbtest::Modal().Verify();
    EXPECT_EQ(main.Rows(), 10);
    EXPECT_EQ(main.dialog.GetBookPath(), CPString(second.c_str()));
    EXPECT_TRUE(main.dialog.GetPhonebook()->IsBookOpen());
    EXPECT_TRUE(main.Enabled(IDC_MAIN_NEW_ENTRY));
}

// Answers the conversion prompt with button, checking what it shows.
void ExpectConversionPrompt(int button);

TEST(MainWindow, DroppingAnOldBookOffersTheConversionAsOpeningDoes)
{
    const std::wstring dir = TestFolder();
    const std::wstring current = MakeBook(dir + L"current.xpb", true, 3, 0);
    const std::wstring old = MakeBook(dir + L"dropped.pb", false, 4, 1);
    MainWindow main;
    ASSERT_TRUE(main.Open(current));
    ExpectConversionPrompt(IDNO);
    main.Drop({old});
    pbtest::Modal().Verify();
    EXPECT_EQ(main.Rows(), 5);
    EXPECT_EQ(main.dialog.GetBookPath(), CPString(old.c_str()));
    EXPECT_FALSE(Exists(dir + L"dropped.xpb"));
}

// ---- Old-format books --------------------------------------------------------------------------------------

// Answers the conversion prompt with button, checking what it shows.
void ExpectConversionPrompt(int button)
{
    pbtest::Modal().Expect([button](const pbtest::ModalWindow& w) {
        EXPECT_EQ(w.templateId, IDD_CONVERT_PROMPT);
        EXPECT_EQ(w.title, Text(TextId::ConvertTitle));
        EXPECT_NE(w.text.find(Text(TextId::ConvertOldFormatNote)), std::wstring::npos) << w.Describe();
        EXPECT_TRUE(w.HasButton(IDYES) && w.HasButton(IDNO));
        pbtest::ClickButton(w.window, button);
    });
}

TEST(MainWindow, OldBookConvertedOnYesOpensTheNewBookBesideIt)
{
    const std::wstring dir = TestFolder();
    const std::wstring old = MakeBook(dir + L"office.pb", false, 25, 3);
    std::wstring error;
    const auto before = fixture::ReadBook(old, false, &error);
    ASSERT_EQ(error, L"");

    ExpectConversionPrompt(IDYES);
    MainWindow main;
    ASSERT_TRUE(main.Open(old));
    pbtest::Modal().Verify();
    const std::wstring converted = dir + L"office.xpb";
    ASSERT_TRUE(Exists(converted));
    EXPECT_EQ(main.dialog.GetBookPath(), CPString(converted.c_str()));
    EXPECT_TRUE(main.dialog.GetPhonebook()->m_db.IsCurrentFormat());
    EXPECT_EQ(main.Rows(), 28);
    EXPECT_TRUE(main.dialog.IsEditable());

    auto after = fixture::ReadBook(converted, true, &error);
    ASSERT_EQ(error, L"");
    auto sortedBefore = before;
    std::sort(sortedBefore.begin(), sortedBefore.end());
    std::sort(after.begin(), after.end());
    EXPECT_EQ(after, sortedBefore);
    EXPECT_TRUE(Exists(old));
}

// A conversion that fails says why with the busy indicator gone: nothing spins over the message. Here another
// program takes the old book's lock between the prompt and the conversion.
TEST(MainWindow, AConversionThatFailsSaysSoWithoutTheBusyIndicatorOverTheMessage)
{
    const std::wstring dir = TestFolder();
    const std::wstring old = MakeBook(dir + L"busy.pb", false, 4, 0);
    std::unique_ptr<pbtest::HeldBookLock> other;
    pbtest::Modal().Expect([&](const pbtest::ModalWindow& w) {
        EXPECT_EQ(w.templateId, IDD_CONVERT_PROMPT);
        other = std::make_unique<pbtest::HeldBookLock>(old);
        EXPECT_TRUE(other->Holding());
        pbtest::ClickButton(w.window, IDYES);
    });
    pbtest::Modal().Expect([&](const pbtest::ModalWindow& w) {
        EXPECT_EQ(w.title, Text(TextId::OpenFailedTitle));
        EXPECT_NE(w.text.find(L"in use"), std::wstring::npos) << w.Describe();
        EXPECT_FALSE(CActivityDlg::IsAnyRunning()) << "the busy indicator is over the message";
        other.reset();
        pbtest::ClickButton(w.window, IDC_MSG_BUTTON);
    });
    MainWindow main;
    ASSERT_TRUE(main.Open(old));
    pbtest::Modal().Verify();
    EXPECT_FALSE(Exists(dir + L"busy.xpb"));
    EXPECT_EQ(main.dialog.GetBookPath(), CPString(old.c_str()));
    EXPECT_EQ(main.Rows(), 4);
}

TEST(MainWindow, OldBookStaysOpenOnNoAndIsNotOfferedWhenASiblingExistsOrReadOnlyIsAsked)
{
    const std::wstring dir = TestFolder();
    const std::wstring old = MakeBook(dir + L"club.pb", false, 7, 1);
    {
        ExpectConversionPrompt(IDNO);
        MainWindow main;
        ASSERT_TRUE(main.Open(old));
        pbtest::Modal().Verify();
        EXPECT_FALSE(Exists(dir + L"club.xpb"));
        EXPECT_EQ(main.Rows(), 8);
        EXPECT_FALSE(main.dialog.GetPhonebook()->m_db.IsCurrentFormat());
        EXPECT_EQ(main.dialog.GetBookPath(), CPString(old.c_str()));
        EXPECT_TRUE(main.dialog.IsEditable());
        EXPECT_TRUE(main.Enabled(IDC_MAIN_NEW_ENTRY));
    }
    {
        // Read-only request: never asked.
        MainWindow main;
        ASSERT_TRUE(main.Open(old, true));
        EXPECT_EQ(main.Rows(), 8);
        EXPECT_FALSE(Exists(dir + L"club.xpb"));
    }
    {
        // A current-format book beside it: opened as it is, without asking.
        MakeBook(dir + L"club.xpb", true, 2, 0);
        MainWindow main;
        ASSERT_TRUE(main.Open(old));
        EXPECT_EQ(main.Rows(), 8);
        EXPECT_FALSE(main.dialog.GetPhonebook()->m_db.IsCurrentFormat());
    }
}

TEST(MainWindow, OldBookThatOpensOnlyReadOnlyIsShownWithoutAConversionOffer)
{
    // Another program holds the book open for reading and refuses writers: the store opens it read-only,
    // as it would a book on a read-only medium. Converting needs it writable, so no question is asked.
    const std::wstring dir = TestFolder();
    const std::wstring old = MakeBook(dir + L"held.pb", false, 6, 1);
    HANDLE holder = CreateFileW(old.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    {
        MainWindow main;
        ASSERT_TRUE(main.Open(old));
        EXPECT_TRUE(main.dialog.GetPhonebook()->IsBookOpen());
        EXPECT_TRUE(main.dialog.GetPhonebook()->m_db.IsReadOnly());
        EXPECT_EQ(main.Rows(), 7);
        EXPECT_EQ(main.Title(), BookTitle(TextId::MainWindowTitleWithBookReadOnly, old));
        EXPECT_FALSE(main.dialog.IsEditable());
        EXPECT_FALSE(main.Enabled(IDC_MAIN_NEW_ENTRY));
        EXPECT_FALSE(Exists(dir + L"held.xpb"));
    }
    CloseHandle(holder);
}

// ---- New book and Save a copy ---------------------------------------------------------------------------

// Answers the next file dialog with path and OK.
void ExpectFileDialog(const std::wstring& title, const std::wstring& path)
{
    pbtest::Modal().Expect([title, path](const pbtest::ModalWindow& w) {
        EXPECT_EQ(w.title, title);
        SendMessageW(w.window, CDM_SETCONTROLTEXT, 0x47c, reinterpret_cast<LPARAM>(path.c_str()));
        SendMessageW(w.window, CDM_SETCONTROLTEXT, 0x480, reinterpret_cast<LPARAM>(path.c_str()));
        pbtest::ClickButton(w.window, IDOK);
    });
}

TEST(MainWindow, SaveACopyWorksOnTheCopyFromThenOn)
{
    const std::wstring dir = TestFolder();
    const std::wstring original = MakeBook(dir + L"original.xpb", true, 5, 1);
    for (bool readOnlyRequest : {false, true}) {
        SCOPED_TRACE(readOnlyRequest ? "read-only request" : "writable");
        const std::wstring copy = dir + (readOnlyRequest ? L"copy-ro.xpb" : L"copy.xpb");
        MainWindow main;
        ASSERT_TRUE(main.Open(original, readOnlyRequest));
        ExpectFileDialog(Text(TextId::SaveCopyDialogTitle), copy);
        SendMessageW(main.window, WM_COMMAND, ID_BOOK_SAVE_COPY, 0);
        pbtest::Modal().Verify();
        EXPECT_EQ(main.dialog.GetBookPath(), CPString(copy.c_str()));
        EXPECT_EQ(main.Rows(), 6);
        EXPECT_TRUE(main.dialog.GetPhonebook()->IsBookOpen());
        // The copy is shown as the original was: read-only when that was asked for at start.
        EXPECT_EQ(main.dialog.GetPhonebook()->m_db.IsReadOnly(), readOnlyRequest);
        EXPECT_EQ(main.Title(),
                  BookTitle(readOnlyRequest ? TextId::MainWindowTitleWithBookReadOnly : TextId::MainWindowTitleWithBook,
                            copy));
        std::wstring error;
        EXPECT_EQ(fixture::ReadBook(copy, true, &error), fixture::ReadBook(original, true, &error));
        EXPECT_EQ(error, L"");
    }
}

TEST(MainWindow, SaveACopyThatFailsSaysWhyAndKeepsTheBook)
{
    const std::wstring dir = TestFolder();
    const std::wstring original = MakeBook(dir + L"original.xpb", true, 3, 0);
    for (bool readOnlyRequest : {false, true}) {
        SCOPED_TRACE(readOnlyRequest ? "read-only request" : "writable");
        MainWindow main;
        ASSERT_TRUE(main.Open(original, readOnlyRequest));
        // A target that another program holds open without sharing: the file dialog asks whether to replace
        // it, the copy fails, and the system's words are shown with the warning icon.
        const std::wstring target = dir + L"held.xpb";
        HANDLE holder = CreateFileW(target.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(holder, INVALID_HANDLE_VALUE);
        ExpectFileDialog(Text(TextId::SaveCopyDialogTitle), target);
        pbtest::Modal().Expect(IDYES);
        pbtest::Modal().Expect([](const pbtest::ModalWindow& w) {
            EXPECT_TRUE(w.messageBox) << w.Describe();
            EXPECT_FALSE(w.text.empty());
            pbtest::ClickButton(w.window, IDOK);
        });
        SendMessageW(main.window, WM_COMMAND, ID_BOOK_SAVE_COPY, 0);
        pbtest::Modal().Verify();
        CloseHandle(holder);
        EXPECT_EQ(main.dialog.GetBookPath(), CPString(original.c_str()));
        EXPECT_TRUE(main.dialog.GetPhonebook()->IsBookOpen());
        // The book comes back as it was opened: read-only when that was asked for.
        EXPECT_EQ(main.dialog.GetPhonebook()->m_db.IsReadOnly(), readOnlyRequest);
    }
}

// Save a copy reads the book while no other program can commit to it: one that keeps the book busy past the
// store's wait makes the copy fail with the system's words, and no half-written copy is left.
TEST(MainWindow, SaveACopyOfABookAnotherProgramKeepsBusyCopiesNothing)
{
    const std::wstring dir = TestFolder();
    const std::wstring original = MakeBook(dir + L"original.xpb", true, 3, 0);
    for (bool readOnlyRequest : {false, true}) {
        SCOPED_TRACE(readOnlyRequest ? "read-only request" : "writable");
        MainWindow main;
        ASSERT_TRUE(main.Open(original, readOnlyRequest));
        const std::wstring target = dir + L"copy.xpb";
        auto other = std::make_unique<pbtest::HeldBookLock>(original);
        ASSERT_TRUE(other->Holding());
        ExpectFileDialog(Text(TextId::SaveCopyDialogTitle), target);
        pbtest::Modal().Expect([&](const pbtest::ModalWindow& w) {
            EXPECT_TRUE(w.messageBox) << w.Describe();
            EXPECT_FALSE(w.text.empty());
            other.reset();  // the book is free again when the window opens it once more
            pbtest::ClickButton(w.window, IDOK);
        });
        SendMessageW(main.window, WM_COMMAND, ID_BOOK_SAVE_COPY, 0);
        pbtest::Modal().Verify();
        EXPECT_FALSE(Exists(target));
        EXPECT_FALSE(Exists(dir + L"~copy.xpb.tmp"));
        EXPECT_EQ(main.dialog.GetBookPath(), CPString(original.c_str()));
        EXPECT_TRUE(main.dialog.GetPhonebook()->IsBookOpen());
    }
}

TEST(MainWindow, NewBookCreatesAnEmptyBookAndLockedWindowsOfferNoBookCommands)
{
    const std::wstring dir = TestFolder();
    const std::wstring original = MakeBook(dir + L"original.xpb", true, 4, 0);
    const std::wstring created = dir + L"created.xpb";
    {
        MainWindow main;
        ASSERT_TRUE(main.Open(original));
        main.Type(L"Ada");
        ExpectFileDialog(Text(TextId::NewBookDialogTitle), created);
        SendMessageW(main.window, WM_COMMAND, ID_BOOK_NEW, 0);
        pbtest::Modal().Verify();
        EXPECT_TRUE(Exists(created));
        EXPECT_EQ(main.dialog.GetBookPath(), CPString(created.c_str()));
        EXPECT_EQ(main.Rows(), 0);
        EXPECT_TRUE(main.dialog.GetPhonebook()->IsBookOpen());
        EXPECT_EQ(main.dialog.GetPhonebook()->GetSearchText(), CPString(L""));
        EXPECT_EQ(pbtest::WindowText(main.Item(IDC_MAIN_SEARCH_TEXT)), L"");
        EXPECT_TRUE(main.Enabled(IDC_MAIN_NEW_ENTRY));
        EXPECT_EQ(main.Title(), BookTitle(TextId::MainWindowTitleWithBook, created));
    }
    {
        // Locked to its book: Ctrl+N, Ctrl+O and Ctrl+S open nothing (the responder fails on any dialog).
        MainWindow main;
        main.dialog.SetLocked(true);
        ASSERT_TRUE(main.Open(original));
        for (int command : {ID_BOOK_NEW, ID_BOOK_OPEN, ID_BOOK_SAVE_COPY})
            SendMessageW(main.window, WM_COMMAND, command, 0);
        EXPECT_EQ(main.dialog.GetBookPath(), CPString(original.c_str()));
        // Nor does a book dropped on the window take its place.
        main.Drop({created});
        EXPECT_EQ(main.dialog.GetBookPath(), CPString(original.c_str()));
        EXPECT_EQ(main.Rows(), 4);
    }
}

TEST(MainWindow, NewBookCancelledWithoutABookLeavesNewBookAvailable)
{
    const std::wstring created = TestFolder() + L"first.xpb";
    MainWindow main;
    ASSERT_TRUE(main.Open());
    pbtest::Modal().Expect([](const pbtest::ModalWindow& w) {
        EXPECT_EQ(w.title, Text(TextId::NewBookDialogTitle));
        pbtest::ClickButton(w.window, IDCANCEL);
    });
    SendMessageW(main.window, WM_COMMAND, ID_BOOK_NEW, 0);
    pbtest::Modal().Verify();
    EXPECT_FALSE(main.Enabled(IDC_MAIN_NEW_ENTRY));
    EXPECT_FALSE(main.Enabled(IDC_MAIN_NEW_GROUP));

    // Asked again, the window still offers to create a book.
    ExpectFileDialog(Text(TextId::NewBookDialogTitle), created);
    SendMessageW(main.window, WM_COMMAND, ID_BOOK_NEW, 0);
    pbtest::Modal().Verify();
    EXPECT_TRUE(Exists(created));
    EXPECT_EQ(main.dialog.GetBookPath(), CPString(created.c_str()));
    EXPECT_TRUE(main.Enabled(IDC_MAIN_NEW_ENTRY));
    EXPECT_TRUE(main.Enabled(IDC_MAIN_NEW_GROUP));
}

TEST(MainWindow, NewBookAsksBeforeReplacingABookAndNamesTheFileXpb)
{
    const std::wstring dir = TestFolder();
    const std::wstring original = MakeBook(dir + L"original.xpb", true, 4, 0);
    const std::wstring other = MakeBook(dir + L"other.xpb", true, 6, 1);
    MainWindow main;
    ASSERT_TRUE(main.Open(original));

    // An existing book: the dialog asks; No leaves it whole (and the dialog is then cancelled).
    ExpectFileDialog(Text(TextId::NewBookDialogTitle), other);
    pbtest::Modal().Expect(IDNO);
    pbtest::Modal().Expect([](const pbtest::ModalWindow& w) {
        EXPECT_EQ(w.title, Text(TextId::NewBookDialogTitle));
        pbtest::ClickButton(w.window, IDCANCEL);
    });
    SendMessageW(main.window, WM_COMMAND, ID_BOOK_NEW, 0);
    pbtest::Modal().Verify();
    std::wstring error;
    EXPECT_EQ(fixture::ReadBook(other, true, &error).size(), 7u) << error;
    EXPECT_EQ(main.dialog.GetBookPath(), CPString(original.c_str()));
    EXPECT_EQ(main.Rows(), 4);

    // The open book itself, replaced after Yes: closed first, then made anew and shown empty and writable.
    ExpectFileDialog(Text(TextId::NewBookDialogTitle), original);
    pbtest::Modal().Expect(IDYES);
    SendMessageW(main.window, WM_COMMAND, ID_BOOK_NEW, 0);
    pbtest::Modal().Verify();
    EXPECT_EQ(main.dialog.GetBookPath(), CPString(original.c_str()));
    EXPECT_EQ(main.Rows(), 0);
    EXPECT_TRUE(main.dialog.GetPhonebook()->IsBookOpen());
    EXPECT_FALSE(main.dialog.GetPhonebook()->m_db.IsReadOnly());
    EXPECT_EQ(fixture::ReadBook(original, true, &error).size(), 0u) << error;
    EXPECT_EQ(error, L"");

    // A name typed without an extension gets ".xpb", so that the open dialog's filter shows it.
    ExpectFileDialog(Text(TextId::NewBookDialogTitle), dir + L"My New Book");
    SendMessageW(main.window, WM_COMMAND, ID_BOOK_NEW, 0);
    pbtest::Modal().Verify();
    EXPECT_TRUE(Exists(dir + L"My New Book.xpb"));
    EXPECT_FALSE(Exists(dir + L"My New Book"));
    EXPECT_EQ(main.dialog.GetBookPath(), CPString((dir + L"My New Book.xpb").c_str()));
}

TEST(MainWindow, WithoutAPersonalBookTheCopyButtonIsHiddenAndDoesNothing)
{
    const std::wstring path = MakeBook(TestFolder() + L"book.xpb", true, 3, 0);
    for (bool readOnlyRequest : {false, true}) {
        SCOPED_TRACE(readOnlyRequest ? "read-only request" : "writable");
        MainWindow main;
        main.personalBook.clear();
        ASSERT_TRUE(main.Open(path, readOnlyRequest));
        main.Select({0});
        EXPECT_FALSE(IsWindowVisible(main.Item(IDC_MAIN_COPY_TO_PERSONAL)));
        EXPECT_FALSE(main.Enabled(IDC_MAIN_COPY_TO_PERSONAL));
        // The command reached anyway (a key, a click) shows nothing (the responder fails on any window) and
        // leaves the book as it was open.
        SendMessageW(main.window, WM_COMMAND, IDC_MAIN_COPY_TO_PERSONAL, 0);
        EXPECT_EQ(main.dialog.GetPhonebook()->m_db.IsReadOnly(), readOnlyRequest);
        EXPECT_EQ(main.Title(),
                  BookTitle(readOnlyRequest ? TextId::MainWindowTitleWithBookReadOnly : TextId::MainWindowTitleWithBook,
                            path));
        EXPECT_EQ(main.Enabled(IDC_MAIN_NEW_ENTRY), !readOnlyRequest);
    }
}

// The message that ends a copy to the personal book, answered with its button.
void ExpectCopyMessage(const std::wstring& text)
{
    pbtest::Modal().Expect([text](const pbtest::ModalWindow& w) {
        EXPECT_EQ(w.title, Text(TextId::CopyToPersonalBook));
        EXPECT_EQ(pbtest::WindowText(GetDlgItem(w.window, IDC_MSG_TEXT)), text);
        pbtest::ClickButton(w.window, IDC_MSG_BUTTON);
    });
}

TEST(MainWindow, CopyToThePersonalBookSaysHowManyWentWhatItHeldAndWhenItIsFull)
{
    const std::wstring dir = TestFolder();
    const std::wstring path = MakeBook(dir + L"book.xpb", true, 5, 0);
    {
        // The personal book holds the first two of the five already.
        const std::wstring personal = MakeBook(dir + L"personal.xpb", true, 2, 0);
        MainWindow main;
        main.personalBook = personal;
        ASSERT_TRUE(main.Open(path));
        main.Select({0, 1, 2, 3});
        ExpectCopyMessage(L"2 entries were copied to your personal phone book. "
                          L"The personal phone book already holds 2 of the selected entries.");
        SendMessageW(main.window, WM_COMMAND, IDC_MAIN_COPY_TO_PERSONAL, 0);
        std::wstring error;
        EXPECT_EQ(fixture::ReadBook(personal, true, &error).size(), 4u) << error;
    }
    {
        const std::wstring full = MakeBook(dir + L"full.xpb", true, 1000, 0);
        const std::wstring other = dir + L"other.xpb";
        ASSERT_EQ(fixture::WriteBook(other, true, fixture::Book{{{L"Newcomer, Nina", L"+1 555 0100", L""}}, {}}), L"");
        MainWindow main;
        main.personalBook = full;
        ASSERT_TRUE(main.Open(other));
        main.Select({0});
        ExpectCopyMessage(L"The personal phone book is full: it can hold at most 1000 entries. "
                          L"The other selected entries were not copied.");
        SendMessageW(main.window, WM_COMMAND, IDC_MAIN_COPY_TO_PERSONAL, 0);
        EXPECT_EQ(pbtest::Modal().Pending(), 0u);
    }
}

TEST(MainWindow, AfterACopyTheTitleAndButtonsFollowTheOpenBook)
{
    const std::wstring dir = TestFolder();
    const std::wstring path = MakeBook(dir + L"book.xpb", true, 3, 0);
    for (bool readOnlyRequest : {false, true}) {
        SCOPED_TRACE(readOnlyRequest ? "read-only request" : "writable");
        const std::wstring personal =
            MakeBook(dir + (readOnlyRequest ? L"personal-ro.xpb" : L"personal.xpb"), true, 0, 0);
        MainWindow main;
        main.personalBook = personal;
        ASSERT_TRUE(main.Open(path, readOnlyRequest));
        main.Select({1});
        EXPECT_TRUE(IsWindowVisible(main.Item(IDC_MAIN_COPY_TO_PERSONAL)));
        ExpectCopyMessage(L"One entry was copied to your personal phone book.");
        SendMessageW(main.window, WM_COMMAND, IDC_MAIN_COPY_TO_PERSONAL, 0);
        std::wstring error;
        EXPECT_EQ(fixture::ReadBook(personal, true, &error).size(), 1u) << error;
        // The open book is open as before: writable stays writable, and the window says so.
        EXPECT_TRUE(main.dialog.GetPhonebook()->IsBookOpen());
        EXPECT_EQ(main.dialog.GetPhonebook()->m_db.IsReadOnly(), readOnlyRequest);
        EXPECT_EQ(main.Title(),
                  BookTitle(readOnlyRequest ? TextId::MainWindowTitleWithBookReadOnly : TextId::MainWindowTitleWithBook,
                            path));
        EXPECT_EQ(main.Enabled(IDC_MAIN_NEW_ENTRY), !readOnlyRequest);
        EXPECT_EQ(main.dialog.IsEditable(), !readOnlyRequest);
    }
}

TEST(MainWindow, BookMenuGreysWhatIsUnavailableAndRunsTheChosenCommand)
{
    const std::wstring book = MakeBook(TestFolder() + L"book.xpb", true, 3, 0);
    MainWindow main;
    main.dialog.SetLocked(true);
    ASSERT_TRUE(main.Open(book));
    struct Item
    {
        UINT command;
        UINT text;
        bool enabled;
        const wchar_t* shortcut;  // shown after a tab
    };
    // Locked to its book: no new book, no other book, no copy; import and export stay (writable, rows).
    const Item expected[] = {{ID_BOOK_NEW, TextId::MenuNewBook, false, L"\tCtrl+N"},
                             {ID_BOOK_OPEN, TextId::MenuOpenBook, false, L"\tCtrl+O"},
                             {ID_BOOK_SAVE_COPY, TextId::MenuSaveCopy, false, L"\tCtrl+S"},
                             {ID_BOOK_IMPORT, TextId::MenuImport, true, L""},
                             {ID_BOOK_EXPORT, TextId::MenuExport, true, L""},
                             {ID_ABOUT, TextId::MenuAbout, true, L""}};
    pbtest::Modal().Expect([&](const pbtest::ModalWindow& w) {
        ASSERT_TRUE(w.popupMenu) << w.Describe();
        HMENU menu = reinterpret_cast<HMENU>(SendMessageW(w.window, MN_GETHMENU, 0, 0));
        ASSERT_EQ(GetMenuItemCount(menu), 6);
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(GetMenuItemID(menu, i), expected[i].command) << "item " << i;
            wchar_t text[100] = {};
            GetMenuStringW(menu, i, text, 100, MF_BYPOSITION);
            EXPECT_EQ(std::wstring(text), Text(expected[i].text) + expected[i].shortcut) << "item " << i;
            const bool grey = (GetMenuState(menu, i, MF_BYPOSITION) & MF_GRAYED) != 0;
            EXPECT_EQ(!grey, expected[i].enabled) << "item " << i;
        }
        EndMenu();
    });
    pbtest::ClickButton(main.window, IDC_MAIN_BOOK_MENU);
    pbtest::Modal().Verify();

    // The chosen item runs at once: About.
    pbtest::Modal().Expect(ID_ABOUT);
    pbtest::Modal().Expect([](const pbtest::ModalWindow& w) {
        EXPECT_EQ(w.templateId, IDD_ABOUT);
        pbtest::ClickButton(w.window, IDOK);
    });
    pbtest::ClickButton(main.window, IDC_MAIN_BOOK_MENU);
}

// Import opens the dialog only while the list shows fewer than 1000 rows; the list is read again after the
// dialog whatever its result; a book that may not be changed offers no import.
TEST(MainWindow, ImportAndExportCommandsRunTheDialog)
{
    const std::wstring folder = TestFolder();
    const std::wstring full = MakeBook(folder + L"full.xpb", true, 1000, 0);
    MainWindow main;
    ASSERT_TRUE(main.Open(full));
    ASSERT_EQ(main.Rows(), 1000);
    pbtest::Modal().Expect([](const pbtest::ModalWindow& w) {
        EXPECT_TRUE(w.messageBox) << w.Describe();
        EXPECT_EQ(w.title, Text(TextId::BookFullTitle));
        pbtest::ClickButton(w.window, IDOK);
    });
    SendMessageW(main.window, WM_COMMAND, ID_BOOK_IMPORT, 0);
    pbtest::Modal().Verify();
    pbtest::Modal().Expect([](const pbtest::ModalWindow& w) {
        EXPECT_EQ(w.templateId, IDD_IMPORT_EXPORT);
        EXPECT_EQ(w.title, Text(TextId::ExportTitle));
        pbtest::ClickButton(w.window, IDCANCEL);
    });
    SendMessageW(main.window, WM_COMMAND, ID_BOOK_EXPORT, 0);
    pbtest::Modal().Verify();

    // A search narrows the list below 1000 rows: the import dialog opens; afterwards the rows are re-read.
    SetWindowTextW(main.Item(IDC_MAIN_SEARCH_TEXT), L"Hansen");
    pbtest::PumpMessages();
    const int narrowed = main.Rows();
    ASSERT_LT(narrowed, 1000);
    ListView_DeleteAllItems(main.List());
    pbtest::Modal().Expect([](const pbtest::ModalWindow& w) {
        EXPECT_EQ(w.templateId, IDD_IMPORT_EXPORT);
        EXPECT_EQ(w.title, Text(TextId::ImportTitle));
        pbtest::ClickButton(w.window, IDCANCEL);
    });
    SendMessageW(main.window, WM_COMMAND, ID_BOOK_IMPORT, 0);
    pbtest::Modal().Verify();
    EXPECT_EQ(main.Rows(), narrowed);

    // Read-only: no import (nothing opens), export still.
    MainWindow readOnly;
    ASSERT_TRUE(readOnly.Open(MakeBook(folder + L"small.xpb", true, 3, 0), true));
    const size_t seen = pbtest::Modal().Seen().size();
    SendMessageW(readOnly.window, WM_COMMAND, ID_BOOK_IMPORT, 0);
    pbtest::Modal().Verify();
    EXPECT_EQ(pbtest::Modal().Seen().size(), seen);
}

// ---- Closing ---------------------------------------------------------------------------------------------

TEST(MainWindow, ClosingWritesTheSizeAndClosesTheOwner)
{
    const std::wstring key = L"Software\\Pellam\\" + Text(TextId::MainWindowClassName);
    RegDeleteKeyW(HKEY_CURRENT_USER, key.c_str());
    MainWindow main;
    ASSERT_TRUE(main.Open());
    RECT rect{};
    GetWindowRect(main.window, &rect);
    SendMessageW(main.window, WM_CLOSE, 0, 0);
    pbtest::PumpMessages();
    EXPECT_EQ(OwnerWindow::closes, 1);
    EXPECT_EQ(main.dialog.GetPhonebook(), nullptr);
    EXPECT_EQ(main.dialog.GetList(), nullptr);
    EXPECT_FALSE(IsWindowVisible(main.window));

    DWORD width = 0, height = 0, size = sizeof(DWORD);
    EXPECT_EQ(RegGetValueW(HKEY_CURRENT_USER, key.c_str(), L"InitSize_X", RRF_RT_REG_DWORD, nullptr, &width, &size),
              ERROR_SUCCESS);
    size = sizeof(DWORD);
    EXPECT_EQ(RegGetValueW(HKEY_CURRENT_USER, key.c_str(), L"InitSize_Y", RRF_RT_REG_DWORD, nullptr, &height, &size),
              ERROR_SUCCESS);
    EXPECT_EQ(static_cast<LONG>(width), rect.right - rect.left);
    EXPECT_EQ(static_cast<LONG>(height), rect.bottom - rect.top);
}

TEST(MainWindow, SystemMenuAboutShowsTheAboutBox)
{
    MainWindow main;
    ASSERT_TRUE(main.Open());
    pbtest::Modal().Expect([](const pbtest::ModalWindow& w) {
        EXPECT_EQ(w.templateId, IDD_ABOUT);
        EXPECT_EQ(w.title, Text(TextId::AboutTitle));
        pbtest::ClickButton(w.window, IDOK);
    });
    SendMessageW(main.window, WM_SYSCOMMAND, IDM_MAIN_SYS_ABOUT, 0);
}

TEST(MainWindow, RightToLeftLanguageUsesTheMirroredTemplates)
{
    const std::wstring hebrew = ExeFolder() + L"Pellam\\Language Data\\V5.0\\he-IL\\p2txtL8.dll";
    const std::wstring english = ExeFolder() + L"Pellam\\Language Data\\V5.0\\en-US\\p2txtL8.dll";
    ASSERT_TRUE(TextResourceLoader::Initialize(hebrew.c_str(), false));
    {
        MainWindow main;
        const bool created = main.Open() != nullptr;
        const bool mirrored = (GetWindowLongPtrW(main.window, GWL_EXSTYLE) & WS_EX_LAYOUTRTL) != 0;
        const std::wstring title = main.Title();
        const std::wstring expectedTitle = Text(TextId::MainWindowTitle);
        int aboutTemplate = 0;
        pbtest::Modal().Expect([&](const pbtest::ModalWindow& w) {
            aboutTemplate = w.templateId;
            pbtest::ClickButton(w.window, IDOK);
        });
        SendMessageW(main.window, WM_SYSCOMMAND, IDM_MAIN_SYS_ABOUT, 0);
        TextResourceLoader::Initialize(english.c_str(), false);
        ASSERT_TRUE(created);
        EXPECT_TRUE(mirrored);
        EXPECT_EQ(title, expectedTitle);
        EXPECT_EQ(aboutTemplate, IDD_ABOUT_RTL);
    }
    ASSERT_FALSE(TextResourceLoader::IsRightToLeftLanguage());
    OwnerWindow owner;
    pbtest::Modal().Expect([](const pbtest::ModalWindow& w) {
        EXPECT_EQ(w.templateId, IDD_CONVERT_PROMPT_RTL);
        EXPECT_TRUE(w.rightToLeft);
        pbtest::ClickButton(w.window, IDNO);
    });
    CConvertPhonebookDlg prompt;
    EXPECT_EQ(prompt.Run(owner.window, true), IDNO);
}

// The name a screen reader reads for a window, through its accessibility interface.
std::wstring AccessibleName(HWND window)
{
    static const HRESULT com = CoInitialize(nullptr);
    (void)com;
    IAccessible* accessible = nullptr;
    const HRESULT hr =
        AccessibleObjectFromWindow(window, OBJID_CLIENT, __uuidof(IAccessible), reinterpret_cast<void**>(&accessible));
    if (FAILED(hr) || !accessible)
        return L"<no accessible object: " + std::to_wstring(static_cast<unsigned long>(hr)) + L">";
    VARIANT self{};
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    BSTR name = nullptr;
    std::wstring result;
    if (SUCCEEDED(accessible->get_accName(self, &name)) && name)
        result = name;
    SysFreeString(name);
    accessible->Release();
    return result;
}

TEST(MainWindow, ScreenReadersFindANameForTheButtonsTheListAndTheSearchField)
{
    const std::wstring path = MakeBook(TestFolder() + L"book.xpb", true, 3, 0);
    MainWindow main;
    ASSERT_TRUE(main.Open(path));
    const struct
    {
        int id;
        UINT text;
    } named[] = {{IDC_MAIN_HELP, TextId::Help},
                 {IDC_MAIN_NEW_ENTRY, TextId::NewEntry},
                 {IDC_MAIN_NEW_GROUP, TextId::NewGroup},
                 {IDC_MAIN_EDIT, TextId::EditEntry},
                 {IDC_MAIN_DELETE, TextId::Delete},
                 {IDC_MAIN_BOOK_MENU, TextId::BookMenu},
                 {IDC_MAIN_COPY_TO_PERSONAL, TextId::CopyToPersonalBook},
                 {IDC_MAIN_LIST, TextId::MainListAccessibleName},
                 {IDC_MAIN_SEARCH_TEXT, TextId::MainSearchAccessibleName}};
    for (const auto& n : named)
        EXPECT_EQ(AccessibleName(main.Item(n.id)), Text(n.text)) << "control " << n.id;

    // The conversion prompt's help button has a name too, though no tip.
    pbtest::Modal().Expect([](const pbtest::ModalWindow& w) {
        EXPECT_EQ(AccessibleName(GetDlgItem(w.window, IDC_CONVERT_HELP)), Text(TextId::Help));
        pbtest::ClickButton(w.window, IDNO);
    });
    CConvertPhonebookDlg prompt;
    prompt.Run(main.window, false);
}

TEST(MainWindow, RightToLeftReadingInTheTitleTipsMenusAndMessages)
{
    const std::wstring hebrew = ExeFolder() + L"Pellam\\Language Data\\V5.0\\he-IL\\p2txtL8.dll";
    const std::wstring english = ExeFolder() + L"Pellam\\Language Data\\V5.0\\en-US\\p2txtL8.dll";
    const std::wstring path = MakeBook(TestFolder() + L"book.xpb", true, 3, 0);
    ASSERT_TRUE(TextResourceLoader::Initialize(hebrew.c_str(), false));
    std::wstring title, expectedTitle;
    std::vector<UINT> tipFlags;
    bool menuMirrored = false;
    LONG_PTR messageReading = 0;
    {
        MainWindow main;
        if (main.Open(path)) {
            title = main.Title();
            // The file name keeps its left-to-right order inside the right-to-left title.
            CPString expected;
            expected.Format(TextResourceLoader::LoadStringW(TextId::MainWindowTitleWithBook).GetString(), L"\x202A"
                                                                                                          L"book.xpb"
                                                                                                          L"\x202C");
            expectedTitle = expected.GetString();
            // Every button's tip reads right to left.
            EnumThreadWindows(
                GetCurrentThreadId(),
                [](HWND w, LPARAM context) -> BOOL {
                    wchar_t name[32] = {};
                    GetClassNameW(w, name, 32);
                    if (std::wstring(name) == TOOLTIPS_CLASSW) {
                        TTTOOLINFOW tool{sizeof(TTTOOLINFOW)};
                        if (SendMessageW(w, TTM_ENUMTOOLSW, 0, reinterpret_cast<LPARAM>(&tool)))
                            reinterpret_cast<std::vector<UINT>*>(context)->push_back(tool.uFlags);
                    }
                    return TRUE;
                },
                reinterpret_cast<LPARAM>(&tipFlags));
            // The book menu is laid out right to left.
            pbtest::Modal().Expect([&](const pbtest::ModalWindow& w) {
                menuMirrored = (GetWindowLongPtrW(w.window, GWL_EXSTYLE) & WS_EX_LAYOUTRTL) != 0;
                EndMenu();
            });
            pbtest::ClickButton(main.window, IDC_MAIN_BOOK_MENU);
            // A message's text reads right to left.
            pbtest::Modal().Expect([&](const pbtest::ModalWindow& w) {
                messageReading = GetWindowLongPtrW(GetDlgItem(w.window, IDC_MSG_TEXT), GWL_EXSTYLE) & WS_EX_RTLREADING;
                pbtest::PressKey(w.window, VK_ESCAPE);
            });
            main.Drop({path.substr(0, path.rfind(L'\\') + 1) + L"missing.xpb"});
        }
    }
    TextResourceLoader::Initialize(english.c_str(), false);
    pbtest::Modal().Verify();
    EXPECT_EQ(title, expectedTitle);
    ASSERT_FALSE(tipFlags.empty());
    for (UINT flags : tipFlags)
        EXPECT_TRUE(flags & TTF_RTLREADING);
    EXPECT_TRUE(menuMirrored);
    EXPECT_TRUE(messageReading);
}

// ---- Conversion prompt -----------------------------------------------------------------------------------

TEST(ConversionPrompt, OnlyYesAndNoEndIt)
{
    OwnerWindow owner;
    for (int answer : {IDYES, IDNO}) {
        int turns = 0;
        pbtest::Modal().Expect([&](const pbtest::ModalWindow& w) {
            ++turns;
            EXPECT_EQ(pbtest::WindowText(GetDlgItem(w.window, IDYES)), Text(TextId::Yes));
            EXPECT_EQ(pbtest::WindowText(GetDlgItem(w.window, IDNO)), Text(TextId::No));
            EXPECT_EQ(pbtest::WindowText(GetDlgItem(w.window, IDC_CONVERT_NOTE)), Text(TextId::ConvertSecondNote));
            // Escape and the close box leave it open.
            SendMessageW(w.window, WM_COMMAND, IDCANCEL, 0);
            SendMessageW(w.window, WM_CLOSE, 0, 0);
            EXPECT_TRUE(IsWindowVisible(w.window));
        });
        pbtest::Modal().Expect(answer);
        CConvertPhonebookDlg prompt;
        EXPECT_EQ(prompt.Run(owner.window, false), answer);
        EXPECT_EQ(turns, 1);
    }
}

// The second paragraph starts at the first one's left edge (the template puts it 6 dialog units apart),
// below its last line, in both reading orders.
TEST(ConversionPrompt, ParagraphsShareTheirLeftEdge)
{
    OwnerWindow owner;
    for (const bool rightToLeft : {false, true}) {
        pbtest::Modal().Expect([](const pbtest::ModalWindow& w) {
            const RECT message = PlaceOf(GetDlgItem(w.window, IDC_CONVERT_MESSAGE));
            const RECT note = PlaceOf(GetDlgItem(w.window, IDC_CONVERT_NOTE));
            EXPECT_EQ(note.left, message.left);
            EXPECT_EQ(note.right, message.right);
            EXPECT_GT(note.top, message.top);
            RECT templateNote{45, 63, 45 + 192, 63 + 54};
            MapDialogRect(w.window, &templateNote);
            EXPECT_LE(note.top, templateNote.top);
            EXPECT_EQ(note.bottom, templateNote.bottom);
        });
        pbtest::Modal().Expect(IDNO);
        CConvertPhonebookDlg prompt;
        EXPECT_EQ(prompt.Run(owner.window, rightToLeft), IDNO);
    }
}

// ---- About box -------------------------------------------------------------------------------------------

TEST(AboutBox, ShowsItsTextsAndEndsByItsButtonEnterEscapeOrTheCloseBox)
{
    OwnerWindow owner;
    pbtest::Modal().Expect([](const pbtest::ModalWindow& w) {
        EXPECT_EQ(w.title, Text(TextId::AboutTitle));
        EXPECT_EQ(pbtest::WindowText(GetDlgItem(w.window, IDC_ABOUT_NAME)), Text(TextId::ApplicationName));
        EXPECT_EQ(pbtest::WindowText(GetDlgItem(w.window, IDC_ABOUT_VERSION)),
                  Text(TextId::VersionLabel) + L" " + CAboutDlg::kVersionText);
        const std::wstring rights = pbtest::WindowText(GetDlgItem(w.window, IDC_ABOUT_RIGHTS));
        EXPECT_NE(rights.find(CAboutDlg::kRightsYears), std::wstring::npos) << rights;
        EXPECT_EQ(pbtest::WindowText(GetDlgItem(w.window, IDC_ABOUT_TRADEMARK)), Text(TextId::TrademarkNotice));
        EXPECT_EQ(pbtest::WindowText(GetDlgItem(w.window, IDOK)), Text(TextId::MessageButton));
        EXPECT_NE(SendDlgItemMessageW(w.window, IDC_ABOUT_PICTURE, STM_GETIMAGE, IMAGE_BITMAP, 0), 0);
        // The picture fills the whole box.
        RECT client{};
        GetClientRect(w.window, &client);
        const RECT picture = PlaceOf(GetDlgItem(w.window, IDC_ABOUT_PICTURE));
        EXPECT_EQ(picture.left, 0);
        EXPECT_EQ(picture.top, 0);
        EXPECT_EQ(picture.right, client.right);
        EXPECT_EQ(picture.bottom, client.bottom);

        // The name sits with its bottom edge where the template's box ended (15,81 + 29 dialog units).
        RECT box{15, 81, 15 + 300, 81 + 29};
        MapDialogRect(w.window, &box);
        RECT name{};
        GetWindowRect(GetDlgItem(w.window, IDC_ABOUT_NAME), &name);
        MapWindowPoints(nullptr, w.window, reinterpret_cast<POINT*>(&name), 2);
        EXPECT_EQ(name.bottom, box.bottom);
        EXPECT_EQ(name.left, box.left);
        EXPECT_LT(name.bottom - name.top, box.bottom - box.top + 40);
        EXPECT_GT(name.bottom - name.top, 10);

        // Escape closes it, as the button does.
        SendMessageW(w.window, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(CAboutDlg::Run(owner.window, false), IDOK);

    pbtest::Modal().Expect([](const pbtest::ModalWindow& w) { SendMessageW(w.window, WM_CLOSE, 0, 0); });
    EXPECT_EQ(CAboutDlg::Run(owner.window, false), IDOK);
}

TEST(AboutBox, StaticsArePaintedWhiteInTheirFonts)
{
    OwnerWindow owner;
    pbtest::Modal().Expect([](const pbtest::ModalWindow& w) {
        HDC dc = GetDC(w.window);
        auto fontOf = [&](int id) {
            SendMessageW(w.window, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                         reinterpret_cast<LPARAM>(GetDlgItem(w.window, id)));
            EXPECT_EQ(GetTextColor(dc), RGB(255, 255, 255));
            EXPECT_EQ(GetBkMode(dc), TRANSPARENT);
            LOGFONTW font{};
            GetObjectW(GetCurrentObject(dc, OBJ_FONT), sizeof font, &font);
            return font;
        };
        const LOGFONTW name = fontOf(IDC_ABOUT_NAME);
        const LOGFONTW version = fontOf(IDC_ABOUT_VERSION);
        const LOGFONTW rights = fontOf(IDC_ABOUT_RIGHTS);
        const HGDIOBJ rightsFont = GetCurrentObject(dc, OBJ_FONT);
        fontOf(IDC_ABOUT_TRADEMARK);
        EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), rightsFont) << "one shared text font";
        EXPECT_EQ(std::wstring(name.lfFaceName), L"Arial");
        EXPECT_EQ(name.lfWeight, FW_BOLD);
        EXPECT_EQ(version.lfWeight, FW_BOLD);
        EXPECT_EQ(rights.lfWeight, FW_NORMAL);
        const int dpi = GetDeviceCaps(dc, LOGPIXELSY);
        EXPECT_EQ(name.lfHeight, -MulDiv(24, dpi, 72));
        EXPECT_EQ(version.lfHeight, -MulDiv(10, dpi, 72));
        EXPECT_EQ(rights.lfHeight, -MulDiv(9, dpi, 72));
        ReleaseDC(w.window, dc);
        pbtest::PressKey(w.window, VK_RETURN);
    });
    EXPECT_EQ(CAboutDlg::Run(owner.window, false), IDOK);
}

}  // namespace
