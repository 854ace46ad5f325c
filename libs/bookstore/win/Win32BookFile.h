#pragma once
// The format engine's file interface over a Win32 file handle that the caller owns.
#include <windows.h>

#include "BookFile.h"

class Win32BookFile : public pbk::IBookFile
{
public:
    explicit Win32BookFile(HANDLE file) : m_file(file) {}

    bool Read(std::uint64_t offset, void* buffer, std::size_t len, std::size_t* got) override;
    bool Write(std::uint64_t offset, const void* data, std::size_t len) override;
    bool Flush() override;
    bool Size(std::uint64_t* size) override;
    bool Truncate(std::uint64_t size) override;
    // Locks a byte far beyond any book's data (so reads and writes are never blocked by it). While
    // another process holds it, retries until kLockWaitMs after the first Lock of this object (one
    // entry-point call) and then answers kLockFailed: the book is in use.
    //
    // A file system without byte-range locks (LockFileEx answers "not supported" or "invalid
    // function"; any other failure is kIo) gets a lock file instead: "<book>.lck" beside the book,
    // created without sharing and deleted on close (so a crash leaves none behind), which every reader
    // and writer of the book holds for its call. When that file cannot be created (a folder the user
    // may not write), reads go ahead without a lock (every read is checked against its checksums) and
    // changes answer kReadOnly. A writer that has the byte lock holds the lock file too (when it can
    // be created), so that it and a writer on the lock file alone never write at once.
    int Lock(bool exclusive) override;
    void Unlock() override;

    static constexpr DWORD kLockWaitMs = 2000;

private:
    HANDLE m_file;
    ULONGLONG m_deadline = 0;
};
