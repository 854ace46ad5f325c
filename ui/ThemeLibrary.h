#pragma once
#include <windows.h>
#include <uxtheme.h>

// The visual-styles library (UxTheme.dll), loaded once for the process at first use and kept until it
// ends, with the entry points the program's owner-drawn controls use. The library is optional: a missing
// library or entry point answers as a failure (not themed, no theme data, E_FAIL), and the controls draw
// their classic frames.
class ThemeLibrary
{
public:
    static const ThemeLibrary& Get();

    bool IsAppThemed() const { return m_isAppThemed && m_isAppThemed(); }
    // Visual styles in use for this program: it is themed and a theme is active.
    bool IsThemeInUse() const { return IsAppThemed() && m_isThemeActive && m_isThemeActive(); }
    // True when theme data can be opened, drawn with and closed.
    bool CanDraw() const { return m_open && m_draw && m_close; }
    HTHEME Open(HWND window, const wchar_t* classes) const { return m_open ? m_open(window, classes) : nullptr; }
    HRESULT PartSize(HTHEME theme, HDC dc, int part, int state, SIZE* size) const
    {
        return m_partSize ? m_partSize(theme, dc, part, state, nullptr, TS_DRAW, size) : E_FAIL;
    }
    HRESULT Draw(HTHEME theme, HDC dc, int part, int state, const RECT* rect) const
    {
        return m_draw ? m_draw(theme, dc, part, state, rect, nullptr) : E_FAIL;
    }
    // Closes theme (null is ignored).
    void Close(HTHEME theme) const
    {
        if (m_close && theme)
            m_close(theme);
    }

private:
    ThemeLibrary();

    BOOL(WINAPI* m_isAppThemed)() = nullptr;
    BOOL(WINAPI* m_isThemeActive)() = nullptr;
    HTHEME(WINAPI* m_open)(HWND, LPCWSTR) = nullptr;
    HRESULT(WINAPI* m_partSize)(HTHEME, HDC, int, int, LPCRECT, THEMESIZE, SIZE*) = nullptr;
    HRESULT(WINAPI* m_draw)(HTHEME, HDC, int, int, LPCRECT, LPCRECT) = nullptr;
    HRESULT(WINAPI* m_close)(HTHEME) = nullptr;
};
