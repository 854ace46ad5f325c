#pragma once
// What the benchmarks share: where they run from, a millisecond clock, the summaries they print, books made
// with pbtool, the editor's windows found from another process, and the minimal programs' list windows.
#include <windows.h>
#include <commctrl.h>
#include <algorithm>
#include <string>
#include <vector>

#include "PbtoolBook.h"
#include "TextResourceLoader.h"

namespace bench {

// The folder of the benchmark executable, with its trailing backslash.
inline std::wstring ExeFolder()
{
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path);
    return folder.substr(0, folder.rfind(L'\\') + 1);
}

// The en-US text library beside the executable, as the program would load it.
inline std::wstring EnglishTextLibrary()
{
    return TextResourceLoader::TextLibraryPath(ExeFolder().c_str(), L"en-US").GetString();
}

// Milliseconds from the performance counter.
inline double NowMs()
{
    static const LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return 1000.0 * static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// The median (the upper one of an even count); 0 for no values.
inline double Median(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

inline double Least(const std::vector<double>& values)
{
    return values.empty() ? 0.0 : *std::min_element(values.begin(), values.end());
}

// text in UTF-8.
inline std::string Utf8(const std::wstring& text)
{
    const int size =
        WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<size_t>(size > 0 ? size : 0), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), bytes.data(), size, nullptr, nullptr);
    return bytes;
}

// Makes the book at path with pbtool (beside the executable) from description, pbtool's text form of a
// book. True when pbtool succeeded.
inline bool MakeBookWithPbtool(const std::wstring& path, const std::string& description)
{
    return pbtest::MakeBookWithPbtool(ExeFolder(), path, description);
}

// The visible top-level window of process with exactly that title, or null.
inline HWND FindProcessWindow(DWORD process, const wchar_t* title)
{
    struct Search
    {
        DWORD process;
        const wchar_t* title;
        HWND found;
    } search{process, title, nullptr};
    EnumWindows(
        [](HWND window, LPARAM context) -> BOOL {
            auto* s = reinterpret_cast<Search*>(context);
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            wchar_t text[256] = {};
            GetWindowTextW(window, text, 256);
            if (owner == s->process && IsWindowVisible(window) && std::wstring(text) == s->title) {
                s->found = window;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Appends a row (name, fax number in column 1, param) to a report-view list: what any program must send.
inline void AppendRow(HWND list, int index, const wchar_t* name, const wchar_t* fax, LPARAM param)
{
    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_PARAM;
    item.iItem = index;
    item.pszText = const_cast<wchar_t*>(name);
    item.lParam = param;
    const int row = static_cast<int>(SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
    LVITEMW cell{};
    cell.iSubItem = 1;
    cell.pszText = const_cast<wchar_t*>(fax);
    SendMessageW(list, LVM_SETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&cell));
}

// A minimal program's main window (class className with procedure, titled title, 546 x 402, not shown yet)
// holding a report-view list (control listId) with the editor's look and a name and a fax-number column.
// The list is put at *list.
inline HWND CreateListWindow(WNDPROC procedure, const wchar_t* className, const wchar_t* title, int listId, HWND* list)
{
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&controls);
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = className;
    RegisterClassW(&windowClass);
    HWND window = CreateWindowExW(0, className, title, WS_OVERLAPPEDWINDOW, 100, 100, 546, 402, nullptr, nullptr,
                                  windowClass.hInstance, nullptr);
    *list = CreateWindowExW(WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"", WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SHOWSELALWAYS,
                            8, 40, 500, 300, window, reinterpret_cast<HMENU>(static_cast<INT_PTR>(listId)),
                            windowClass.hInstance, nullptr);
    SendMessageW(*list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    const wchar_t* headers[] = {L"Name", L"Fax number"};
    for (int c = 0; c < 2; ++c) {
        LVCOLUMNW column{};
        column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT;
        column.cx = 240;
        column.pszText = const_cast<wchar_t*>(headers[c]);
        SendMessageW(*list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&column));
    }
    return window;
}

}  // namespace bench
