/*
 * Keeps the recent book paths as numbered string values in one per-user registry key. Nothing is
 * cached: adding and removing each load the list, change that copy and write it back whole, so the
 * registry is the only state shared between calls. Loading drops blank and repeated values, and
 * the next save closes the gaps.
 */
#include "RecentBooks.h"
#include "SystemLibraries.h"

#include <shlobj.h>

#include <string>

#include "RegistryKey.h"
#include "TextIds.h"
#include "TextResourceLoader.h"

namespace {

CPString KeyPath()
{
    CPString path = L"Software\\Pellam\\";
    path += TextResourceLoader::LoadStringW(TextId::MainWindowClassName);
    path += L"\\Recent Books";
    return path;
}

bool SamePath(const CPString& a, const CPString& b)
{
    // Ordinal comparison ignores letter case independently of the user's locale.
    return ::CompareStringOrdinal(a.GetString(), -1, b.GetString(), -1, TRUE) == CSTR_EQUAL;
}

}  // namespace

std::vector<CPString> RecentBooks::Load()
{
    std::vector<CPString> paths;
    RegistryKey user(HKEY_CURRENT_USER, false);
    RegistryKey key;
    if (!RegistryKey::OpenRegistryKey(key, user, KeyPath().GetString(), KEY_QUERY_VALUE))
        return paths;
    for (int i = 1; i <= kMost; ++i) {
        const CPString path = key.GetStringValue(std::to_wstring(i).c_str(), L"");
        if (path.IsBlank())
            continue;
        bool listed = false;
        for (const CPString& earlier : paths)
            listed = listed || SamePath(earlier, path);
        if (!listed)
            paths.push_back(path);
    }
    return paths;
}

void RecentBooks::Add(const CPString& path)
{
    if (path.IsBlank())
        return;
    std::vector<CPString> paths = Load();
    // Removing the old place before inserting keeps the path listed once. A full list without it
    // grows from eight to nine here, and the resize drops the last.
    std::erase_if(paths, [&](const CPString& listed) { return SamePath(listed, path); });
    paths.insert(paths.begin(), path);
    if (paths.size() > static_cast<size_t>(kMost))
        paths.resize(kMost);
    Save(paths);
    systemlib::AddToRecentDocuments(path.GetString());
}

void RecentBooks::Remove(const CPString& path)
{
    std::vector<CPString> paths = Load();
    // Without a match nothing is saved, so a missing key is not created just for this.
    if (std::erase_if(paths, [&](const CPString& listed) { return SamePath(listed, path); }) > 0)
        Save(paths);
}

CPString RecentBooks::LastExisting()
{
    for (const CPString& path : Load()) {
        const DWORD attributes = ::GetFileAttributesW(path.GetString());
        if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY))
            return path;
    }
    return CPString();
}

void RecentBooks::Clear()
{
    Save({});
}

void RecentBooks::Save(const std::vector<CPString>& paths)
{
    RegistryKey user(HKEY_CURRENT_USER, false);
    RegistryKey key;
    if (!RegistryKey::CreateRegistryKey(key, user, KeyPath().GetString(), KEY_QUERY_VALUE | KEY_SET_VALUE))
        return;
    // Covers the unused slots too: with three paths, values 4 to 8 are deleted, or Load would
    // bring old entries back.
    for (int i = 1; i <= kMost; ++i) {
        const std::wstring name = std::to_wstring(i);
        if (i <= static_cast<int>(paths.size())) {
            // The size is in bytes and includes the terminator: a path of 10 characters is written
            // as 22 bytes.
            const CPString& path = paths[static_cast<size_t>(i - 1)];
            ::RegSetValueExW(key.GetHandle(), name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(path.GetString()),
                             static_cast<DWORD>((path.GetLength() + 1) * sizeof(wchar_t)));
        } else {
            ::RegDeleteValueW(key.GetHandle(), name.c_str());
        }
    }
}
