#include "ThemeLibrary.h"

#include "RuntimeLink.h"

ThemeLibrary::ThemeLibrary()
{
    // Kept loaded for the process: theme data opened through it may live until the last window goes.
    HMODULE module = ::LoadLibraryW(L"UxTheme.dll");
    if (!module)
        return;
    m_isAppThemed = GetProc<decltype(m_isAppThemed)>(module, "IsAppThemed");
    m_isThemeActive = GetProc<decltype(m_isThemeActive)>(module, "IsThemeActive");
    m_open = GetProc<decltype(m_open)>(module, "OpenThemeData");
    m_partSize = GetProc<decltype(m_partSize)>(module, "GetThemePartSize");
    m_draw = GetProc<decltype(m_draw)>(module, "DrawThemeBackground");
    m_close = GetProc<decltype(m_close)>(module, "CloseThemeData");
}

const ThemeLibrary& ThemeLibrary::Get()
{
    // Made once, on the first call (thread-safe), and never destroyed.
    static const ThemeLibrary* library = new ThemeLibrary;
    return *library;
}
