#pragma once
// Folding of UTF-16 texts for comparisons: case only (duplicate checks) or case and accents (search).
#include <string>

namespace pbk {

// Lower case of one UTF-16 unit (ASCII, Latin-1, Latin Extended-A, Greek, Cyrillic); others unchanged.
char16_t FoldCaseUnit(char16_t c);
// The text in lower case, unit by unit.
std::u16string FoldCase(const std::u16string& s);
// The text in lower case without accents: "Müller" -> "muller", "Straße" -> "strasse"; combining
// marks are dropped.
std::u16string FoldForSearch(const std::u16string& s);

}  // namespace pbk
