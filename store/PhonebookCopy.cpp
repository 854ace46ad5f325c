// A copy of the open book's file, read while no other program can commit to it.
#include "PhonebookDB.h"

#include <vector>
#include "ScopedGdi.h"

namespace {

// The byte of a book file that the store locks: shared by readers, exclusive by a writer's commit.
constexpr DWORD kStoreLockOffsetHigh = 1u << 8;  // byte 2^40
// How long the copy waits for another program's commit, as the store waits for its lock.
constexpr ULONGLONG kLockWaitMs = 2000;

bool IsUnsupported(DWORD error)
{
    return error == ERROR_NOT_SUPPORTED || error == ERROR_INVALID_FUNCTION;
}

// Takes the store's read lock on file (shared), waiting up to the store's time for a writer to finish.
// ERROR_SUCCESS when held; ERROR_NOT_SUPPORTED when the file system has no byte-range locks (nothing held);
// ERROR_LOCK_VIOLATION when another program kept it past the wait; another error when locking failed.
DWORD TakeReadLock(HANDLE file)
{
    const ULONGLONG deadline = ::GetTickCount64() + kLockWaitMs;
    for (DWORD pause = 1;; pause = pause < 8 ? pause + 1 : 8) {
        OVERLAPPED range{};
        range.OffsetHigh = kStoreLockOffsetHigh;
        if (::LockFileEx(file, LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &range))
            return ERROR_SUCCESS;
        const DWORD error = ::GetLastError();
        if (IsUnsupported(error))
            return ERROR_NOT_SUPPORTED;
        if (error != ERROR_LOCK_VIOLATION && error != ERROR_IO_PENDING)
            return error;
        if (::GetTickCount64() > deadline)
            return ERROR_LOCK_VIOLATION;
        ::Sleep(pause);
    }
}

void ReleaseReadLock(HANDLE file)
{
    OVERLAPPED range{};
    range.OffsetHigh = kStoreLockOffsetHigh;
    ::UnlockFileEx(file, 0, 1, 0, &range);
}

// Copies source from its start into target; ERROR_SUCCESS or the system's error.
DWORD CopyContents(HANDLE source, HANDLE target)
{
    std::vector<char> buffer(64 * 1024);
    LARGE_INTEGER start{};
    if (!::SetFilePointerEx(source, start, nullptr, FILE_BEGIN))
        return ::GetLastError();
    for (;;) {
        DWORD read = 0;
        if (!::ReadFile(source, buffer.data(), static_cast<DWORD>(buffer.size()), &read, nullptr))
            return ::GetLastError();
        if (read == 0)
            break;
        DWORD written = 0;
        if (!::WriteFile(target, buffer.data(), read, &written, nullptr))
            return ::GetLastError();
        if (written != read)
            return ERROR_DISK_FULL;
    }
    return ::FlushFileBuffers(target) ? ERROR_SUCCESS : ::GetLastError();
}

}  // namespace

bool PhonebookDB::CopyBookTo(const CPString& target)
{
    if (!IsOpen() || target.IsEmpty()) {
        ::SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    ScopedHandle source(::CreateFileW(m_path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!source)
        return false;

    // No other program may commit while the file is read: a writable book is held as a batch holds it (the
    // store's own exclusive lock), a read-only one under the store's shared read lock.
    bool batch = false;
    bool readLock = false;
    DWORD error = ERROR_SUCCESS;
    if (!m_readOnly && SupportsBatches()) {
        const int code = BeginChanges();
        batch = code == kCodeOk;
        if (!batch)
            error = code == PB_E_LOCK ? ERROR_LOCK_VIOLATION : ERROR_ACCESS_DENIED;
    } else {
        StoreCall call(*this);
        error = TakeReadLock(source.Get());
        readLock = error == ERROR_SUCCESS;
        if (error == ERROR_NOT_SUPPORTED)
            error = ERROR_SUCCESS;
    }

    // Written beside the target under a temporary name and moved into place once complete, so that a copy
    // cut short never stands at the target's name.
    const CPString temporary = ConversionTemporary(target);
    if (error == ERROR_SUCCESS) {
        ::SetFileAttributesW(temporary, FILE_ATTRIBUTE_NORMAL);
        ScopedHandle copy(
            ::CreateFileW(temporary, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        error = copy ? CopyContents(source.Get(), copy.Get()) : ::GetLastError();
    }
    if (batch)
        CancelChanges();
    if (readLock)
        ReleaseReadLock(source.Get());
    source.Reset();

    if (error == ERROR_SUCCESS && !::MoveFileExW(temporary, target, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        error = ::GetLastError();
    if (error != ERROR_SUCCESS) {
        ::DeleteFileW(temporary);
        ::SetLastError(error);
        return false;
    }
    return true;
}
