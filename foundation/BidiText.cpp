#include "BidiText.h"

#include <windows.h>

#include <vector>

namespace {

constexpr wchar_t kLri = 0x2066, kRli = 0x2067, kFsi = 0x2068, kPdi = 0x2069;
constexpr wchar_t kLre = 0x202A, kRle = 0x202B, kPdf = 0x202C;

// Whether the first strong character of text[from..] (up to the PDI that closes the isolate opened just
// before it) reads right to left. Nested isolates are skipped, as their content does not decide.
bool FirstStrongIsRightToLeft(std::wstring_view text, size_t from)
{
    int depth = 0;
    for (size_t i = from; i < text.size(); ++i) {
        const wchar_t c = text[i];
        if (c == kLri || c == kRli || c == kFsi) {
            ++depth;
            continue;
        }
        if (c == kPdi) {
            if (depth == 0)
                return false;
            --depth;
            continue;
        }
        if (depth > 0)
            continue;
        WORD type = 0;
        if (!::GetStringTypeW(CT_CTYPE2, &c, 1, &type))
            continue;
        if (type == C2_RIGHTTOLEFT)
            return true;
        if (type == C2_LEFTTORIGHT)
            return false;
    }
    return false;
}

}  // namespace

std::wstring IsolatesAsEmbeddings(std::wstring_view text)
{
    if (text.find_first_of(L"\x2066\x2067\x2068\x2069") == std::wstring_view::npos)
        return std::wstring(text);
    std::wstring out;
    out.reserve(text.size());
    size_t open = 0;  // isolates opened and not yet closed
    for (size_t i = 0; i < text.size(); ++i) {
        const wchar_t c = text[i];
        switch (c) {
        case kLri:
            out += kLre;
            ++open;
            break;
        case kRli:
            out += kRle;
            ++open;
            break;
        case kFsi:
            out += FirstStrongIsRightToLeft(text, i + 1) ? kRle : kLre;
            ++open;
            break;
        case kPdi:
            // A closing mark without its opening one closes nothing.
            if (open > 0) {
                out += kPdf;
                --open;
            }
            break;
        default:
            out += c;
        }
    }
    out.append(open, kPdf);
    return out;
}

std::wstring AsRightToLeftText(std::wstring_view text)
{
    // An embedding ends with its paragraph: each line is embedded on its own.
    const std::wstring plain = IsolatesAsEmbeddings(text);
    std::wstring out;
    out.reserve(plain.size() + 8);
    size_t start = 0;
    while (start <= plain.size()) {
        size_t end = plain.find(L'\n', start);
        if (end == std::wstring::npos)
            end = plain.size();
        size_t lineEnd = end;
        if (lineEnd > start && plain[lineEnd - 1] == L'\r')
            --lineEnd;
        if (lineEnd > start) {
            out += kRle;
            out.append(plain, start, lineEnd - start);
            out += kPdf;
        }
        out.append(plain, lineEnd, end - lineEnd);  // the line's carriage return, if any
        if (end == plain.size())
            break;
        out += L'\n';
        start = end + 1;
    }
    return out;
}
