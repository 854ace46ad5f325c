// The running editor, driven from this process as a user's input reaches it, each figure beside its floor
// measured in the same run:
//
//  keystroke  WM_SETTEXT to the search field (1027) of the running PhoneBookEditor.exe, from a narrowed
//             list back to all 1000 rows, until the call has returned, the list holds the rows and the
//             window has painted;
//             floor: the same 1000 rows from memory into the list view of a minimal program (this
//             executable with --list, another process): the old rows out, the rows in, one sort, repaint;
//  start      CreateProcess of PhoneBookEditor.exe -f "book" until its window shows the 1000 rows, painted;
//             floors: the same for start_floor.exe (a minimal program of its own under the editor's manifest,
//             common controls 6) reading the book through the store library ("start", target 1.2), and for
//             it showing the same rows made in memory, no book read ("start/no book", target 1.3); for
//             information, against this executable's --list program ("start/list");
//  delete     500 of the 1000 rows selected, Delete clicked, and from OK in the question until the list
//             holds 500 rows, painted;
//             floor: the store's 500 removals (entry points called directly, in this process) plus the
//             minimal program's list deleting the same number of rows, repainted; "delete/batch", for
//             information, is the same figure against that floor with the removals in one batch;
//  convert    an old-format book (949 entries, 50 groups of 20) opened at start: from Yes in the
//             conversion prompt until the window shows the converted book, painted;
//             floor: the same records and memberships written into a new book through the store library;
//             "convert/batch", for information, is the same figure against those writes alone in one batch
//             (no reading of the old book, no showing of the new one);
//  undo       Ctrl+Z (the undo command) after that deletion: until the list holds the 1000 rows again,
//             painted; floor: the same 500 records added to the book in one batch of the store (entry
//             points called directly) plus the minimal program's list refilled with the 1000 rows;
//  open       Open book from the book menu, the book's path typed into the file dialog: from OK until the
//             window shows the 1000 rows, painted; floor: the --list program's start.
//
// Prints the median of each, its floor and the ratio, then the idle cost of following other programs
// (the editor's CPU time over 20 s with nothing changing). Usage: editor_bench.exe [runs] (at least 3), or
// editor_bench.exe --idle for the idle cost alone.
// Run from the build's bin folder under Wine (docs/BENCHMARKS.md).
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include "BenchSupport.h"
#include "BenchBook.h"
#include "PbStoreLayout.h"
#include "resource.h"

namespace {

using namespace editorbench;

constexpr int kListId = IDC_MAIN_LIST;
constexpr int kSearchId = IDC_MAIN_SEARCH_TEXT;
constexpr int kDeleteButtonId = IDC_MAIN_DELETE;
constexpr UINT kBookOpenCommand = ID_BOOK_OPEN;
constexpr UINT kUndoCommand = ID_UNDO;
constexpr int kEntries = 1000;
constexpr int kDeleted = 500;
constexpr int kIdleSeconds = 20;  // the idle measurement
constexpr int kOldEntries = 949;
constexpr int kOldGroups = 50;
constexpr int kMembers = 20;
constexpr DWORD kWaitLimitMs = 60000;

// Messages the minimal program answers.
constexpr UINT kFillMessage = WM_APP + 1;    // wParam rows: the old rows out, the first wParam rows in, sorted
constexpr UINT kDeleteMessage = WM_APP + 2;  // wParam rows: every second row deleted, wParam of them

// ---- Books --------------------------------------------------------------------------------------------

std::wstring Organisation(int i)
{
    return L"Company " + std::to_wstring(i % 37);
}

std::wstring GroupName(int g)
{
    return L"Group " + std::to_wstring(g);
}

int MemberOf(int g, int m)
{
    return (g * 19 + m) % kOldEntries;
}

using bench::Utf8;

// Makes a book with pbtool from a description: entries, and for the old format the groups.
bool MakeBook(const std::wstring& path, bool old)
{
    DeleteFileW(path.c_str());
    std::string text = old ? "format: old\n" : "format: current\n";
    const int entries = old ? kOldEntries : kEntries;
    for (int i = 0; i < entries; ++i)
        text += "entry: " + Utf8(EntryName(i)) + "\n  fax: " + Utf8(EntryFax(i)) +
                "\n  organisation: " + Utf8(Organisation(i)) + "\n";
    for (int g = 0; old && g < kOldGroups; ++g) {
        text += "group: " + Utf8(GroupName(g)) + "\n";
        for (int m = 0; m < kMembers; ++m)
            text += "  member: " + Utf8(EntryName(MemberOf(g, m))) + " | " + Utf8(EntryFax(MemberOf(g, m))) + "\n";
    }
    return bench::MakeBookWithPbtool(path, text);
}

// The conversion's floor: the old book's records and memberships written into a new current-format book,
// call by call or (batch) in one batch of the store.
bool WriteConvertedBook(Store& store, const std::wstring& path, bool batch)
{
    DeleteFileW(path.c_str());
    Handle book;
    std::int32_t code = 0;
    if (store.create(&book.handle, path.c_str(), &code) != PB_OK)
        return false;
    if (batch && (!store.begin || store.begin(&book.handle, &code) != PB_OK))
        return false;
    Pbe record;
    std::vector<std::uint16_t> ids;
    for (int i = 0; i < kOldEntries; ++i) {
        record.Clear();
        record.pbe.kind = PB_KIND_ENTRY;
        wcsncpy(record.pbe.name, EntryName(i).c_str(), PB_NAME_CHARS - 1);
        wcsncpy(record.pbe.fax, EntryFax(i).c_str(), PB_FAX_CHARS - 1);
        wcsncpy(record.fields[PB_EXTRA_ORGANISATION], Organisation(i).c_str(), PB_EXTRA_CHARS - 1);
        if (store.add(&book.handle, &record.pbe, &code) != PB_OK)
            return false;
        ids.push_back(record.pbe.id);
    }
    for (int g = 0; g < kOldGroups; ++g) {
        record.Clear();
        record.pbe.kind = PB_KIND_GROUP;
        wcsncpy(record.pbe.name, GroupName(g).c_str(), PB_NAME_CHARS - 1);
        if (store.add(&book.handle, &record.pbe, &code) != PB_OK)
            return false;
        const std::uint16_t group = record.pbe.id;
        for (int m = 0; m < kMembers; ++m) {
            if (store.addToGroup(&book.handle, group, ids[static_cast<size_t>(MemberOf(g, m))], &code) != PB_OK)
                return false;
        }
    }
    return !batch || store.commit(&book.handle, &code) == PB_OK;
}

// ---- The minimal program (--list BOOK) ----------------------------------------------------------------

std::vector<Row> g_rows;

// The order the editor shows: the user's locale, ignoring case (an ordinal comparison would put "Émile"
// after "Zander", which is not the same list).
int CALLBACK CompareRows(LPARAM first, LPARAM second, LPARAM)
{
    return CompareStringEx(LOCALE_NAME_USER_DEFAULT, LINGUISTIC_IGNORECASE,
                           g_rows[static_cast<size_t>(first)].name.c_str(), -1,
                           g_rows[static_cast<size_t>(second)].name.c_str(), -1, nullptr, nullptr, 0) -
           CSTR_EQUAL;
}

void FillList(HWND list, size_t count)
{
    SendMessageW(list, WM_SETREDRAW, FALSE, 0);
    SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
    for (size_t i = 0; i < count && i < g_rows.size(); ++i)
        bench::AppendRow(list, static_cast<int>(i), g_rows[i].name.c_str(), g_rows[i].fax.c_str(),
                         static_cast<LPARAM>(i));
    SendMessageW(list, LVM_SORTITEMS, 0, reinterpret_cast<LPARAM>(&CompareRows));
    LVITEMW selected{};
    selected.stateMask = LVIS_SELECTED;
    selected.state = LVIS_SELECTED;
    SendMessageW(list, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&selected));
    SendMessageW(list, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(list, nullptr, TRUE);
}

LRESULT CALLBACK MinimalProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND list = GetDlgItem(window, kListId);
    switch (message) {
    case kFillMessage:
        FillList(list, static_cast<size_t>(wParam));
        return 0;
    case kDeleteMessage: {
        SendMessageW(list, WM_SETREDRAW, FALSE, 0);
        const int count = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
        int deleted = 0;
        for (int row = (count - 1) & ~1; row >= 0 && deleted < static_cast<int>(wParam); row -= 2, ++deleted)
            SendMessageW(list, LVM_DELETEITEM, static_cast<WPARAM>(row), 0);
        SendMessageW(list, WM_SETREDRAW, TRUE, 0);
        InvalidateRect(list, nullptr, TRUE);
        return 0;
    }
    case WM_SIZE:
        MoveWindow(list, 8, 40, LOWORD(lParam) - 16, HIWORD(lParam) - 80, TRUE);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

int RunMinimalProgram(const std::wstring& path)
{
    Store store;
    if (!store.Load())
        return 2;
    g_rows = ReadRows(store, path);
    HWND list = nullptr;
    HWND window = bench::CreateListWindow(MinimalProc, L"EditorBenchMinimal", L"Minimal list", kListId, &list);
    FillList(list, g_rows.size());
    ShowWindow(window, SW_SHOW);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return 0;
}

// ---- Driving another process --------------------------------------------------------------------------

struct Process
{
    PROCESS_INFORMATION info{};
    // flags DETACHED_PROCESS for the minimal program: like the editor, it runs without a console.
    bool Start(const std::wstring& commandLine, DWORD flags = 0)
    {
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        std::wstring line = commandLine;
        return CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, flags, nullptr, nullptr, &startup,
                              &info) != 0;
    }
    // Closes its windows and waits for it; ends it when it does not go.
    void Stop(HWND window)
    {
        if (!info.hProcess)
            return;
        if (window)
            PostMessageW(window, WM_CLOSE, 0, 0);
        if (WaitForSingleObject(info.hProcess, 10000) != WAIT_OBJECT_0)
            TerminateProcess(info.hProcess, 1);
        CloseHandle(info.hThread);
        CloseHandle(info.hProcess);
        info = PROCESS_INFORMATION{};
    }
};

struct Search
{
    DWORD processId;
    std::function<bool(HWND)> accept;
    HWND found;
};

BOOL CALLBACK FindWindowOf(HWND window, LPARAM context)
{
    auto& search = *reinterpret_cast<Search*>(context);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process == search.processId && IsWindowVisible(window) && search.accept(window)) {
        search.found = window;
        return FALSE;
    }
    return TRUE;
}

// Waits until a visible top-level window of the process passes accept; null after the time limit.
HWND WaitForWindow(DWORD processId, const std::function<bool(HWND)>& accept)
{
    const double until = bench::NowMs() + kWaitLimitMs;
    while (bench::NowMs() < until) {
        Search search{processId, accept, nullptr};
        EnumWindows(FindWindowOf, reinterpret_cast<LPARAM>(&search));
        if (search.found)
            return search.found;
        Sleep(1);
    }
    return nullptr;
}

int RowCount(HWND list)
{
    DWORD_PTR count = 0;
    if (!SendMessageTimeoutW(list, LVM_GETITEMCOUNT, 0, 0, SMTO_NORMAL, kWaitLimitMs, &count))
        return -1;
    return static_cast<int>(count);
}

// Waits until the list holds rows rows and its window is visible, then has every pending paint of the
// window done: the moment the user sees the list settled. False after the time limit.
bool WaitSettled(HWND window, HWND list, int rows)
{
    const double until = bench::NowMs() + kWaitLimitMs;
    while (RowCount(list) != rows || !IsWindowVisible(window)) {
        if (bench::NowMs() > until || !IsWindow(list))
            return false;
        Sleep(1);
    }
    DWORD_PTR ignored = 0;
    SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, kWaitLimitMs, &ignored);
    RedrawWindow(window, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    return true;
}

bool HasList(HWND window)
{
    return GetDlgItem(window, kListId) != nullptr;
}

// Selects rows 0, 2, 4, ... (count of them) of a list in another process, as clicks would.
void SelectEverySecondRow(HANDLE process, HWND list, int count)
{
    void* remote = VirtualAllocEx(process, nullptr, sizeof(LVITEMW), MEM_COMMIT, PAGE_READWRITE);
    if (!remote)
        return;
    LVITEMW item{};
    item.stateMask = LVIS_SELECTED;
    item.state = 0;
    WriteProcessMemory(process, remote, &item, sizeof(item), nullptr);
    SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(remote));
    item.state = LVIS_SELECTED;
    WriteProcessMemory(process, remote, &item, sizeof(item), nullptr);
    for (int row = 0; row < 2 * count; row += 2)
        SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(remote));
    VirtualFreeEx(process, remote, 0, MEM_RELEASE);
}

// target: the ratio is held to the 1.2 target (else the line is for information only).
void Report(const char* what, const std::vector<double>& figure, const std::vector<double>& floor, bool target = true,
            double limit = 1.2)
{
    const double f = bench::Median(figure), g = bench::Median(floor);
    if (figure.empty() || floor.empty()) {
        std::printf("%-13s not measured\n", what);
        return;
    }
    std::printf("%-13s %8.1f ms   floor %8.1f ms   ratio %5.2f %s\n", what, f, g, g > 0 ? f / g : 0.0,
                !target                   ? "(for information)"
                : g > 0 && f / g <= limit ? ""
                : limit > 1.2             ? "(over 1.3)"
                                          : "(over 1.2)");
}

}  // namespace

int main(int argc, char** argv)
{
    int wargc = 0;
    wchar_t** wargv = CommandLineToArgvW(GetCommandLineW(), &wargc);
    if (wargc >= 3 && std::wcscmp(wargv[1], L"--list") == 0)
        return RunMinimalProgram(wargv[2]);

    // --idle: only the idle measurement.
    const bool idleOnly = argc > 1 && std::strcmp(argv[1], "--idle") == 0;
    const int runs = argc > 1 && !idleOnly ? std::max(3, std::atoi(argv[1])) : 5;
    const std::wstring folder = L"C:\\editor-bench\\";
    CreateDirectoryW(folder.c_str(), nullptr);
    const std::wstring book = folder + L"full.xpb";
    const std::wstring work = folder + L"work.xpb";
    const std::wstring old = folder + L"office.pb";
    const std::wstring converted = folder + L"office.xpb";
    const std::wstring floorBook = folder + L"floor.xpb";
    if (!MakeBook(book, false) || !MakeBook(old, true)) {
        std::printf("cannot make the books with pbtool in %ls\n", folder.c_str());
        return 1;
    }
    Store store;
    if (!store.Load()) {
        std::printf("cannot load the store library\n");
        return 1;
    }
    const std::wstring editor = L"\"" + bench::ExeFolder() + L"PhoneBookEditor.exe\"";
    const std::wstring minimal = L"\"" + bench::ExeFolder() + L"editor_bench.exe\" --list \"" + book + L"\"";
    // The start's floors: a program of their own under the editor's manifest, with the book or with none.
    const std::wstring startFloorProgram = L"\"" + bench::ExeFolder() + L"start_floor.exe\"";
    std::printf("book of %d entries on drive C:, %d runs\n", kEntries, runs);

    std::vector<double> startStoreFloor, startPlainFloor;
    std::vector<double> start, startFloor, keystroke, keystrokeFloor, removal, removalFloor, removalBatchFloor,
        conversion, conversionFloor, conversionBatchFloor, opening, undo, undoFloor;
    std::wstring narrowText = L"mi";
    bool failed = false;
    auto fail = [&](const char* what) {
        std::printf("failed: %s\n", what);
        failed = true;
    };

    for (int run = 0; run <= runs && !failed && !idleOnly; ++run) {
        const bool warmUp = run == 0;  // the first of each is not counted: Wine loads its modules once
        // Start, minimal program.
        Process floorProcess;
        double t0 = bench::NowMs();
        if (!floorProcess.Start(minimal, DETACHED_PROCESS)) {
            fail("starting the minimal program");
            break;
        }
        HWND floorWindow = WaitForWindow(floorProcess.info.dwProcessId, HasList);
        HWND floorList = floorWindow ? GetDlgItem(floorWindow, kListId) : nullptr;
        if (!floorList || !WaitSettled(floorWindow, floorList, kEntries)) {
            fail("the minimal program's list");
            floorProcess.Stop(floorWindow);
            break;
        }
        if (!warmUp)
            startFloor.push_back(bench::NowMs() - t0);

        // Start floors: the minimal start program with the book read through the store library, and
        // with no book.
        for (const bool withBook : {true, false}) {
            Process minimalStart;
            t0 = bench::NowMs();
            if (!minimalStart.Start(startFloorProgram + (withBook ? L" \"" + book + L"\"" : L""))) {
                fail("starting the minimal start program");
                break;
            }
            HWND startWindow = WaitForWindow(minimalStart.info.dwProcessId, HasList);
            HWND startList = startWindow ? GetDlgItem(startWindow, kListId) : nullptr;
            if (!startList || !WaitSettled(startWindow, startList, kEntries)) {
                fail("the minimal start program's list");
                minimalStart.Stop(startWindow);
                break;
            }
            if (!warmUp)
                (withBook ? startStoreFloor : startPlainFloor).push_back(bench::NowMs() - t0);
            minimalStart.Stop(startWindow);
        }
        if (failed) {
            floorProcess.Stop(floorWindow);
            break;
        }

        // Start, editor.
        Process editorProcess;
        t0 = bench::NowMs();
        if (!editorProcess.Start(editor + L" -f \"" + book + L"\"")) {
            fail("starting the editor");
            floorProcess.Stop(floorWindow);
            break;
        }
        HWND main = WaitForWindow(editorProcess.info.dwProcessId, HasList);
        HWND list = main ? GetDlgItem(main, kListId) : nullptr;
        if (!list || !WaitSettled(main, list, kEntries)) {
            fail("the editor's window with its rows");
            editorProcess.Stop(main);
            floorProcess.Stop(floorWindow);
            break;
        }
        if (!warmUp)
            start.push_back(bench::NowMs() - t0);

        // Keystroke: from the narrowed list back to every row; the floor fills the same rows.
        HWND search = GetDlgItem(main, kSearchId);
        SendMessageW(search, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(narrowText.c_str()));
        int narrowed = -1;
        for (int tries = 0; tries < 5000 && (narrowed = RowCount(list)) == kEntries; ++tries)
            Sleep(1);
        if (narrowed <= 0 || narrowed >= kEntries) {
            fail("narrowing the list");
            editorProcess.Stop(main);
            floorProcess.Stop(floorWindow);
            break;
        }
        WaitSettled(main, list, narrowed);
        t0 = bench::NowMs();
        SendMessageW(search, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""));
        if (!WaitSettled(main, list, kEntries))
            fail("the keystroke's rows");
        if (!warmUp)
            keystroke.push_back(bench::NowMs() - t0);

        SendMessageW(floorWindow, kFillMessage, static_cast<WPARAM>(narrowed), 0);
        WaitSettled(floorWindow, floorList, narrowed);
        t0 = bench::NowMs();
        SendMessageW(floorWindow, kFillMessage, kEntries, 0);
        WaitSettled(floorWindow, floorList, kEntries);
        if (!warmUp)
            keystrokeFloor.push_back(bench::NowMs() - t0);

        // Deletion floor: the list's row deletions alone, then the store's removals.
        t0 = bench::NowMs();
        SendMessageW(floorWindow, kDeleteMessage, kDeleted, 0);
        WaitSettled(floorWindow, floorList, kEntries - kDeleted);
        double listPart = bench::NowMs() - t0;
        CopyFileW(book.c_str(), floorBook.c_str(), FALSE);
        std::vector<Row> rows = ReadRows(store, floorBook);
        double storePart = 0;
        {
            Handle handle;
            std::int32_t code = 0;
            if (store.open(&handle.handle, floorBook.c_str(), 0, &code) == PB_OK) {
                t0 = bench::NowMs();
                for (size_t i = 0; i < rows.size() && i < 2 * kDeleted; i += 2)
                    store.remove(&handle.handle, rows[i].id, &code);
                storePart = bench::NowMs() - t0;
            }
        }
        if (!warmUp)
            removalFloor.push_back(listPart + storePart);
        // The same removals in one batch of the store.
        CopyFileW(book.c_str(), floorBook.c_str(), FALSE);
        if (store.begin && store.commit) {
            Handle handle;
            std::int32_t code = 0;
            if (store.open(&handle.handle, floorBook.c_str(), 0, &code) == PB_OK) {
                t0 = bench::NowMs();
                store.begin(&handle.handle, &code);
                for (size_t i = 0; i < rows.size() && i < 2 * kDeleted; i += 2)
                    store.remove(&handle.handle, rows[i].id, &code);
                store.commit(&handle.handle, &code);
                if (!warmUp)
                    removalBatchFloor.push_back(listPart + bench::NowMs() - t0);
            }
        }
        // Undo floor: the removed records added back in one batch, then the list refilled with every row.
        if (store.begin && store.commit) {
            CopyFileW(book.c_str(), floorBook.c_str(), FALSE);
            std::vector<std::unique_ptr<Pbe>> removed = ReadEverySecond(store, floorBook, kDeleted);
            Handle handle;
            std::int32_t code = 0;
            if (store.open(&handle.handle, floorBook.c_str(), 0, &code) == PB_OK) {
                store.begin(&handle.handle, &code);
                for (const auto& record : removed)
                    store.remove(&handle.handle, record->pbe.id, &code);
                store.commit(&handle.handle, &code);
                t0 = bench::NowMs();
                store.begin(&handle.handle, &code);
                for (const auto& record : removed)
                    store.add(&handle.handle, &record->pbe, &code);
                store.commit(&handle.handle, &code);
                const double storeAdds = bench::NowMs() - t0;
                SendMessageW(floorWindow, kFillMessage, kEntries - kDeleted, 0);
                WaitSettled(floorWindow, floorList, kEntries - kDeleted);
                t0 = bench::NowMs();
                SendMessageW(floorWindow, kFillMessage, kEntries, 0);
                WaitSettled(floorWindow, floorList, kEntries);
                if (!warmUp)
                    undoFloor.push_back(storeAdds + bench::NowMs() - t0);
            }
        }
        floorProcess.Stop(floorWindow);
        editorProcess.Stop(main);

        // Deletion in the editor, on a fresh copy of the book.
        CopyFileW(book.c_str(), work.c_str(), FALSE);
        if (!editorProcess.Start(editor + L" -f \"" + work + L"\"")) {
            fail("starting the editor on the copy");
            break;
        }
        main = WaitForWindow(editorProcess.info.dwProcessId, HasList);
        list = main ? GetDlgItem(main, kListId) : nullptr;
        if (!list || !WaitSettled(main, list, kEntries)) {
            fail("the editor on the copy");
            editorProcess.Stop(main);
            break;
        }
        SelectEverySecondRow(editorProcess.info.hProcess, list, kDeleted);
        PostMessageW(main, WM_COMMAND, MAKEWPARAM(kDeleteButtonId, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(main, kDeleteButtonId)));
        HWND question = WaitForWindow(editorProcess.info.dwProcessId,
                                      [main](HWND w) { return w != main && GetDlgItem(w, IDOK) != nullptr; });
        if (!question) {
            fail("the deletion question");
            editorProcess.Stop(main);
            break;
        }
        t0 = bench::NowMs();
        PostMessageW(question, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(question, IDOK)));
        if (!WaitSettled(main, list, kEntries - kDeleted))
            fail("the rows after deletion");
        if (!warmUp)
            removal.push_back(bench::NowMs() - t0);
        // Undo of that deletion.
        t0 = bench::NowMs();
        PostMessageW(main, WM_COMMAND, MAKEWPARAM(kUndoCommand, 0), 0);
        if (!WaitSettled(main, list, kEntries))
            fail("the rows after undo");
        if (!warmUp)
            undo.push_back(bench::NowMs() - t0);
        editorProcess.Stop(main);

        // Opening from the Open dialog: the editor starts without a book (no recent book to reopen either).
        RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Pellam\\PhoneBookEditor\\Recent Books");
        if (!editorProcess.Start(editor)) {
            fail("starting the editor without a book");
            break;
        }
        main = WaitForWindow(editorProcess.info.dwProcessId, HasList);
        list = main ? GetDlgItem(main, kListId) : nullptr;
        if (!list || !WaitSettled(main, list, 0)) {
            fail("the editor without a book");
            editorProcess.Stop(main);
            break;
        }
        PostMessageW(main, WM_COMMAND, MAKEWPARAM(kBookOpenCommand, 0), 0);
        HWND dialog = WaitForWindow(editorProcess.info.dwProcessId, [main](HWND w) {
            return w != main && (GetDlgItem(w, 0x47C) != nullptr || GetDlgItem(w, 0x480) != nullptr);
        });
        if (!dialog) {
            fail("the Open dialog");
            editorProcess.Stop(main);
            break;
        }
        HWND nameField = GetDlgItem(dialog, 0x47C) ? GetDlgItem(dialog, 0x47C) : GetDlgItem(dialog, 0x480);
        SendMessageW(nameField, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(book.c_str()));
        t0 = bench::NowMs();
        PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
        if (!WaitSettled(main, list, kEntries))
            fail("the rows of the opened book");
        if (!warmUp)
            opening.push_back(bench::NowMs() - t0);
        editorProcess.Stop(main);

        // Conversion: the floor, then the editor from Yes to the converted book shown.
        t0 = bench::NowMs();
        if (!WriteConvertedBook(store, floorBook, false))
            fail("writing the conversion's floor");
        if (!warmUp)
            conversionFloor.push_back(bench::NowMs() - t0);
        t0 = bench::NowMs();
        if (WriteConvertedBook(store, floorBook, true) && !warmUp)
            conversionBatchFloor.push_back(bench::NowMs() - t0);
        DeleteFileW(converted.c_str());
        if (!editorProcess.Start(editor + L" -f \"" + old + L"\"")) {
            fail("starting the editor on the old book");
            break;
        }
        HWND prompt = WaitForWindow(editorProcess.info.dwProcessId,
                                    [](HWND w) { return !HasList(w) && GetDlgItem(w, IDYES) != nullptr; });
        if (!prompt) {
            fail("the conversion prompt");
            editorProcess.Stop(nullptr);
            break;
        }
        t0 = bench::NowMs();
        PostMessageW(prompt, WM_COMMAND, MAKEWPARAM(IDYES, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(prompt, IDYES)));
        main = WaitForWindow(editorProcess.info.dwProcessId, HasList);
        list = main ? GetDlgItem(main, kListId) : nullptr;
        if (!list || !WaitSettled(main, list, kOldEntries + kOldGroups))
            fail("the converted book's rows");
        if (!warmUp)
            conversion.push_back(bench::NowMs() - t0);
        editorProcess.Stop(main);
    }

    // Idle cost of following other programs: the editor's CPU time while it shows the book and nothing
    // changes (it only looks at the book's generation, twice a second), over kIdleSeconds.
    double idlePercent = -1;
    if (!failed) {
        Process editorProcess;
        HWND main = nullptr;
        if (editorProcess.Start(editor + L" -f \"" + book + L"\"") &&
            (main = WaitForWindow(editorProcess.info.dwProcessId, HasList)) != nullptr &&
            WaitSettled(main, GetDlgItem(main, kListId), kEntries)) {
            Sleep(2000);  // the first paint and the buttons' tips are done
            auto cpuMs = [&editorProcess] {
                FILETIME created{}, ended{}, kernel{}, user{};
                GetProcessTimes(editorProcess.info.hProcess, &created, &ended, &kernel, &user);
                auto ms = [](const FILETIME& t) {
                    return (static_cast<double>(t.dwHighDateTime) * 4294967296.0 + t.dwLowDateTime) / 10000.0;
                };
                return ms(kernel) + ms(user);
            };
            const double cpu0 = cpuMs(), wall0 = bench::NowMs();
            Sleep(kIdleSeconds * 1000);
            const double cpu = cpuMs() - cpu0, wall = bench::NowMs() - wall0;
            idlePercent = wall > 0 ? 100.0 * cpu / wall : -1;
            std::printf("idle          %8.1f ms CPU in %.1f s = %.2f %% of one core %s(%.1f ms CPU before, to start)\n",
                        cpu, wall / 1000.0, idlePercent, idlePercent < 1.0 ? "" : "(over 1 %) ", cpu0);
        } else {
            fail("the editor for the idle measurement");
        }
        editorProcess.Stop(main);
    }

    std::printf("medians over %zu runs (after one warm-up):\n", start.size());
    Report("keystroke", keystroke, keystrokeFloor);
    Report("start", start, startStoreFloor);
    Report("start/no book", start, startPlainFloor, true, 1.3);
    Report("start/list", start, startFloor, false);
    Report("delete", removal, removalFloor);
    Report("delete/batch", removal, removalBatchFloor, false);
    Report("undo", undo, undoFloor);
    Report("convert", conversion, conversionFloor);
    Report("convert/batch", conversion, conversionBatchFloor, false);
    Report("open", opening, startFloor);
    DeleteFileW(work.c_str());
    DeleteFileW(converted.c_str());
    DeleteFileW(floorBook.c_str());
    return failed ? 1 : 0;
}
