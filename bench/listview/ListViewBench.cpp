// Sorting the main window's list (template 103, list 1045) with 1000 rows by the name column:
//
//  once        ListViewUIControl::SortByColumn: each row's key (49 characters, brackets removed) is read
//              once per sort, comparisons look keys up by param;
//  per-compare the comparison finds both rows by param and reads and cleans both texts every time.
//
// Both sort the same shuffled rows; prints the median of each and the ratio per-compare / once.
// Usage: listview_bench.exe [runs]
#include <windows.h>
#include <commctrl.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>
#include "ListViewUIControl.h"
#include "resource.h"

namespace {

constexpr int kRows = 1000;

// Milliseconds from an arbitrary start, so only the difference of two calls means anything. At
// 10,000,000 ticks a second, 25,000 ticks between two calls come out as 2.5 ms.
double Now()
{
    LARGE_INTEGER f, t;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&t);
    return static_cast<double>(t.QuadPart) * 1000.0 / static_cast<double>(f.QuadPart);
}

// Sorts its own copy, so the caller's values keep their run order. The list must not be empty;
// main guarantees that with at least one run. An even count takes the upper of the two middle
// values.
double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

INT_PTR CALLBACK PlainProc(HWND, UINT message, WPARAM, LPARAM)
{
    return message == WM_INITDIALOG;
}

struct PerCompareContext
{
    ListViewUIControl* list;
    int column;
};

// The list hands the comparison item params, not row numbers, so each text needs a search for its
// row first. "[Group abc]" becomes "Group abc" and sorts under G instead of under the bracket.
CPString CleanText(ListViewUIControl& list, LPARAM param, int column)
{
    CPString text;
    list.GetItemText(list.FindItemByParam(param), column, text, 50);
    text.Remove(L'[');
    text.Remove(L']');
    return text;
}

int CALLBACK ComparePerCall(LPARAM a, LPARAM b, LPARAM context)
{
    auto* c = reinterpret_cast<PerCompareContext*>(context);
    const CPString first = CleanText(*c->list, a, c->column);
    const CPString second = CleanText(*c->list, b, c->column);
    return first.CompareNoCase(second.GetString());
}

void Fill(ListViewUIControl& list, const std::vector<std::wstring>& names)
{
    list.SetRedraw(false);
    list.RemoveAllItems();
    for (size_t i = 0; i < names.size(); ++i) {
        // Params run from 1 to 1000 without duplicates, so a look-up by param can match just one
        // row.
        const int row = list.InsertItem(static_cast<LPARAM>(i + 1), false);
        list.SetItemText(row, 0, names[i].c_str(), false);
        list.SetItemText(row, 1, L"+49 30 1234567", false);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    // Text that is not a number gives 0 from atoi and is raised to 1 run.
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    INITCOMMONCONTROLSEX init{sizeof(init), ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&init);
    HWND dialog =
        CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_MAIN_WINDOW), nullptr, &PlainProc, 0);
    if (!dialog) {
        std::printf("cannot create the main window's template\n");
        return 1;
    }
    ListViewUIControl list(IDC_MAIN_LIST);
    list.Attach(dialog);
    list.InsertColumn(0, L"Name", 50);
    list.InsertColumn(1, L"Fax", 50);

    // The fixed seed gives the same names and shuffles on every start, which keeps results of the
    // same build comparable.
    std::mt19937 random(7);
    std::vector<std::wstring> names;
    for (int i = 0; i < kRows; ++i) {
        std::wstring name = (i % 10 == 0) ? L"[Group " : L"Entry ";
        for (int k = 0; k < 8; ++k)
            name.push_back(static_cast<wchar_t>((random() % 2 ? L'a' : L'A') + random() % 26));
        if (i % 10 == 0)
            name.push_back(L']');
        names.push_back(name);
    }

    std::vector<double> once, perCompare;
    for (int r = 0; r < runs; ++r) {
        // One shuffle serves both sorts of a run; the generator moves on, so the next run gets
        // another order.
        std::shuffle(names.begin(), names.end(), random);
        Fill(list, names);
        double start = Now();
        list.SortByColumn(0, false);
        once.push_back(Now() - start);

        // The first sort left the rows in order. Filling again from the same names gives the
        // second sort the same starting order, and stays outside the clock.
        Fill(list, names);
        PerCompareContext context{&list, 0};
        start = Now();
        // WPARAM arrives as the comparison's third argument. SendMessage returns only when the
        // sort is finished, so the local context outlives every comparison.
        SendMessageW(list.GetListWindow(), LVM_SORTITEMS, reinterpret_cast<WPARAM>(&context),
                     reinterpret_cast<LPARAM>(&ComparePerCall));
        perCompare.push_back(Now() - start);
    }
    const double a = Median(once), b = Median(perCompare);
    std::printf("rows %d, runs %d\n", kRows, runs);
    std::printf("sort, keys read once:      median %8.2f ms\n", a);
    std::printf("sort, lookup per compare:  median %8.2f ms\n", b);
    std::printf("ratio per-compare / once:  %.1f\n", a > 0 ? b / a : 0.0);
    DestroyWindow(dialog);
    return 0;
}
