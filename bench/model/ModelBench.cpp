// The view model on a full current-format book (1000 entries):
//
//  keystroke  one search keystroke: CPhonebook::SetSearchText + Refresh with groups into the main window's
//             list (template 103, list 1045, at the window's size), repainted;
//  floor      the same 1000 rows, already in memory, put into an identical empty list with repainting
//             off, sorted once and repainted (the keystroke also replaces the rows its list had);
//  delete     DeleteSelected of 500 selected rows, the confirmation answered with OK.
//
// Prints the median of each and the ratio keystroke / floor. Usage: model_bench.exe [runs]
#include <windows.h>
#include <commctrl.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include "CPhonebook.h"
#include "ListViewUIControl.h"
#include "BenchSupport.h"
#include "TextResourceLoader.h"
#include "resource.h"

namespace {

constexpr int kEntries = 1000;
// Must divide kEntries evenly: the selection loops step by 1000 / 500 = 2 and so mark rows 0, 2,
// ... 998, which are 500 rows.
constexpr int kDeleted = 500;

// Empties the message queue without waiting for more. Called before timed sections so that paints
// and other messages left by earlier steps are not charged to them.
void Pump()
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

// FALSE for every message leaves the handling to the dialog manager's defaults; the dialogs serve
// only as hosts for their lists.
INT_PTR CALLBACK HostProc(HWND, UINT, WPARAM, LPARAM)
{
    return FALSE;
}

// Answers every message box of this thread with OK as soon as it is activated.
HHOOK g_hook = nullptr;
LRESULT CALLBACK AnswerOk(int code, WPARAM wParam, LPARAM lParam)
{
    // This code arrives when a window is about to be activated, with its handle in wParam. #32770
    // is the system's window class for dialogs, message boxes included. The OK is posted rather
    // than sent, so the box handles it in its own message loop after activation has finished.
    if (code == HCBT_ACTIVATE) {
        wchar_t className[16] = {};
        GetClassNameW(reinterpret_cast<HWND>(wParam), className, 16);
        if (std::wstring(className) == L"#32770")
            PostMessageW(reinterpret_cast<HWND>(wParam), WM_COMMAND, IDOK, 0);
    }
    return CallNextHookEx(g_hook, code, wParam, lParam);
}

// A plausible name: surname and given name from two small lists, numbered so that all are distinct.
std::wstring MakeName(int i)
{
    static const wchar_t* surnames[] = {L"Miller", L"smith", L"Baker",  L"Zimmer", L"Adams", L"Young", L"Carter",
                                        L"Evans",  L"Nolan", L"Hughes", L"Parker", L"Quinn", L"Olsen"};
    static const wchar_t* given[] = {L"Anna", L"Ben", L"Clara", L"David", L"Eva", L"Felix", L"Greta"};
    wchar_t text[64];
    // The number keeps the names distinct: 10007 is prime and i stays below it, so no two values
    // of i give the same remainder. For i = 1 the result is "Evans David 7919"; for i = 2 it is
    // "smith Greta 5831", since 15838 - 10007 = 5831. The lower-case surname exercises the
    // case-insensitive sort.
    swprintf(text, 64, L"%ls %ls %d", surnames[(i * 7) % 13], given[(i * 3) % 7], (i * 7919) % 10007);
    return text;
}

std::wstring MakeFax(int i)
{
    wchar_t text[32];
    // The multiplier shares no factor with 10000000, so the numbers are distinct as well. i = 100
    // gives 10472900, cut to 472900 and padded to "0472900". The largest product, for i = 999,
    // still fits an int.
    swprintf(text, 32, L"+49 (30) %07d", (i * 104729) % 10000000);
    return text;
}

// Creates the book and fills it through one buffer, cleared before each entry so that nothing
// carries over. The first entry the store refuses ends the work with false, and main then stops
// before measuring.
bool MakeBook(const std::wstring& path)
{
    PhonebookDB db;
    db.FindStoreLibrary();
    if (!db.Create(path.c_str()))
        return false;
    std::unique_ptr<PbeBuffer> pbe = db.CreatePbe();
    for (int i = 0; i < kEntries; ++i) {
        pbe->Clear();
        pbe->SetName(MakeName(i).c_str());
        pbe->SetFaxNumber(MakeFax(i).c_str());
        pbe->SetExtra(PbeBuffer::Organization, L"Org");
        if (db.AddEntry(*pbe, false) != 0)
            return false;
    }
    return true;
}

// Owns copies of the texts, so later refreshes of the model cannot change what the floor inserts.
// The sort key is held apart from the name because it is cut to 49 characters.
struct Row
{
    std::wstring name, fax, key;
    LPARAM param;
};

// Here the params are indexes into the vector, as FillFromMemory assigns them, not the record ids
// in Row::param. The vector must therefore keep its order and size while the sort runs.
int CALLBACK CompareRows(LPARAM first, LPARAM second, LPARAM context)
{
    const auto& rows = *reinterpret_cast<const std::vector<Row>*>(context);
    return _wcsicmp(rows[static_cast<size_t>(first)].key.c_str(), rows[static_cast<size_t>(second)].key.c_str());
}

// The floor: the rows from memory into the empty list with repainting off, one sort, one repaint.
void FillFromMemory(HWND list, const std::vector<Row>& rows)
{
    // With redraw off, neither the 1000 inserts nor the sort paint anything; the whole list is
    // painted once at the end.
    SendMessageW(list, WM_SETREDRAW, FALSE, 0);
    for (size_t i = 0; i < rows.size(); ++i)
        bench::AppendRow(list, static_cast<int>(i), rows[i].name.c_str(), rows[i].fax.c_str(), static_cast<LPARAM>(i));
    SendMessageW(list, LVM_SORTITEMS, reinterpret_cast<WPARAM>(&rows), reinterpret_cast<LPARAM>(&CompareRows));
    SendMessageW(list, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(list, nullptr, TRUE);
    // Paints at once instead of leaving WM_PAINT in the queue, so the caller's clock includes the
    // repaint.
    UpdateWindow(list);
}

}  // namespace

int main(int argc, char** argv)
{
    // At least 3 runs, also when the argument is not a number and atoi gives 0.
    const int runs = argc > 1 ? std::max(3, std::atoi(argv[1])) : 21;
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_LISTVIEW_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    TextResourceLoader::Initialize(bench::EnglishTextLibrary().c_str(), false);

    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    // GetTempPathW returns a path that ends in a backslash, so the folder name can follow
    // directly.
    const std::wstring folder = std::wstring(temp) + L"pbmodel-bench\\";
    CreateDirectoryW(folder.c_str(), nullptr);
    const std::wstring book = folder + L"full.xpb";
    const std::wstring work = folder + L"work.xpb";
    // A book left by an interrupted earlier run would be in the way of creating a new one. If
    // there is none, the call just fails and nothing is lost.
    DeleteFileW(book.c_str());
    double started = bench::NowMs();
    if (!MakeBook(book)) {
        std::printf("cannot make the book in %ls\n", folder.c_str());
        return 1;
    }
    std::printf("book of %d entries made in %.0f ms (%ls)\n", kEntries, bench::NowMs() - started, book.c_str());

    HINSTANCE module = GetModuleHandleW(nullptr);
    HWND mainDialog = CreateDialogParamW(module, MAKEINTRESOURCEW(IDD_MAIN_WINDOW), nullptr, HostProc, 0);
    HWND floorDialog = CreateDialogParamW(module, MAKEINTRESOURCEW(IDD_MAIN_WINDOW), nullptr, HostProc, 0);
    // Both dialogs have to be visible: a hidden window gets no WM_PAINT, and the timings would
    // lack the repaint.
    ShowWindow(mainDialog, SW_SHOW);
    ShowWindow(floorDialog, SW_SHOW);
    Pump();

    ListViewUIControl list(IDC_MAIN_LIST);
    list.Attach(mainDialog);
    CPhonebook model(mainDialog);
    model.AttachPrimaryList(&list);
    model.GetDB().SetCurrentFormat(true);
    if (!model.GetDB().Open(book.c_str(), 0, false))
        return 1;

    // The rows as the floor gets them: the texts the view model shows, already in memory.
    model.Refresh(true);
    std::vector<Row> rows;
    for (const SharedPtr<PhonebookEntry>& record : model.GetResultList()) {
        // The key starts as the full name and is then cut to its first 49 characters, so the floor
        // compares no more than that per row.
        Row row{record->name, record->faxNumber, record->name, record->id};
        row.key = row.key.substr(0, 49);
        rows.push_back(row);
    }
    ListViewUIControl floorList(IDC_MAIN_LIST);
    floorList.Attach(floorDialog);
    CPhonebook columns(floorDialog);
    columns.AttachPrimaryList(&floorList);  // the same two columns
    HWND floorWindow = floorList.GetListWindow();
    RECT size{};
    GetClientRect(list.GetListWindow(), &size);
    std::printf("list client area %ld x %ld pixels, %zu rows\n", size.right, size.bottom, rows.size());

    std::vector<double> keystroke, narrowing, floor;
    for (int run = 0; run < runs; ++run) {
        // The floor's list is emptied before the clock starts, so its time covers inserting,
        // sorting and painting but no removal.
        SendMessageW(floorWindow, LVM_DELETEALLITEMS, 0, 0);
        Pump();
        double t0 = bench::NowMs();
        FillFromMemory(floorWindow, rows);
        floor.push_back(bench::NowMs() - t0);

        Pump();
        t0 = bench::NowMs();
        // This refresh replaces whatever the step before left in the list: in the first run the
        // rows loaded above, in later runs the shorter result of the "mi" search.
        model.SetSearchText(L"");
        model.Refresh(true);
        UpdateWindow(list.GetListWindow());
        keystroke.push_back(bench::NowMs() - t0);

        Pump();
        t0 = bench::NowMs();
        model.SetSearchText(L"mi");
        model.Refresh(true);
        UpdateWindow(list.GetListWindow());
        narrowing.push_back(bench::NowMs() - t0);
    }
    model.SetSearchText(L"");
    model.Refresh(true);
    const int shownAll = model.GetRowCount();
    // Where a keystroke's time goes: the store's enumeration alone.
    std::vector<double> enumeration;
    // Runs the store's enumeration without touching the list. Each run gets a fresh record list,
    // built before the clock starts and destroyed after the time is taken, so neither is counted.
    for (int run = 0; run < runs; ++run) {
        RecordList records;
        const double t0 = bench::NowMs();
        model.GetDB().SetSearchText(L"");
        model.GetDB().Enumerate(records, true);
        enumeration.push_back(bench::NowMs() - t0);
    }
    // Where the list's share goes, on the full list.
    std::vector<double> removeAll, clearSelection, sort;
    // The refresh fills the list again, outside the clocks, because each run ends by emptying it.
    // RemoveAllItems has to come last: the selection and sort timings need the rows.
    for (int run = 0; run < runs; ++run) {
        model.Refresh(true);
        double t0 = bench::NowMs();
        list.ClearSelection();
        clearSelection.push_back(bench::NowMs() - t0);
        t0 = bench::NowMs();
        list.SortByColumn(0, false);
        sort.push_back(bench::NowMs() - t0);
        t0 = bench::NowMs();
        list.RemoveAllItems();
        removeAll.push_back(bench::NowMs() - t0);
    }
    // The loop above left the list empty, so the search is repeated to count its rows for the
    // report.
    model.SetSearchText(L"mi");
    model.Refresh(true);
    const int shownNarrow = model.GetRowCount();
    const double k = bench::Median(keystroke), f = bench::Median(floor);
    std::printf("keystroke (all %d rows): median %.1f ms (least %.1f) over %d runs\n", shownAll, k,
                bench::Least(keystroke), runs);
    std::printf("floor     (same rows from memory): median %.1f ms (least %.1f)\n", f, bench::Least(floor));
    std::printf("ratio keystroke / floor: %.2f (of the least times %.2f)\n", f > 0 ? k / f : 0.0,
                bench::Least(floor) > 0 ? bench::Least(keystroke) / bench::Least(floor) : 0.0);
    std::printf("narrowing keystroke (\"mi\", %d rows): median %.1f ms\n", shownNarrow, bench::Median(narrowing));
    std::printf("  parts: the store's enumeration of all rows %.1f ms; on 1000 rows: ClearSelection %.1f ms, "
                "SortByColumn %.1f ms, RemoveAllItems %.1f ms\n",
                bench::Median(enumeration), bench::Median(clearSelection), bench::Median(sort),
                bench::Median(removeAll));

    // Deletion of 500 rows from a fresh copy of the book each time.
    g_hook = SetWindowsHookExW(WH_CBT, AnswerOk, nullptr, GetCurrentThreadId());
    std::vector<double> deletion;
    // Every run copies, opens and loads a whole book, so the number is capped: the default of 21
    // runs becomes 5 here.
    const int deleteRuns = std::min(runs, 5);
    for (int run = 0; run < deleteRuns; ++run) {
        // From the second run on, the open book is the very file about to be overwritten, so it is
        // closed before the copy. FALSE lets CopyFileW replace the existing file.
        model.CloseBook();
        CopyFileW(book.c_str(), work.c_str(), FALSE);
        model.SetSearchText(L"");
        model.GetDB().SetCurrentFormat(true);
        if (!model.GetDB().Open(work.c_str(), 0, false))
            return 1;
        model.Refresh(true);
        HWND window = list.GetListWindow();
        LVITEMW none{};
        none.stateMask = LVIS_SELECTED;
        // Item -1 addresses all rows at once, and the zero state under the selected mask clears
        // their selection. Without this, a row selected earlier could add to the 500 chosen below.
        SendMessageW(window, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&none));
        for (int row = 0; row < kEntries; row += kEntries / kDeleted) {
            LVITEMW item{};
            item.stateMask = LVIS_SELECTED;
            item.state = LVIS_SELECTED;
            SendMessageW(window, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
        }
        Pump();
        if (run == 0) {
            // Where the time goes: the look-ups of the selected rows, then the store's removals (through the
            // binding, confirmation answered), measured on this copy before the real run on a fresh one.
            double t0 = bench::NowMs();
            RecordList records;
            RemovalResultList results;
            std::unique_ptr<PbeBuffer> record = model.GetDB().CreatePbe();
            // Each search starts one past the row just found, so no row comes up twice; a negative
            // result ends the loop.
            for (int row = list.GetNextSelectedItem(0); row >= 0; row = list.GetNextSelectedItem(row + 1)) {
                record->Clear();
                if (model.LookupRecord(*record, row) == 0) {
                    // The record and its result are added in the same step, and only when the
                    // look-up returned 0, so a failed row leaves no gap between the two lists.
                    model.GetDB().AppendEntry(records, *record);
                    results.push_back(RemovalResult{row, false});
                }
            }
            const double lookups = bench::NowMs() - t0;
            t0 = bench::NowMs();
            model.GetDB().RemoveEntries(records, results);
            const double removals = bench::NowMs() - t0;
            std::printf("  deletion parts: %zu look-ups %.0f ms, store removals %.0f ms\n", results.size(), lookups,
                        removals);
            // The measurement above took records out of this copy. The timed deletion needs all
            // 1000 again, so the book is copied, opened, loaded and selected anew; otherwise the
            // row count checked below would not match.
            model.CloseBook();
            CopyFileW(book.c_str(), work.c_str(), FALSE);
            model.GetDB().SetCurrentFormat(true);
            model.GetDB().Open(work.c_str(), 0, false);
            model.Refresh(true);
            SendMessageW(window, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&none));
            for (int row = 0; row < kEntries; row += kEntries / kDeleted) {
                LVITEMW item{};
                item.stateMask = LVIS_SELECTED;
                item.state = LVIS_SELECTED;
                SendMessageW(window, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
            }
            Pump();
        }
        // The time covers the confirmation box too, from its opening to the OK posted by the hook,
        // and the repaint afterwards.
        const double t0 = bench::NowMs();
        model.DeleteSelected();
        UpdateWindow(window);
        deletion.push_back(bench::NowMs() - t0);
        // 1000 - 500 = 500 rows should remain. A different count is reported, but its time still
        // enters the median.
        if (model.GetRowCount() != kEntries - kDeleted)
            std::printf("deletion left %d rows instead of %d\n", model.GetRowCount(), kEntries - kDeleted);
    }
    UnhookWindowsHookEx(g_hook);
    std::printf("DeleteSelected of %d rows: median %.0f ms over %d runs\n", kDeleted, bench::Median(deletion),
                deleteRuns);

    // The book is closed before its file is deleted, and both files go before the folder, since
    // RemoveDirectoryW removes only an empty one.
    model.CloseBook();
    DestroyWindow(mainDialog);
    DestroyWindow(floorDialog);
    DeleteFileW(work.c_str());
    DeleteFileW(book.c_str());
    RemoveDirectoryW(folder.c_str());
    return 0;
}
