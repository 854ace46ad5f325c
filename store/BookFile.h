#pragma once
#include <windows.h>
#include "PbStoreLayout.h"

// The store's optional entry points that take only a handle record and a code: the close entry point
// (WPbClosePhonebook / PbClosePhonebook), which closes the book's file and releases what the store holds for
// it (its session and cached book), and the batch calls (WPbBeginChanges ... PbCancelChanges). Null when the
// library has none; the file handle is then closed here, and changes are made one by one.
typedef std::int32_t(PB_STORE_CALL* PbHandleCallFn)(void* handle, std::int32_t* code);
using PbCloseBookFn = PbHandleCallFn;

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
    // Closes the file when open (through the store's close entry point when given); the record is cleared
    // either way.
    void Close(PbCloseBookFn release = nullptr);
    // Closes the file, then clears the fields the store's create reads; the file handle is null until the
    // store has created the book.
    void PrepareCreate(PbCloseBookFn release = nullptr);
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
    void Close(PbCloseBookFn release = nullptr);
    PbeHandleOld& Record() { return m_record; }
    const PbeHandleOld& Record() const { return m_record; }

private:
    void Reset();
    PbeHandleOld m_record;
};
