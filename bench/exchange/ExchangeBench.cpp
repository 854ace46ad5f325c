// exchange_bench.exe [runs]: the import of a 1000-record file and the export of a 1000-entry book by the
// running PhoneBookEditor.exe beside it, driven from this process (book menu commands, the dialog's path
// and OK), each timed from OK until the dialog has gone; and their floors, measured in the same run: the
// same 1000 adds through the store library, and the export's bytes written one record per write.
#include <windows.h>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>
#include "BenchSupport.h"
#include "PbeBuffer.h"
#include "PhonebookDB.h"
#include "resource.h"

namespace {

constexpr int kRecords = 1000;
constexpr wchar_t kMainTitle[] = L"Fax Phone Book";

std::wstring Name(int i)
{
    return L"Person " + std::to_wstring(i);
}
std::wstring Fax(int i)
{
    return L"+49 30 " + std::to_wstring(100000 + i);
}

using bench::Utf8;

// The import file: every field, as the export writes it.
std::string ImportFile()
{
    std::string bytes;
    for (int i = 0; i < kRecords; ++i) {
        bytes += Utf8(Name(i) + L"," + Fax(i) + L",Company " + std::to_wstring(i % 37) + L",030 " + std::to_wstring(i) +
                      L",person" + std::to_wstring(i) + L"@example.com," + std::to_wstring(i % 100) + L"\r\n");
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

// A visible top-level window of process with that title, waiting up to timeoutMs.
HWND FindWindowOf(DWORD process, const wchar_t* title, DWORD timeoutMs)
{
    const double deadline = bench::NowMs() + timeoutMs;
    while (bench::NowMs() < deadline) {
        HWND found = bench::FindProcessWindow(process, title);
        if (found)
            return found;
        Sleep(5);
    }
    return nullptr;
}

// The editor on a book, ended by closing its main window.
class RunningEditor
{
public:
    explicit RunningEditor(const std::wstring& book)
    {
        std::wstring line = L"\"" + bench::ExeFolder() + L"PhoneBookEditor.exe\" -f \"" + book + L"\"";
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        if (CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &m_process))
            m_main = FindWindowOf(m_process.dwProcessId, kMainTitle, 30000);
    }
    ~RunningEditor()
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
    RunningEditor(const RunningEditor&) = delete;
    RunningEditor& operator=(const RunningEditor&) = delete;

    bool Ready() const { return m_main != nullptr; }

    // Runs the book-menu command, types path into the dialog and presses OK; the milliseconds from OK until
    // the dialog has gone, or a negative value when something did not appear.
    // With watched, *fileReadyMs gets the milliseconds from OK until that file exists.
    double RunDialog(WORD command, const wchar_t* title, const std::wstring& path, const std::wstring& watched = L"",
                     double* fileReadyMs = nullptr)
    {
        PostMessageW(m_main, WM_COMMAND, command, 0);
        HWND dialog = FindWindowOf(m_process.dwProcessId, title, 15000);
        if (!dialog)
            return -1.0;
        SendMessageW(GetDlgItem(dialog, IDC_IMPEXP_FILE), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(path.c_str()));
        HWND ok = GetDlgItem(dialog, IDOK);
        const double start = bench::NowMs();
        PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(ok));
        const double deadline = start + 120000;
        bool seen = watched.empty();
        while (IsWindow(dialog) && bench::NowMs() < deadline) {
            if (!seen && GetFileAttributesW(watched.c_str()) != INVALID_FILE_ATTRIBUTES) {
                seen = true;
                if (fileReadyMs)
                    *fileReadyMs = bench::NowMs() - start;
            }
            Sleep(0);
        }
        const double elapsed = bench::NowMs() - start;
        return IsWindow(dialog) ? -2.0 : elapsed;
    }

private:
    PROCESS_INFORMATION m_process{};
    HWND m_main = nullptr;
};

// The floor of the import: the same records added through the store library into a new book.
double AddsThroughStore(const std::wstring& book)
{
    PhonebookDB db;
    db.FindStoreLibrary();
    DeleteFileW(book.c_str());
    if (!db.Create(book.c_str()))
        return -1.0;
    const double start = bench::NowMs();
    for (int i = 0; i < kRecords; ++i) {
        std::unique_ptr<PbeBuffer> record = db.CreatePbe();
        record->SetKind(PbeBuffer::kKindEntry);
        record->SetName(Name(i).c_str());
        record->SetFaxNumber(Fax(i).c_str());
        record->SetExtra(PbeBuffer::Organization, (L"Company " + std::to_wstring(i % 37)).c_str());
        record->SetExtra(PbeBuffer::PhoneNumber, (L"030 " + std::to_wstring(i)).c_str());
        record->SetExtra(PbeBuffer::EmailAddress, (L"person" + std::to_wstring(i) + L"@example.com").c_str());
        record->SetExtra(PbeBuffer::Mailbox, std::to_wstring(i % 100).c_str());
        if (db.AddEntry(*record, false) != 0)
            return -1.0;
    }
    const double elapsed = bench::NowMs() - start;
    db.Close();
    return elapsed;
}

// The floor of the export: the exported bytes written to a new file, one write per record.
double WriteRecordByRecord(const std::wstring& path, const std::string& bytes)
{
    const double start = bench::NowMs();
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return -1.0;
    size_t at = 0;
    while (at < bytes.size()) {
        size_t end = bytes.find("\r\n", at);
        end = end == std::string::npos ? bytes.size() : end + 2;
        DWORD written = 0;
        WriteFile(file, bytes.data() + at, static_cast<DWORD>(end - at), &written, nullptr);
        at = end;
    }
    CloseHandle(file);
    return bench::NowMs() - start;
}

}  // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    const std::wstring folder = std::wstring(temp) + L"pbexchange-bench\\";
    CreateDirectoryW(folder.c_str(), nullptr);
    const std::wstring input = folder + L"in.csv";
    if (!WriteWhole(input, ImportFile())) {
        std::printf("cannot write %ls\n", input.c_str());
        return 1;
    }
    std::vector<double> imports, importFloors, exports, exportFloors, exportFiles;
    for (int run = 0; run < runs; ++run) {
        const std::wstring book = folder + L"book.xpb";
        const std::wstring floorBook = folder + L"floor.xpb";
        const std::wstring output = folder + L"out.csv";
        DeleteFileW(output.c_str());
        importFloors.push_back(AddsThroughStore(floorBook));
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
        {
            RunningEditor editor(book);
            if (!editor.Ready()) {
                std::printf("the editor did not come up\n");
                return 1;
            }
            imports.push_back(editor.RunDialog(ID_BOOK_IMPORT, L"Import", input));
            double fileReady = -1.0;
            exports.push_back(editor.RunDialog(ID_BOOK_EXPORT, L"Export", output, output, &fileReady));
            exportFiles.push_back(fileReady);
        }
        const std::string written = ReadWhole(output);
        if (imports.back() < 0 || exports.back() < 0 || written.empty()) {
            std::printf(
                "run %d failed: import %.0f, export %.0f (negative: no dialog, or it stayed open), %zu bytes written\n",
                run, imports.back(), exports.back(), written.size());
            return 1;
        }
        exportFloors.push_back(WriteRecordByRecord(folder + L"floor.csv", written));
    }
    const auto report = [](const char* what, const std::vector<double>& measured, const std::vector<double>& floor) {
        const double m = bench::Median(measured);
        const double f = bench::Median(floor);
        std::printf("%-44s median %8.1f ms   floor %8.1f ms   ratio %.2f (target <= 1.20)\n", what, m, f,
                    f > 0 ? m / f : 0.0);
    };
    std::printf("%d runs, %d records\n", runs, kRecords);
    report("import of 1000 records (editor, OK -> closed)", imports, importFloors);
    report("export of 1000 entries (editor, OK -> closed)", exports, exportFloors);
    report("  of which OK -> file in place", exportFiles, exportFloors);
    return 0;
}
