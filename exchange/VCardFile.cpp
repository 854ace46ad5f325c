/*
 * Loads a file into a byte string and recognises card files by their ending; the reader compares
 * the size with the caller's limit before it allocates, then loops until every byte or an early
 * end is reached.
 */
#include "VCard.h"
#include <cwchar>
#include "CPString.h"
#include "ScopedGdi.h"

// The file side of contact cards: reading a file whole, and telling a card file by its name.

namespace vcard {

bool ReadWholeFile(const CPString& path, std::string& bytes, size_t maxBytes)
{
    bytes.clear();
    ScopedHandle file(::CreateFileW(path.GetString(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!file)
        return false;
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(file.Get(), &info))
        return false;
    // The calls above have succeeded, so the reason for refusing a directory must be set here.
    if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        ::SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    const uint64_t size = (static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    if (size > maxBytes) {
        ::SetLastError(ERROR_FILE_TOO_LARGE);
        return false;
    }
    bytes.resize(static_cast<size_t>(size));
    size_t done = 0;
    while (done < bytes.size()) {
        DWORD read = 0;
        if (!::ReadFile(file.Get(), bytes.data() + done, static_cast<DWORD>(bytes.size() - done), &read, nullptr))
            return false;
        // The file may have shrunk since its size was taken; the resize below then drops the
        // unfilled tail.
        if (read == 0)
            break;
        done += read;
    }
    bytes.resize(done);
    return true;
}

bool IsCardFile(const CPString& path)
{
    const auto endsWith = [&path](const wchar_t* ending) {
        const int length = static_cast<int>(std::wcslen(ending));
        // The length is tested first, so "vcf" (3) is refused against ".vcf" (4) before Right is
        // asked for more than there is.
        return path.GetLength() >= length && path.Right(length).CompareNoCase(ending) == 0;
    };
    return endsWith(L".vcf") || endsWith(L".vcard");
}

}  // namespace vcard
