#pragma once
#include <windows.h>
#include "CPString.h"
#include "UtilExport.h"

// One resource-only library loaded by path, for its strings. Owns the module.
class P2UTIL_API ResourceLoader
{
public:
    ResourceLoader();
    ~ResourceLoader();
    ResourceLoader(const ResourceLoader&) = delete;
    ResourceLoader& operator=(const ResourceLoader&) = delete;

    bool LoadDll(const wchar_t* path);        // replaces any library loaded before
    CPString LoadStringW(UINT textId) const;  // empty when missing or nothing is loaded
    HMODULE GetModule() const;

private:
    HMODULE m_module;
};
