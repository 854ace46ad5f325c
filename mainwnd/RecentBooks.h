#pragma once
#include <windows.h>
#include <vector>
#include "CPString.h"

// The books the user opened last, most recent first, at most kMost, kept per user in the registry under
// HKEY_CURRENT_USER\Software\Pellam\<program>\Recent Books (values "1" ... "8"). Failures to read or write the
// registry leave the list empty or unchanged; nothing here shows anything.
class RecentBooks
{
public:
    static constexpr int kMost = 8;

    // The listed paths, most recent first.
    static std::vector<CPString> Load();
    // Puts path first; a path listed already (letter case ignored) moves there; the ninth goes. The path is
    // also handed to the system's recent documents.
    static void Add(const CPString& path);
    // Takes path (letter case ignored) off the list.
    static void Remove(const CPString& path);
    // The most recent listed book whose file is still there; empty when there is none.
    static CPString LastExisting();
    // Empties the list (for tests, and a user's fresh start).
    static void Clear();

private:
    static void Save(const std::vector<CPString>& paths);
};
