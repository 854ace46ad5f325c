#include "TestFiles.h"

#include <windows.h>
#include <cstdarg>
#include <vector>
#include "CPString.h"
#include "PbStoreLayout.h"
#include "TextResourceLoader.h"

namespace pbtest {

std::wstring ExeFolder()
{
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path);
    return folder.substr(0, folder.rfind(L'\\') + 1);
}

void RemoveTree(const std::wstring& folder)
{
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((folder + L"*").c_str(), &data);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = data.cFileName;
            if (name == L"." || name == L"..")
                continue;
            const std::wstring full = folder + name;
            if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                RemoveTree(full + L"\\");
            } else {
                SetFileAttributesW(full.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileW(full.c_str());
            }
        } while (FindNextFileW(find, &data));
        FindClose(find);
    }
    RemoveDirectoryW(folder.c_str());
}

std::wstring TextLibraryPath(const wchar_t* language)
{
    return TextResourceLoader::TextLibraryPath(ExeFolder().c_str(), language).GetString();
}

void LoadEnglishTextsOnce()
{
    static bool loaded = false;
    if (loaded)
        return;
    loaded = true;
    TextResourceLoader::Initialize(TextLibraryPath(L"en-US").c_str(), false);
}

bool CreateOldBook(const std::wstring& path)
{
    HMODULE store = LoadLibraryW((ExeFolder() + L"p2fpd02.dll").c_str());
    if (!store)
        return false;
    auto create =
        reinterpret_cast<PbCreatePhonebookFn>(reinterpret_cast<void*>(GetProcAddress(store, "PbCreatePhonebook")));
    bool created = false;
    if (create) {
        PbeHandleOld handle{};
        handle.file = -1;
        int32_t code = -1;
        const std::vector<char> ansi = CPString(path.c_str()).GetAsMultiByte();
        create(&handle, ansi.data(), &code);
        created = code == 0 && handle.signature == PB_SIGNATURE_OLD;
        if (handle.file != -1)
            _lclose(static_cast<HFILE>(handle.file));
    }
    FreeLibrary(store);
    return created;
}

std::wstring Text(UINT id)
{
    LoadEnglishTextsOnce();
    return TextResourceLoader::LoadStringW(id).GetString();
}

std::wstring Format(UINT id, ...)
{
    const std::wstring format = Text(id);
    CPString text;
    va_list args;
    va_start(args, id);
    text.FormatV(format.c_str(), args);
    va_end(args);
    return text.GetString();
}

}  // namespace pbtest
