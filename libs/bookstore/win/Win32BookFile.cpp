#include "Win32BookFile.h"

namespace {

constexpr std::uint64_t kLockOffset = std::uint64_t(1) << 40;

OVERLAPPED At(std::uint64_t offset)
{
    OVERLAPPED ov{};
    ov.Offset = DWORD(offset);
    ov.OffsetHigh = DWORD(offset >> 32);
    return ov;
}

} // namespace

bool Win32BookFile::Read(std::uint64_t offset, void* buffer, std::size_t len, std::size_t* got)
{
    *got = 0;
    auto* p = static_cast<unsigned char*>(buffer);
    while (len > 0) {
        const DWORD chunk = len > (1u << 30) ? (1u << 30) : DWORD(len);
        // Positioned through the file pointer rather than an OVERLAPPED offset: on Wine a read with
        // an OVERLAPPED costs a server round trip to signal the handle, some thirty times slower.
        LARGE_INTEGER pos;
        pos.QuadPart = LONGLONG(offset);
        DWORD n = 0;
        if (!SetFilePointerEx(m_file, pos, nullptr, FILE_BEGIN))
            return false;
        if (!ReadFile(m_file, p, chunk, &n, nullptr)) {
            if (GetLastError() == ERROR_HANDLE_EOF)
                return true;
            return false;
        }
        if (n == 0)
            return true;
        *got += n;
        p += n;
        offset += n;
        len -= n;
    }
    return true;
}

bool Win32BookFile::Write(std::uint64_t offset, const void* data, std::size_t len)
{
    const auto* p = static_cast<const unsigned char*>(data);
    while (len > 0) {
        const DWORD chunk = len > (1u << 30) ? (1u << 30) : DWORD(len);
        LARGE_INTEGER pos;
        pos.QuadPart = LONGLONG(offset);
        DWORD n = 0;
        if (!SetFilePointerEx(m_file, pos, nullptr, FILE_BEGIN) || !WriteFile(m_file, p, chunk, &n, nullptr) || n == 0)
            return false;
        p += n;
        offset += n;
        len -= n;
    }
    return true;
}

bool Win32BookFile::Flush() { return FlushFileBuffers(m_file) != FALSE; }

bool Win32BookFile::Size(std::uint64_t* size)
{
    LARGE_INTEGER li{};
    if (!GetFileSizeEx(m_file, &li))
        return false;
    *size = std::uint64_t(li.QuadPart);
    return true;
}

bool Win32BookFile::Truncate(std::uint64_t size)
{
    FILE_END_OF_FILE_INFO info{};
    info.EndOfFile.QuadPart = LONGLONG(size);
    return SetFileInformationByHandle(m_file, FileEndOfFileInfo, &info, sizeof info) != FALSE;
}

bool Win32BookFile::Lock(bool exclusive)
{
    const DWORD flags = LOCKFILE_FAIL_IMMEDIATELY | (exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0);
    const ULONGLONG deadline = GetTickCount64() + 10000;
    for (DWORD wait = 0;; wait = wait < 8 ? wait + 1 : 8) {
        OVERLAPPED ov = At(kLockOffset);
        if (LockFileEx(m_file, flags, 0, 1, 0, &ov))
            return true;
        const DWORD err = GetLastError();
        if (err != ERROR_LOCK_VIOLATION && err != ERROR_IO_PENDING)
            return false;
        if (GetTickCount64() > deadline)
            return false;
        Sleep(wait);
    }
}

void Win32BookFile::Unlock()
{
    OVERLAPPED ov = At(kLockOffset);
    UnlockFileEx(m_file, 0, 1, 0, &ov);
}
