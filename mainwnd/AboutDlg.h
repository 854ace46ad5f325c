#pragma once
#include <windows.h>

// The About box: the program's picture with its name in large white letters over it, the version, a
// rights line and a trademark notice, and one button. Modal, template 100 (32795 right to left). Only the
// button, Enter and the close box end it; Escape does not.
//
// The box keeps a small record of GDI handles (picture and three fonts) in its window's user data from
// WM_INITDIALOG until it closes; fonts are made when the statics are first painted.
class CAboutDlg
{
public:
    // The build's version text, shown after the version label, and the years put into the rights line.
    static constexpr const wchar_t* kVersionText = PB_VERSION_WTEXT;   // the project version (CMakeLists.txt)
    static constexpr const wchar_t* kRightsYears = L"2024-2026";

    // Runs the box modally, owned by owner. Returns IDOK, or -1 when the box cannot be created.
    static INT_PTR Run(HWND owner, bool rightToLeft);
    static INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

    // Handles kept while the box shows; each null until made. Owned: deleted when the box closes.
    struct Handles
    {
        HBITMAP picture = nullptr;
        HFONT nameFont = nullptr;       // Arial 24 pt bold, static 135
        HFONT versionFont = nullptr;    // Arial 10 pt bold, static 1286
        HFONT textFont = nullptr;       // Arial 9 pt, every other static
        ~Handles();
    };

    // An "Arial" font of the given size in points and weight for the device context's vertical resolution.
    static HFONT CreateArialFont(HDC dc, int points, int weight);

private:
    static void OnInitDialog(HWND dialog);
    static INT_PTR OnCtlColorStatic(HWND dialog, HDC dc, HWND control);
    static void Close(HWND dialog);
};
