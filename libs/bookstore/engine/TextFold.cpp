/*
 * Reduces UTF-16 text to comparison keys through range rules and two small base-letter tables, one
 * unit at a time and independent of locale. Both string functions send each unit through
 * FoldCaseUnit first, so the tables are indexed by folded units. Surrogate halves match no range
 * and pass through unchanged.
 */
#include "TextFold.h"

namespace pbk {
namespace {

// Base letters of U+00E0..U+00FF (after case folding); '\0' marks the specially handled ones.
constexpr char kLatin1Base[33] = "aaaaaa\0ceeeeiiiidnooooo\0\0uuuuy\0y";
// Base letters of U+0100..U+017F; '\0' marks the ligatures handled specially.
constexpr char kLatinExtABase[129] =
    "aaaaaaccccccccddddeeeeeeeeeegggggggghhhhiiiiiiiiii\0\0jjkkkllllllllllnnnnnnnnnoooooo\0\0rrrrrrssssssss"
    "ttttttuuuuuuuuuuuuwwyyyzzzzzzs";

}  // namespace

char16_t FoldCaseUnit(char16_t c)
{
    if (c < 0x80)
        return (c >= u'A' && c <= u'Z') ? char16_t(c + 0x20) : c;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7)
        return char16_t(c + 0x20);
    if (c == 0x178)
        return 0xFF;
    // Must come before the parity rule below, which would turn U+0130 into U+0131, the dotless i.
    if (c == 0x130)
        return u'i';
    // Capitals are even here, so setting the low bit maps U+0100 to U+0101 and leaves U+0101
    // alone.
    if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177))
        return char16_t(c | 1);
    // Here capitals are odd: U+0139 becomes U+013A.
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E))
        return (c & 1) ? char16_t(c + 1) : c;
    if (c >= 0x391 && c <= 0x3AB && c != 0x3A2)
        return char16_t(c + 0x20);
    if (c >= 0x410 && c <= 0x42F)
        return char16_t(c + 0x20);
    if (c >= 0x400 && c <= 0x40F)
        return char16_t(c + 0x50);
    return c;
}

std::u16string FoldCase(const std::u16string& s)
{
    std::u16string out(s);
    for (auto& c : out)
        c = FoldCaseUnit(c);
    return out;
}

std::u16string FoldForSearch(const std::u16string& s)
{
    std::u16string out;
    out.reserve(s.size());
    for (char16_t c0 : s) {
        const char16_t c = FoldCaseUnit(c0);
        // Makes a decomposed letter match its precomposed form: e followed by U+0301 gives "e", as
        // U+00E9 does.
        if (c >= 0x300 && c <= 0x36F)
            continue;  // combining mark
        if (c >= 0xE0 && c <= 0xFF) {
            if (c == 0xE6) {
                out += u"ae";
            } else if (c == 0xF7) {
                out += c;
            } else if (c == 0xF8) {
                out += u'o';
            } else if (c == 0xFE) {
                out += u"th";
            } else {
                out += char16_t(kLatin1Base[c - 0xE0]);
            }
            continue;
        }
        if (c == 0xDF) {
            out += u"ss";
            continue;
        }
        if (c >= 0x100 && c <= 0x17F) {
            const char b = kLatinExtABase[c - 0x100];
            // A zero entry means two output letters, so the result can outgrow the reserved size.
            if (b) {
                out += char16_t(b);
            } else if (c == 0x132 || c == 0x133) {
                out += u"ij";
            } else {
                out += u"oe";
            }
            continue;
        }
        out += c;
    }
    return out;
}

}  // namespace pbk
