// Memory over many book switches: the main window (template 103) opens one book after another, as a user
// dropping books on it does, cycling through distinct books (each its own file). Prints the process's
// working set and private bytes after the first round of books (the floor) and every 100 switches, then
// the growth from the floor to the end. Usage: switch_bench.exe [switches] [books] [entries per book]
#include <windows.h>
#include <psapi.h>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include "BenchSupport.h"
#include "PhoneBookDlg.h"
#include "PhonebookDB.h"
#include "TextResourceLoader.h"

namespace {

// Handles what is already queued for this thread and returns as soon as the queue is empty, so
// work the dialog posted to itself is done before the memory is read. It does not wait for
// messages that arrive later.
void Pump()
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

struct Memory
{
    double workingSetMb;
    double privateMb;
};

// PrivateUsage exists only in the extended structure, hence the larger cb and the cast. If the
// call fails, the zeroed counters give 0 for both figures. 52428800 bytes come out as 50.0 MB.
Memory Measure()
{
    PROCESS_MEMORY_COUNTERS_EX counters{};
    counters.cb = sizeof(counters);
    GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters), sizeof(counters));
    return {counters.WorkingSetSize / 1048576.0, counters.PrivateUsage / 1048576.0};
}

bool MakeBook(const std::wstring& path, int entries)
{
    PhonebookDB db;
    db.FindStoreLibrary();
    if (!db.Create(path.c_str()))
        return false;
    std::unique_ptr<PbeBuffer> pbe = db.CreatePbe();
    for (int i = 0; pbe && i < entries; ++i) {
        pbe->Clear();
        wchar_t name[48], fax[32];
        swprintf(name, 48, L"Person %05d", i);
        // 7919 shares no factor with 10000000, so the numbers differ between entries and do not
        // rise in name order throughout: entry 2 gets 0015838, entry 1263 wraps round to 0001697.
        swprintf(fax, 32, L"+49 30 %07d", i * 7919 % 10000000);
        pbe->SetName(name);
        pbe->SetFaxNumber(fax);
        pbe->SetExtra(PbeBuffer::Organization, L"Switching benchmark");
        if (db.AddEntry(*pbe, false) != 0)
            return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    const int switches = argc > 1 ? std::atoi(argv[1]) : 1000;
    const int books = argc > 2 ? std::atoi(argv[2]) : 200;
    const int entries = argc > 3 ? std::atoi(argv[3]) : 300;
    // Unbuffered, so each row shows at once even when the output goes to a file or a pipe.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    TextResourceLoader::Initialize(bench::EnglishTextLibrary().c_str(), false);

    // Distinct files with the same contents: one book made, then copied.
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    const std::wstring folder = std::wstring(temp) + L"pb-switch-bench\\";
    CreateDirectoryW(folder.c_str(), nullptr);
    const std::wstring first = folder + L"book-0.xpb";
    // A book left by an earlier run that ended early must not be there when the new one is
    // created.
    DeleteFileW(first.c_str());
    if (!MakeBook(first, entries)) {
        std::fprintf(stderr, "cannot make the book\n");
        return 1;
    }
    std::vector<std::wstring> paths{first};
    for (int b = 1; b < books; ++b) {
        paths.push_back(folder + L"book-" + std::to_wstring(b) + L".xpb");
        CopyFileW(first.c_str(), paths.back().c_str(), FALSE);
    }

    HWND owner = CreateWindowExW(0, L"STATIC", L"", WS_OVERLAPPEDWINDOW, 0, 0, 0, 0, nullptr, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
    CPhoneBookDlg dialog;
    HWND window = dialog.Create(owner);
    if (!window) {
        std::fprintf(stderr, "cannot create the main window\n");
        return 1;
    }
    ShowWindow(window, SW_SHOW);
    Pump();

    std::printf("%d switches over %d books of %d entries\n", switches, books, entries);
    std::printf("%10s %16s %16s\n", "switches", "working set MB", "private MB");
    Memory floor{};
    Memory last{};
    for (int i = 1; i <= switches; ++i) {
        // Switch 1 opens book 0; with 200 books, switch 201 opens book 0 again. The first path is
        // in the list whatever the arguments say, so the remainder is never taken by zero.
        if (!dialog.OpenBook(paths[static_cast<size_t>(i - 1) % paths.size()].c_str())) {
            std::fprintf(stderr, "switch %d: the book did not open\n", i);
            return 1;
        }
        Pump();
        // The end of the first round is measured even off the hundreds: 250 books add a row at
        // switch 250, which becomes the floor.
        if (i == books || (i % 100 == 0) || i == switches) {
            last = Measure();
            if (i == books || (floor.workingSetMb == 0 && i >= books))
                floor = last;
            std::printf("%10d %16.1f %16.1f\n", i, last.workingSetMb, last.privateMb);
        }
    }
    // With fewer switches than books the first round never ends; the last measurement is then the
    // floor and the growth prints as +0.0.
    if (floor.workingSetMb == 0)
        floor = last;
    std::printf("growth after the first round of books: working set %+.1f MB, private %+.1f MB\n",
                last.workingSetMb - floor.workingSetMb, last.privateMb - floor.privateMb);

    DestroyWindow(window);
    DestroyWindow(owner);
    for (const std::wstring& path : paths)
        DeleteFileW(path.c_str());
    // Removes only an empty folder, so the books have to be deleted first.
    RemoveDirectoryW(folder.c_str());
    return 0;
}
