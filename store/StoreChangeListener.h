#pragma once
#include <windows.h>

class PhonebookDB;

// Hears every change a binding makes to its open book, so that a caller above the store (the undo history)
// can keep images of the records before and after. The binding calls it around each write of the store,
// whoever asked for the write, and at the start and end of each batch. Calls come from the user-interface
// thread, one at a time; a listener may read the book through the binding from inside a call (never write).
class StoreChangeListener
{
public:
    enum class Change
    {
        Add,           // a new record; its identifier is known only afterwards
        Modify,        // texts of record id
        Remove,        // record id (an entry is also taken out of every group)
        AddMember,     // a member added to group id
        RemoveMember,  // a member taken out of group id
    };

    virtual ~StoreChangeListener() = default;
    // Before the store is asked: id is the record the change touches (PB_ID_NONE for Add).
    virtual void BeforeChange(PhonebookDB& db, Change change, WORD id) = 0;
    // After the store answered with code (0: done). For Add, id is the new record's identifier.
    virtual void AfterChange(PhonebookDB& db, Change change, WORD id, int code) = 0;
    // A batch was started on the open book (only called when the store started it).
    virtual void BatchBegun(PhonebookDB& db) = 0;
    // The batch ended: written (committed) or not (cancelled, or its commit failed).
    virtual void BatchEnded(PhonebookDB& db, bool written) = 0;
};
