// The main window follows other programs' changes to its book (the follow timer and F5): it shows them
// keeping the search, the sort, the selection and the scroll position, and reads nothing while the book
// is unchanged. "Another program" is a second binding on the same file.
#include <memory>
#include "MainWindowFixture.h"
#include "PbeBuffer.h"

namespace {

using namespace mainwndtest;

// A second program with the book open: its own binding and store handle.
struct OtherProgram
{
    CPhonebook book{nullptr};

    explicit OtherProgram(const std::wstring& path) { EXPECT_TRUE(book.GetDB().Reopen(path.c_str(), false)); }

    void Add(const std::wstring& name, const std::wstring& fax)
    {
        EXPECT_EQ(book.AddNewEntry(name.c_str(), fax.c_str(), L"", L"", L"", L"", false, false), 0) << name.c_str();
    }
    void Remove(LPARAM param) { EXPECT_EQ(book.GetDB().RemoveEntry(static_cast<WORD>(param & 0xFFFF)), 0); }
    void Rename(LPARAM param, const std::wstring& name)
    {
        std::unique_ptr<PbeBuffer> record = book.GetDB().CreatePbe();
        const WORD id = static_cast<WORD>(param & 0xFFFF);
        ASSERT_EQ(book.GetDB().GetEntry(*record, CPString(), CPString(), id), 0);
        record->SetName(name.c_str());
        int code = -1;
        book.GetDB().ModifyEntry(id, *record, code);
        EXPECT_EQ(code, 0);
    }
};

std::vector<std::wstring> SelectedNames(const MainWindow& main)
{
    std::vector<std::wstring> names;
    for (int row : pbtest::SelectedRows(main.List()))
        names.push_back(main.Cell(row, 0));
    return names;
}

LPARAM ParamOfName(const MainWindow& main, const std::wstring& name)
{
    const std::vector<std::wstring> names = main.Names();
    const auto it = std::find(names.begin(), names.end(), name);
    EXPECT_NE(it, names.end()) << std::string(name.begin(), name.end());
    return it == names.end() ? 0 : main.dialog.GetList()->GetItemParam(static_cast<int>(it - names.begin()));
}

TEST(Follow, AnotherProgramsChangesShowKeepingTheSearchTheSortAndTheSelection)
{
    const std::wstring path = MakeBook(TestFolder() + L"follow.xpb", true, 40, 1);
    MainWindow main;
    ASSERT_TRUE(main.Open(path));
    main.Type(L"+49");  // every entry: a search that stays
    main.ClickHeader(1);
    main.ClickHeader(1);  // fax numbers descending
    const std::vector<std::wstring> before = main.Names();
    ASSERT_EQ(before.size(), 40u);
    main.Select({3, 4});
    const std::vector<std::wstring> selected = SelectedNames(main);

    // Nothing changed: nothing is read, however often the window looks.
    const long calls = PhonebookDB::StoreCallCount();
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(main.dialog.FollowBook());
    EXPECT_EQ(PhonebookDB::StoreCallCount(), calls) << "an unchanged book is not read again";

    OtherProgram other(path);
    other.Add(L"Zed, Zoe", L"+49 99 1");  // the largest number: the first row, descending
    other.Add(L"Off, Search", L"0301");   // not found by the search
    other.Rename(ParamOfName(main, before[10]), L"Renamed, Ruth");
    ASSERT_TRUE(main.dialog.FollowBook());
    const std::vector<std::wstring> after = main.Names();
    ASSERT_EQ(after.size(), 41u);
    EXPECT_EQ(after.front(), L"Zed, Zoe");
    EXPECT_EQ(after[11], L"Renamed, Ruth");
    EXPECT_EQ(std::count(after.begin(), after.end(), L"Off, Search"), 0) << "the search still holds";
    EXPECT_EQ(SelectedNames(main), selected);
    EXPECT_EQ(pbtest::SelectedRows(main.List()), (std::vector<int>{4, 5}));
    EXPECT_TRUE(main.Enabled(IDC_MAIN_DELETE));
    EXPECT_FALSE(main.dialog.FollowBook()) << "one change, one refill";

    // While a dialog of the window is open (it is disabled then), the list is left alone until it closes.
    other.Add(L"Later, Lou", L"+49 11");
    EnableWindow(main.window, FALSE);
    EXPECT_FALSE(main.dialog.FollowBook());
    EnableWindow(main.window, TRUE);
    EXPECT_TRUE(main.dialog.FollowBook());
    EXPECT_EQ(main.Rows(), 42);
}

TEST(Follow, ASelectedRowDeletedElsewhereGivesWayToTheNextAndTheTopRowStays)
{
    const std::wstring path = MakeBook(TestFolder() + L"follow-delete.xpb", true, 120, 0);
    MainWindow main;
    ASSERT_TRUE(main.Open(path));
    HWND list = main.List();
    std::vector<std::wstring> names = main.Names();
    ASSERT_EQ(names.size(), 120u);
    // Scrolled down to row 60; a row in view selected.
    RECT item{};
    ListView_GetItemRect(list, 0, &item, LVIR_BOUNDS);
    ListView_Scroll(list, 0, 60 * (item.bottom - item.top));
    ASSERT_EQ(ListView_GetTopIndex(list), 60);
    main.Select({62});
    const std::wstring topName = main.Cell(ListView_GetTopIndex(list), 0);

    OtherProgram other(path);
    other.Remove(ParamOfName(main, names[62]));
    for (int row : {5, 6, 7})
        other.Remove(ParamOfName(main, names[row]));  // above the view
    ASSERT_TRUE(main.dialog.FollowBook());
    EXPECT_EQ(main.Rows(), 116);
    EXPECT_EQ(SelectedNames(main), std::vector<std::wstring>{names[63]}) << "the next row takes the selection";
    EXPECT_EQ(ListView_GetNextItem(list, -1, LVNI_FOCUSED), pbtest::SelectedRows(list).front());
    EXPECT_EQ(main.Cell(ListView_GetTopIndex(list), 0), topName) << "the same row stays at the top";

    // The last row deleted while selected: the row before it.
    names = main.Names();
    main.Select({115});
    other.Remove(ParamOfName(main, names[115]));
    ASSERT_TRUE(main.dialog.FollowBook());
    EXPECT_EQ(SelectedNames(main), std::vector<std::wstring>{names[114]});

    // Every row deleted elsewhere: an empty list, nothing selected, the selection's buttons off.
    for (const std::wstring& name : main.Names())
        other.Remove(ParamOfName(main, name));
    ASSERT_TRUE(main.dialog.FollowBook());
    EXPECT_EQ(main.Rows(), 0);
    EXPECT_FALSE(main.Enabled(IDC_MAIN_EDIT));
    EXPECT_FALSE(main.Enabled(IDC_MAIN_DELETE));
}

TEST(Follow, TheTimerShowsAChangeAndF5ReadsAtOnce)
{
    const std::wstring path = MakeBook(TestFolder() + L"follow-timer.xpb", true, 10, 0);
    MainWindow main;
    ASSERT_TRUE(main.Open(path));
    main.Select({2});
    const std::vector<std::wstring> selected = SelectedNames(main);
    OtherProgram other(path);
    other.Add(L"Aaron, Abe", L"+49 1");
    const DWORD start = GetTickCount();
    while (main.Rows() < 11 && GetTickCount() - start < 10000) {
        pbtest::PumpMessages(main.window);
        Sleep(20);
    }
    EXPECT_EQ(main.Rows(), 11) << "the window's own timer shows the change";
    EXPECT_EQ(main.Names().front(), L"Aaron, Abe");
    EXPECT_EQ(SelectedNames(main), selected);

    // F5 reads the book again even when nothing changed, keeping the selection.
    const long calls = PhonebookDB::StoreCallCount();
    SendMessageW(main.window, WM_COMMAND, ID_VIEW_REFRESH, 0);
    EXPECT_GT(PhonebookDB::StoreCallCount(), calls);
    EXPECT_EQ(SelectedNames(main), selected);
    EXPECT_EQ(main.Rows(), 11);
}

}  // namespace
