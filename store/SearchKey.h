#pragma once
#include <vector>
#include "CPString.h"
#include "PbStoreLayout.h"
#include "SharedPtr.h"

// One search key as the store library reads it: a zero-filled block holding a lower-case prefix pattern
// ending in '*'. Current-format books read it as SearchKeyCurrent (32 UTF-16 characters), old-format books
// as SearchKeyOld (32 bytes in the ANSI code page); at most 31 characters (bytes) and the terminator.
class SearchKey
{
public:
    union
    {
        SearchKeyCurrent wide;
        SearchKeyOld narrow;
    };

    // Zero-filled.
    SearchKey();

    // A key block for the current format: text cut to 31 characters. Null when memory ran out.
    static SearchKey* NewWide(const CPString& text);
    // A key block for the old format: text in the ANSI code page, cut to 31 bytes.
    static SearchKey* NewNarrow(const CPString& text);

    // Turns a typed search text into the key texts, in text order: trimmed, runs of blanks folded, blanks
    // and '*' separating keys, lower case, each key ending in '*'. A text of blanks only gives no key.
    static std::vector<CPString> SplitSearchText(const CPString& text);
};

// A key list as the store receives it (PbSearchKeys): pointers to control blocks, the first field of each
// block pointing to a key; the element whose block holds no object ends the list.
using SearchKeyList = std::vector<SharedPtr<SearchKey>>;

static_assert(sizeof(SharedPtr<SearchKey>) == sizeof(PbKeyControlBlock*), "a key list is an array of block pointers");
static_assert(sizeof(SharedPtr<SearchKey>::ControlBlock) == sizeof(PbKeyControlBlock));
static_assert(offsetof(SharedPtr<SearchKey>::ControlBlock, object) == offsetof(PbKeyControlBlock, object));
static_assert(offsetof(SharedPtr<SearchKey>::ControlBlock, count) == offsetof(PbKeyControlBlock, refCount));
static_assert(offsetof(SharedPtr<SearchKey>::ControlBlock, ownsObject) == offsetof(PbKeyControlBlock, ownsObject));
static_assert(offsetof(SearchKey, wide) == 0 && offsetof(SearchKey, narrow) == 0);
