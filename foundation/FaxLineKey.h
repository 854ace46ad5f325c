#pragma once
#include <string>
#include <vector>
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

    // For a search typed as a number: the same number written the other ways in plan's region, so that
    // every form can be looked for. "030 5550951" gives "+49305550951"; "+49 30 5550951" gives
    // "0305550951"; "0049 30 5550951" gives "0305550951" and "+49305550951". None when text is not a number
    // (letters, no digits), is a local number, or has nothing after its prefix; an international number of
    // another calling code gives only its form with "+".
    static std::vector<std::wstring> OtherForms(const wchar_t* text, const NumberingPlan& plan);
};
