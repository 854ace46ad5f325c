// start_floor.exe [BOOK]: the floors of the editor's start, each a minimal program of its own as the editor
// is one, with the same manifest (common controls 6) and without the editor's libraries:
//   with BOOK  every record of the book read through the store library (p2fpd02.dll beside it), the rows
//              put into a report-view list, sorted once by name, the window shown;
//   without    the benchmark book's 1000 rows made in memory (no book read), put in, sorted, shown.
// editor_bench.exe starts it and times it exactly as it times the editor.
#include <windows.h>
#include <commctrl.h>
#include <string>
#include <vector>
#include "BenchBook.h"
#include "resource.h"

namespace {

using namespace editorbench;

std::vector<Row> g_rows;

int CALLBACK CompareRows(LPARAM first, LPARAM second, LPARAM)
{
    return CompareStringEx(LOCALE_NAME_USER_DEFAULT, LINGUISTIC_IGNORECASE,
                           g_rows[static_cast<size_t>(first)].name.c_str(), -1,
                           g_rows[static_cast<size_t>(second)].name.c_str(), -1, nullptr, nullptr, 0) -
           CSTR_EQUAL;
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SIZE:
        MoveWindow(GetDlgItem(window, IDC_MAIN_LIST), 8, 40, LOWORD(lParam) - 16, HIWORD(lParam) - 80, TRUE);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

// The book's path from the command line (the first argument, quoted or not); empty without one.
std::wstring BookArgument()
{
    const wchar_t* line = GetCommandLineW();
    // The program's own path first.
    if (*line == L'"') {
        ++line;
        while (*line && *line != L'"')
            ++line;
        if (*line)
            ++line;
    } else {
        while (*line && *line != L' ')
            ++line;
    }
    while (*line == L' ')
        ++line;
    std::wstring path(line);
    if (!path.empty() && path.front() == L'"')
        path = path.substr(1, path.find(L'"', 1) - 1);
    while (!path.empty() && path.back() == L' ')
        path.pop_back();
    return path;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    const std::wstring book = BookArgument();
    if (!book.empty()) {
        Store store;
        if (!store.Load())
            return 2;
        g_rows = ReadRows(store, book);
    } else {
        for (int i = 0; i < 1000; ++i)
            g_rows.push_back(Row{EntryName(i), EntryFax(i), static_cast<std::uint16_t>(i + 1)});
    }
    HWND list = nullptr;
    HWND window = bench::CreateListWindow(WindowProc, L"EditorStartFloor", L"Start floor", IDC_MAIN_LIST, &list);
    SendMessageW(list, WM_SETREDRAW, FALSE, 0);
    for (size_t i = 0; i < g_rows.size(); ++i)
        bench::AppendRow(list, static_cast<int>(i), g_rows[i].name.c_str(), g_rows[i].fax.c_str(),
                         static_cast<LPARAM>(i));
    SendMessageW(list, LVM_SORTITEMS, 0, reinterpret_cast<LPARAM>(&CompareRows));
    SendMessageW(list, WM_SETREDRAW, TRUE, 0);
    ShowWindow(window, SW_SHOW);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return 0;
}
