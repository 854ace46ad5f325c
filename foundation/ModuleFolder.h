#pragma once
#include <windows.h>

#include "CPString.h"

// The folder of module's file, with its trailing backslash; null means the program's executable. Empty
// when the module has no file name or the name has no backslash.
CPString GetModuleFolder(HMODULE module);
