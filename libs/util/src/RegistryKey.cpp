/*
 * Opens, creates, reads and writes registry keys through a handle paired with an ownership flag.
 * Opening and creating differ only in the system call they hand to OpenInto, which replaces the
 * key held by the result object. Reads and writes on an object without a key return the default or
 * false.
 */
#include "RegistryKey.h"

#include <vector>

RegistryKey::RegistryKey() : m_key(nullptr), m_owned(false) {}

// Predefined keys are not marked as owned, so the destructor leaves them open.
RegistryKey::RegistryKey(HKEY predefined, bool /*flag*/) : m_key(predefined), m_owned(false) {}

RegistryKey::~RegistryKey()
{
    if (m_key && m_owned)
        RegCloseKey(m_key);
}

namespace {

// Closes whatever result held, then makes it own the key that open gives for parent\subKey (an
// ERROR_SUCCESS result of a RegOpenKeyExW or RegCreateKeyExW call). Returns whether it opened.
template <class OpenFunction>
bool OpenInto(HKEY& resultKey, bool& resultOwned, HKEY parent, const wchar_t* subKey, OpenFunction open)
{
    if (resultKey && resultOwned)
        RegCloseKey(resultKey);
    // Cleared before the checks, so a failed open leaves the result empty and not holding a closed
    // handle that would be closed again.
    resultKey = nullptr;
    resultOwned = false;
    if (!parent || !subKey)
        return false;
    HKEY key = nullptr;
    if (open(parent, subKey, &key) != ERROR_SUCCESS)
        return false;
    resultKey = key;
    resultOwned = true;
    return true;
}

}  // namespace

bool RegistryKey::OpenRegistryKey(RegistryKey& result, const RegistryKey& parent, const wchar_t* subKey, REGSAM access)
{
    // Captures the access rights, so that OpenInto can call either system function with the same
    // three arguments.
    auto open = [access](HKEY from, const wchar_t* name, HKEY* key) {
        return RegOpenKeyExW(from, name, 0, access, key);
    };
    return OpenInto(result.m_key, result.m_owned, parent.m_key, subKey, open);
}

bool RegistryKey::CreateRegistryKey(RegistryKey& result, const RegistryKey& parent, const wchar_t* subKey,
                                    REGSAM access)
{
    auto create = [access](HKEY from, const wchar_t* name, HKEY* key) {
        // Opens the key if it exists; a new one is non-volatile, so it outlasts a restart.
        return RegCreateKeyExW(from, name, 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr, key, nullptr);
    };
    return OpenInto(result.m_key, result.m_owned, parent.m_key, subKey, create);
}

CPString RegistryKey::GetStringValue(const wchar_t* name, const wchar_t* defaultValue) const
{
    if (!m_key)
        return CPString(defaultValue);
    // The value may change between the size query and the read: retry with the size then reported.
    for (int attempt = 0; attempt < 4; ++attempt) {
        DWORD type = 0;
        DWORD bytes = 0;
        LONG rc = RegQueryValueExW(m_key, name, nullptr, &type, nullptr, &bytes);
        if (rc != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ))
            return CPString(defaultValue);
        if (bytes > 64u * 1024 * 1024)
            return CPString(defaultValue);
        // The spare zeroed units cover an odd last byte and a missing terminator: 7 bytes give 3 +
        // 2 = 5 units, or 10 bytes.
        std::vector<wchar_t> buffer(bytes / sizeof(wchar_t) + 2, L'\0');
        DWORD got = bytes;
        rc = RegQueryValueExW(m_key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &got);
        // The value grew after it was measured, so the next round measures again; after four
        // rounds the default is returned.
        if (rc == ERROR_MORE_DATA)
            continue;
        // The type is checked again because the value may have been replaced between the two
        // calls.
        if (rc != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ))
            return CPString(defaultValue);
        // The stored data need not end with a terminator, nor have an even size.
        int chars = static_cast<int>(got / sizeof(wchar_t));
        // Ends the text at the first null, so stored terminators don't count towards its length.
        int n = 0;
        while (n < chars && buffer[n] != L'\0')
            ++n;
        return CPString(buffer.data(), n);
    }
    return CPString(defaultValue);
}

bool RegistryKey::SetDwordValue(const wchar_t* name, DWORD value)
{
    return m_key && RegSetValueExW(m_key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value)) ==
                        ERROR_SUCCESS;
}

bool RegistryKey::GetDwordValue(const wchar_t* name, DWORD& value) const
{
    if (!m_key)
        return false;
    DWORD type = 0;
    // Read into a local, so the caller's value changes only on success. Data of another type or
    // size is refused.
    DWORD data = 0;
    DWORD bytes = sizeof(data);
    if (RegQueryValueExW(m_key, name, nullptr, &type, reinterpret_cast<BYTE*>(&data), &bytes) != ERROR_SUCCESS ||
        type != REG_DWORD || bytes != sizeof(data))
        return false;
    value = data;
    return true;
}

// The object keeps ownership: a caller must not close the handle or use it after the object has
// closed it.
HKEY RegistryKey::GetHandle() const
{
    return m_key;
}
