#pragma once
#include <windows.h>
#include "UtilExport.h"

// Small system services. LoadModule keeps the module so that UnloadModule (or destruction) frees it.
class P2UTIL_API OperatingSystem
{
public:
    OperatingSystem();
    ~OperatingSystem();
    OperatingSystem(const OperatingSystem&) = delete;
    OperatingSystem& operator=(const OperatingSystem&) = delete;

    static bool FileExists(const wchar_t* path);         // an existing file, not a folder
    HMODULE LoadModule(const wchar_t* path, bool flag);  // null when it cannot be loaded; flag always false
    void UnloadModule();
    static bool IsUiThemeEnabled();  // visual styles active for this application

private:
    HMODULE m_module;
};
