/*
 * Fills the slots with the exports of one book format; the name arrays must follow the order of
 * the Slot enum.
 */
#include "StoreFunctionTable.h"
#include "PbStoreLayout.h"

static_assert(StoreFunctionTable::SlotCount == 11, "eleven entry points per format");

bool StoreFunctionTable::Resolve(HMODULE module, bool currentFormat)
{
    const char* const* names = currentFormat ? kPbCurrentEntryNames : kPbOldEntryNames;
    bool complete = module != nullptr;
    for (int i = 0; i < SlotCount; ++i) {
        slots[i] = module ? GetProcAddress(module, names[i]) : nullptr;
        // The loop goes on after a miss, so no slot keeps an earlier address.
        if (!slots[i])
            complete = false;
    }
    return complete;
}
