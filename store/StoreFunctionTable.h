#pragma once
#include <windows.h>

// The eleven entry points of one book format, resolved by exported name from the store library, in slot
// order. Owned by PhonebookDB; complete only when every slot is non-null.
class StoreFunctionTable
{
public:
    enum Slot
    {
        CreatePhonebook = 0,
        OpenPhonebook,
        FreePBE,
        FindFirstOrNext,
        FindFirstOrNext2,
        AddEntry,
        GetEntry,
        AddToGroup,
        ModifyEntry,
        RemoveEntry,
        RemoveFromGroup,
        SlotCount
    };

    StoreFunctionTable() : slots{} {}

    // Resolves every slot from module; returns whether all eleven were found.
    bool Resolve(HMODULE module, bool currentFormat);

    // The entry point of a slot, as the caller's function type.
    template <typename F>
    F As(Slot slot) const
    {
        return reinterpret_cast<F>(reinterpret_cast<void*>(slots[slot]));
    }

    FARPROC slots[SlotCount];
};
