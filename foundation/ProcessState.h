#pragma once
#include <windows.h>

#include "CPString.h"
#include "ResourceLoader.h"

// Process-wide state set at start and read by the rest of the program. UI thread only.
class ProcessState
{
public:
    // The program's module instance, kept by the process entry first thing. Until then (and in tests) the
    // module of the executable.
    static HINSTANCE GetModuleInstance();
    static void SetModuleInstance(HINSTANCE instance);

    // The text resource loader: the text library loaded at start, alive for the whole run.
    static ResourceLoader& GetTextResourceLoader();

    // The help path: a format with one %s where the help topic goes; empty until set at start.
    static CPString GetHelpPath();
    static void SetHelpPath(const CPString& helpPath);
};
