// The main window's messages and start: texts, the open book and its rows, search, selection, drops, old-format
// books, closing and right-to-left reading, driven with the messages a user's actions produce.
#include "ActivityDlg.h"
#include "HeldBookLock.h"
#include "BookOpenFlow.h"
#include "MainWindowFixture.h"

namespace {

using namespace mainwndtest;

// ---- Start without a book -----------------------------------------------------------------------------

TEST(MainWindow, WithoutABookShowsItsTextsAndKeepsNewButtonsDisabled)
{
    MainWindow main;
    ASSERT_TRUE(main.Open());
    // BookTitle and the plain title text tell the window's states apart: with no book the title is
    // the bare text, with no file name before it.
    EXPECT_EQ(main.Title(), Text(TextId::MainWindowTitle));
    // The prompt is a cue banner, not the field's content.
    EXPECT_EQ(pbtest::WindowText(main.Item(IDC_MAIN_SEARCH_TEXT)), L"");
    EXPECT_EQ(CueBanner(main.Item(IDC_MAIN_SEARCH_TEXT)), Text(TextId::SearchInitialText));
    // LocationNone belongs to a window that was given no book. A start book that fails to open
    // leaves LocationLocal instead, as the test of books that cannot be opened checks.
    EXPECT_EQ(main.dialog.GetLocation(), CPhoneBookDlg::LocationNone);
    EXPECT_FALSE(main.Enabled(IDC_MAIN_NEW_ENTRY));
    EXPECT_FALSE(main.Enabled(IDC_MAIN_NEW_GROUP));
    EXPECT_FALSE(main.Enabled(IDC_MAIN_EDIT));
    EXPECT_FALSE(main.Enabled(IDC_MAIN_DELETE));
    EXPECT_TRUE(main.Enabled(IDC_MAIN_HELP));
    EXPECT_TRUE(main.Enabled(IDC_MAIN_BOOK_MENU));
    // The list has its two columns before any book is open, so the columns do not depend on a book
    // having filled it.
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
    // EM_GETLIMITTEXT returns the most characters a user may type, not the length of the present
    // text, which is 0 here.
    EXPECT_EQ(SendMessageW(main.Item(IDC_MAIN_SEARCH_TEXT), EM_GETLIMITTEXT, 0, 0), 100);

    // Size, icon and the About item of the system menu.
    // At least 364 x 268 pixels, and large enough that no control is cut off.
    RECT rect{}, client{};
    GetWindowRect(main.window, &rect);
    GetClientRect(main.window, &client);
    EXPECT_GE(rect.right - rect.left, 364);
    EXPECT_GE(rect.bottom - rect.top, 268);
    // Walks the direct children in Z order. GetWindowRect gives screen coordinates, so both
    // corners are mapped to the client area, as a pair of points, before they are compared with
    // its edges.
    for (HWND child = GetWindow(main.window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        RECT place{};
        GetWindowRect(child, &place);
        MapWindowPoints(nullptr, main.window, reinterpret_cast<POINT*>(&place), 2);
        EXPECT_LE(place.right, client.right) << "control " << GetDlgCtrlID(child);
        EXPECT_LE(place.bottom, client.bottom) << "control " << GetDlgCtrlID(child);
    }
    // WM_GETICON answers 0 when no big icon was set, so any other value will do here.
    EXPECT_NE(SendMessageW(main.window, WM_GETICON, ICON_BIG, 0), 0);
    // FALSE returns the window's own copy of the system menu, with the About item in it. TRUE
    // would reset the menu to the standard one and drop the item.
    HMENU system = GetSystemMenu(main.window, FALSE);
    wchar_t item[100] = {};
    // The buffer starts zeroed, so an item that is absent leaves an empty string and the
    // comparison fails instead of reading garbage.
    GetMenuStringW(system, IDM_MAIN_SYS_ABOUT, item, 100, MF_BYCOMMAND);
    EXPECT_EQ(std::wstring(item), Text(TextId::SystemMenuAbout));
    const LONG_PTR exStyle = GetWindowLongPtrW(main.window, GWL_EXSTYLE);
    // Without WS_EX_ACCEPTFILES the shell sends the window no dropped files, so the drops tested
    // further down depend on this style.
    EXPECT_TRUE(exStyle & WS_EX_ACCEPTFILES);
    EXPECT_FALSE(exStyle & WS_EX_LAYOUTRTL);

    // Typing with no book open refills nothing and shows nothing.
    main.Type(L"Ad");
    EXPECT_EQ(main.Rows(), 0);
}

// ---- A current-format book at start ----------------------------------------------------------------------

TEST(MainWindow, StartBookIsListedSortedWithNothingSelected)
{
    // 30 and 3 are counted together in the list: 33 rows.
    const std::wstring path = MakeBook(TestFolder() + L"book.xpb", true, 30, 3);
    MainWindow main;
    ASSERT_TRUE(main.Open(path));
    EXPECT_EQ(main.Rows(), 33);
    EXPECT_EQ(main.Selected(), 0);
    // The names are compared in neighbouring pairs, so one pass proves the order of the whole
    // list. Square brackets are taken out of the copies first, so a name shown in brackets is
    // judged by the text inside them and not by the bracket character.
    const auto names = main.Names();
    for (size_t i = 1; i < names.size(); ++i) {
        std::wstring a = names[i - 1], b = names[i];
        for (auto* s : {&a, &b}) {
            s->erase(std::remove(s->begin(), s->end(), L'['), s->end());
            s->erase(std::remove(s->begin(), s->end(), L']'), s->end());
        }
        // The comparison ignores case, and 0 is allowed, so two equal names may stand next to each
        // other.
        EXPECT_LE(_wcsicmp(a.c_str(), b.c_str()), 0) << "rows " << i - 1 << " and " << i;
    }
    // Name and number are both read from row 0, which shows that the two columns of a row come
    // from the same record.
    EXPECT_EQ(main.Cell(0, 0), L"Adams, Alice");
    EXPECT_EQ(main.Cell(0, 1), L"+49 30 5550100");
    EXPECT_EQ(main.dialog.GetBookPath(), CPString(path.c_str()));
    EXPECT_EQ(main.dialog.GetLocation(), CPhoneBookDlg::LocationLocal);
    EXPECT_TRUE(main.dialog.IsEditable());
    EXPECT_TRUE(main.Enabled(IDC_MAIN_NEW_ENTRY));
    EXPECT_TRUE(main.Enabled(IDC_MAIN_NEW_GROUP));
    // The title is checked twice: against the text built by the helper, and then spelled out,
    // which pins down that the file name is shown without its folder.
    EXPECT_EQ(main.Title(), BookTitle(TextId::MainWindowTitleWithBook, path));
    EXPECT_EQ(main.Title(), L"book.xpb - " + Text(TextId::MainWindowTitle));
    // The search field is empty, with its prompt as a cue banner.
    EXPECT_EQ(pbtest::WindowText(main.Item(IDC_MAIN_SEARCH_TEXT)), L"");

    // The first header click sorts descending (the start sorted ascending), the next ascending again.
    main.ClickHeader(0);
    // Descending order puts the first name in the last row. The row is taken from Rows() because
    // the header click must not change the count.
    EXPECT_EQ(main.Cell(main.Rows() - 1, 0), L"Adams, Alice");
    main.ClickHeader(0);
    EXPECT_EQ(main.Cell(0, 0), L"Adams, Alice");
}

// Types part of a name and expects a shorter list whose rows all start with the matching name,
// then empties the field and expects the full list again.
TEST(MainWindow, TypingNarrowsTheListToMatchingRows)
{
    const std::wstring path = MakeBook(TestFolder() + L"book.xpb", true, 30, 2);
    MainWindow main;
    ASSERT_TRUE(main.Open(path));
    main.Type(L"Fisch");
    ASSERT_GT(main.Rows(), 0);
    // The book has 32 rows. Fewer than 30 shows that the search really left some out, while the
    // check before it makes sure that the loop below has rows to look at.
    EXPECT_LT(main.Rows(), 30);
    // rfind with position 0 can match only at the very start, so this is a prefix test: "Fischer,
    // Anna" gives 0, and a name with Fischer further in gives npos.
    for (const auto& name : main.Names())
        EXPECT_EQ(name.rfind(L"Fischer", 0), 0u) << name;
    EXPECT_EQ(main.dialog.GetPhonebook()->GetSearchText(), CPString(L"Fisch"));

    // Clearing the field brings every row back.
    SetWindowTextW(main.Item(IDC_MAIN_SEARCH_TEXT), L"");
    // The queue is emptied before the rows are counted, so a refill that waits for pending
    // messages has run by then.
    pbtest::PumpMessages(main.window);
    EXPECT_EQ(main.Rows(), 32);
}

// Selects one row, two rows and none in turn, and checks the three buttons that depend on the
// selection.
TEST(MainWindow, ButtonsFollowTheSelection)
{
    const std::wstring path = MakeBook(TestFolder() + L"book.xpb", true, 5, 1);
    MainWindow main;
    ASSERT_TRUE(main.Open(path));
    struct Case
    {
        // An initializer_list only points to its numbers. They live as long as the array below
        // because each Case is built in place there; a Case returned from a function would point
        // to numbers that are gone.
        std::initializer_list<int> rows;
        bool edit, remove, copy;
    };
    // Edit works on exactly one row, so it goes off with rows 0 and 2 selected while Delete and
    // Copy stay on. With an empty selection all three are off. The last case also proves that
    // buttons are turned off again, not only on.
    const Case cases[] = {{{1}, true, true, true}, {{0, 2}, false, true, true}, {{}, false, false, false}};
    for (const Case& c : cases) {
        main.Select(c.rows);
        EXPECT_EQ(main.Enabled(IDC_MAIN_EDIT), c.edit) << c.rows.size() << " selected";
        EXPECT_EQ(main.Enabled(IDC_MAIN_DELETE), c.remove) << c.rows.size() << " selected";
        EXPECT_EQ(main.Enabled(IDC_MAIN_COPY_TO_PERSONAL), c.copy) << c.rows.size() << " selected";
    }
    // Ctrl+E with two rows and a double-click with nothing selected open nothing (the responder would fail).
    main.Select({0, 1});
    // The command is sent straight to the window, past the disabled button, so it is the command's
    // own handling that has to turn down two rows.
    SendMessageW(main.window, WM_COMMAND, ID_EDIT_SELECTED, 0);
    main.Select({});
    NMITEMACTIVATE activate{};
    activate.hdr = {main.List(), IDC_MAIN_LIST, static_cast<UINT>(NM_DBLCLK)};
    // -1 is the index a list view reports for a double-click that hits no row.
    activate.iItem = -1;
    SendMessageW(main.window, WM_NOTIFY, IDC_MAIN_LIST, reinterpret_cast<LPARAM>(&activate));
}

// What the list saw each time it was emptied for a refill: the search field's text and whether the field
// had painted it by then.
struct RefillWatch
{
    // A hook procedure is given no pointer of the caller's, so the windows to watch and the
    // results are static. A test has to set both windows and clear refills before it installs the
    // hook.
    static inline HWND list = nullptr;
    static inline HWND search = nullptr;
    static inline std::vector<std::pair<std::wstring, bool>> refills;
    static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam)
    {
        // For WH_CALLWNDPROC lParam points to the message, and the hook runs before the list's own
        // procedure gets it. What is recorded is therefore the state just before the old rows go.
        const auto* call = reinterpret_cast<const CWPSTRUCT*>(lParam);
        // GetUpdateRect returns FALSE when no part of the window waits for painting, so the second
        // value of the pair is true once the field has drawn its current text.
        if (code == HC_ACTION && call->hwnd == list && call->message == LVM_DELETEALLITEMS)
            refills.emplace_back(pbtest::WindowText(search), GetUpdateRect(search, nullptr, FALSE) == FALSE);
        // The message is passed on whatever was recorded, so other hooks still see it. The first
        // argument is ignored by the system and may be null.
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }
};

// Queues five keys at once and watches the list through a hook, to see how often it is refilled
// and what the search field showed at that moment.
TEST(MainWindow, TypedKeysArePaintedBeforeOneRefillAndNoneIsLost)
{
    const std::wstring path = MakeBook(TestFolder() + L"book.xpb", true, 30, 2);
    MainWindow main;
    ASSERT_TRUE(main.Open(path));
    HWND search = main.Item(IDC_MAIN_SEARCH_TEXT);
    // Selects the field's whole content, so the first key would replace any text that is there.
    SendMessageW(search, EM_SETSEL, 0, -1);
    RefillWatch::list = main.List();
    RefillWatch::search = search;
    RefillWatch::refills.clear();
    // The hook is set after the book is open, so the fill at the start is not counted. The thread
    // id limits it to this thread, which is why no module handle is needed.
    HHOOK hook = SetWindowsHookExW(WH_CALLWNDPROC, RefillWatch::Hook, nullptr, GetCurrentThreadId());
    // Five keys waiting in the queue at once, as fast typing leaves them.
    for (wchar_t c : std::wstring(L"Fisch"))
        PostMessageW(search, WM_CHAR, c, 1);
    pbtest::PumpMessages(main.window);
    // The hook comes off before the first ASSERT: a failed one leaves the test at once, and the
    // hook would otherwise go on recording during later tests.
    UnhookWindowsHookEx(hook);

    EXPECT_EQ(pbtest::WindowText(search), L"Fisch");
    // Five keys change the text five times, yet one refill is expected, made with the finished
    // word. This has to be an ASSERT because the lines below read element 0.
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

// The same kind of file as in the other tests, but opened with a read-only request: rows can be
// seen and copied while everything that changes the book stays off, also after a failed drop.
TEST(MainWindow, ReadOnlyRequestOpensReadOnlyAndKeepsEditingOff)
{
    const std::wstring path = MakeBook(TestFolder() + L"book.xpb", true, 4, 0);
    MainWindow main;
    ASSERT_TRUE(main.Open(path, true));
    EXPECT_EQ(main.Rows(), 4);
    EXPECT_EQ(main.Title(), BookTitle(TextId::MainWindowTitleWithBookReadOnly, path));
    // The file lies in the local test folder, where a book opened without the request is
    // LocationLocal. The read-only request alone makes it count as shared.
    EXPECT_EQ(main.dialog.GetLocation(), CPhoneBookDlg::LocationShared);
    EXPECT_FALSE(main.dialog.IsEditable());
    EXPECT_FALSE(main.Enabled(IDC_MAIN_NEW_ENTRY));
    main.Select({0});
    EXPECT_FALSE(main.Enabled(IDC_MAIN_EDIT));
    EXPECT_FALSE(main.Enabled(IDC_MAIN_DELETE));
    // Copying stays available for a selected row even though Edit and Delete are off for the same
    // row.
    EXPECT_TRUE(main.Enabled(IDC_MAIN_COPY_TO_PERSONAL));

    // A dropped book that cannot be opened brings the previous one back, still read-only.
    const std::wstring missing = path.substr(0, path.rfind(L'\\') + 1) + L"missing.xpb";
    // The expected message is registered before the drop, because Drop does not come back until
    // the message has been answered.
    ExpectOpenFailure(missing);
    main.Drop({missing});
    pbtest::Modal().Verify();
    EXPECT_EQ(main.Rows(), 4);
    // Asks the store itself. The title alone would not show that the book was reopened without
    // write access.
    EXPECT_TRUE(main.dialog.GetPhonebook()->GetDB().IsReadOnly());
    EXPECT_EQ(main.Title(), BookTitle(TextId::MainWindowTitleWithBookReadOnly, path));
}

// Whether the window paints anything for button id when asked to draw it (into a bitmap of one colour).
bool PaintsButton(const MainWindow& main, int id)
{
    // Builds by hand the drawing request the system would send for an owner-drawn button, lets the
    // window draw into a bitmap in memory, and then looks for a pixel that is no longer the fill
    // colour.
    HWND button = main.Item(id);
    RECT rect{};
    GetClientRect(button, &rect);
    HDC screen = GetDC(button);
    HDC dc = CreateCompatibleDC(screen);
    // The bitmap is made to match the button's DC, not the memory DC: a new memory DC holds a
    // one-pixel monochrome bitmap, and one made to match it would have no colours.
    HBITMAP bitmap = CreateCompatibleBitmap(screen, rect.right, rect.bottom);
    HGDIOBJ old = SelectObject(dc, bitmap);
    // Any pixel that differs from this colour counts as painted, so a drawing made entirely in
    // this colour would go unnoticed.
    const COLORREF fill = RGB(255, 0, 255);
    HBRUSH brush = CreateSolidBrush(fill);
    FillRect(dc, &rect, brush);
    DeleteObject(brush);
    // itemState stays 0, so the button is asked for in its plain state: not pressed, not disabled
    // and without the focus.
    DRAWITEMSTRUCT item{};
    item.CtlType = ODT_BUTTON;
    item.CtlID = static_cast<UINT>(id);
    item.itemAction = ODA_DRAWENTIRE;
    item.hwndItem = button;
    item.hDC = dc;
    item.rcItem = rect;
    // Sent to the main window and not to the button, since an owner-drawn button is drawn by its
    // parent. The answer comes back when the drawing is done, so the pixels can be read right
    // away.
    SendMessageW(main.window, WM_DRAWITEM, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(&item));
    bool painted = false;
    // Both loops end at the first changed pixel. GetPixel is slow, so only a button with nothing
    // painted costs a full scan.
    for (int y = 0; y < rect.bottom && !painted; ++y)
        for (int x = 0; x < rect.right && !painted; ++x)
            painted = GetPixel(dc, x, y) != fill;
    // The old bitmap goes back in first, because a bitmap cannot be deleted while it is selected
    // into a DC.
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
        // This window lives in its own block, so it is gone before the same book is opened a
        // second time.
        MainWindow main;
        ASSERT_TRUE(main.Open(path));
        EXPECT_FALSE(PaintsButton(main, IDC_MAIN_COPY_TO_PERSONAL));
        // The Edit button is the counter-check: it shows that the helper does find a drawing in
        // this window, so the result for the copy button means that nothing was drawn.
        EXPECT_TRUE(PaintsButton(main, IDC_MAIN_EDIT));
    }
    MainWindow main;
    ASSERT_TRUE(main.Open(path, true));
    EXPECT_TRUE(PaintsButton(main, IDC_MAIN_COPY_TO_PERSONAL));
}

// Opens a book from a shared drive without asking for read-only, so editing can be off only
// because of where the file lies.
TEST(MainWindow, BookOnASharedDriveIsNotEditable)
{
    // Wine shows the Linux file system as drive Z:, a shared location for the editor.
    const std::wstring path = L"Z:\\tmp\\mainwnd-shared-" + std::to_wstring(GetCurrentProcessId()) + L".xpb";
    // The process id in the name keeps two test runs at the same time from writing the same file.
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
    // Deleted after the block, when the window that had the book open is gone.
    DeleteFileW(path.c_str());
}

// Checks two functions that work on the path text alone; none of the files named here has to
// exist.
TEST(MainWindow, LocationIsJudgedByThePath)
{
    struct Case
    {
        const wchar_t* path;
        int location;
    };
    // The cases fix the border between F: and G:, in small and capital letters. A network path
    // counts as shared, and a path without a drive letter counts as local.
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
    // Only an extension in the last part of the path is replaced. In C:\a.b\book.pb the dot of the
    // folder stays and .pb becomes .xpb; a name without an extension, as in C:\my.books\contacts,
    // gets .xpb added and the folder's dot is left alone.
    EXPECT_EQ(PhonebookDB::ConversionTarget(L"C:\\a.b\\book.pb"), CPString(L"C:\\a.b\\book.xpb"));
    EXPECT_EQ(PhonebookDB::ConversionTarget(L"book"), CPString(L"book.xpb"));
    EXPECT_EQ(PhonebookDB::ConversionTarget(L"C:\\my.books\\contacts"), CPString(L"C:\\my.books\\contacts.xpb"));
}

// ---- Books that cannot be opened -------------------------------------------------------------------------

TEST(MainWindow, StartBookThatCannotBeOpenedLeavesAnEmptyWindow)
{
    const std::wstring dir = TestFolder();
    // Another program's file, a damaged book, a folder, a path that does not exist.
    const std::wstring foreign = dir + L"notes.xpb";
    HANDLE f = CreateFileW(foreign.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    // 33 is the length of the text without its terminating zero, with the line end counted as two
    // bytes.
    WriteFile(f, "hello, this is not a phone book\r\n", 33, &written, nullptr);
    CloseHandle(f);
    const std::wstring damaged = MakeBook(dir + L"damaged.xpb", true, 10, 1);
    // OPEN_EXISTING keeps the content of the book just made, so the damage is done to a real file
    // and not to an empty one.
    f = CreateFileW(damaged.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    SetFilePointer(f, 24, nullptr, FILE_BEGIN);
    WriteFile(f, "\xff\xff\xff\xff\xff\xff\xff\xff", 8, &written, nullptr);
    // SetEndOfFile cuts the file at the current position. After these steps it is 64 bytes long,
    // with bytes 24 to 31 overwritten.
    SetFilePointer(f, 64, nullptr, FILE_BEGIN);
    SetEndOfFile(f);
    CloseHandle(f);
    const std::wstring folder = dir + L"folder.xpb";
    // The folder carries a book's extension, so the name gives no hint that it cannot be opened.
    CreateDirectoryW(folder.c_str(), nullptr);

    // Each path gets a window of its own, so one failure cannot hide behind what the one before
    // left. The trace names the path when a check fails.
    for (const std::wstring& path : {dir + L"missing.xpb", folder, foreign, damaged}) {
        SCOPED_TRACE(std::string(path.begin(), path.end()));
        // Registered before Open, because the message already appears while the window is
        // starting.
        ExpectOpenFailure(path);
        MainWindow main;
        ASSERT_TRUE(main.Open(path));
        pbtest::Modal().Verify();
        EXPECT_EQ(main.Rows(), 0);
        // The location is judged from the path and stays set although no book is open, so it
        // cannot be used to tell whether there is one. IsBookOpen at the end of the loop answers
        // that.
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
    // The books differ in size, 6 rows against 9 + 1 = 10, so the row count tells which of them is
    // shown.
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
    // Proves that the earlier book was really opened again and not just left standing in the list.
    EXPECT_TRUE(main.dialog.GetPhonebook()->IsBookOpen());
    EXPECT_TRUE(main.Enabled(IDC_MAIN_NEW_ENTRY));
}

// A dropped text or contact file is imported into the open book (the import dialog starts with it, its
// header row already read), never opened as a book; without a book that can change, the user is told why.
TEST(MainWindow, DroppingATextFileImportsItIntoTheOpenBook)
{
    const std::wstring dir = TestFolder();
    const std::wstring book = MakeBook(dir + L"book.xpb", true, 2, 0);
    // The extension is in capitals, so recognising a text file must not depend on case.
    const std::wstring csv = dir + L"People.CSV";
    {
        HANDLE file = CreateFileW(csv.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        const char bytes[] = "Name;Fax\r\nDropped One;555 1\r\nDropped Two;555 2\r\n";
        DWORD written = 0;
        // sizeof counts the terminating zero of the literal, so one is taken off to keep it out of
        // the file.
        WriteFile(file, bytes, sizeof bytes - 1, &written, nullptr);
        CloseHandle(file);
    }
    {
        MainWindow main;
        ASSERT_TRUE(main.Open(book));
        ASSERT_EQ(main.Rows(), 2);
        // This runs inside Drop, while the import dialog is open, so it can look at the dialog's
        // controls before it presses OK. Capturing by reference works because Drop and Verify both
        // come before the end of the block.
        pbtest::Modal().Expect([&](const pbtest::ModalWindow& w) {
            EXPECT_EQ(w.templateId, IDD_IMPORT_EXPORT) << w.Describe();
            EXPECT_EQ(w.title, Text(TextId::ImportTitle));
            EXPECT_EQ(pbtest::WindowText(GetDlgItem(w.window, IDC_IMPEXP_FILE)), csv);
            EXPECT_EQ(IsDlgButtonChecked(w.window, IDC_IMPEXP_OPTION), static_cast<UINT>(BST_CHECKED));
            pbtest::ClickButton(w.window, IDOK);
        });
        main.Drop({csv});
        pbtest::Modal().Verify();
        // 2 rows from before and 2 imported make 4. The header line taken for a record would make
        // 5.
        EXPECT_EQ(main.Rows(), 4);
        EXPECT_EQ(main.dialog.GetBookPath(), CPString(book.c_str()));
    }

    // Opened read-only, the book takes no import: a message, and nothing is opened.
    MainWindow readOnly;
    ASSERT_TRUE(readOnly.Open(book, true));
    pbtest::Modal().Expect([&](const pbtest::ModalWindow& w) {
        EXPECT_TRUE(w.messageBox);
        EXPECT_NE(w.text.find(csv), std::wstring::npos) << w.Describe();
        pbtest::ClickButton(w.window, IDOK);
    });
    readOnly.Drop({csv});
    pbtest::Modal().Verify();
    EXPECT_EQ(readOnly.dialog.GetBookPath(), CPString(book.c_str()));
    // The book was made with two records. The two others are the ones imported above, so this also
    // shows that the import was written to the file.
    EXPECT_EQ(readOnly.Rows(), 4);
}

// A book whose commit slots are damaged (their checksums broken) but whose records are whole: the store
// refuses to open it, and its recovery finds every record. Returns the file's bytes.
std::string DamageSlots(const std::wstring& path)
{
    // Reads the whole file, changes one byte in each slot it finds, and writes it back at the same
    // length.
    std::string bytes;
    {
        HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        char buffer[8192];
        DWORD read = 0;
        // ReadFile succeeds with 0 bytes read at the end of the file, so the count has to be
        // tested as well as the result.
        while (ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read > 0)
            bytes.append(buffer, read);
        CloseHandle(file);
    }
    // A place is changed only if it begins with SLOT. XOR with a value other than 0 changes the
    // byte whatever it was: 0x00 becomes 0x5A, and 0x5A becomes 0x00. The file has to reach at
    // least to offset 8192, since compare throws for a position past the end.
    for (size_t slot : {4096u, 8192u}) {
        if (bytes.compare(slot, 4, "SLOT") == 0)
            bytes[slot + 60] = static_cast<char>(bytes[slot + 60] ^ 0x5A);
    }
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
    // These are the bytes after the damage, which the caller compares with the file once the
    // recovery has run.
    return bytes;
}

// A damaged book offers its recovery in the program: Yes writes a new book beside it, opens it and says so,
// the damaged file left as it was; No brings the previous book back and writes nothing.
TEST(MainWindow, ADamagedBookOffersItsRecoveryIntoANewBook)
{
    const std::wstring dir = TestFolder();
    const std::wstring first = MakeBook(dir + L"first.xpb", true, 2, 0);
    const std::wstring damaged = MakeBook(dir + L"damaged.xpb", true, 5, 1);
    const std::string bytes = DamageSlots(damaged);
    // The name is worked out before anything is dropped; both messages and the new file must then
    // carry exactly this name.
    const std::wstring target = BookOpenFlow::RecoveryTarget(damaged.c_str()).GetString();
    ASSERT_EQ(target.find(dir + L"damaged (recovered "), 0u) << target;
    MainWindow main;
    ASSERT_TRUE(main.Open(first));

    // No has to come first: it expects the first book to come back and no recovered file to exist,
    // and neither would hold after Yes.
    for (const int answer : {IDNO, IDYES}) {
        pbtest::Modal().Expect([&](const pbtest::ModalWindow& w) {
            EXPECT_TRUE(w.messageBox) << w.Describe();
            EXPECT_EQ(w.title, Text(TextId::RecoverBookTitle));
            EXPECT_NE(w.text.find(damaged), std::wstring::npos) << w.Describe();
            EXPECT_NE(w.text.find(target), std::wstring::npos) << w.Describe();
            EXPECT_EQ(w.text.find(L"pbtool"), std::wstring::npos) << w.Describe();
            pbtest::ClickButton(w.window, answer);
        });
        // Yes leads to a second message, after the recovery. Its expectation is queued behind the
        // first and before the drop, since both messages appear within the same call to Drop.
        if (answer == IDYES) {
            pbtest::Modal().Expect([&](const pbtest::ModalWindow& w) {
                EXPECT_EQ(w.title, Text(TextId::RecoverBookTitle));
                EXPECT_NE(w.text.find(target), std::wstring::npos) << w.Describe();
                pbtest::ClickButton(w.window, IDOK);
            });
        }
        main.Drop({damaged});
        pbtest::Modal().Verify();
        if (answer == IDNO) {
            EXPECT_EQ(main.dialog.GetBookPath(), CPString(first.c_str()));
            EXPECT_EQ(main.Rows(), 2);
            EXPECT_FALSE(Exists(target));
        }
    }
    // Yes was the last answer, so the window now shows the recovered book with all 5 + 1 records.
    EXPECT_EQ(main.dialog.GetBookPath(), CPString(target.c_str()));
    EXPECT_EQ(main.Rows(), 6);
    EXPECT_TRUE(main.Enabled(IDC_MAIN_NEW_ENTRY));
    std::wstring error;
    EXPECT_EQ(fixture::ReadBook(target, true, &error).size(), 6u) << error;
    // The damaged file is as it was.
    std::string after;
    {
        HANDLE file = CreateFileW(damaged.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        char buffer[8192];
        DWORD read = 0;
        while (ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read > 0)
            after.append(buffer, read);
        CloseHandle(file);
    }
    // Compared inside EXPECT_TRUE, so a failure does not print two whole binary files.
    EXPECT_TRUE(after == bytes);
}

// Answers the conversion prompt with button, checking what it shows.
void ExpectConversionPrompt(int button);

// The dropped book is in the old format, and No is the answer: it is then opened as it is, with
// its 4 + 1 rows, in place of the current one, and no converted file appears.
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
    // button is captured by value, because this runs later, when the function that registered it
    // has already returned.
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
    // The records are read before the window touches the file, to have something to compare the
    // converted book with. An empty error text means that the reading worked.
    const auto before = fixture::ReadBook(old, false, &error);
    ASSERT_EQ(error, L"");

    ExpectConversionPrompt(IDYES);
    MainWindow main;
    ASSERT_TRUE(main.Open(old));
    pbtest::Modal().Verify();
    const std::wstring converted = dir + L"office.xpb";
    ASSERT_TRUE(Exists(converted));
    EXPECT_EQ(main.dialog.GetBookPath(), CPString(converted.c_str()));
    EXPECT_TRUE(main.dialog.GetPhonebook()->GetDB().IsCurrentFormat());
    EXPECT_EQ(main.Rows(), 28);
    EXPECT_TRUE(main.dialog.IsEditable());

    auto after = fixture::ReadBook(converted, true, &error);
    ASSERT_EQ(error, L"");
    // A sorted copy is compared with the sorted records of the new book, so the test asks for the
    // same records and not for the same order in the two files.
    auto sortedBefore = before;
    std::sort(sortedBefore.begin(), sortedBefore.end());
    std::sort(after.begin(), after.end());
    EXPECT_EQ(after, sortedBefore);
    // The conversion writes a second file and leaves the old one in place.
    EXPECT_TRUE(Exists(old));
}

// A conversion that fails says why with the busy indicator gone: nothing spins over the message. Here another
// program takes the old book's lock between the prompt and the conversion.
TEST(MainWindow, AConversionThatFailsSaysSoWithoutTheBusyIndicatorOverTheMessage)
{
    const std::wstring dir = TestFolder();
    const std::wstring old = MakeBook(dir + L"busy.pb", false, 4, 0);
    // Declared outside the two handlers because the first takes the lock and the second gives it
    // up.
    std::unique_ptr<pbtest::HeldBookLock> other;
    pbtest::Modal().Expect([&](const pbtest::ModalWindow& w) {
        EXPECT_EQ(w.templateId, IDD_CONVERT_PROMPT);
        // The lock is taken while the prompt is still open. The old book has thus been read well
        // enough to ask the question, and the conversion that Yes starts is the first to meet the
        // lock.
        other = std::make_unique<pbtest::HeldBookLock>(old);
        EXPECT_TRUE(other->Holding());
        pbtest::ClickButton(w.window, IDYES);
    });
    pbtest::Modal().Expect([&](const pbtest::ModalWindow& w) {
        EXPECT_EQ(w.title, Text(TextId::OpenFailedTitle));
        EXPECT_NE(w.text.find(L"in use"), std::wstring::npos) << w.Describe();
        // Asked while the message is on the screen, the only moment at which an indicator left
        // running would show.
        EXPECT_FALSE(CActivityDlg::IsAnyRunning()) << "the busy indicator is over the message";
        // The lock is released before the message is closed, so that the old book can be opened
        // again afterwards; the last two checks of the test rely on this.
        other.reset();
        pbtest::ClickButton(w.window, IDC_MSG_BUTTON);
    });
    MainWindow main;
    ASSERT_TRUE(main.Open(old));
    pbtest::Modal().Verify();
    // The failed conversion must not leave a new file behind, or the next start would offer it as
    // an already converted book.
    EXPECT_FALSE(Exists(dir + L"busy.xpb"));
    EXPECT_EQ(main.dialog.GetBookPath(), CPString(old.c_str()));
    EXPECT_EQ(main.Rows(), 4);
}

TEST(MainWindow, OldBookStaysOpenOnNoIsNotOfferedReadOnlyAndOffersItsConvertedBook)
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
        EXPECT_FALSE(main.dialog.GetPhonebook()->GetDB().IsCurrentFormat());
        EXPECT_EQ(main.dialog.GetBookPath(), CPString(old.c_str()));
        EXPECT_TRUE(main.dialog.IsEditable());
        EXPECT_TRUE(main.Enabled(IDC_MAIN_NEW_ENTRY));
    }
    {
        // Read-only request: never asked.
        MainWindow main;
        // No dialog is announced to the responder here, so a prompt that appeared would fail the
        // test.
        ASSERT_TRUE(main.Open(old, true));
        EXPECT_EQ(main.Rows(), 8);
        EXPECT_FALSE(Exists(dir + L"club.xpb"));
    }
    // A current-format book beside it (converted before): offered instead of a new conversion; No opens
    // the old book, Yes the converted one.
    const std::wstring converted = MakeBook(dir + L"club.xpb", true, 2, 0);
    // Both files are there for both answers. 2 rows against 8 and the format of the open store
    // tell which of them was opened.
    for (int answer : {IDNO, IDYES}) {
        SCOPED_TRACE(answer == IDYES ? "yes" : "no");
        pbtest::Modal().Expect([&](const pbtest::ModalWindow& w) {
            EXPECT_TRUE(w.messageBox) << w.Describe();
            EXPECT_EQ(w.title, Text(TextId::ConvertTitle));
            // The whole text is compared, so the message has to name the old book first and the
            // converted one second.
            EXPECT_EQ(w.text, pbtest::Format(TextId::ConvertedBookExists, old.c_str(), converted.c_str()));
            pbtest::ClickButton(w.window, answer);
        });
        MainWindow main;
        ASSERT_TRUE(main.Open(old));
        pbtest::Modal().Verify();
        EXPECT_EQ(main.Rows(), answer == IDYES ? 2 : 8);
        EXPECT_EQ(main.dialog.GetPhonebook()->GetDB().IsCurrentFormat(), answer == IDYES);
        EXPECT_EQ(main.dialog.GetBookPath(), CPString((answer == IDYES ? converted : old).c_str()));
    }
}

TEST(MainWindow, OldBookThatOpensOnlyReadOnlyIsShownWithoutAConversionOffer)
{
    // Another program holds the book open for reading and refuses writers: the store opens it read-only,
    // as it would a book on a read-only medium. Converting needs it writable, so no question is asked.
    const std::wstring dir = TestFolder();
    const std::wstring old = MakeBook(dir + L"held.pb", false, 6, 1);
    // The share mode is what matters: FILE_SHARE_READ alone lets others open the file for reading,
    // while a request for write access fails as long as this handle is open.
    HANDLE holder = CreateFileW(old.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    // CreateFileW reports failure with INVALID_HANDLE_VALUE, not with null. Without the handle the
    // book would open writable and the test would prove nothing.
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    {
        MainWindow main;
        ASSERT_TRUE(main.Open(old));
        EXPECT_TRUE(main.dialog.GetPhonebook()->IsBookOpen());
        EXPECT_TRUE(main.dialog.GetPhonebook()->GetDB().IsReadOnly());
        EXPECT_EQ(main.Rows(), 7);
        EXPECT_EQ(main.Title(), BookTitle(TextId::MainWindowTitleWithBookReadOnly, old));
        EXPECT_FALSE(main.dialog.IsEditable());
        EXPECT_FALSE(main.Enabled(IDC_MAIN_NEW_ENTRY));
        EXPECT_FALSE(Exists(dir + L"held.xpb"));
    }
    // Held until the window is gone, so the book stays closed to writers for the window's whole
    // life.
    CloseHandle(holder);
}

// ---- Closing ---------------------------------------------------------------------------------------------

TEST(MainWindow, ClosingWritesTheSizeAndClosesTheOwner)
{
    const std::wstring key = L"Software\\Pellam\\" + Text(TextId::MainWindowClassName);
    // Values left by an earlier run are removed first, so those read at the end can only come from
    // this closing.
    RegDeleteKeyW(HKEY_CURRENT_USER, key.c_str());
    MainWindow main;
    ASSERT_TRUE(main.Open());
    RECT rect{};
    // Measured before the window closes. This is the outer size with frame and title bar, and it
    // is also what the registry must hold.
    GetWindowRect(main.window, &rect);
    SendMessageW(main.window, WM_CLOSE, 0, 0);
    pbtest::PumpMessages();
    EXPECT_EQ(OwnerWindow::closes, 1);
    // The dialog object outlives its window here. Closing has already given up the book and the
    // list, so both pointers must be null and not point to something destroyed.
    EXPECT_EQ(main.dialog.GetPhonebook(), nullptr);
    EXPECT_EQ(main.dialog.GetList(), nullptr);
    EXPECT_FALSE(IsWindowVisible(main.window));

    DWORD width = 0, height = 0, size = sizeof(DWORD);
    EXPECT_EQ(RegGetValueW(HKEY_CURRENT_USER, key.c_str(), L"InitSize_X", RRF_RT_REG_DWORD, nullptr, &width, &size),
              ERROR_SUCCESS);
    // RegGetValueW writes the number of bytes it stored into size, so it is set again before the
    // second call.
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
    // SendMessageW returns only after the About box has been closed, so the handler has to be
    // registered before it.
    SendMessageW(main.window, WM_SYSCOMMAND, IDM_MAIN_SYS_ABOUT, 0);
}

TEST(MainWindow, RightToLeftLanguageUsesTheMirroredTemplates)
{
    const std::wstring hebrew = ExeFolder() + L"Pellam\\Language Data\\V5.0\\he-IL\\p2txtL8.dll";
    const std::wstring english = ExeFolder() + L"Pellam\\Language Data\\V5.0\\en-US\\p2txtL8.dll";
    ASSERT_TRUE(TextResourceLoader::Initialize(hebrew.c_str(), false));
    {
        MainWindow main;
        // Results are collected in variables first and checked after English is loaded again. A
        // failed ASSERT leaves the test at once and would otherwise leave Hebrew in force for the
        // tests that follow.
        const bool created = main.Open() != nullptr;
        const bool mirrored = (GetWindowLongPtrW(main.window, GWL_EXSTYLE) & WS_EX_LAYOUTRTL) != 0;
        const std::wstring title = main.Title();
        // Loaded while Hebrew is still active, as the same id gives the English text later.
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
    // English is active again, so the mirrored prompt below can come only from the true passed to
    // Run and not from the language.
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
    // A static is initialised once, so COM is started at the first call and stays on for the later
    // ones.
    static const HRESULT com = CoInitialize(nullptr);
    (void)com;
    IAccessible* accessible = nullptr;
    const HRESULT hr =
        AccessibleObjectFromWindow(window, OBJID_CLIENT, __uuidof(IAccessible), reinterpret_cast<void**>(&accessible));
    // The error number goes into the returned text, so the failed comparison with the expected
    // name shows why there was no object.
    if (FAILED(hr) || !accessible)
        return L"<no accessible object: " + std::to_wstring(static_cast<unsigned long>(hr)) + L">";
    VARIANT self{};
    // An element is named by a VARIANT holding a number. CHILDID_SELF means the object itself and
    // not one of its children, such as a row of the list.
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    BSTR name = nullptr;
    std::wstring result;
    // get_accName returns S_FALSE for an object without a name, and SUCCEEDED accepts that, so the
    // pointer is tested too. The result then stays empty.
    if (SUCCEEDED(accessible->get_accName(self, &name)) && name)
        result = name;
    // The caller owns the string. SysFreeString takes null as well, so no test is needed.
    SysFreeString(name);
    accessible->Release();
    return result;
}

TEST(MainWindow, ScreenReadersFindANameForTheButtonsTheListAndTheSearchField)
{
    const std::wstring path = MakeBook(TestFolder() + L"book.xpb", true, 3, 0);
    MainWindow main;
    ASSERT_TRUE(main.Open(path));
    // Pairs each control with the text a screen reader must find. The buttons use their own
    // captions, while the list and the search field have texts made for this purpose.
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
    // Everything observed under Hebrew is kept in these variables and checked after English is
    // back.
    std::wstring title, expectedTitle;
    std::vector<UINT> tipFlags;
    bool menuMirrored = false;
    LONG_PTR messageReading = 0;
    {
        MainWindow main;
        // A plain if, where other tests use ASSERT_TRUE: leaving the test here would skip the
        // return to English. If Open fails, the values stay empty and the checks at the end report
        // it.
        if (main.Open(path)) {
            title = main.Title();
            // The file name keeps its left-to-right order inside the right-to-left title.
            CPString expected;
            // U+202A starts a left-to-right run and U+202C ends it. The literal is split after the
            // first because a hex escape takes every hex digit that follows: written in one piece,
            // the b of book would become part of the character number.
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
                        // cbSize must be filled in, as the tooltip control uses it to tell which
                        // form of the structure it is given.
                        TTTOOLINFOW tool{sizeof(TTTOOLINFOW)};
                        // Index 0 asks for the first tool of each tooltip window. The lambda
                        // captures nothing, as it must to serve as a system callback, so the
                        // vector reaches it through the LPARAM.
                        if (SendMessageW(w, TTM_ENUMTOOLSW, 0, reinterpret_cast<LPARAM>(&tool)))
                            reinterpret_cast<std::vector<UINT>*>(context)->push_back(tool.uFlags);
                    }
                    // TRUE goes on to the next window; FALSE would end the search at the first
                    // one.
                    return TRUE;
                },
                reinterpret_cast<LPARAM>(&tipFlags));
            // The book menu is laid out right to left.
            pbtest::Modal().Expect([&](const pbtest::ModalWindow& w) {
                menuMirrored = (GetWindowLongPtrW(w.window, GWL_EXSTYLE) & WS_EX_LAYOUTRTL) != 0;
                // An open menu keeps the click below from returning, so it is closed from inside
                // the handler once its style has been read.
                EndMenu();
            });
            pbtest::ClickButton(main.window, IDC_MAIN_BOOK_MENU);
            // A message's text reads right to left.
            pbtest::Modal().Expect([&](const pbtest::ModalWindow& w) {
                messageReading = GetWindowLongPtrW(GetDlgItem(w.window, IDC_MSG_TEXT), GWL_EXSTYLE) & WS_EX_RTLREADING;
                pbtest::PressKey(w.window, VK_ESCAPE);
            });
            // The file name is replaced while the folder is kept, so the path names a file that is
            // not there and the drop brings up the message.
            main.Drop({path.substr(0, path.rfind(L'\\') + 1) + L"missing.xpb"});
        }
    }
    TextResourceLoader::Initialize(english.c_str(), false);
    pbtest::Modal().Verify();
    EXPECT_EQ(title, expectedTitle);
    // With no tooltip found the loop below would check nothing and pass, so an empty list is a
    // failure.
    ASSERT_FALSE(tipFlags.empty());
    for (UINT flags : tipFlags)
        EXPECT_TRUE(flags & TTF_RTLREADING);
    EXPECT_TRUE(menuMirrored);
    EXPECT_TRUE(messageReading);
}

}  // namespace
