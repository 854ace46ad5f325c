#pragma once
#include <windows.h>
#include "CPString.h"
#include "UtilExport.h"

// A registry key owned by the object (closed on destruction unless it is a predefined key).
class P2UTIL_API RegistryKey
{
public:
    RegistryKey();
    RegistryKey(HKEY predefined, bool flag);  // wraps a predefined key; flag always false
    ~RegistryKey();
    RegistryKey(const RegistryKey&) = delete;
    RegistryKey& operator=(const RegistryKey&) = delete;

    // Opens parent\subKey into result (closing whatever result held). Returns whether it opened.
    static bool OpenRegistryKey(RegistryKey& result, const RegistryKey& parent, const wchar_t* subKey, REGSAM access);
    // Creates or opens parent\subKey for writing.
    static bool CreateRegistryKey(RegistryKey& result, const RegistryKey& parent, const wchar_t* subKey, REGSAM access);

    // A REG_SZ or REG_EXPAND_SZ value (not expanded); defaultValue when missing or of another type.
    CPString GetStringValue(const wchar_t* name, const wchar_t* defaultValue) const;
    bool SetDwordValue(const wchar_t* name, DWORD value);
    bool GetDwordValue(const wchar_t* name, DWORD& value) const;
    HKEY GetHandle() const;

private:
    HKEY m_key;
    bool m_owned;
};
