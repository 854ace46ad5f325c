#pragma once
#include <string>
#include "NumberingPlan.h"

// What makes two fax numbers the same line: the digits of the number's international form (calling code
// and national number), worked out with the numbering plan of the user's region. "030 5550951",
// "+49 30 5550951", "0049 (0)30 555 09 51" all give "49305550951" in Germany.
class FaxLineKey
{
public:
    // The line key of number read in plan's region: a number written with "+" (or with the region's
    // international prefix) is already international; one starting with the trunk prefix has it replaced
    // by the calling code; any other gets the calling code in front. A "(0)" after an international
    // calling code is dropped, as people write it. Characters other than digits are ignored; a number
    // without digits gives "" (no line).
    static std::wstring Make(const wchar_t* number, const NumberingPlan& plan);

    // For a search typed as a number: the same number written the other way in plan's region, so that
    // both forms can be looked for. "030 5550951" gives "+49305550951"; "+49 30 5550951" and
    // "0049 30 5550951" give "0305550951". Empty when text is not a number (letters, no digits), is
    // international with another calling code, or has nothing after its prefix.
    static std::wstring OtherForm(const wchar_t* text, const NumberingPlan& plan);
};
