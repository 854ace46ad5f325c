/*
 * Turns the path of a text library into one that exists, maps that file as data and reads single
 * strings from its string table. Resolve picks the path, Load maps it and hands over a module that
 * the caller frees, and ReadString walks the table of that module. A failure passes down the
 * chain: Resolve returns a path that may not exist, Load answers it with null, and ReadString
 * answers null with an empty text. No state is kept between calls.
 */
#include "TextLibraryFile.h"

#include <algorithm>
#include <vector>

#include "OperatingSystem.h"

namespace TextLibraryFile {

HMODULE Load(const wchar_t* path)
{
    if (!path || !*path || !OperatingSystem::FileExists(path))
        return nullptr;
    // No error box for a broken file: the caller answers with empty texts.
    DWORD oldMode = 0;
    // Changes the mode of this thread alone; it must be put back before returning, or later calls
    // on the thread would lose their error boxes.
    SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &oldMode);
    HMODULE module = LoadLibraryExW(path, nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (!module)
        module = LoadLibraryExW(path, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    SetThreadErrorMode(oldMode, nullptr);
    return module;
}

CPString ReadString(HMODULE module, UINT textId)
{
    // String ids have 16 bits. Without the limit, id 0x100000 would give block 65537, which
    // MAKEINTRESOURCEW cuts to 1, and a wrong text would come back.
    if (!module || textId > 0xFFFF)
        return CPString();
    // A string table block holds 16 counted UTF-16 strings; block n+1 holds ids 16n to 16n+15.
    HRSRC info = FindResourceW(module, MAKEINTRESOURCEW(textId / 16 + 1), MAKEINTRESOURCEW(6) /* RT_STRING */);
    if (!info)
        return CPString();
    DWORD size = SizeofResource(module, info);
    HGLOBAL loaded = LoadResource(module, info);
    const WORD* p = loaded ? static_cast<const WORD*>(LockResource(loaded)) : nullptr;
    if (!p)
        return CPString();
    const WORD* end = p + size / sizeof(WORD);
    // Id 3182 lies in block 199 with 14 strings before it. An unused id still has its count word,
    // zero, so it is stepped over like the others.
    for (UINT i = 0; i < textId % 16; ++i) {
        if (p >= end)
            return CPString();
        WORD n = *p;
        // Here p is before end, so the room after the count word is zero or more.
        if (n > end - p - 1)
            return CPString();
        p += 1 + n;
    }
    if (p >= end)
        return CPString();
    WORD n = *p;
    if (n > end - p - 1)
        return CPString();
    return CPString(reinterpret_cast<const wchar_t*>(p + 1), n);
}

namespace {

// Sorted so that Resolve's choice does not depend on the order in which the file system lists
// folders.
std::vector<CPString> LanguageFoldersWith(const CPString& root, const CPString& file)
{
    std::vector<CPString> found;
    WIN32_FIND_DATAW data;
    HANDLE search = FindFirstFileW((root + L"\\*").GetString(), &data);
    if (search == INVALID_HANDLE_VALUE)
        return found;
    do {
        if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || data.cFileName[0] == L'.')
            continue;
        CPString name(data.cFileName);
        if (OperatingSystem::FileExists((root + L"\\" + name + L"\\" + file).GetString()))
            found.push_back(name);
    } while (FindNextFileW(search, &data));
    FindClose(search);
    std::sort(found.begin(), found.end(), [](const CPString& a, const CPString& b) { return a.CompareNoCase(b) < 0; });
    return found;
}

CPString PrimaryLanguage(const CPString& folder)
{
    int dash = folder.Find(L'-');
    return dash < 0 ? folder : folder.Left(dash);
}

}  // namespace

CPString Resolve(const CPString& path)
{
    if (path.IsEmpty() || OperatingSystem::FileExists(path.GetString()))
        return path;
    int fileSep = path.ReverseFind(L'\\');
    if (fileSep <= 0)
        return path;
    CPString file = path.Mid(fileSep + 1);
    CPString languageFolder = path.Left(fileSep);
    int langSep = languageFolder.ReverseFind(L'\\');
    if (langSep <= 0 || file.IsEmpty())
        return path;
    CPString root = languageFolder.Left(langSep);
    CPString language = languageFolder.Mid(langSep + 1);
    std::vector<CPString> installed = LanguageFoldersWith(root, file);
    if (installed.empty())
        return path;

    // With de-CH, de-DE and en-US installed, a request for de-AT gives de-CH, and one for fr-FR
    // gives en-US.
    auto pathOf = [&](const CPString& folder) { return root + L"\\" + folder + L"\\" + file; };
    CPString primary = PrimaryLanguage(language);
    // The bare language ("de") first, then its regions in name order.
    for (const CPString& folder : installed)
        if (folder.CompareNoCase(primary) == 0)
            return pathOf(folder);
    for (const CPString& folder : installed)
        if (PrimaryLanguage(folder).CompareNoCase(primary) == 0)
            return pathOf(folder);
    for (const CPString& folder : installed)
        if (folder.CompareNoCase(L"en-US") == 0)
            return pathOf(folder);
    return pathOf(installed.front());
}

}  // namespace TextLibraryFile
