#pragma once
#include <windows.h>

#include "DialogBase.h"
#include "ScopedGdi.h"

// The About box: the program's picture with its name in large white letters over it, the version, a
// rights line and a trademark notice, and one button. Modal, template 100 (32795 right to left). Only the
// button, Enter and the close box end it; Escape does not.
//
// The box owns its picture and three fonts while it shows; fonts are made when the statics are first
// painted, and the statics let go of them before they are deleted.
class CAboutDlg : public CDialogBase
{
public:
    // The build's version text, shown after the version label, and the years put into the rights line.
    static constexpr const wchar_t* kVersionText = PB_VERSION_WTEXT;  // the project version (CMakeLists.txt)
    static constexpr const wchar_t* kRightsYears = L"2024-2026";

    // Runs the box modally, owned by owner. Returns IDOK, or -1 when the box cannot be created.
    static INT_PTR Run(HWND owner, bool rightToLeft);

    // An "Arial" font of the given size in points and weight for the device context's vertical resolution.
    static HFONT CreateArialFont(HDC dc, int points, int weight);
    // The program's picture scaled to cover the dialog's whole client area (null when it cannot be made).
    static HBITMAP CreateFillingPicture(HWND dialog);

private:
    CAboutDlg();
    INT_PTR OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnInitDialog() override;
    bool OnCommand(WORD id) override;
    INT_PTR OnCtlColorStatic(HDC dc, HWND control);
    void ReleaseControls();
    void Close();

    ScopedBitmap m_picture;
    ScopedFont m_nameFont;     // Arial 24 pt bold, static 135
    ScopedFont m_versionFont;  // Arial 10 pt bold, static 1286
    ScopedFont m_textFont;     // Arial 9 pt, every other static
};
