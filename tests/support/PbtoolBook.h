#pragma once
#include <windows.h>

#include <string>

namespace pbtest {

// Makes the book at path with pbtool.exe from folder (ending in a separator) out of description, pbtool's
// text form of a book ("format: ...", "entry: ...", ...), written beside the book and removed afterwards.
// True when pbtool succeeded within a minute.
inline bool MakeBookWithPbtool(const std::wstring& folder, const std::wstring& path, const std::string& description)
{
    const std::wstring descriptionPath = path + L".txt";
    HANDLE file = CreateFileW(descriptionPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    const bool whole = WriteFile(file, description.data(), static_cast<DWORD>(description.size()), &written, nullptr) &&
                       written == description.size();
    CloseHandle(file);
    if (!whole)
        return false;
    std::wstring command = L"\"" + folder + L"pbtool.exe\" make \"" + path + L"\" \"" + descriptionPath + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &startup,
                        &process))
        return false;
    DWORD code = 1;
    if (WaitForSingleObject(process.hProcess, 60000) == WAIT_OBJECT_0)
        GetExitCodeProcess(process.hProcess, &code);
    else
        TerminateProcess(process.hProcess, 1);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    DeleteFileW(descriptionPath.c_str());
    return code == 0;
}

}  // namespace pbtest
