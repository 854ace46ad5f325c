#pragma once
// What the benchmarks share: where they run from, a millisecond clock, the summaries they print, books made
// with pbtool, and the editor's windows found from another process.
#include <windows.h>
#include <algorithm>
#include <string>
#include <vector>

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
// book ("format: ...", "entry: ...", ...). The description file beside the book is removed afterwards.
// True when pbtool succeeded.
inline bool MakeBookWithPbtool(const std::wstring& path, const std::string& description)
{
    const std::wstring descriptionPath = path + L".txt";
    HANDLE file = CreateFileW(descriptionPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    WriteFile(file, description.data(), static_cast<DWORD>(description.size()), &written, nullptr);
    CloseHandle(file);
    std::wstring command = L"\"" + ExeFolder() + L"pbtool.exe\" make \"" + path + L"\" \"" + descriptionPath + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &startup,
                        &process))
        return false;
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 1;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    DeleteFileW(descriptionPath.c_str());
    return code == 0;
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

}  // namespace bench
