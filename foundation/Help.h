#pragma once
#include <windows.h>

#include "CPString.h"

// Online help: named topics opened through the shell with the process's help path (ProcessState).

// Opens the help topic. A help path that contains "http:" while the user cannot reach the Internet gives
// the warning "no Internet" (texts 1768 and 1312) instead. A target longer than the shell can take
// (HelpTargetFitsShell) opens nothing and gives the warning "help location too long" (texts 4617 and 1312).
// Nothing is reported when the shell cannot open the topic, or when there is no help path.
void ShowHelpTopic(const wchar_t* topic);

// The text that help hands to the shell: helpPath with topic in place of its first "%s". Every other
// character of the help path, a percent sign included, is taken as it stands: the help path comes from the
// command line or the registry and is never used as a printf format. Without "%s" it is helpPath itself.
CPString FormatHelpTarget(const CPString& helpPath, const CPString& topic);

// Whether the shell can be handed target: a path (a drive path, a UNC path or a relative one) shorter than
// MAX_PATH; a file: address whose path is shorter than MAX_PATH; any other address (a scheme of two or
// more letters and a colon) of at most 1787 characters (2048 - MAX_PATH, terminator included: room for the
// handler's path in the shell's command line; below the URL limit of 2083). Longer targets overrun the
// shell's fixed buffers.
bool HelpTargetFitsShell(const CPString& target);

// The help path of the pages that ship beside the program, for when neither -h nor the registry gives
// one: a file: address of <program folder>Help\<language>\%s.htm, where <language> is the language of
// the loaded text library (or the user's interface language when none is loaded) when that folder holds
// index.htm, else en-US. Empty when neither folder holds index.htm. programFolder ends with a backslash.
CPString DefaultHelpPath(const CPString& programFolder);

// Sets the process's help path to DefaultHelpPath of the program's folder when it is blank; called at start
// once the text library is loaded.
void UseShippedHelpWhenNoneGiven();

// The file: address of a folder path (drive or UNC), with a trailing slash: backslashes become slashes,
// and the characters that would end or change the address (blanks, %, #, ?, control characters) are
// escaped as %XX, so the address holds no "%s" of its own.
CPString FileAddressOfFolder(const CPString& folder);

// The shell call help makes (ShellExecuteW by default). Tests put their own in place; returns the one it
// replaces. Null restores ShellExecuteW.
using ShellExecuteFunction = HINSTANCE(WINAPI*)(HWND, LPCWSTR, LPCWSTR, LPCWSTR, LPCWSTR, INT);
ShellExecuteFunction SetHelpShellExecute(ShellExecuteFunction function);
