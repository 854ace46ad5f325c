#pragma once
#include <windows.h>

#include <string>

namespace pbtest {

// Runs pbtool.exe from folder (ending in a separator) with arguments, its standard output written to
// outputPath when given. True when it ended with exit code 0 within a minute.
inline bool RunPbtool(const std::wstring& folder, const std::wstring& arguments, const wchar_t* outputPath)
{
    std::wstring command = L"\"" + folder + L"pbtool.exe\" " + arguments;
    SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
    HANDLE output = outputPath ? CreateFileW(outputPath, GENERIC_WRITE, 0, &inherit, CREATE_ALWAYS, 0, nullptr)
                               : INVALID_HANDLE_VALUE;
    if (outputPath && output == INVALID_HANDLE_VALUE)
        return false;
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    if (outputPath) {
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdOutput = output;
        startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
        startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    }
    PROCESS_INFORMATION process{};
    const BOOL started = CreateProcessW(nullptr, command.data(), nullptr, nullptr, outputPath != nullptr,
                                        CREATE_NO_WINDOW, nullptr, nullptr, &startup, &process);
    if (output != INVALID_HANDLE_VALUE)
        CloseHandle(output);
    if (!started)
        return false;
    DWORD code = 1;
    if (WaitForSingleObject(process.hProcess, 60000) == WAIT_OBJECT_0)
        GetExitCodeProcess(process.hProcess, &code);
    else
        TerminateProcess(process.hProcess, 1);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return code == 0;
}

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
    const bool made = RunPbtool(folder, L"make \"" + path + L"\" \"" + descriptionPath + L"\"", nullptr);
    DeleteFileW(descriptionPath.c_str());
    return made;
}

// pbtool's description of the book at path (pbtool dump), with pbtool.exe from folder; empty when it failed.
inline std::string DescribeBookWithPbtool(const std::wstring& folder, const std::wstring& path)
{
    const std::wstring outputPath = path + L".dump.txt";
    std::string text;
    if (RunPbtool(folder, L"dump \"" + path + L"\"", outputPath.c_str())) {
        HANDLE file =
            CreateFileW(outputPath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            char buffer[4096];
            DWORD read = 0;
            while (ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read > 0)
                text.append(buffer, read);
            CloseHandle(file);
        }
    }
    DeleteFileW(outputPath.c_str());
    return text;
}

}  // namespace pbtest
