#include "Win32BookFile.h"

#include <map>
#include <string>

namespace {

constexpr std::uint64_t kLockOffset = std::uint64_t(1) << 40;

OVERLAPPED At(std::uint64_t offset)
{
    OVERLAPPED ov{};
    ov.Offset = DWORD(offset);
    ov.OffsetHigh = DWORD(offset >> 32);
    return ov;
}

// The lock files held, by book handle (a batch holds its lock across calls). Callers run one at a time.
std::map<HANDLE, HANDLE>& LockFiles()
{
    static std::map<HANDLE, HANDLE> files;
    return files;
}

// For tests: PB_STORE_NO_BYTE_LOCKS=1 makes LockFileEx answer "not supported", as some network file
// systems do.
bool ByteLocksDisabled()
{
    wchar_t value[4] = {};
    return GetEnvironmentVariableW(L"PB_STORE_NO_BYTE_LOCKS", value, 4) == 1 && value[0] == L'1';
}

// Only these mean that the file system has no byte-range locks; any other failure is an error.
bool IsUnsupported(DWORD err)
{
    return err == ERROR_NOT_SUPPORTED || err == ERROR_INVALID_FUNCTION;
}

// The lock file's path: the book's full path (long-path form) and ".lck".
bool LockFilePath(HANDLE book, std::wstring* out)
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetFinalPathNameByHandleW(book, path.data(), DWORD(path.size()), FILE_NAME_NORMALIZED);
        if (n == 0)
            return false;
        if (n < path.size()) {
            path.resize(n);
            break;
        }
        path.resize(n + 1);
    }
    *out = path + L".lck";
    return true;
}

}  // namespace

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

bool Win32BookFile::Flush()
{
    return FlushFileBuffers(m_file) != FALSE;
}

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

namespace {

// Takes the lock file of book: kOk when held, kLockFailed when another program kept it past deadline,
// kUnavailable when it cannot be created (a folder the user may not write).
enum
{
    kUnavailable = -1
};
int TakeLockFile(HANDLE book, ULONGLONG deadline)
{
    std::wstring path;
    if (!LockFilePath(book, &path))
        return kUnavailable;
    int denials = 0;
    for (DWORD wait = 1;; wait = wait < 16 ? wait * 2 : 16) {
        const HANDLE lock = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                                        FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        if (lock != INVALID_HANDLE_VALUE) {
            LockFiles()[book] = lock;
            return pbk::kOk;
        }
        const DWORD err = GetLastError();
        // Access is denied also for a moment while another program's lock file is being deleted;
        // only a denial that lasts means a folder the user may not write.
        if (err == ERROR_ACCESS_DENIED && ++denials <= 5) {
            Sleep(wait);
            continue;
        }
        if (err != ERROR_SHARING_VIOLATION && err != ERROR_LOCK_VIOLATION)
            return kUnavailable;
        if (GetTickCount64() > deadline)
            return pbk::kLockFailed;
        Sleep(wait);
    }
}

}  // namespace

int Win32BookFile::Lock(bool exclusive)
{
    if (m_deadline == 0)
        m_deadline = GetTickCount64() + kLockWaitMs;
    const DWORD flags = LOCKFILE_FAIL_IMMEDIATELY | (exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0);
    const bool byteLocks = !ByteLocksDisabled();
    for (DWORD wait = 0; byteLocks; wait = wait < 8 ? wait + 1 : 8) {
        OVERLAPPED ov = At(kLockOffset);
        if (LockFileEx(m_file, flags, 0, 1, 0, &ov)) {
            if (!exclusive)
                return pbk::kOk;
            // A program whose file system has no byte-range locks (another machine's, on a shared
            // folder) writes under the lock file alone: a writer holds it as well, so that the two
            // exclude each other. Where it cannot be created, no such program can write either.
            const int rc = TakeLockFile(m_file, m_deadline);
            if (rc == pbk::kOk || rc == kUnavailable)
                return pbk::kOk;
            UnlockFileEx(m_file, 0, 1, 0, &ov);
            return rc;
        }
        const DWORD err = GetLastError();
        if (IsUnsupported(err))
            break;
        if (err != ERROR_LOCK_VIOLATION && err != ERROR_IO_PENDING)
            return pbk::kIo;
        if (GetTickCount64() > m_deadline)
            return pbk::kLockFailed;
        Sleep(wait);
    }

    // No byte-range locks here: the lock file beside the book, for readers and writers. Where it
    // cannot be created, reads go ahead without a lock and changes are refused.
    const int rc = TakeLockFile(m_file, m_deadline);
    if (rc == kUnavailable)
        return exclusive ? pbk::kReadOnly : pbk::kOk;
    return rc;
}

void Win32BookFile::Unlock()
{
    auto& files = LockFiles();
    auto it = files.find(m_file);
    if (it != files.end()) {
        CloseHandle(it->second);
        files.erase(it);
    }
    // Fails harmlessly when only the lock file was held.
    OVERLAPPED ov = At(kLockOffset);
    UnlockFileEx(m_file, 0, 1, 0, &ov);
}
