#pragma once
#include <string>
#include <vector>

// The numbering-plan facts of one region that the fax-line key needs, from libphonenumber's metadata
// (compiled in from a table generated at build time). Texts are digit strings; a prefix is empty where
// the region has none that is a plain digit string.
struct NumberingPlan
{
    const wchar_t* region;               // ISO 3166 two-letter code, upper case ("DE")
    const wchar_t* callingCode;          // country calling code without "+" ("49")
    const wchar_t* trunkPrefix;          // national (trunk) prefix ("0"; "" for none)
    const wchar_t* internationalPrefix;  // what is dialled before a calling code ("00"; "" when unknown)

    // The plan of region (two letters, any case); null for a region the table does not know.
    static const NumberingPlan* Find(const std::wstring& region);
    // Every plan, ordered by region code.
    static const std::vector<NumberingPlan>& All();
};
