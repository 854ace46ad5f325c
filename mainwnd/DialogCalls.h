#pragma once
#include <windows.h>

// The main window's way to make its dialogs: from the program's own module, by template id, under the
// program's manifest activation context (common controls 6).
namespace mainwnd {

// Runs a modal dialog; returns its result, or -1 when it cannot be created.
INT_PTR RunModalDialog(UINT templateId, HWND owner, DLGPROC procedure, LPARAM parameter);
// Creates a modeless dialog; null when it cannot be created.
HWND CreateModelessDialog(UINT templateId, HWND owner, DLGPROC procedure, LPARAM parameter);
// The template of a dialog: the right-to-left twin when rightToLeft is set.
inline UINT PickTemplate(UINT leftToRight, UINT rightToLeft, bool mirrored)
{
    return mirrored ? rightToLeft : leftToRight;
}

}  // namespace mainwnd
