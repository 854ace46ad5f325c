#pragma once
#include <windows.h>

#include "CPString.h"

// Online help: named topics opened through the shell with the process's help path (ProcessState).

// Opens the help topic. A help path that contains "http:" while the user cannot reach the Internet gives
// the warning "no Internet" (texts 1768 and 1312) instead. Nothing is reported when the shell cannot open
// the topic, or when there is no help path.
void ShowHelpTopic(const wchar_t* topic);

// The text that help hands to the shell: helpPath with topic in place of its first "%s". Every other
// character of the help path, a percent sign included, is taken as it stands: the help path comes from the
// command line or the registry and is never used as a printf format. Without "%s" it is helpPath itself.
CPString FormatHelpTarget(const CPString& helpPath, const CPString& topic);

// The shell call help makes (ShellExecuteW by default). Tests put their own in place; returns the one it
// replaces. Null restores ShellExecuteW.
using ShellExecuteFunction = HINSTANCE(WINAPI*)(HWND, LPCWSTR, LPCWSTR, LPCWSTR, LPCWSTR, INT);
ShellExecuteFunction SetHelpShellExecute(ShellExecuteFunction function);
