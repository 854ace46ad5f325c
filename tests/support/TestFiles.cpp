/*
 * Gives tests their surroundings: paths beside the executable, a scratch folder per test, English
 * texts and old-format books. ExeFolder is the base for both the text library and the store
 * library, so those files must lie next to the executable. Text and Format load the texts on first
 * use, so a test needs no set-up call for them.
 */
#include "TestFiles.h"

#include <windows.h>
#include <gtest/gtest.h>
#include <cstdarg>
#include <vector>
#include "CPString.h"
#include "PbStoreLayout.h"
#include "TextResourceLoader.h"

namespace pbtest {

// Cuts just after the last backslash: C:\bin\a.exe has it at index 6, so the first 7 characters,
// C:\bin\, remain.
std::wstring ExeFolder()
{
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path);
    return folder.substr(0, folder.rfind(L'\\') + 1);
}

// Works depth first, because RemoveDirectoryW takes only an empty folder. Without the trailing
// backslash the pattern would match the folder's siblings instead of its contents.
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

bool LoadEnglishTextsOnce()
{
    static bool tried = false;
    static bool loaded = false;
    if (tried)
        return loaded;
    // Set before the attempt, so a failed load is remembered too and not tried again.
    tried = true;
    loaded = TextResourceLoader::Initialize(TextLibraryPath(L"en-US").c_str(), false);
    return loaded;
}

std::wstring TestFolder(const wchar_t* prefix)
{
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Suite All/Books with test Opens/0 becomes All-Books-Opens-0; a slash left in would act as a
    // path separator.
    std::string name = info ? std::string(info->test_suite_name()) + "-" + info->name() : std::string("no-test");
    for (char& c : name)
        if (c == '/')
            c = '-';
    const std::wstring folder = std::wstring(temp) + prefix + L"-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                                std::wstring(name.begin(), name.end()) + L"\\";
    // Process ids come round again under Wine: whatever an earlier run left there goes first.
    RemoveTree(folder);
    CreateDirectoryW(folder.c_str(), nullptr);
    return folder;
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
        // The -1 values stand for "nothing happened": a call that fills in neither leaves created
        // false and no file to close.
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
    // The arguments must match the specifiers in the library's text; a std::wstring has to be
    // passed as its c_str().
    const std::wstring format = Text(id);
    CPString text;
    va_list args;
    va_start(args, id);
    text.FormatV(format.c_str(), args);
    va_end(args);
    return text.GetString();
}

}  // namespace pbtest
