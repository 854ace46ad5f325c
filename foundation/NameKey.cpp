/*
 * Decomposes the name, drops the marks, cuts the rest into words at characters that are neither
 * letters nor digits, then lowers, sorts and joins the words. Sorting is what makes the order of
 * the words irrelevant.
 */
#include "NameKey.h"
#include <windows.h>
#include <algorithm>
#include <vector>

namespace {
// text decomposed (NFD) so that accents become marks of their own; text itself when that fails.
std::wstring Decompose(const wchar_t* text)
{
    const int needed = ::NormalizeString(NormalizationD, text, -1, nullptr, 0);
    if (needed <= 0)
        return text;
    std::wstring out(static_cast<size_t>(needed), L'\0');
    const int length = ::NormalizeString(NormalizationD, text, -1, out.data(), needed);
    if (length <= 0)
        return text;
    out.resize(static_cast<size_t>(length));
    // A source length of -1 makes the terminator part of the output, where it would count as a
    // character.
    if (!out.empty() && out.back() == L'\0')
        out.pop_back();
    return out;
}
}  // namespace

std::wstring NameKey::Make(const wchar_t* name)
{
    if (!name || !*name)
        return {};
    std::wstring text = Decompose(name);
    if (text.empty())
        return {};
    std::vector<WORD> types(text.size());
    ::GetStringTypeW(CT_CTYPE3, text.c_str(), static_cast<int>(text.size()), types.data());
    std::vector<std::wstring> words;
    std::wstring word;
    for (size_t i = 0; i < text.size(); ++i) {
        const wchar_t c = text[i];
        // A mark is skipped without ending the word: the decomposed "ü" is u and a combining mark,
        // so "Müller" stays one word.
        if (types[i] & (C3_NONSPACING | C3_DIACRITIC))
            continue;
        if (::IsCharAlphaNumericW(c)) {
            word += c;
        } else if (!word.empty()) {
            words.push_back(std::move(word));
            // A moved-from string has an unspecified value, hence the clear.
            word.clear();
        }
    }
    if (!word.empty())
        words.push_back(std::move(word));
    std::wstring key;
    for (std::wstring& w : words)
        ::CharLowerBuffW(w.data(), static_cast<DWORD>(w.size()));
    std::sort(words.begin(), words.end());
    for (const std::wstring& w : words) {
        if (!key.empty())
            key += L' ';
        key += w;
    }
    return key;
}
