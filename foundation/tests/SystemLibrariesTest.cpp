/*
 * Checks that the editor does not import certain system libraries and that the wrappers in
 * systemlib, which call into them, behave like the system's own functions. The import check reads
 * the program file from disk and walks its import directory, without starting the program. The COM
 * test depends on the order of its calls, since each one looks at the apartment state that the
 * calls before it left on the thread.
 */
#include <windows.h>
#include <gtest/gtest.h>
#include <objbase.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "SystemLibraries.h"

namespace {

std::wstring ExeFolder()
{
    wchar_t path[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path);
    // With no backslash rfind gives npos, and npos + 1 is 0, so the folder would be empty.
    return folder.substr(0, folder.rfind(L'\\') + 1);
}

// The names of the libraries the image at path imports (lower case), read from its import directory.
std::vector<std::string> ImportedLibraries(const std::wstring& path)
{
    std::ifstream file(std::filesystem::path(path), std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::vector<std::string> names;
    if (bytes.size() < sizeof(IMAGE_DOS_HEADER))
        return names;
    // The file is read as it lies on disk and not as the loader maps it, so addresses inside it
    // have to be converted to file offsets. The headers are taken as those of a 64-bit image.
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(bytes.data());
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS64*>(bytes.data() + dos->e_lfanew);
    const auto* sections = IMAGE_FIRST_SECTION(nt);
    // Finds the section that holds the address and moves it to the section's place in the file:
    // with a section at 0x2000 stored at 0x600, 0x2010 becomes 0x610. An address in no section
    // gives 0, which ends the loop below.
    const auto offsetOf = [&](DWORD rva) -> size_t {
        for (WORD i = 0; i < nt->FileHeader.NumberOfSections; ++i) {
            const IMAGE_SECTION_HEADER& s = sections[i];
            if (rva >= s.VirtualAddress && rva < s.VirtualAddress + std::max(s.Misc.VirtualSize, s.SizeOfRawData))
                return rva - s.VirtualAddress + s.PointerToRawData;
        }
        return 0;
    };
    const DWORD importRva = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT].VirtualAddress;
    for (size_t at = offsetOf(importRva); at != 0 && at + sizeof(IMAGE_IMPORT_DESCRIPTOR) <= bytes.size();
         at += sizeof(IMAGE_IMPORT_DESCRIPTOR)) {
        const auto* import = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(bytes.data() + at);
        // The import table has no count; a descriptor filled with zeros ends it.
        if (import->Name == 0)
            break;
        std::string name(bytes.data() + offsetOf(import->Name));
        // Import names may be written in any case, and the test looks them up in lower case. The
        // parameter is unsigned because tolower is undefined for negative values.
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
        names.push_back(name);
    }
    return names;
}

TEST(SystemLibraries, TheEditorLoadsTheLibrariesItNeedsLaterOnlyAtTheirFirstUse)
{
    const std::vector<std::string> imported = ImportedLibraries(ExeFolder() + L"PhoneBookEditor.exe");
    // An empty list would let the checks for absent libraries pass without having looked at
    // anything.
    ASSERT_FALSE(imported.empty()) << "PhoneBookEditor.exe not found or not read beside the test";
    EXPECT_NE(std::find(imported.begin(), imported.end(), "user32.dll"), imported.end());
    // Each of these, imported, is loaded and started before the first line of the program runs.
    for (const char* later : {"shell32.dll", "shlwapi.dll", "ole32.dll", "oleaut32.dll", "oleacc.dll", "comdlg32.dll"})
        EXPECT_EQ(std::find(imported.begin(), imported.end(), later), imported.end()) << later << " is imported";
}

TEST(SystemLibraries, TheComApartmentIsBegunOnceAsSingleThreadedAndEnded)
{
    EXPECT_TRUE(systemlib::EnsureComApartment());
    EXPECT_TRUE(systemlib::EnsureComApartment());
    // Begun as a single-threaded apartment: asking for one again only counts, asking for another is refused.
    EXPECT_EQ(::CoInitializeEx(nullptr, COINIT_MULTITHREADED), RPC_E_CHANGED_MODE);
    // S_FALSE still adds to the thread's count and needs its own CoUninitialize, while the refused
    // call above adds nothing.
    EXPECT_EQ(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_FALSE);
    ::CoUninitialize();
    systemlib::EndComApartment();
    // Ended: the thread may begin either kind again.
    const HRESULT again = ::CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    EXPECT_EQ(again, S_OK);
    if (SUCCEEDED(again))
        ::CoUninitialize();
}

TEST(SystemLibraries, TheShellAndPathFunctionsAnswerAsTheSystemDoes)
{
    wchar_t shortened[32] = {};
    // The 24 includes the terminator, so at most 23 characters are left.
    ASSERT_TRUE(systemlib::PathCompactPathExW(shortened, LR"(C:\a very long folder name\another one\book.xpb)", 24, 0));
    EXPECT_LT(wcslen(shortened), 24u);
    EXPECT_NE(std::wstring(shortened).find(L"..."), std::wstring::npos);

    wchar_t path[MAX_PATH] = {};
    DWORD length = MAX_PATH;
    ASSERT_EQ(systemlib::PathCreateFromUrlW(L"file:///C:/Help/a%20b.htm", path, &length, 0), S_OK);
    EXPECT_STREQ(path, LR"(C:\Help\a b.htm)");

    const BSTR text = systemlib::SysAllocStringLen(L"abc", 3);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(systemlib::SysStringLen(text), 3u);
    systemlib::SysFreeString(text);
}

}  // namespace
