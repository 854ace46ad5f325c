/*
 * Gives the import/export tests raw file access, a sorted text view of a book's entries, a dialog
 * export without a window, and Python runs on the host. A Python run wraps the script, saves it as
 * UTF-8 in the temp folder, starts it through Wine and polls a marker file for the result.
 * ReadBytes serves both the tests and that polling, so its "<missing>" answer is part of the
 * protocol. The script and marker paths are the same for each run, so runs must not overlap.
 */
#include "ExchangeTestSupport.h"
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include "CPhonebook.h"
#include "ImportExportDlg.h"

namespace exchangetest {

// Replaces an existing file. A failed ASSERT returns from this function only; the calling test
// goes on unless it checks for the failure itself.
void WriteBytes(const std::wstring& path, const std::string& bytes)
{
    HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    // With empty bytes the write is skipped and written stays 0, which still matches the size
    // checked below.
    if (!bytes.empty())
        ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    ::CloseHandle(file);
    ASSERT_EQ(written, bytes.size());
}

std::string ReadBytes(const std::wstring& path)
{
    // Sharing write access lets a file be read while its writer still has it open, as can happen
    // with the marker.
    HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    // Stands for any failure to open, not just an absent file; an empty file gives an empty string
    // instead.
    if (file == INVALID_HANDLE_VALUE)
        return "<missing>";
    std::string bytes;
    char buffer[65536];
    DWORD read = 0;
    while (::ReadFile(file, buffer, sizeof(buffer), &read, nullptr) && read > 0)
        bytes.append(buffer, read);
    ::CloseHandle(file);
    return bytes;
}

std::vector<std::wstring> BookEntries(CPhonebook& model)
{
    // Both search texts are cleared before the refresh, so that a filter left by a test does not
    // hide entries.
    model.SetSearchText(CPString());
    model.GetDB().SetSearchText(CPString());
    model.Refresh(true);
    std::vector<std::wstring> entries;
    for (int row = 0; row < model.GetRowCount(); ++row) {
        if (!model.IsEntryRow(row))
            continue;
        std::wstring line = model.GetName(row).GetString();
        // Empty columns keep their bar, so positions stay fixed: a Bob with only a fax number
        // gives "Bob|040 2||||".
        for (const CPString& text : {model.GetFaxNumber(row), model.GetOrganization(row), model.GetPhoneNumber(row),
                                     model.GetEmailAddress(row), model.GetMailbox(row)}) {
            line += L"|";
            line += text.GetString();
        }
        entries.push_back(line);
    }
    std::sort(entries.begin(), entries.end());
    return entries;
}

bool ExportBook(CPhonebook& model, const std::wstring& path, const DelimitedTextOptions& options)
{
    CImportExportDlg dialog;
    dialog.SetPhonebook(&model);
    dialog.SetMode(CImportExportDlg::ExportMode);
    return dialog.ExportDelimitedText(path.c_str(), options);
}

namespace {

// Wine's own translation of a Windows path into the host's path.
std::string UnixPath(const std::wstring& path)
{
    using Function = char*(CDECL*)(LPCWSTR);
    // Looked up at run time because only Wine's kernel32 exports it; elsewhere the pointer is null
    // and the path comes back empty.
    static auto function = reinterpret_cast<Function>(
        reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (!function)
        return std::string();
    char* unix = function(path.c_str());
    if (!unix)
        return std::string();
    std::string result(unix);
    ::HeapFree(::GetProcessHeap(), 0, unix);
    return result;
}

// Turns each byte into one character without decoding, so it suits ASCII paths only.
std::wstring Widen(const std::string& text)
{
    return std::wstring(text.begin(), text.end());
}

// Starts the host's python3 on the script through Wine's start /unix (a Unix program is not started by
// CreateProcessW itself), and waits for the marker file the script writes last: start does not wait for
// a Unix program. The script's exit code (0 when it ran through), or -1 when no marker came within timeoutMs.
int RunScript(const std::wstring& scriptPath, const std::vector<std::wstring>& arguments, DWORD timeoutMs)
{
    // A marker left by an earlier run would be taken for this run's result, so it is deleted
    // before the start.
    const std::wstring marker = scriptPath + L".done";
    ::DeleteFileW(marker.c_str());
    wchar_t system[MAX_PATH] = {};
    ::GetSystemDirectoryW(system, MAX_PATH);
    const std::wstring application = std::wstring(system) + L"\\start.exe";
    std::wstring line = L"start.exe /unix /usr/bin/python3 \"" + Widen(UnixPath(scriptPath)) + L"\"";
    for (const std::wstring& argument : arguments)
        line += L" \"" + Widen(UnixPath(argument)) + L"\"";
    line += L" \"" + Widen(UnixPath(marker)) + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    // CreateProcessW may modify its command line, hence the writable buffer.
    if (!::CreateProcessW(application.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                          &process))
        return -1;
    ::WaitForSingleObject(process.hProcess, timeoutMs);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    // The default 30000 ms gives 3000 polls 10 ms apart. This comes on top of the wait for
    // start.exe above, which has its own timeoutMs.
    for (DWORD waited = 0; waited < timeoutMs / 10; ++waited) {
        const std::string code = ReadBytes(marker);
        // An empty marker has been opened by the script but not yet written, so polling goes on.
        if (code != "<missing>" && !code.empty()) {
            ::DeleteFileW(marker.c_str());
            return std::atoi(code.c_str());
        }
        ::Sleep(10);
    }
    return -1;
}

// The script wrapped so that it writes its exit code into the marker (the last argument) when it ends.
std::wstring Wrapped(const std::wstring& script)
{
    std::wstring body;
    // Each line must be indented to sit inside the try block: "a\nb" becomes "a\n    b". Lines
    // within a multi-line string literal are shifted too.
    for (wchar_t c : script) {
        body += c;
        if (c == L'\n')
            body += L"    ";
    }
    // Popping the marker leaves the script just its own arguments. The code turns 0 only after the
    // last line, so an exception or any sys.exit reports 1; a syntax error writes no marker and
    // ends in -1.
    return L"import sys\n_marker = sys.argv.pop()\n_code = 1\ntry:\n    " + body +
           L"\n    _code = 0\nfinally:\n    open(_marker, 'w').write(str(_code))\n";
}

int RunWrapped(const std::wstring& script, const std::vector<std::wstring>& arguments, DWORD timeoutMs = 30000)
{
    wchar_t folder[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, folder);
    const std::wstring scriptPath = std::wstring(folder) + L"pbexchange-script.py";
    const std::wstring text = Wrapped(script);
    // With length -1 the size includes the terminating null, so the string is made one shorter:
    // "pass" alone would give 5 and keep 4.
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<size_t>(size > 0 ? size - 1 : 0), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, bytes.data(), size, nullptr, nullptr);
    WriteBytes(scriptPath, bytes);
    const int code = RunScript(scriptPath, arguments, timeoutMs);
    ::DeleteFileW(scriptPath.c_str());
    return code;
}

}  // namespace

bool PythonAvailable()
{
    // Probed once per process, so a host without Python costs the timeout only the first time.
    static const int available = RunWrapped(L"pass", {}) == 0 ? 1 : 0;
    return available == 1;
}

int RunPython(const std::wstring& script, const std::vector<std::wstring>& arguments, DWORD timeoutMs)
{
    return RunWrapped(script, arguments, timeoutMs);
}

}  // namespace exchangetest
