/*
 * Cuts texts to fit a record's fixed-size fields.
 */
#include "PhonebookEntry.h"
#include <cstring>

void PhonebookEntry::CopyText(wchar_t* field, int size, const wchar_t* text)
{
    if (!field || size <= 0)
        return;
    // This supplies the terminator the loop never writes; text must not overlap field, wiped here
    // before reading.
    std::memset(field, 0, sizeof(wchar_t) * size);
    if (!text)
        return;
    for (int i = 0; i < size - 1 && text[i]; ++i)
        field[i] = text[i];
}
