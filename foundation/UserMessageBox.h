#pragma once
#include <windows.h>

// The system message box through which the program tells the user something, in one place:
// - it plays the sound of its icon first (MB_ICONWARNING, MB_ICONERROR, ...; none without an icon) unless
//   beep is false (for a caller that has already sounded it);
// - in a right-to-left language (the loaded text library says so) its text reads right to left, aligned to
//   the right (MB_RTLREADING | MB_RIGHT);
// - names, numbers and paths that the text library's formats isolate keep their own reading order in every
//   renderer (isolates become embeddings, see BidiText.h);
// - it is created under the manifest's activation context, as every window of the program is.
// title null gives the system's caption ("Error"). Returns the button chosen (IDOK, IDYES, ...), 0 when the
// box could not be shown.
int UserMessageBox(HWND owner, const wchar_t* title, const wchar_t* text, UINT style, bool beep = true);

// For tests: the function that shows the box (MessageBoxW unless replaced). Returns the previous one; null
// puts MessageBoxW back.
using MessageBoxFunction = int(WINAPI*)(HWND owner, const wchar_t* text, const wchar_t* title, UINT style);
MessageBoxFunction SetMessageBoxFunctionForTesting(MessageBoxFunction function);
