// mainwnd_fixture.exe: what the end-to-end journeys need besides the store's own tool (pbtool, which makes
// and lists their books).
//   mainwnd_fixture sample ENTRIES GROUPS [old]      prints the description of the tests' sample book
//                                                    (current format unless "old") for `pbtool make`
//   mainwnd_fixture run EXE [ARG ...]                runs EXE with a command line in which every value after an
//                                                    option (-f, -p, ...) is in double quotes, as the editor's
//                                                    options need (wine itself would escape such quotes);
//                                                    waits for it and exits with its exit code
//   mainwnd_fixture clipboard                        prints the clipboard's text (UTF-8)
//   mainwnd_fixture add-printer NAME PORT PPD        installs a printer of the system's PostScript driver with
//                                                    that device description, printing to PORT (a file path
//                                                    of the host, e.g. /tmp/out.ps), as the default printer;
//                                                    an existing printer of that name is replaced
//   mainwnd_fixture inspect TITLE                    prints the visible top-level window of that title: its
//                                                    place ("window X Y W H", screen pixels), its controls
//                                                    ("control ID CLASS enabled visible X Y W H TEXT") and
//                                                    the rows of its list views ("row ID N CELL0|CELL1"), UTF-8
// Exit code 0 on success; 1 with a sentence on the error output otherwise.
#include <windows.h>
#include <commctrl.h>
#include <winspool.h>

#include <cstdio>
#include <cwchar>
#include <string>

#include "BookFixture.h"

namespace {

std::string Utf8(const std::wstring& text)
{
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string out(n > 0 ? n - 1 : 0, '\0');
    if (n > 1)
        WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, out.data(), n, nullptr, nullptr);
    return out;
}

struct Search
{
    const wchar_t* title;
    HWND found;
};

// The cells 0 and 1 of every row of a list view in another process, read through memory of that process.
void PrintRows(HWND list, int id)
{
    DWORD processId = 0;
    GetWindowThreadProcessId(list, &processId);
    HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, processId);
    if (!process)
        return;
    constexpr int kChars = 128;
    const SIZE_T size = sizeof(LVITEMW) + kChars * sizeof(wchar_t);
    auto* remote = static_cast<char*>(VirtualAllocEx(process, nullptr, size, MEM_COMMIT, PAGE_READWRITE));
    DWORD_PTR count = 0;
    if (!SendMessageTimeoutW(list, LVM_GETITEMCOUNT, 0, 0, SMTO_ABORTIFHUNG, 5000, &count))
        count = 0;
    const int rows = static_cast<int>(count);
    for (int row = 0; remote && row < rows; ++row) {
        std::wstring line;
        for (int column = 0; column < 2; ++column) {
            LVITEMW item{};
            item.iSubItem = column;
            item.cchTextMax = kChars;
            item.pszText = reinterpret_cast<wchar_t*>(remote + sizeof(LVITEMW));
            wchar_t empty = 0;
            WriteProcessMemory(process, remote, &item, sizeof item, nullptr);
            WriteProcessMemory(process, remote + sizeof(LVITEMW), &empty, sizeof empty, nullptr);
            DWORD_PTR ignored = 0;
            SendMessageTimeoutW(list, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(remote), SMTO_ABORTIFHUNG, 5000,
                                &ignored);
            wchar_t text[kChars] = {};
            ReadProcessMemory(process, remote + sizeof(LVITEMW), text, sizeof text - sizeof(wchar_t), nullptr);
            line += (column ? L"|" : L"") + std::wstring(text);
        }
        DWORD_PTR state = 0;
        SendMessageTimeoutW(list, LVM_GETITEMSTATE, row, LVIS_SELECTED, SMTO_ABORTIFHUNG, 5000, &state);
        const bool selected = state != 0;
        std::printf("row %d %d%s %s\n", id, row, selected ? "*" : "", Utf8(line).c_str());
    }
    if (remote)
        VirtualFreeEx(process, remote, 0, MEM_RELEASE);
    CloseHandle(process);
}

// A window's title matches TITLE when it is TITLE, or a file name followed by " - " and TITLE (the main
// window names its book before its own name).
bool TitleMatches(const wchar_t* text, const wchar_t* title)
{
    if (std::wcscmp(text, title) == 0)
        return true;
    const std::wstring suffix = std::wstring(L" - ") + title;
    const size_t length = std::wcslen(text);
    return length > suffix.size() && std::wcscmp(text + length - suffix.size(), suffix.c_str()) == 0;
}

int Inspect(const wchar_t* title)
{
    Search search{title, nullptr};
    EnumWindows(
        [](HWND window, LPARAM context) -> BOOL {
            auto* s = reinterpret_cast<Search*>(context);
            wchar_t text[256] = {};
            GetWindowTextW(window, text, 256);
            if (IsWindowVisible(window) && TitleMatches(text, s->title)) {
                s->found = window;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    if (!search.found) {
        std::fwprintf(stderr, L"no visible window titled \"%ls\"\n", title);
        return 1;
    }
    RECT rect{};
    GetWindowRect(search.found, &rect);
    std::printf("window %ld %ld %ld %ld\n", rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    wchar_t fullTitle[256] = {};
    GetWindowTextW(search.found, fullTitle, 256);
    std::printf("title %s\n", Utf8(fullTitle).c_str());
    for (HWND child = GetWindow(search.found, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        wchar_t className[64] = {}, text[512] = {};
        GetClassNameW(child, className, 64);
        // WM_GETTEXT crosses processes (GetWindowTextW would not read another program's edit field).
        DWORD_PTR ignored = 0;
        SendMessageTimeoutW(child, WM_GETTEXT, 512, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 5000, &ignored);
        const int id = GetDlgCtrlID(child);
        RECT place{};
        GetWindowRect(child, &place);
        std::printf("control %d %s %d %d %ld %ld %ld %ld %s\n", id, Utf8(className).c_str(),
                    IsWindowEnabled(child) ? 1 : 0, IsWindowVisible(child) ? 1 : 0, place.left, place.top,
                    place.right - place.left, place.bottom - place.top, Utf8(text).c_str());
        if (std::wcscmp(className, L"SysListView32") == 0)
            PrintRows(child, id);
    }
    return 0;
}

}  // namespace

// The clipboard's text (CF_UNICODETEXT) as UTF-8 on standard output; exit 1 when it holds none.
int PrintClipboard()
{
    if (!OpenClipboard(nullptr))
        return 1;
    int code = 1;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* text = static_cast<const wchar_t*>(GlobalLock(data))) {
            std::fwrite(Utf8(text).data(), 1, Utf8(text).size(), stdout);
            GlobalUnlock(data);
            code = 0;
        }
    }
    CloseClipboard();
    return code;
}

// A printer of the PostScript driver that comes with the system, writing to port, made the default.
int AddPrinter(const wchar_t* name, const wchar_t* port, const wchar_t* description)
{
    HANDLE existing = nullptr;
    PRINTER_DEFAULTSW access{nullptr, nullptr, PRINTER_ALL_ACCESS};
    if (OpenPrinterW(const_cast<wchar_t*>(name), &existing, &access)) {
        DeletePrinter(existing);
        ClosePrinter(existing);
    }
    DRIVER_INFO_3W driver{};
    driver.cVersion = 3;
    driver.pName = const_cast<wchar_t*>(name);
    driver.pDriverPath = const_cast<wchar_t*>(L"wineps.drv");
    driver.pConfigFile = const_cast<wchar_t*>(L"wineps.drv");
    driver.pDataFile = const_cast<wchar_t*>(description);
    driver.pDefaultDataType = const_cast<wchar_t*>(L"RAW");
    if (!AddPrinterDriverExW(nullptr, 3, reinterpret_cast<BYTE*>(&driver),
                             APD_COPY_NEW_FILES | APD_COPY_FROM_DIRECTORY)) {
        std::fwprintf(stderr, L"cannot add the printer driver (error %lu)\n", GetLastError());
        return 1;
    }
    PRINTER_INFO_2W printer{};
    printer.pPrinterName = const_cast<wchar_t*>(name);
    printer.pPortName = const_cast<wchar_t*>(port);
    printer.pDriverName = const_cast<wchar_t*>(name);
    printer.pPrintProcessor = const_cast<wchar_t*>(L"WinPrint");
    printer.pDatatype = const_cast<wchar_t*>(L"RAW");
    HANDLE added = AddPrinterW(nullptr, 2, reinterpret_cast<BYTE*>(&printer));
    if (!added) {
        std::fwprintf(stderr, L"cannot add the printer (error %lu)\n", GetLastError());
        return 1;
    }
    ClosePrinter(added);
    if (!SetDefaultPrinterW(name)) {
        std::fwprintf(stderr, L"cannot make the printer the default (error %lu)\n", GetLastError());
        return 1;
    }
    return 0;
}

int wmain(int argc, wchar_t** argv)
{
    if (argc >= 5 && std::wcscmp(argv[1], L"add-printer") == 0)
        return AddPrinter(argv[2], argv[3], argv[4]);
    if (argc >= 2 && std::wcscmp(argv[1], L"clipboard") == 0)
        return PrintClipboard();
    if (argc >= 4 && std::wcscmp(argv[1], L"sample") == 0) {
        const bool old = argc >= 5 && std::wcscmp(argv[4], L"old") == 0;
        const std::string text = Utf8(fixture::SampleBookText(_wtoi(argv[2]), _wtoi(argv[3]), !old));
        std::fwrite(text.data(), 1, text.size(), stdout);
        return 0;
    }
    // organisation BOOK NAME TEXT: another program changes an entry of a current-format book.
    if (argc >= 5 && std::wcscmp(argv[1], L"organisation") == 0) {
        const std::wstring error = fixture::SetOrganisation(argv[2], argv[3], argv[4]);
        if (!error.empty()) {
            std::fwprintf(stderr, L"%ls\n", error.c_str());
            return 1;
        }
        return 0;
    }
    if (argc >= 3 && std::wcscmp(argv[1], L"inspect") == 0)
        return Inspect(argv[2]);
    if (argc >= 3 && std::wcscmp(argv[1], L"run") == 0) {
        std::wstring line = L"\"" + std::wstring(argv[2]) + L"\"";
        for (int i = 3; i < argc; ++i) {
            std::wstring arg = argv[i];
            // A value cannot hold a double quote (the option rule ends it there): quotes given are dropped.
            std::erase(arg, L'"');
            const bool option = arg.size() == 2 && arg[0] == L'-';
            line += option ? L" " + arg : L" \"" + arg + L"\"";
        }
        STARTUPINFOW startup{sizeof(startup)};
        PROCESS_INFORMATION process{};
        if (!CreateProcessW(argv[2], line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
            std::fwprintf(stderr, L"cannot start %ls (error %lu)\n", argv[2], GetLastError());
            return 1;
        }
        WaitForSingleObject(process.hProcess, INFINITE);
        DWORD code = 1;
        GetExitCodeProcess(process.hProcess, &code);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
        return static_cast<int>(code);
    }
    std::fwprintf(
        stderr,
        L"usage: mainwnd_fixture sample ENTRIES GROUPS [old] | inspect TITLE | run EXE [ARG ...] | clipboard\n");
    return 1;
}
