/*
 * Turns typed search text into lower-case prefix patterns and copies a pattern into a zero-filled,
 * fixed-size key block for one of the two book formats. SplitSearchText does the parsing alone;
 * NewWide and NewNarrow each allocate one block, which the caller owns.
 */
#include "SearchKey.h"
#include <cstring>
#include <new>

SearchKey::SearchKey()
{
    std::memset(static_cast<void*>(this), 0, sizeof(*this));
}

SearchKey* SearchKey::NewWide(const CPString& text)
{
    SearchKey* key = new (std::nothrow) SearchKey();
    if (!key)
        return nullptr;
    // The cut leaves at least one of the constructor's zeros behind the text, and that zero is its
    // terminator.
    const int length = text.GetLength() < PB_KEY_CHARS - 1 ? text.GetLength() : PB_KEY_CHARS - 1;
    std::memcpy(key->wide.text, text.GetString(), sizeof(wchar_t) * length);
    return key;
}

SearchKey* SearchKey::NewNarrow(const CPString& text)
{
    SearchKey* key = new (std::nothrow) SearchKey();
    if (!key)
        return nullptr;
    text.GetAsMultiByte(key->narrow.text, PB_KEY_CHARS);
    return key;
}

std::vector<CPString> SearchKey::SplitSearchText(const CPString& searchText)
{
    CPString text(searchText);
    if (!text.IsEmpty()) {
        text.Trim();
        while (text.Replace(L"  ", L" ") > 0) {
        }
        text.Replace(L' ', L'*');
    }
    if (text.IsEmpty() || text.GetAt(text.GetLength() - 1) != L'*')
        text += L'*';
    text.MakeLower();

    std::vector<CPString> keys;
    int start = 0;
    for (int star = text.Find(L'*'); star >= 0; star = text.Find(L'*', start)) {
        // A lone '*' is skipped: "Ann  Lee" becomes "ann*lee*" and gives "ann*" and "lee*", while
        // blanks alone become "*" and give nothing.
        if (star - start + 1 > 1)
            keys.push_back(text.Mid(start, star - start + 1));
        start = star + 1;
    }
    return keys;
}
