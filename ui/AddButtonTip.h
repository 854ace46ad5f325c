#pragma once
#include <windows.h>

// Gives a button a tooltip of its own: a topmost tooltip window owned by the button with one tool
// (toolId, the rectangle 1,1-25,25 of the button, at most 259 characters of text). Returns the tooltip
// window, or null when it cannot be created; the window is destroyed with the button.
// With tip (a window this function returned), the tool is added to that tooltip window instead, so that
// the buttons of one dialog share one window; tip is returned, or null when the tool cannot be added.
HWND AddButtonTip(HWND button, UINT toolId, const wchar_t* text, HWND tip = nullptr);
