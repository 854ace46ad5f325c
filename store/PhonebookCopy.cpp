// A copy of the open book's file, read while no other program can commit to it.
#include "PhonebookDB.h"

#include <vector>
#include "ScopedGdi.h"

namespace {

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

// The system's reason for a store code, for a library that left no error of its own.
DWORD SystemErrorOfCode(std::int32_t code)
{
    switch (code) {
    case PB_E_LOCK:
        return ERROR_LOCK_VIOLATION;
    case PB_E_NOT_A_BOOK:
        return ERROR_FILE_CORRUPT;
    case PB_E_NEWER_VERSION:
        return ERROR_NOT_SUPPORTED;
    case PB_E_READ_ONLY:
        return ERROR_ACCESS_DENIED;
    case PB_E_OPEN:
        return ERROR_PATH_NOT_FOUND;
    default:
        return ERROR_WRITE_FAULT;
    }
}

}  // namespace

bool PhonebookDB::CopyBookTo(const CPString& target)
{
    if (!IsOpen() || target.IsEmpty()) {
        ::SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    // The library copies under its own lock, never half way through another program's commit, and leaves
    // the system's reason as the thread's last error when it fails.
    if (const WPbCopyPhonebookFn copyBook = m_library.CopyEntry()) {
        std::int32_t code = -1;
        DWORD error = ERROR_SUCCESS;
        {
            StoreCall call(*this);
            if (copyBook(m_path, target, &code) == PB_OK && code == PB_OK)
                return true;
            error = ::GetLastError();
        }
        ::SetLastError(error != ERROR_SUCCESS ? error : SystemErrorOfCode(code));
        return false;
    }
    return CopyFileContents(target);
}

// For a library without its own copy: the file's bytes, while a writable book is held as a batch holds it
// (no other program commits meanwhile); a read-only book, or one without batches, is copied as it stands.
bool PhonebookDB::CopyFileContents(const CPString& target)
{
    ScopedHandle source(::CreateFileW(m_path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!source)
        return false;
    bool batch = false;
    DWORD error = ERROR_SUCCESS;
    if (!m_readOnly && SupportsBatches()) {
        const int code = BeginChanges();
        batch = code == kCodeOk;
        if (!batch)
            error = code == PB_E_LOCK ? ERROR_LOCK_VIOLATION : ERROR_ACCESS_DENIED;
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
