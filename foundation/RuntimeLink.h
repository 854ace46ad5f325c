#pragma once
#include <windows.h>

// A function of a module loaded at run time, typed; null when the module or the export is missing.
template <class Function>
Function GetProc(HMODULE module, const char* name)
{
    if (!module)
        return nullptr;
    return reinterpret_cast<Function>(reinterpret_cast<void*>(::GetProcAddress(module, name)));
}
