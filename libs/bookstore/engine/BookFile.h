#pragma once
// The small file interface the format engine works through. The Windows library implements it over a
// Win32 file handle, the native build over a POSIX descriptor, the tests over memory.
#include <cstddef>
#include <cstdint>

#include "Book.h"

namespace pbk {

class IBookFile
{
public:
    virtual ~IBookFile() = default;
    // Reads up to len bytes at offset; *got receives the number read (short at the end of the file).
    virtual bool Read(std::uint64_t offset, void* buffer, std::size_t len, std::size_t* got) = 0;
    // Writes all len bytes at offset, extending the file when needed.
    virtual bool Write(std::uint64_t offset, const void* data, std::size_t len) = 0;
    // Makes every write so far durable before returning.
    virtual bool Flush() = 0;
    virtual bool Size(std::uint64_t* size) = 0;
    virtual bool Truncate(std::uint64_t size) = 0;
    // Inter-process lock of the whole book for the length of one call (or batch); shared for reading,
    // exclusive for changing. Returns kOk, kLockFailed when another program held the lock for longer
    // than a short, bounded wait (the book is in use), or kIo when locking failed otherwise.
    virtual int Lock(bool exclusive) = 0;
    virtual void Unlock() = 0;
};

// Holds the lock of a file for one scope.
class BookLock
{
public:
    BookLock(IBookFile& file, bool exclusive) : m_file(file), m_code(file.Lock(exclusive)) {}
    ~BookLock()
    {
        if (m_code == kOk)
            m_file.Unlock();
    }
    BookLock(const BookLock&) = delete;
    BookLock& operator=(const BookLock&) = delete;
    bool Locked() const { return m_code == kOk; }
    int Code() const { return m_code; }

private:
    IBookFile& m_file;
    int m_code;
};

}  // namespace pbk
