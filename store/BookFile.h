#pragma once
#include <windows.h>
#include "PbStoreLayout.h"

// The handle record of an open current-format book (what the WPb... entry points take) and the owner of
// the Win32 file handle in it. Closing closes the file and clears what the store asks the caller to clear.
class CurrentBookFile
{
public:
    CurrentBookFile() { Reset(); }
    ~CurrentBookFile() { Close(); }
    CurrentBookFile(const CurrentBookFile&) = delete;
    CurrentBookFile& operator=(const CurrentBookFile&) = delete;

    // The one "is open" test: the record holds a file handle.
    bool IsOpen() const;
    // Closes the file when open; the record is cleared either way.
    void Close();
    // Clears the fields the store's create reads; the file handle is null (not closed) until it is created.
    void PrepareCreate();
    PbeHandleCurrent& Record() { return m_record; }
    const PbeHandleCurrent& Record() const { return m_record; }

private:
    void Reset();
    PbeHandleCurrent m_record;
};

// The handle record of an open old-format book (what the Pb... entry points take) and the owner of the
// HFILE in it.
class OldBookFile
{
public:
    OldBookFile() { Reset(); }
    ~OldBookFile() { Close(); }
    OldBookFile(const OldBookFile&) = delete;
    OldBookFile& operator=(const OldBookFile&) = delete;

    bool IsOpen() const { return m_record.file != HFILE_ERROR; }
    void Close();
    PbeHandleOld& Record() { return m_record; }
    const PbeHandleOld& Record() const { return m_record; }

private:
    void Reset();
    PbeHandleOld m_record;
};
