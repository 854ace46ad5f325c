/*
 * Tests the list wrapper and the subject/observer base against real Win32 list controls. A helper
 * dialog creates a window from a template, attaches two wrappers to its list controls and hands
 * their WM_NOTIFY messages to them, so a state change sent to a control travels through the dialog
 * procedure and the wrapper to a recording observer. The tests fill the lists through the wrapper,
 * act on them by wrapper calls or raw window messages, then compare texts, params, styles and
 * recorded events. A test builds its own dialog, so no rows or events carry over between tests.
 */
#include <windows.h>
#include <commctrl.h>
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <thread>
#include <vector>
#include "ListViewUIControl.h"
#include "Observer.h"
#include "TestDialog.h"
#include "resource.h"

namespace {

// The add-members dialog: the book's entries above, the prospective members below.
constexpr WORD kListId = IDC_ADDMEMBERS_ENTRIES;
constexpr WORD kSecondListId = IDC_ADDMEMBERS_MEMBERS;

// A copy of the wrapper's flags at the moment of one notification. The wrapper keeps only the
// state of its last notification, so a test that looked at the wrapper later could not tell what
// an earlier one had reported.
struct Event
{
    std::uint32_t subject;
    bool activated;
    bool selectionChanged;
    bool columnClicked;
    int column;
};

// Records what each list reported, read inside Notify as a dialog would.
class RecordingObserver : public Observer
{
public:
    // Keeps a plain pointer and does not own the list, which has to stay alive while notifications
    // can arrive. Watching only makes the list readable here; the list must also get this observer
    // through AddObserver, or Notify is not called for it.
    void Watch(ListViewUIControl* list) { m_lists.push_back(list); }
    void Notify(std::uint32_t subjectId) override
    {
        // The notification carries only an id, so the list behind it is looked up to read its
        // flags. An id that matches no watched list records nothing.
        for (ListViewUIControl* list : m_lists)
            if (list->GetSubjectId() == subjectId)
                events.push_back({subjectId, list->IsActivated(), list->IsSelectionChanged(), list->IsColumnClicked(),
                                  list->GetClickedColumn()});
    }
    // Grows by one entry per matching notification. Tests clear it between steps so that its size
    // counts the events of a single step.
    std::vector<Event> events;

private:
    std::vector<ListViewUIControl*> m_lists;
};

// A dialog with two report lists (a real template) whose procedure forwards WM_NOTIFY of each list to its wrapper.
class ListDialog
{
public:
    // The order matters: the list class is registered before the template creates the controls,
    // and the window exists before the wrappers attach to it. Observers are added last, so nothing
    // that happens while attaching is recorded.
    ListDialog()
    {
        INITCOMMONCONTROLSEX init{sizeof(init), ICC_LISTVIEW_CLASSES};
        ::InitCommonControlsEx(&init);
        // Passes this object as the creation parameter, which the dialog procedure stores on
        // WM_INITDIALOG. The members are already constructed when the constructor body runs, so a
        // notification sent during creation finds usable wrappers.
        window = uitest::CreateFromTemplate(IDD_ADD_MEMBERS, &ListDialog::Proc, reinterpret_cast<LPARAM>(this));
        first.Attach(window);
        second.Attach(window);
        first.AddObserver(&observer);
        second.AddObserver(&observer);
        observer.Watch(&first);
        observer.Watch(&second);
    }
    // The window goes first, in the destructor body, while the wrappers and the observer still
    // exist. Notifications the controls send during destruction can therefore still be forwarded
    // to live objects.
    ~ListDialog() { ::DestroyWindow(window); }

    // Shares the width evenly in whole percent: 2 columns get 50 each, 3 get 33 each and leave 1
    // percent unused. A count of 0 skips the loop, so nothing is divided by zero.
    void AddColumns(ListViewUIControl& list, int count)
    {
        for (int c = 0; c < count; ++c)
            list.InsertColumn(c, (L"Column " + std::to_wstring(c)).c_str(), 100 / count);
    }
    // Adds a row at the end of the list, then writes its cells from the left. The param identifies
    // the row after sorting or deletion has changed its index.
    void AddRow(ListViewUIControl& list, LPARAM param, std::vector<std::wstring> texts)
    {
        const int row = list.InsertItem(param, false);
        // A fatal assertion leaves only this helper, not the calling test. It keeps the cell texts
        // from being written to row -1, while the test itself runs on and is reported as failed.
        ASSERT_GE(row, 0);
        for (size_t c = 0; c < texts.size(); ++c)
            list.SetItemText(row, static_cast<int>(c), texts[c].c_str(), false);
    }
    // The maximum counts the terminating null, so up to 258 characters come back. A cell that
    // can't be read gives an empty string, because a failed read empties the text.
    std::wstring Text(ListViewUIControl& list, int row, int column)
    {
        CPString text;
        list.GetItemText(row, column, text, 259);
        return text.GetString();
    }
    // Reads from the top row down, so the result shows the current display order and can be
    // compared directly after a sort or a deletion.
    std::vector<std::wstring> Column(ListViewUIControl& list, int column)
    {
        std::vector<std::wstring> out;
        for (int row = 0; row < list.GetItemCount(); ++row)
            out.push_back(Text(list, row, column));
        return out;
    }
    // Changes only the state bits named in the mask: state 0 with mask LVIS_SELECTED deselects a
    // row and leaves its focus alone. The message goes straight to the control, which then
    // notifies the dialog just as it does for a user's action.
    void Select(ListViewUIControl& list, int row, UINT state, UINT mask)
    {
        LVITEMW item{};
        item.state = state;
        item.stateMask = mask;
        ::SendMessageW(list.GetListWindow(), LVM_SETITEMSTATE, static_cast<WPARAM>(row),
                       reinterpret_cast<LPARAM>(&item));
    }

    HWND window = nullptr;
    ListViewUIControl first{kListId};
    ListViewUIControl second{kSecondListId};
    RecordingObserver observer;

private:
    static INT_PTR CALLBACK Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (message == WM_INITDIALOG) {
            ::SetWindowLongPtrW(dialog, GWLP_USERDATA, lParam);
            // TRUE leaves it to the dialog manager to set the initial keyboard focus.
            return TRUE;
        }
        // Some messages arrive before WM_INITDIALOG, when the user data is still zero. The pointer
        // is null then, and the check below skips the forwarding.
        auto* self = reinterpret_cast<ListDialog*>(::GetWindowLongPtrW(dialog, GWLP_USERDATA));
        if (self && message == WM_NOTIFY) {
            const auto* header = reinterpret_cast<const NMHDR*>(lParam);
            if (header->idFrom == kListId)
                self->first.OnNotify(message, kListId, header);
            else if (header->idFrom == kSecondListId)
                self->second.OnNotify(message, kSecondListId, header);
        }
        // FALSE asks for default processing. The result of OnNotify is dropped here, so a test
        // that cares about it calls OnNotify itself.
        return FALSE;
    }
};

TEST(ObserverSubject, IdsAreUniqueAndIncreasingAcrossThreads)
{
    ObserverSubject a;
    ObserverSubject b;
    EXPECT_GE(a.GetSubjectId(), 1u);
    // Exactly one more holds because no other subject is created between the two; the threads
    // start only afterwards.
    EXPECT_EQ(b.GetSubjectId(), a.GetSubjectId() + 1);

    // One vector per thread, so the threads share nothing but the id source under test and need no
    // lock around push_back.
    std::vector<std::uint32_t> ids[4];
    std::vector<std::thread> threads;
    for (auto& bucket : ids)
        threads.emplace_back([&bucket] {
            for (int i = 0; i < 500; ++i) {
                // The subject dies at the end of each pass, so the test also shows that the id of
                // a destroyed subject is not handed out again.
                ObserverSubject s;
                bucket.push_back(s.GetSubjectId());
            }
        });
    // The vectors may be read only after the joins, which also make the threads' writes visible
    // here.
    for (auto& t : threads)
        t.join();
    // A set drops duplicates: 4 threads with 500 ids each give 2000 entries only if no id was
    // issued twice.
    std::set<std::uint32_t> all;
    for (auto& bucket : ids)
        all.insert(bucket.begin(), bucket.end());
    EXPECT_EQ(all.size(), 2000u);
    EXPECT_GT(*all.begin(), b.GetSubjectId());
}

TEST(ObserverSubject, ObserverRegisteredTwiceIsCalledTwiceInOrder)
{
    // The log and the tag have no initial values, so both must be set on each counter before the
    // first notification.
    struct Counter : Observer
    {
        std::vector<int>* log;
        int tag;
        void Notify(std::uint32_t) override { log->push_back(tag); }
    };
    std::vector<int> log;
    Counter one, two;
    one.log = two.log = &log;
    one.tag = 1;
    two.tag = 2;
    ObserverSubject subject;
    subject.AddObserver(&one);
    subject.AddObserver(&two);
    subject.AddObserver(&one);
    // Registration neither removes duplicates nor reorders: one, two, one gives the log 1, 2, 1.
    subject.NotifyObservers();
    EXPECT_EQ(log, (std::vector<int>{1, 2, 1}));
}

TEST(ListView, AttachSetsStylesAndColumnsSplitTheWidthBase)
{
    ListDialog d;
    HWND list = d.first.GetListWindow();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(::SendMessageW(list, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0), LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    EXPECT_EQ(d.first.GetColumnCount(), 0);
    ASSERT_TRUE(d.first.InsertColumn(0, L"Name", 50));
    ASSERT_TRUE(d.first.InsertColumn(1, L"Fax", 50));
    EXPECT_EQ(d.first.GetColumnCount(), 2);
    const int w0 = static_cast<int>(::SendMessageW(list, LVM_GETCOLUMNWIDTH, 0, 0));
    const int w1 = static_cast<int>(::SendMessageW(list, LVM_GETCOLUMNWIDTH, 1, 0));
    // Rules out collapsed columns, for which the equality below would hold without saying
    // anything.
    EXPECT_GT(w0, 10);
    EXPECT_EQ(w0, w1);
}

// With a width base of 405, the columns get 121 and 283 pixels, and the cross products 8470 and
// 8490 differ by 20. Rounding down costs less than 70 in the first product and less than 30 in the
// second, hence the tolerance of 100.
TEST(ListView, ColumnWidthsFollowTheirPercentages)
{
    ListDialog d;
    HWND list = d.first.GetListWindow();
    ASSERT_TRUE(d.first.InsertColumn(0, L"Name", 30));
    ASSERT_TRUE(d.first.InsertColumn(1, L"Fax", 70));
    const int w0 = static_cast<int>(::SendMessageW(list, LVM_GETCOLUMNWIDTH, 0, 0));
    const int w1 = static_cast<int>(::SendMessageW(list, LVM_GETCOLUMNWIDTH, 1, 0));
    EXPECT_GT(w0, 10);
    // 30 : 70 of one width base, each rounded down.
    EXPECT_NEAR(w0 * 70, w1 * 30, 100);
    // Rows that need a vertical scroll bar leave the columns fitting: no horizontal scroll bar.
    for (int row = 0; row < 100; ++row)
        d.AddRow(d.first, row, {L"Smith", L"555"});
    // Confirms that the 100 rows really brought up the vertical bar. Without it the next check
    // would not show that the columns leave room for that bar.
    EXPECT_TRUE(::GetWindowLongW(list, GWL_STYLE) & WS_VSCROLL);
    EXPECT_FALSE(::GetWindowLongW(list, GWL_STYLE) & WS_HSCROLL);
}

TEST(ListView, RowsCarry64BitParamsAndTexts)
{
    ListDialog d;
    d.AddColumns(d.first, 2);
    // Needs 41 bits. A param cut to 32 bits anywhere on the way would come back as 0x456789AB.
    const LPARAM big = static_cast<LPARAM>(0x123456789ABLL);
    d.AddRow(d.first, big, {L"Smith", L"555"});
    d.AddRow(d.first, 7, {L"Jones", L""});
    EXPECT_EQ(d.first.GetItemParam(0), big);
    EXPECT_EQ(d.first.GetItemParam(1), 7);
    // A row that doesn't exist yields 0xFFFF rather than an error, so a row should not use that
    // value as its own param if the two must be told apart.
    EXPECT_EQ(d.first.GetItemParam(2), 0xFFFF);
    EXPECT_EQ(d.first.GetItemParam(-1), 0xFFFF);
    EXPECT_EQ(d.first.FindItemByParam(7), 1);
    EXPECT_EQ(d.first.FindItemByParam(8), -1);
    EXPECT_EQ(d.Text(d.first, 0, 1), L"555");

    // Starts with text in it, so that finding it empty afterwards proves the failed read cleared
    // it.
    CPString text(L"stale");
    EXPECT_FALSE(d.first.GetItemText(5, 0, text, 50));
    EXPECT_TRUE(text.IsEmpty());
    // The maximum caps what is read.
    EXPECT_TRUE(d.first.GetItemText(0, 0, text, 3));
    // The maximum of 3 includes the terminating null, which leaves two characters, "Sm".
    EXPECT_EQ(std::wstring(text.GetString()).size(), 2u);
}

TEST(ListView, SelectionQueriesAndDeletion)
{
    ListDialog d;
    d.AddColumns(d.first, 1);
    for (int i = 0; i < 5; ++i)
        d.AddRow(d.first, 100 + i, {L"row" + std::to_wstring(i)});
    EXPECT_EQ(d.first.GetNextSelectedItem(0), -1);
    d.Select(d.first, 1, LVIS_SELECTED, LVIS_SELECTED);
    d.Select(d.first, 3, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    EXPECT_EQ(d.first.GetNextSelectedItem(0), 1);
    // The search includes the starting row itself: from 1 it finds 1, from 2 it finds 3. To walk
    // the whole selection a caller must go on from the found row plus one, or it finds the same
    // row again.
    EXPECT_EQ(d.first.GetNextSelectedItem(1), 1);
    EXPECT_EQ(d.first.GetNextSelectedItem(2), 3);
    EXPECT_EQ(d.first.GetNextSelectedItem(4), -1);
    // Five rows end at index 4, so 5 and 50 are starts past the end and give -1 like a search
    // without a hit.
    EXPECT_EQ(d.first.GetNextSelectedItem(5), -1);
    EXPECT_EQ(d.first.GetNextSelectedItem(50), -1);

    // Rows 1 and 3 go. Deleting row 1 moves the old row 3 to index 2, so indexes collected
    // beforehand would miss it if used from the top down.
    d.first.DeleteSelectedItems();
    EXPECT_EQ(d.Column(d.first, 0), (std::vector<std::wstring>{L"row0", L"row2", L"row4"}));

    d.Select(d.first, 0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    d.first.ClearSelection();
    EXPECT_EQ(d.first.GetNextSelectedItem(0), -1);
    // Searching from -1 starts before the first row. Finding no focused row shows that
    // ClearSelection removes the focus mark as well as the selection.
    EXPECT_EQ(::SendMessageW(d.first.GetListWindow(), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED), -1);

    ::EnableWindow(d.first.GetListWindow(), FALSE);
    // The list has just been disabled, so the check at the end shows that emptying it leaves it
    // enabled whatever its state was before.
    d.first.RemoveAllItems();
    EXPECT_EQ(d.first.GetItemCount(), 0);
    EXPECT_TRUE(::IsWindowEnabled(d.first.GetListWindow()));
}

TEST(ListView, SelectedRowsComeInTheOrderTheUserSelectedThem)
{
    ListDialog d;
    d.AddColumns(d.first, 1);
    for (int i = 0; i < 6; ++i)
        d.AddRow(d.first, 100 + i, {L"row" + std::to_wstring(i)});
    d.Select(d.first, 4, LVIS_SELECTED, LVIS_SELECTED);
    d.Select(d.first, 1, LVIS_SELECTED, LVIS_SELECTED);
    d.Select(d.first, 3, LVIS_SELECTED, LVIS_SELECTED);
    EXPECT_EQ(d.first.GetSelectedItemsInSelectionOrder(), (std::vector<int>{4, 1, 3}));
    // A row taken out of the selection leaves its place; selected again it comes last.
    d.Select(d.first, 4, 0, LVIS_SELECTED);
    EXPECT_EQ(d.first.GetSelectedItemsInSelectionOrder(), (std::vector<int>{1, 3}));
    d.Select(d.first, 4, LVIS_SELECTED, LVIS_SELECTED);
    EXPECT_EQ(d.first.GetSelectedItemsInSelectionOrder(), (std::vector<int>{1, 3, 4}));
    // Rows follow their params through a sort (here: reversed by a descending sort on the text).
    d.first.SortByColumn(0, true);
    // Reversing six rows moves row i to 5 - i, so the remembered 1, 3, 4 become 4, 2, 1. The order
    // of selection survives and only the indexes change.
    EXPECT_EQ(d.first.GetSelectedItemsInSelectionOrder(), (std::vector<int>{4, 2, 1}));
    // Every row at once: the list's order.
    d.first.SelectAll();
    // Selecting everything replaces the remembered order; had the missing rows merely been
    // appended, the result would start with 4, 2, 1.
    EXPECT_EQ(d.first.GetSelectedItemsInSelectionOrder(), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    d.first.RemoveAllItems();
    EXPECT_TRUE(d.first.GetSelectedItemsInSelectionOrder().empty());
}

TEST(ListView, ColumnsFittedToTheListNeedNoHorizontalScrollBar)
{
    ListDialog d;
    d.AddColumns(d.first, 2);
    for (int i = 0; i < 40; ++i)
        d.AddRow(d.first, i, {L"Name " + std::to_wstring(i), L"+49 30 " + std::to_wstring(5550000 + i)});
    d.first.FitColumnsToClient();
    HWND list = d.first.GetListWindow();
    ::UpdateWindow(list);
    // Read after the fitting and the repaint, so the client width already excludes the vertical
    // scroll bar.
    RECT client{};
    ::GetClientRect(list, &client);
    const int w0 = static_cast<int>(::SendMessageW(list, LVM_GETCOLUMNWIDTH, 0, 0));
    const int w1 = static_cast<int>(::SendMessageW(list, LVM_GETCOLUMNWIDTH, 1, 0));
    EXPECT_LE(w0 + w1, client.right);
    // The columns may fall short by the width of one scroll bar plus a pixel for rounding. With a
    // client width of 383 and a bar of 17, sums from 365 to 383 pass.
    EXPECT_GE(w0 + w1, client.right - ::GetSystemMetrics(SM_CXVSCROLL) - 1);
    EXPECT_TRUE(::GetWindowLongPtrW(list, GWL_STYLE) & WS_VSCROLL) << "40 rows need the vertical one";
    EXPECT_FALSE(::GetWindowLongPtrW(list, GWL_STYLE) & WS_HSCROLL);
}

TEST(ListView, SortsByColumnTextIgnoringCaseAndBrackets)
{
    ListDialog d;
    d.AddColumns(d.first, 2);
    d.AddRow(d.first, 1, {L"delta", L"4"});
    d.AddRow(d.first, 2, {L"[Charlie]", L""});
    d.AddRow(d.first, 3, {L"ALPHA", L"1"});
    d.AddRow(d.first, 4, {L"bravo", L"2"});
    d.AddRow(d.first, 5, {L"[Echo team]", L"3"});

    d.first.SortByColumn(0, false);
    // "[Charlie]" sorts as if it were "Charlie", between bravo and delta, yet keeps its brackets
    // in the cell.
    EXPECT_EQ(d.Column(d.first, 0),
              (std::vector<std::wstring>{L"ALPHA", L"bravo", L"[Charlie]", L"delta", L"[Echo team]"}));
    // The params travel with their rows.
    EXPECT_EQ(d.first.GetItemParam(0), 3);
    EXPECT_EQ(d.first.GetItemParam(2), 2);

    d.first.SortByColumn(0, true);
    EXPECT_EQ(d.Column(d.first, 0),
              (std::vector<std::wstring>{L"[Echo team]", L"delta", L"[Charlie]", L"bravo", L"ALPHA"}));

    d.first.SortByColumn(1, false);
    // An empty cell comes first in ascending order. The other cells are single digits, for which
    // text order and number order agree.
    EXPECT_EQ(d.Column(d.first, 1), (std::vector<std::wstring>{L"", L"1", L"2", L"3", L"4"}));
}

// The sort arrow shown on a header item: HDF_SORTUP, HDF_SORTDOWN or 0.
int SortArrow(HWND list, int column)
{
    HWND header = reinterpret_cast<HWND>(::SendMessageW(list, LVM_GETHEADER, 0, 0));
    HDITEMW item{};
    // Only the format is requested, so only that field is filled in. A failed request leaves the
    // zeroed item and reads as no arrow.
    item.mask = HDI_FORMAT;
    ::SendMessageW(header, HDM_GETITEMW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&item));
    return item.fmt & (HDF_SORTUP | HDF_SORTDOWN);
}

TEST(ListView, SortsAsTheLocaleReadsAndShowsTheSortArrow)
{
    ListDialog d;
    d.AddColumns(d.first, 2);
    // Accented first letters stand beside their base letters, not after Z; case does not count.
    d.AddRow(d.first, 1, {L"Zeller", L"9"});
    d.AddRow(d.first, 2, {L"\u00C9mile", L"5"});
    d.AddRow(d.first, 3, {L"\u00C7elik", L"3"});
    d.AddRow(d.first, 4, {L"elias", L"4"});
    d.AddRow(d.first, 5, {L"Celik", L"2"});
    d.AddRow(d.first, 6, {L"Adams", L"1"});
    // Before any sort the wrapper already reports column 0, ascending.
    EXPECT_EQ(d.first.GetSortColumn(), 0);
    EXPECT_FALSE(d.first.IsSortDescending());

    d.first.SortByColumn(0, false);
    const auto names = d.Column(d.first, 0);
    // Gives the row index of a name, or the row count, here 6, if the name is missing.
    auto at = [&](const wchar_t* name) { return std::find(names.begin(), names.end(), name) - names.begin(); };
    EXPECT_EQ(names.front(), L"Adams");
    EXPECT_EQ(names.back(), L"Zeller");
    // Either order of the two is accepted; what counts is that no other name stands between them.
    EXPECT_EQ(std::abs(at(L"Celik") - at(L"\u00C7elik")), 1) << "C cedilla beside C";
    EXPECT_EQ(at(L"elias") + 1, at(L"\u00C9mile")) << "E acute after elias, before Z";
    EXPECT_EQ(SortArrow(d.first.GetListWindow(), 0), HDF_SORTUP);
    EXPECT_EQ(SortArrow(d.first.GetListWindow(), 1), 0);

    // The chosen column and direction are kept, and the arrow moves to that column.
    d.first.SortByColumn(1, true);
    EXPECT_EQ(d.first.GetSortColumn(), 1);
    EXPECT_TRUE(d.first.IsSortDescending());
    EXPECT_EQ(d.Column(d.first, 1).front(), L"9");
    EXPECT_EQ(SortArrow(d.first.GetListWindow(), 0), 0);
    EXPECT_EQ(SortArrow(d.first.GetListWindow(), 1), HDF_SORTDOWN);
}

TEST(ListView, SortOrdersEveryNeighbouringPairAsTheLocaleComparesThem)
{
    // Names that differ only in case, accents, punctuation, blanks or digits, and an empty cell: in either
    // direction every row stands where the locale's own comparison (case ignored) puts it.
    const std::vector<std::wstring> names = {L"coop",
                                             L"co-op",
                                             L"Coop",
                                             L"c\u00F4te",
                                             L"cote",
                                             L"Zo\u00EB",
                                             L"zoe",
                                             L"10 Downing",
                                             L"9 Elms",
                                             L"",
                                             L"\u00C5str\u00F6m",
                                             L"Apple",
                                             L"apple pie",
                                             L"Apple-Pie",
                                             L"O'Neil",
                                             L"Oneil",
                                             L"\u00DFtr",
                                             L"sstr",
                                             L"M\u00FCller",
                                             L"Mueller"};
    // None of the names has brackets, which the list leaves out of its sorting. That is what
    // allows the plain comparison below to be used as the yardstick.
    ListDialog d;
    d.AddColumns(d.first, 2);
    for (size_t i = 0; i < names.size(); ++i)
        d.AddRow(d.first, static_cast<int>(i), {names[i], L""});
    // The descending pass starts from the rows the ascending pass left behind, so it also covers
    // reordering a list that is already sorted.
    for (bool descending : {false, true}) {
        d.first.SortByColumn(0, descending);
        const auto sorted = d.Column(d.first, 0);
        ASSERT_EQ(sorted.size(), names.size());
        for (size_t i = 1; i < sorted.size(); ++i) {
            const int order = ::CompareStringEx(LOCALE_NAME_USER_DEFAULT, LINGUISTIC_IGNORECASE, sorted[i - 1].c_str(),
                                                -1, sorted[i].c_str(), -1, nullptr, nullptr, 0);
            // Only the wrong order is refused. Names such as "coop" and "Coop" compare as equal
            // and may stand either way round, so demanding a strict order would fail on them.
            EXPECT_NE(order, descending ? CSTR_LESS_THAN : CSTR_GREATER_THAN)
                << (descending ? "descending: " : "ascending: ") << "\"" << testing::PrintToString(sorted[i - 1])
                << "\" before \"" << testing::PrintToString(sorted[i]) << "\"";
        }
    }
}

TEST(ListView, SelectsAllCopiesSelectedRowsAsTextAndKeepsTheFocusThroughARefill)
{
    ListDialog d;
    d.AddColumns(d.first, 2);
    d.AddRow(d.first, 1, {L"Ann", L"111"});
    d.AddRow(d.first, 2, {L"[Team]", L""});
    d.AddRow(d.first, 3, {L"Bob", L"333"});
    EXPECT_EQ(d.first.GetSelectedRowsText(), CPString(L""));
    d.first.SelectAll();
    EXPECT_EQ(::SendMessageW(d.first.GetListWindow(), LVM_GETSELECTEDCOUNT, 0, 0), 3);
    // Cells are separated by a tab and each row ends with a line break, the last one included. The
    // empty cell of "[Team]" keeps its tab, so the columns stay aligned when pasted.
    EXPECT_EQ(d.first.GetSelectedRowsText(), CPString(L"Ann\t111\r\n[Team]\t\r\nBob\t333\r\n"));

    // SelectOnly selects exactly one row, clamped to the last.
    d.first.SelectOnly(7);
    EXPECT_EQ(::SendMessageW(d.first.GetListWindow(), LVM_GETSELECTEDCOUNT, 0, 0), 1);
    // Three rows end at index 2, so the requested row 7 becomes row 2, "Bob".
    EXPECT_EQ(d.first.GetNextSelectedItem(0), 2);
    EXPECT_EQ(d.first.GetSelectedRowsText(), CPString(L"Bob\t333\r\n"));

    // A refill does not take the keyboard focus away from the list.
    ::ShowWindow(d.window, SW_SHOW);
    ::SetActiveWindow(d.window);
    ::SetFocus(d.first.GetListWindow());
    // Stops the test if the focus could not be set, since the check after the refill would then
    // prove nothing.
    ASSERT_EQ(::GetFocus(), d.first.GetListWindow());
    d.first.RemoveAllItems();
    EXPECT_EQ(::GetFocus(), d.first.GetListWindow());
}

// A shown list refilled with repainting off comes back shown, with scroll bars for its new rows, and paints
// them in its next paint.
TEST(ListView, AShownListRefilledWithRepaintingOffComesBackShownWithItsScrollBar)
{
    ListDialog d;
    d.AddColumns(d.first, 2);
    ::ShowWindow(d.window, SW_SHOW);
    ::UpdateWindow(d.window);
    HWND list = d.first.GetListWindow();
    // A long, a short and again a long list: the scroll bar has to appear, go away and come back
    // on the same control.
    for (int rows : {200, 3, 120}) {
        d.first.SetRedraw(false);
        ::SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
        for (int i = 0; i < rows; ++i)
            d.AddRow(d.first, i, {L"Row " + std::to_wstring(i), L"1"});
        d.first.SetRedraw(true);
        EXPECT_TRUE(::IsWindowVisible(list)) << rows;
        // Switching repainting off with WM_SETREDRAW clears this style bit, so the bit must be
        // back once repainting is on again.
        EXPECT_EQ(::GetWindowLongPtrW(list, GWL_STYLE) & WS_VISIBLE, WS_VISIBLE) << rows;
        SCROLLINFO bar{sizeof(bar), SIF_RANGE | SIF_PAGE};
        // There is something to scroll only if the last position reaches the page size. With 120
        // rows and a page of 12, 119 >= 12 holds; with 3 rows, 2 >= 12 does not. A window without
        // scroll information counts as not scrolling.
        const bool scrolls = ::GetScrollInfo(list, SB_VERT, &bar) && bar.nMax >= static_cast<int>(bar.nPage);
        EXPECT_EQ(scrolls, rows > 10) << rows;
        if (scrolls)
            EXPECT_EQ(bar.nMax, rows - 1);
        RECT pending{};
        // A non-empty update region means a paint is still due. The UpdateWindow call after it
        // does that paint, so the next round does not begin with a leftover region.
        EXPECT_TRUE(::GetUpdateRect(list, &pending, FALSE)) << "the refilled list is painted again";
        ::UpdateWindow(list);
    }
}

TEST(ListView, CopyingAWholeListFromTheLastRowKeepsItsOrder)
{
    ListDialog d;
    d.AddColumns(d.first, 2);
    d.AddColumns(d.second, 2);
    d.AddRow(d.first, 10, {L"Ann", L"111"});
    d.AddRow(d.first, 20, {L"[Team]", L""});
    d.AddRow(d.first, 30, {L"Bob", L"333"});
    // Each copy is inserted at the top and returns row 0, so going from the last row up gives Bob,
    // then [Team] above it, then Ann above both. Going from the first row down would reverse the
    // list.
    for (int row = d.first.GetItemCount() - 1; row >= 0; --row)
        EXPECT_EQ(d.first.CopyItemTo(row, d.second), 0);
    EXPECT_EQ(d.Column(d.second, 0), d.Column(d.first, 0));
    EXPECT_EQ(d.Column(d.second, 1), d.Column(d.first, 1));
    EXPECT_EQ(d.second.GetItemParam(0), 10);
    EXPECT_EQ(d.second.GetItemParam(2), 30);
    // Row 9 does not exist: the copy returns -1 and the target keeps its three rows.
    EXPECT_EQ(d.first.CopyItemTo(9, d.second), -1);
    EXPECT_EQ(d.second.GetItemCount(), 3);
}

TEST(ListView, SelectionChangesReachTheObserverOfThatList)
{
    ListDialog d;
    d.AddColumns(d.first, 1);
    d.AddColumns(d.second, 1);
    d.AddRow(d.first, 1, {L"a"});
    d.AddRow(d.first, 2, {L"b"});
    d.AddRow(d.second, 3, {L"c"});

    // One row going from unselected to selected must give exactly one event, and the subject id
    // tells which of the two lists it came from.
    d.Select(d.first, 1, LVIS_SELECTED, LVIS_SELECTED);
    ASSERT_EQ(d.observer.events.size(), 1u);
    EXPECT_EQ(d.observer.events[0].subject, d.first.GetSubjectId());
    EXPECT_TRUE(d.observer.events[0].selectionChanged);
    EXPECT_FALSE(d.observer.events[0].activated);
    EXPECT_FALSE(d.observer.events[0].columnClicked);

    // Only the focus changes: no event.
    d.observer.events.clear();
    d.Select(d.first, 0, LVIS_FOCUSED, LVIS_FOCUSED);
    EXPECT_TRUE(d.observer.events.empty());

    d.Select(d.second, 0, LVIS_SELECTED, LVIS_SELECTED);
    ASSERT_EQ(d.observer.events.size(), 1u);
    EXPECT_EQ(d.observer.events[0].subject, d.second.GetSubjectId());
}

TEST(ListView, NotificationsBecomeFlags)
{
    ListDialog d;
    d.AddColumns(d.first, 2);
    d.AddRow(d.first, 1, {L"a", L"1"});

    // The notifications are built by hand and given straight to OnNotify, which lets the test see
    // its return value and send combinations of flags the control might not send.
    NMLISTVIEW change{};
    change.hdr = {d.first.GetListWindow(), kListId, static_cast<UINT>(LVN_ITEMCHANGED)};
    change.uChanged = LVIF_STATE | LVIF_TEXT;  // not exactly the state: ignored
    change.uNewState = LVIS_SELECTED;
    EXPECT_FALSE(d.first.OnNotify(WM_NOTIFY, kListId, &change.hdr));
    EXPECT_FALSE(d.first.OnNotify(WM_COMMAND, kListId, &change.hdr));
    EXPECT_TRUE(d.observer.events.empty());

    NMITEMACTIVATE dbl{};
    dbl.hdr = {d.first.GetListWindow(), kListId, static_cast<UINT>(NM_DBLCLK)};
    dbl.iItem = 0;
    // The double click is the one notification here that OnNotify answers with true; the column
    // click below is also reported to the observer but returns false.
    EXPECT_TRUE(d.first.OnNotify(WM_NOTIFY, kListId, &dbl.hdr));
    ASSERT_EQ(d.observer.events.size(), 1u);
    EXPECT_TRUE(d.observer.events[0].activated);
    EXPECT_FALSE(d.observer.events[0].selectionChanged);

    NMLISTVIEW click{};
    click.hdr = {d.first.GetListWindow(), kListId, static_cast<UINT>(LVN_COLUMNCLICK)};
    // A header click belongs to no row, so the item is -1 and the clicked column is in iSubItem.
    click.iItem = -1;
    click.iSubItem = 1;
    EXPECT_FALSE(d.first.OnNotify(WM_NOTIFY, kListId, &click.hdr));
    ASSERT_EQ(d.observer.events.size(), 2u);
    EXPECT_TRUE(d.observer.events[1].columnClicked);
    EXPECT_EQ(d.observer.events[1].column, 1);
    // The double click had set this flag. Each handled notification starts from fresh flags, so
    // the column click no longer reports an activation.
    EXPECT_FALSE(d.observer.events[1].activated);
    // The flags stay as the last notification left them.
    EXPECT_TRUE(d.first.IsColumnClicked());
    EXPECT_EQ(d.first.GetClickedColumn(), 1);
}

TEST(ListView, AListEnteredWithoutAFocusedRowFocusesItsFirstRowWithoutSelectingIt)
{
    ListDialog d;
    d.AddColumns(d.first, 2);
    for (int row = 0; row < 3; ++row)
        d.AddRow(d.first, row, {L"a", L"1"});
    HWND list = d.first.GetListWindow();
    // Row -1 addresses all rows at once and takes away both states, so the list starts with no
    // focused row.
    ListView_SetItemState(list, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
    NMHDR focus{list, kListId, static_cast<UINT>(NM_SETFOCUS)};
    d.first.OnNotify(WM_NOTIFY, kListId, &focus);
    EXPECT_EQ(ListView_GetNextItem(list, -1, LVNI_FOCUSED), 0);
    EXPECT_EQ(ListView_GetSelectedCount(list), 0u);
    // A row that has the focus keeps it.
    ListView_SetItemState(list, 2, LVIS_FOCUSED, LVIS_FOCUSED);
    d.first.OnNotify(WM_NOTIFY, kListId, &focus);
    EXPECT_EQ(ListView_GetNextItem(list, -1, LVNI_FOCUSED), 2);
}

TEST(ListView, UserDoubleClickAndHeaderClickReachTheObserver)
{
    ListDialog d;
    d.AddColumns(d.first, 2);
    d.AddRow(d.first, 1, {L"a", L"1"});
    HWND list = d.first.GetListWindow();

    RECT row{};
    // The left member doubles as input and tells the control which rectangle is wanted. The reply
    // overwrites it with the real coordinate.
    row.left = LVIR_BOUNDS;
    ::SendMessageW(list, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row));
    const LPARAM at = MAKELPARAM(row.left + 5, (row.top + row.bottom) / 2);
    ::SendMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, at);
    ::SendMessageW(list, WM_LBUTTONUP, 0, at);
    ::SendMessageW(list, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
    ::SendMessageW(list, WM_LBUTTONUP, 0, at);
    uitest::Pump();
    // The clicks may also report a selection change, so the test looks for an activation among all
    // events instead of expecting a fixed number.
    bool activated = false;
    for (const Event& e : d.observer.events)
        activated = activated || e.activated;
    EXPECT_TRUE(activated);

    // Drops the events of the row clicks, so that the header click can be checked for exactly one
    // event.
    d.observer.events.clear();
    HWND header = reinterpret_cast<HWND>(::SendMessageW(list, LVM_GETHEADER, 0, 0));
    RECT second{};
    ::SendMessageW(header, HDM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&second));
    // The rectangle is in the header's own coordinates, so the mouse messages go to the header
    // window and not to the list.
    const LPARAM headerAt = MAKELPARAM((second.left + second.right) / 2, (second.top + second.bottom) / 2);
    ::SendMessageW(header, WM_LBUTTONDOWN, MK_LBUTTON, headerAt);
    ::SendMessageW(header, WM_LBUTTONUP, 0, headerAt);
    uitest::Pump();
    ASSERT_EQ(d.observer.events.size(), 1u);
    EXPECT_TRUE(d.observer.events[0].columnClicked);
    EXPECT_EQ(d.observer.events[0].column, 1);
}

}  // namespace
