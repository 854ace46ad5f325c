#include "TextResourceLoader.h"

#include "TextLibraryFile.h"

namespace {

// Text id reserved in every text library: "1" when the library's language is written right to left.
constexpr UINT kReadingOrderTextId = 1;

SRWLOCK g_lock = SRWLOCK_INIT;
HMODULE g_module = nullptr;
bool g_rightToLeft = false;

CPString ProgramFolder()
{
    wchar_t buffer[MAX_PATH + 1] = {0};
    DWORD n = GetModuleFileNameW(nullptr, buffer, MAX_PATH + 1);
    if (n == 0 || n > MAX_PATH)
        return CPString();
    CPString path(buffer, static_cast<int>(n));
    int sep = path.ReverseFind(L'\\');
    return sep < 0 ? CPString() : path.Left(sep + 1);
}

// Makes module (owned from now on, may be null) the process's text library and frees the one before.
void Install(HMODULE module)
{
    bool rightToLeft = module && TextLibraryFile::ReadString(module, kReadingOrderTextId) == L"1";
    AcquireSRWLockExclusive(&g_lock);
    HMODULE old = g_module;
    g_module = module;
    g_rightToLeft = rightToLeft;
    ReleaseSRWLockExclusive(&g_lock);
    if (old)
        FreeLibrary(old);
}

}  // namespace

bool TextResourceLoader::Initialize(const wchar_t* path, bool /*flag*/)
{
    HMODULE module = path ? TextLibraryFile::Load(TextLibraryFile::Resolve(CPString(path)).GetString()) : nullptr;
    Install(module);
    return module != nullptr;
}

bool TextResourceLoader::Initialize(HANDLE printer, bool flag)
{
    return Initialize(GenerateTextDllFilePath(printer).GetString(), flag);
}

CPString TextResourceLoader::LoadStringW(UINT textId)
{
    AcquireSRWLockShared(&g_lock);
    CPString text = TextLibraryFile::ReadString(g_module, textId);
    ReleaseSRWLockShared(&g_lock);
    return text;
}

bool TextResourceLoader::IsRightToLeftLanguage()
{
    AcquireSRWLockShared(&g_lock);
    bool rightToLeft = g_rightToLeft;
    ReleaseSRWLockShared(&g_lock);
    return rightToLeft;
}

CPString TextResourceLoader::GetCurrentUserUILanguage()
{
    wchar_t name[LOCALE_NAME_MAX_LENGTH] = {0};
    LCID lcid = MAKELCID(GetUserDefaultUILanguage(), SORT_DEFAULT);
    if (LCIDToLocaleName(lcid, name, LOCALE_NAME_MAX_LENGTH, 0) > 1)
        return CPString(name);
    return CPString(L"en-US");
}

CPString TextResourceLoader::GenerateTextDllFilePath(HANDLE /*printer*/)
{
    // A printer carries no language of its own that Windows reports; the library that suits the
    // printer's user is the user's interface language, in the program's language data folder.
    // Initialize falls back to another installed language when that one is missing.
    return TextLibraryPath(ProgramFolder(), GetCurrentUserUILanguage());
}

CPString TextResourceLoader::TextLibraryPath(const CPString& programFolder, const CPString& language)
{
    CPString path = programFolder;
    path += L"Pellam\\Language Data\\V5.0\\";
    path += language;
    path += L"\\p2txtL8.dll";
    return path;
}

HMODULE TextResourceLoader::GetModule()
{
    AcquireSRWLockShared(&g_lock);
    HMODULE module = g_module;
    ReleaseSRWLockShared(&g_lock);
    return module;
}

void TextResourceLoader::Uninitialize()
{
    Install(nullptr);
}
