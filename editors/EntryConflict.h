#pragma once
#include <windows.h>
#include "CPString.h"

class PbeBuffer;

// What the user chose when an entry open in the editor was changed or deleted by another program
// meanwhile.
enum class EntryConflictChoice
{
    SaveMine,    // write what the editor shows (over the other change, or as the entry again)
    KeepTheirs,  // keep the other program's version (or the deletion); the editor's changes are dropped
    Cancel,      // back to the editor, nothing written
};

// Asks the user, in a warning message box owned by owner whose buttons say what they do ("Save Mine",
// "Keep Theirs" or "Keep Deleted", "Cancel"; Cancel is the default), naming the entry by name.
EntryConflictChoice AskAboutEntryConflict(HWND owner, const CPString& name, bool deleted);

// Whether two records of one format hold the same entry: kind, name, fax number, every extra field and
// the members.
bool SameStoredRecord(const PbeBuffer& a, const PbeBuffer& b);
