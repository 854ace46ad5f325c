/*
 * Wraps a few Windows services: testing for a file, holding one loaded module, and asking whether
 * visual styles are on. Only the module is state; LoadModule and the destructor both release it
 * through UnloadModule.
 */
#include "OperatingSystem.h"

OperatingSystem::OperatingSystem() : m_module(nullptr) {}

OperatingSystem::~OperatingSystem()
{
    UnloadModule();
}

bool OperatingSystem::FileExists(const wchar_t* path)
{
    if (!path || !*path)
        return false;
    DWORD attributes = GetFileAttributesW(path);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

HMODULE OperatingSystem::LoadModule(const wchar_t* path, bool /*flag*/)
{
    // The earlier module goes first, even if the new path is empty or fails to load.
    UnloadModule();
    if (!path || !*path)
        return nullptr;
    DWORD oldMode = 0;
    // Keeps Windows from showing an error box on a failed load; the thread's earlier mode is
    // restored below.
    SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &oldMode);
    // A full path: the module's own folder is searched for what it depends on.
    m_module = LoadLibraryExW(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    SetThreadErrorMode(oldMode, nullptr);
    return m_module;
}

void OperatingSystem::UnloadModule()
{
    if (m_module) {
        FreeLibrary(m_module);
        m_module = nullptr;
    }
}

bool OperatingSystem::IsUiThemeEnabled()
{
    // The visual-styles library is optional: no library means classic drawing.
    HMODULE theme = LoadLibraryExW(L"uxtheme.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (!theme)
        theme = LoadLibraryW(L"uxtheme.dll");
    if (!theme)
        return false;
    using BoolFn = BOOL(WINAPI*)();
    auto isAppThemed = reinterpret_cast<BoolFn>(reinterpret_cast<void*>(GetProcAddress(theme, "IsAppThemed")));
    auto isThemeActive = reinterpret_cast<BoolFn>(reinterpret_cast<void*>(GetProcAddress(theme, "IsThemeActive")));
    bool enabled = isAppThemed && isThemeActive && isAppThemed() && isThemeActive();
    // The function pointers are valid only while the library is loaded, so it is released after
    // the calls.
    FreeLibrary(theme);
    return enabled;
}
