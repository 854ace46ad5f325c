#pragma once
// Another program keeping a book busy, from inside the test process: a second handle of the book takes the
// store library's lock of the file (the byte at 2^40, exclusive) and holds it until Release or the end of
// the object. Locks are enforced between handles of one process too, so the store's calls on the book wait
// their bounded time for it and then answer "in use", as they do for a lock of another process.
#include <windows.h>
#include <string>

namespace pbtest {

class HeldBookLock
{
public:
    explicit HeldBookLock(const std::wstring& path)
    {
        m_file = ::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_EXISTING, 0, nullptr);
        if (m_file == INVALID_HANDLE_VALUE)
            return;
        m_range.OffsetHigh = 1u << 8;  // byte 2^40
        m_held = ::LockFileEx(m_file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &m_range) != FALSE;
    }
    ~HeldBookLock()
    {
        Release();
        if (m_file != INVALID_HANDLE_VALUE)
            ::CloseHandle(m_file);
    }
    HeldBookLock(const HeldBookLock&) = delete;
    HeldBookLock& operator=(const HeldBookLock&) = delete;

    // The lock is held (from construction until Release).
    bool Holding() const { return m_held; }
    void Release()
    {
        if (m_held)
            ::UnlockFileEx(m_file, 0, 1, 0, &m_range);
        m_held = false;
    }

private:
    HANDLE m_file = INVALID_HANDLE_VALUE;
    OVERLAPPED m_range{};
    bool m_held = false;
};

}  // namespace pbtest
