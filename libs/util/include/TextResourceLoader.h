#pragma once
#include <windows.h>
#include "CPString.h"
#include "UtilExport.h"

// The process's text library: every user-visible text is fetched from it by text id.
class P2UTIL_API TextResourceLoader
{
public:
    // Loads the text library at path (or the one GenerateTextDllFilePath names for printer). When that
    // file is missing, falls back to an installed library of the same language in another region, else
    // en-US. The flag is reserved and always false. Returns whether a library is loaded.
    static bool Initialize(const wchar_t* path, bool flag);
    static bool Initialize(HANDLE printer, bool flag);

    static CPString LoadStringW(UINT textId);    // empty when missing or no library is loaded
    static bool IsRightToLeftLanguage();         // answered by the loaded library itself
    static CPString GetCurrentUserUILanguage();  // the interface language as a folder name ("en-US")
    static CPString GenerateTextDllFilePath(HANDLE printer);
    // The one spelling of a text library's place, "Pellam\Language Data\V5.0\<language>\p2txtL8.dll"
    // under programFolder, which ends with a backslash (or is empty for a relative path).
    static CPString TextLibraryPath(const CPString& programFolder, const CPString& language);
    static HMODULE GetModule();  // the loaded library, or null
    static void Uninitialize();  // unloads; texts come back empty afterwards
};
