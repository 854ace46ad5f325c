// exchange_bench.exe [runs]: the import of a 1000-record file and the export of the 1000-entry book by the
// running PhoneBookEditor.exe beside it, driven from this process (book menu commands, the dialog's path
// and OK), each timed from OK until the dialog has gone, and until the window answers again with every
// paint done; and their floors, measured in the same run:
//  import  a minimal program (this executable with --export-floor BOOK, another process) with the editor's
//          import dialog template and a list of the 1000 rows: on OK the same 1000 adds in one batch of the
//          store library into BOOK, the list refilled with the 1000 rows, the dialog ended; driven and timed
//          as the editor is. For information also against the same adds alone, each its own commit, and in
//          one batch;
//  export  a minimal program (this executable with --export-floor, another process) that holds the same
//          1000 records in memory, as the editor holds the records its list was filled from, shows them in
//          a list view and opens the editor's own dialog template (read from PhoneBookEditor.exe) from the
//          same command, with the one tooltip window its image buttons share, as the editor's dialog has, all
//          under the editor's manifest (common controls 6, as the editor's windows are). On OK it does the least an export must: each record's values quoted where
//          needed, joined, encoded in UTF-8 and written one record per write into a new file beside the
//          target, flushed to the disk and moved onto the target when complete (as safe as the editor's export, which
//          must see a write that fails late); then the dialog ends. It is driven and timed as
//          the editor is. The bytes it writes are compared with the editor's. The two exports take turns
//          at coming first after the import (the first flush after it may pay for the import's writes).
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>
#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>
#include "AddButtonTip.h"
#include "BenchSupport.h"
#include "PbeBuffer.h"
#include "PhonebookDB.h"
#include "resource.h"

namespace {

constexpr int kRecords = 1000;
constexpr DWORD kWaitLimitMs = 120000;
constexpr wchar_t kExportTitle[] = L"Export";
constexpr wchar_t kImportTitle[] = L"Import";

std::wstring Name(int i)
{
    return L"Person " + std::to_wstring(i);
}
std::wstring Fax(int i)
{
    return L"+49 30 " + std::to_wstring(100000 + i);
}

using bench::Utf8;

// The six values of record i, in the export's default field order.
std::vector<std::wstring> Values(int i)
{
    return {Name(i),
            Fax(i),
            L"Company " + std::to_wstring(i % 37),
            L"030 " + std::to_wstring(i),
            L"person" + std::to_wstring(i) + L"@example.com",
            std::to_wstring(i % 100)};
}

// The import file: every field, as the export writes it.
std::string ImportFile()
{
    std::string bytes;
    for (int i = 0; i < kRecords; ++i) {
        std::wstring line;
        for (const std::wstring& value : Values(i))
            line += (line.empty() ? L"" : L",") + value;
        bytes += Utf8(line + L"\r\n");
    }
    return bytes;
}

// The same records as contact cards (vCard 3.0), as a contact program writes them.
std::string CardFile()
{
    std::string bytes;
    for (int i = 0; i < kRecords; ++i) {
        const std::vector<std::wstring> v = Values(i);
        bytes += "BEGIN:VCARD\r\nVERSION:3.0\r\n";
        bytes += Utf8(L"FN:" + v[0] + L"\r\nN:" + v[0] + L";;;;\r\nORG:" + v[2] + L"\r\nTEL;TYPE=WORK,FAX:" + v[1] +
                      L"\r\nTEL;TYPE=WORK,VOICE:" + v[3] + L"\r\nEMAIL;TYPE=INTERNET:" + v[4] + L"\r\nX-MAILBOX:" +
                      v[5] + L"\r\n");
        bytes += "END:VCARD\r\n";
    }
    return bytes;
}

bool WriteWhole(const std::wstring& path, const std::string& bytes)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    const bool ok =
        WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) && written == bytes.size();
    CloseHandle(file);
    return ok;
}

std::string ReadWhole(const std::wstring& path)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    std::string bytes;
    if (file == INVALID_HANDLE_VALUE)
        return bytes;
    char buffer[65536];
    DWORD read = 0;
    while (ReadFile(file, buffer, sizeof(buffer), &read, nullptr) && read > 0)
        bytes.append(buffer, read);
    CloseHandle(file);
    return bytes;
}

// A visible top-level window of process that holds a child with that id, or (childId 0) has that title;
// waits up to timeoutMs.
HWND FindWindowOf(DWORD process, int childId, const wchar_t* title, DWORD timeoutMs)
{
    struct Search
    {
        DWORD process;
        int childId;
        const wchar_t* title;
        HWND found;
    } search{process, childId, title, nullptr};
    const double deadline = bench::NowMs() + timeoutMs;
    while (bench::NowMs() < deadline) {
        EnumWindows(
            [](HWND window, LPARAM context) -> BOOL {
                auto* s = reinterpret_cast<Search*>(context);
                DWORD owner = 0;
                GetWindowThreadProcessId(window, &owner);
                if (owner != s->process || !IsWindowVisible(window))
                    return TRUE;
                wchar_t text[256] = {};
                GetWindowTextW(window, text, 256);
                if (s->childId != 0 ? GetDlgItem(window, s->childId) != nullptr : std::wstring(text) == s->title) {
                    s->found = window;
                    return FALSE;
                }
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&search));
        if (search.found)
            return search.found;
        Sleep(5);
    }
    return nullptr;
}

// ---- The export floor (--export-floor) -----------------------------------------------------------------

// The records, sorted by name as the editor's list shows them.
std::vector<std::vector<std::wstring>> g_records;

// Writes the records to path as the export must: quoted where needed, joined, UTF-8, one write per record,
// into a new file beside path that is moved onto it when complete.
bool WriteFloorFile(const std::wstring& path)
{
    const std::wstring folder = path.substr(0, path.find_last_of(L"\\/") + 1);
    wchar_t temporary[MAX_PATH + 1] = {};
    if (GetTempFileNameW(folder.empty() ? L"." : folder.c_str(), L"pbf", 0, temporary) == 0)
        return false;
    HANDLE file = CreateFileW(temporary, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    bool ok = true;
    std::wstring line;
    for (const std::vector<std::wstring>& record : g_records) {
        line.clear();
        for (const std::wstring& value : record) {
            if (!line.empty())
                line += L',';
            if (value.find(L',') != std::wstring::npos || (!value.empty() && value[0] == L'"')) {
                line += L'"';
                for (wchar_t c : value)
                    line += c == L'"' ? std::wstring(L"\"\"") : std::wstring(1, c);
                line += L'"';
            } else {
                line += value;
            }
        }
        line += L"\r\n";
        const std::string bytes = Utf8(line);
        DWORD written = 0;
        ok = ok && WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
             written == bytes.size();
    }
    // As safe as the editor's export: on the disk before it replaces the old file, so that a write that
    // fails late is seen.
    ok = ok && FlushFileBuffers(file);
    ok = CloseHandle(file) && ok;
    return ok && MoveFileExW(temporary, path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
}

// The import floor's book (made anew by each import) and the list the import floor refills.
std::wstring g_importFloorBook;
HWND g_floorList = nullptr;
bool g_importing = false;

double AddsThroughStore(const std::wstring& book, bool batch);

// The rows of the records, in the list's order, with repainting off and one repaint: what any program
// shows after adding them.
void RefillFloorList()
{
    SendMessageW(g_floorList, WM_SETREDRAW, FALSE, 0);
    SendMessageW(g_floorList, LVM_DELETEALLITEMS, 0, 0);
    for (size_t i = 0; i < g_records.size(); ++i)
        bench::AppendRow(g_floorList, static_cast<int>(i), g_records[i][0].c_str(), g_records[i][1].c_str(),
                         static_cast<LPARAM>(i));
    SendMessageW(g_floorList, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(g_floorList, nullptr, TRUE);
}

INT_PTR CALLBACK FloorDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG: {
        SetWindowTextW(dialog, g_importing ? kImportTitle : kExportTitle);
        // The image buttons' tips, as the editor's dialog has them: one tooltip window that the three
        // buttons share (closing the dialog destroys it).
        HWND tip = nullptr;
        for (int id : {IDC_IMPEXP_BROWSE, IDC_IMPEXP_MOVE_UP, IDC_IMPEXP_MOVE_DOWN}) {
            HWND added = AddButtonTip(GetDlgItem(dialog, id), 1, L"Tip", tip);
            if (!tip)
                tip = added;
        }
        return TRUE;
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK && g_importing) {
            // The import's floor: the same 1000 adds in one batch of the store, the list refilled with
            // them, the dialog ended.
            const bool added = AddsThroughStore(g_importFloorBook, true) >= 0;
            RefillFloorList();
            EndDialog(dialog, added ? IDOK : IDABORT);
            return TRUE;
        }
        if (LOWORD(wParam) == IDOK) {
            wchar_t path[MAX_PATH] = {};
            GetDlgItemTextW(dialog, IDC_IMPEXP_FILE, path, MAX_PATH);
            EndDialog(dialog, WriteFloorFile(path) ? IDOK : IDABORT);
            return TRUE;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        return FALSE;
    default:
        return FALSE;
    }
}

HMODULE g_templates = nullptr;

LRESULT CALLBACK FloorWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND:
        if (LOWORD(wParam) == ID_BOOK_EXPORT || LOWORD(wParam) == ID_BOOK_IMPORT) {
            g_importing = LOWORD(wParam) == ID_BOOK_IMPORT;
            DialogBoxParamW(g_templates, MAKEINTRESOURCEW(IDD_IMPORT_EXPORT), window, FloorDialogProc, 0);
            return 0;
        }
        break;
    case WM_SIZE:
        MoveWindow(GetDlgItem(window, IDC_MAIN_LIST), 8, 40, LOWORD(lParam) - 16, HIWORD(lParam) - 80, TRUE);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

int RunExportFloor(const std::wstring& importBook)
{
    g_importFloorBook = importBook;
    g_templates = LoadLibraryExW((bench::ExeFolder() + L"PhoneBookEditor.exe").c_str(), nullptr,
                                 LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (!g_templates)
        return 2;
    // The editor's common controls: its manifest's activation context, active for the whole run.
    ACTCTXW manifest{};
    manifest.cbSize = sizeof(manifest);
    manifest.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
    const std::wstring editorPath = bench::ExeFolder() + L"PhoneBookEditor.exe";
    manifest.lpSource = editorPath.c_str();
    manifest.lpResourceName = MAKEINTRESOURCEW(IDR_MANIFEST_ACTCTX);
    HANDLE context = CreateActCtxW(&manifest);
    ULONG_PTR cookie = 0;
    if (context == INVALID_HANDLE_VALUE || !ActivateActCtx(context, &cookie))
        return 3;
    for (int i = 0; i < kRecords; ++i)
        g_records.push_back(Values(i));
    std::sort(g_records.begin(), g_records.end(), [](const auto& a, const auto& b) {
        return CompareStringW(LOCALE_USER_DEFAULT, 0, a[0].c_str(), -1, b[0].c_str(), -1) == CSTR_LESS_THAN;
    });
    HWND list = nullptr;
    HWND window =
        bench::CreateListWindow(FloorWindowProc, L"ExchangeBenchFloor", L"Export floor", IDC_MAIN_LIST, &list);
    g_floorList = list;
    for (size_t i = 0; i < g_records.size(); ++i)
        bench::AppendRow(list, static_cast<int>(i), g_records[i][0].c_str(), g_records[i][1].c_str(),
                         static_cast<LPARAM>(i));
    ShowWindow(window, SW_SHOW);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    DeactivateActCtx(0, cookie);
    ReleaseActCtx(context);
    FreeLibrary(g_templates);
    return 0;
}

// ---- Driving another process ---------------------------------------------------------------------------

// What one run of a dialog took, in milliseconds from OK; negative when something did not appear.
struct DialogTimes
{
    double gone = -1.0;     // until the dialog has gone
    double settled = -1.0;  // until the window answers again, every paint done
    double file = -1.0;     // until the watched file exists
};

// A program with a main window holding the list (the editor, or the floor program), ended by closing it.
class RunningProgram
{
public:
    explicit RunningProgram(const std::wstring& commandLine, DWORD flags = 0)
    {
        std::wstring line = commandLine;
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        if (CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, flags, nullptr, nullptr, &startup,
                           &m_process))
            m_main = FindWindowOf(m_process.dwProcessId, IDC_MAIN_LIST, nullptr, 30000);
    }
    ~RunningProgram()
    {
        if (m_main)
            PostMessageW(m_main, WM_CLOSE, 0, 0);
        if (m_process.hProcess) {
            if (WaitForSingleObject(m_process.hProcess, 15000) != WAIT_OBJECT_0)
                TerminateProcess(m_process.hProcess, 1);
            CloseHandle(m_process.hThread);
            CloseHandle(m_process.hProcess);
        }
    }
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    bool Ready() const { return m_main != nullptr; }

    // Runs the command, types path into the dialog titled title and presses OK; the times from OK.
    // With watched, the time until that file exists.
    DialogTimes RunDialog(WORD command, const wchar_t* title, const std::wstring& path,
                          const std::wstring& watched = L"")
    {
        DialogTimes times;
        // The window settled before the command: nothing of an earlier step is timed.
        Settle();
        PostMessageW(m_main, WM_COMMAND, command, 0);
        HWND dialog = FindWindowOf(m_process.dwProcessId, 0, title, 15000);
        if (!dialog)
            return times;
        SendMessageW(GetDlgItem(dialog, IDC_IMPEXP_FILE), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(path.c_str()));
        HWND ok = GetDlgItem(dialog, IDOK);
        const double start = bench::NowMs();
        PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(ok));
        const double deadline = start + kWaitLimitMs;
        bool seen = watched.empty();
        while (IsWindow(dialog) && bench::NowMs() < deadline) {
            if (!seen && GetFileAttributesW(watched.c_str()) != INVALID_FILE_ATTRIBUTES) {
                seen = true;
                times.file = bench::NowMs() - start;
            }
            Sleep(0);
        }
        if (IsWindow(dialog))
            return times;
        times.gone = bench::NowMs() - start;
        if (!seen && GetFileAttributesW(watched.c_str()) != INVALID_FILE_ATTRIBUTES)
            times.file = times.gone;
        if (Settle())
            times.settled = bench::NowMs() - start;
        return times;
    }

private:
    // Waits until the main window answers and has every pending paint done.
    bool Settle()
    {
        DWORD_PTR ignored = 0;
        if (!SendMessageTimeoutW(m_main, WM_NULL, 0, 0, SMTO_NORMAL, kWaitLimitMs, &ignored))
            return false;
        RedrawWindow(m_main, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
        return true;
    }

    PROCESS_INFORMATION m_process{};
    HWND m_main = nullptr;
};

// The floor of the import: the same records added through the store library into a new book.
// The time of 1000 adds through the store binding into a new book: each its own commit, or (batch) all in one
// batch of the store, as the import writes them.
double AddsThroughStore(const std::wstring& book, bool batch)
{
    PhonebookDB db;
    db.FindStoreLibrary();
    DeleteFileW(book.c_str());
    if (!db.Create(book.c_str()))
        return -1.0;
    const double start = bench::NowMs();
    if (batch && (!db.SupportsBatches() || db.BeginChanges() != 0))
        return -1.0;
    for (int i = 0; i < kRecords; ++i) {
        const std::vector<std::wstring> values = Values(i);
        std::unique_ptr<PbeBuffer> record = db.CreatePbe();
        record->SetKind(PbeBuffer::kKindEntry);
        record->SetName(values[0].c_str());
        record->SetFaxNumber(values[1].c_str());
        record->SetExtra(PbeBuffer::Organization, values[2].c_str());
        record->SetExtra(PbeBuffer::PhoneNumber, values[3].c_str());
        record->SetExtra(PbeBuffer::EmailAddress, values[4].c_str());
        record->SetExtra(PbeBuffer::Mailbox, values[5].c_str());
        if (db.AddEntry(*record, false) != 0)
            return -1.0;
    }
    if (batch && db.CommitChanges() != 0)
        return -1.0;
    const double elapsed = bench::NowMs() - start;
    db.Close();
    return elapsed;
}

}  // namespace

int main(int argc, char** argv)
{
    int wargc = 0;
    wchar_t** wargv = CommandLineToArgvW(GetCommandLineW(), &wargc);
    if (wargc >= 3 && std::wcscmp(wargv[1], L"--export-floor") == 0)
        return RunExportFloor(wargv[2]);

    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    const std::wstring folder = std::wstring(temp) + L"pbexchange-bench\\";
    CreateDirectoryW(folder.c_str(), nullptr);
    const std::wstring input = folder + L"in.csv";
    const std::wstring cards = folder + L"in.vcf";
    if (!WriteWhole(input, ImportFile()) || !WriteWhole(cards, CardFile())) {
        std::printf("cannot write %ls\n", input.c_str());
        return 1;
    }
    const std::wstring editorLine = L"\"" + bench::ExeFolder() + L"PhoneBookEditor.exe\" -f \"";
    const std::wstring importFloorBook = folder + L"importfloor.xpb";
    const std::wstring floorLine =
        L"\"" + bench::ExeFolder() + L"exchange_bench.exe\" --export-floor \"" + importFloorBook + L"\"";
    std::vector<double> importListFloors, importListFloorsSettled;
    std::vector<double> imports, importsSettled, importFloors, batchFloors, cardImports, cardImportsSettled;
    std::vector<double> exports, exportsSettled, exportFiles, exportFloors, exportFloorsSettled, exportFloorFiles;
    bool sameBytes = true;
    for (int run = 0; run < runs; ++run) {
        const std::wstring book = folder + L"book.xpb";
        const std::wstring floorBook = folder + L"floor.xpb";
        const std::wstring output = folder + L"out.csv";
        const std::wstring floorOutput = folder + L"floor.csv";
        DeleteFileW(output.c_str());
        DeleteFileW(floorOutput.c_str());
        importFloors.push_back(AddsThroughStore(floorBook, false));
        batchFloors.push_back(AddsThroughStore(floorBook, true));
        {
            PhonebookDB db;
            db.FindStoreLibrary();
            DeleteFileW(book.c_str());
            if (!db.Create(book.c_str())) {
                std::printf("cannot create %ls\n", book.c_str());
                return 1;
            }
            db.Close();
        }
        DialogTimes import, exported, floor, importFloor;
        bool floorStarted = false;
        // The import's floor: the minimal program's Import, whose OK adds the same records in one batch of
        // the store, refills its list with them and ends the dialog. It takes turns with the editor at
        // importing first.
        const auto runImportFloor = [&] {
            RunningProgram minimal(floorLine, DETACHED_PROCESS);
            if (minimal.Ready())
                importFloor = minimal.RunDialog(ID_BOOK_IMPORT, kImportTitle, input);
        };
        if (run % 2 == 0)
            runImportFloor();
        const auto runFloor = [&] {
            RunningProgram minimal(floorLine, DETACHED_PROCESS);
            floorStarted = minimal.Ready();
            if (floorStarted)
                floor = minimal.RunDialog(ID_BOOK_EXPORT, kExportTitle, floorOutput, floorOutput);
        };
        {
            RunningProgram editor(editorLine + book + L"\"");
            if (!editor.Ready()) {
                std::printf("the editor did not come up\n");
                return 1;
            }
            import = editor.RunDialog(ID_BOOK_IMPORT, L"Import", input);
            // The two exports take turns at coming first after the import: the first write and flush after
            // the import's may pay for what the disk still has to write of it.
            if (run % 2 == 1)
                runFloor();
            exported = editor.RunDialog(ID_BOOK_EXPORT, kExportTitle, output, output);
        }
        if (run % 2 == 0)
            runFloor();
        if (run % 2 == 1)
            runImportFloor();
        if (importFloor.settled < 0) {
            std::printf("run %d failed: the import floor's dialog stayed open or did not come\n", run);
            return 1;
        }
        importListFloors.push_back(importFloor.gone);
        importListFloorsSettled.push_back(importFloor.settled);
        {
            // The same records as cards, into a new book of their own.
            const std::wstring cardBook = folder + L"cards.xpb";
            PhonebookDB db;
            db.FindStoreLibrary();
            DeleteFileW(cardBook.c_str());
            if (!db.Create(cardBook.c_str())) {
                std::printf("cannot create %ls\n", cardBook.c_str());
                return 1;
            }
            db.Close();
            RunningProgram editor(editorLine + cardBook + L"\"");
            if (!editor.Ready()) {
                std::printf("the editor did not come up\n");
                return 1;
            }
            const DialogTimes cardImport = editor.RunDialog(ID_BOOK_IMPORT, L"Import", cards);
            if (cardImport.settled < 0) {
                std::printf("run %d failed: the card import's dialog stayed open or did not come\n", run);
                return 1;
            }
            cardImports.push_back(cardImport.gone);
            cardImportsSettled.push_back(cardImport.settled);
        }
        if (!floorStarted) {
            std::printf("the export floor program did not come up\n");
            return 1;
        }
        const std::string written = ReadWhole(output);
        if (import.settled < 0 || exported.settled < 0 || floor.settled < 0 || written.empty()) {
            std::printf("run %d failed: import %.0f, export %.0f, floor %.0f (negative: no dialog, or it stayed "
                        "open), %zu bytes written\n",
                        run, import.settled, exported.settled, floor.settled, written.size());
            return 1;
        }
        sameBytes = sameBytes && written == ReadWhole(floorOutput);
        imports.push_back(import.gone);
        importsSettled.push_back(import.settled);
        exports.push_back(exported.gone);
        exportsSettled.push_back(exported.settled);
        exportFiles.push_back(exported.file);
        exportFloors.push_back(floor.gone);
        exportFloorsSettled.push_back(floor.settled);
        exportFloorFiles.push_back(floor.file);
    }
    const auto report = [](const char* what, const std::vector<double>& measured, const std::vector<double>& floor) {
        const double m = bench::Median(measured);
        const double f = bench::Median(floor);
        std::printf("%-46s figure %8.1f ms   floor %8.1f ms   ratio %.2f (target <= 1.20)\n", what, m, f,
                    f > 0 ? m / f : 0.0);
    };
    std::printf("%d runs, %d records (medians)\n", runs, kRecords);
    // The floor the target applies to: the same adds in one batch of the store, the list refilled with the
    // 1000 rows and the dialog closed, by the minimal program driven as the editor is.
    report("import of 1000 records, OK -> dialog gone", imports, importListFloors);
    report("import of 1000 records, OK -> window settled", importsSettled, importListFloorsSettled);
    report("import of 1000 records, OK -> settled / single adds", importsSettled, importFloors);
    report("import of 1000 cards (vCard), OK -> dialog gone", cardImports, importFloors);
    report("import of 1000 cards (vCard), OK -> window settled", cardImportsSettled, importFloors);
    // The stricter floor: the same adds as one batch (without the refill of the list the import also does).
    report("import of 1000 records, OK -> settled / batch", importsSettled, batchFloors);
    report("import of 1000 cards, OK -> settled / batch", cardImportsSettled, batchFloors);
    report("export of 1000 entries, OK -> dialog gone", exports, exportFloors);
    report("export of 1000 entries, OK -> window settled", exportsSettled, exportFloorsSettled);
    report("  of which OK -> file in place", exportFiles, exportFloorFiles);
    if (!sameBytes)
        std::printf("note: the floor program's file differs from the editor's\n");
    return 0;
}
