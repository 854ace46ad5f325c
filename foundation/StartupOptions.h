#pragma once
#include <windows.h>

#include "CPString.h"
#include "CommandLineOptions.h"
#include "ModuleFolder.h"

// The first things the program does at start: read the command-line options, read the help path, load
// the text library.

// Reads the options from commandLine, the narrow (ANSI) text that follows the program name (null is taken
// as empty). -t, -^, -n and -h are read only when -f has a non-empty value. Sets the process's help path:
// the -h value, or when that is blank the string value HelpPath of HKLM\Software\Pellam\PhoneBookAppHelpPath
// (empty when the key or value is missing or not a string); empty without -f.
CommandLineOptions ReadStartupOptions(const char* commandLine);
// The same from the wide (UTF-16) text that follows the program name, so that paths with characters
// outside the ANSI code page arrive whole. The program reads
// ReadWideStartupOptions(ArgumentsOf(GetCommandLineW())) at start.
CommandLineOptions ReadWideStartupOptions(const wchar_t* commandLine);

// The arguments of a whole command line: what follows the program name (quoted or not) and the blanks
// after it, by the rule WinMain's command line follows.
const wchar_t* ArgumentsOf(const wchar_t* commandLine);

// The value of option (two characters, such as L"-f") in commandLine: the text between the first two
// double quotes that follow the first occurrence of the option anywhere in the line, trimmed of white space.
// Empty when the option does not occur or fewer than two double quotes follow it. So every value must be
// quoted, and a value holds no double quote.
CPString GetOptionValue(const CPString& commandLine, const CPString& option);

// Loads the text library: without a printer name the one of the user's interface language under
// <program folder>\Pellam\Language Data\V5.0\<language>\p2txtL8.dll, else the one the utility library names
// for the printer. Both the process's text library (TextResourceLoader) and the text resource loader
// (ProcessState) get it. A missing or unusable library is not reported: texts then come back empty.
void LoadTextLibrary(const CPString& printerName);
