/*
 * Stands in for text conversion, comparison and file calls on a host without the Windows API. The
 * text functions are pure: they work on explicit lengths and keep no state. The file calls all
 * share the static members of FuzzFile, so there is one file with one position, whatever the
 * handle. A target calls Set first, lets the reader open, read and seek, and can then look at the
 * open count to see that each handle was closed.
 */
#pragma once
// The few Windows calls the contact card parser makes, for its native (host) build under libFuzzer and the
// sanitizers: UTF-8 decoded strictly to UTF-16 code units, every other code page read as Latin-1, UTF-16
// encoded as UTF-8, and ordinal comparison ignoring the case of ASCII letters. Not the program's code.
#include <cstddef>
#include <cstdint>

using UINT = unsigned int;
using DWORD = std::uint32_t;
using BOOL = int;
using LPCCH = const char*;
using LPBOOL = BOOL*;

constexpr UINT CP_ACP = 0;
constexpr UINT CP_UTF8 = 65001;
constexpr DWORD MB_ERR_INVALID_CHARS = 0x8;
constexpr BOOL TRUE = 1;
constexpr BOOL FALSE = 0;
constexpr int CSTR_LESS_THAN = 1;
constexpr int CSTR_EQUAL = 2;
constexpr int CSTR_GREATER_THAN = 3;

// Returns the number of units the whole text needs, even when out is null or room is too small, so
// a caller can measure first and convert in a second call. The size must be the real length: a
// negative one converts nothing.
inline int MultiByteToWideChar(UINT codePage, DWORD flags, const char* text, int size, wchar_t* out, int room)
{
    int count = 0;
    const auto put = [&](std::uint32_t unit) {
        if (out && count < room)
            out[count] = static_cast<wchar_t>(unit);
        ++count;
    };
    const auto* b = reinterpret_cast<const unsigned char*>(text);
    for (int i = 0; i < size;) {
        if (codePage != CP_UTF8) {
            put(b[i++]);
            continue;
        }
        const unsigned char lead = b[i];
        // The number of continuation bytes the lead byte announces. 80 to BF cannot start a
        // character, C0 and C1 could only start overlong forms, and F5 to FF would exceed
        // U+10FFFF, so all of these give -1.
        int needed = lead < 0x80                    ? 0
                     : lead >= 0xC2 && lead <= 0xDF ? 1
                     : lead >= 0xE0 && lead <= 0xEF ? 2
                     : lead >= 0xF0 && lead <= 0xF4 ? 3
                                                    : -1;
        std::uint32_t code = needed == 0 ? lead : needed == 1 ? lead & 0x1F : needed == 2 ? lead & 0x0F : lead & 0x07;
        bool valid = needed >= 0;
        for (int k = 1; valid && k <= needed; ++k) {
            if (i + k >= size || (b[i + k] & 0xC0) != 0x80)
                valid = false;
            else
                code = (code << 6) | (b[i + k] & 0x3F);
        }
        // Well-formed bytes can still spell a forbidden value: E0 80 80 gives 0, an overlong form;
        // ED A0 80 gives D800, a surrogate; F4 90 80 80 gives 110000, past the last code point.
        // Two-byte forms need no test, as a lead of C2 or more gives at least 80.
        if (valid && ((needed == 2 && (code < 0x800 || (code >= 0xD800 && code <= 0xDFFF))) ||
                      (needed == 3 && (code < 0x10000 || code > 0x10FFFF))))
            valid = false;
        // Strict callers get 0 for the whole text. Otherwise one byte is replaced and decoding
        // resumes at the next, so E2 82 41 becomes FFFD, FFFD, 'A'.
        if (!valid) {
            if (flags & MB_ERR_INVALID_CHARS)
                return 0;
            put(0xFFFD);
            ++i;
            continue;
        }
        // Code points past FFFF become a surrogate pair: 1F600 less 10000 is F600, whose upper
        // bits (3D) give D83D and lower ten (200) give DE00.
        if (code >= 0x10000) {
            put(0xD800 + ((code - 0x10000) >> 10));
            put(0xDC00 + ((code - 0x10000) & 0x3FF));
        } else {
            put(code);
        }
        i += needed + 1;
    }
    return count;
}

// Encodes as UTF-8 whatever the code page, and counts past room as the decoder above does.
inline int WideCharToMultiByte(UINT, DWORD, const wchar_t* text, int size, char* out, int room, LPCCH, LPBOOL)
{
    int count = 0;
    const auto put = [&](std::uint32_t byte) {
        if (out && count < room)
            out[count] = static_cast<char>(byte);
        ++count;
    };
    for (int i = 0; i < size; ++i) {
        // wchar_t may be 32 bits wide on the host, but the text holds UTF-16 units, so just the
        // low 16 bits count.
        std::uint32_t code = static_cast<std::uint32_t>(text[i]) & 0xFFFF;
        // A high surrogate followed by a low one is joined, and ++i consumes the second half: D83D
        // DE00 gives 1F600, written as F0 9F 98 80. An unpaired half becomes FFFD below.
        if (code >= 0xD800 && code <= 0xDBFF && i + 1 < size && (text[i + 1] & 0xFC00) == 0xDC00)
            code = 0x10000 + ((code - 0xD800) << 10) + ((text[++i] & 0xFFFF) - 0xDC00);
        else if (code >= 0xD800 && code <= 0xDFFF)
            code = 0xFFFD;
        if (code < 0x80) {
            put(code);
        } else if (code < 0x800) {
            put(0xC0 | (code >> 6));
            put(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            put(0xE0 | (code >> 12));
            put(0x80 | ((code >> 6) & 0x3F));
            put(0x80 | (code & 0x3F));
        } else {
            put(0xF0 | (code >> 18));
            put(0x80 | ((code >> 12) & 0x3F));
            put(0x80 | ((code >> 6) & 0x3F));
            put(0x80 | (code & 0x3F));
        }
    }
    return count;
}

inline int CompareStringOrdinal(const wchar_t* a, int na, const wchar_t* b, int nb, BOOL ignoreCase)
{
    const auto fold = [ignoreCase](wchar_t c) { return ignoreCase && c >= L'a' && c <= L'z' ? c - 32 : c; };
    for (int i = 0; i < na && i < nb; ++i) {
        if (fold(a[i]) != fold(b[i]))
            return fold(a[i]) < fold(b[i]) ? CSTR_LESS_THAN : CSTR_GREATER_THAN;
    }
    // With equal beginnings the shorter text sorts first: "abc" against "ABCD" without case gives
    // CSTR_LESS_THAN.
    return na == nb ? CSTR_EQUAL : na < nb ? CSTR_LESS_THAN : CSTR_GREATER_THAN;
}

// ---- Files, for the delimited-text reader: one file in memory ----------------------------------------------
// CreateFileW opens the bytes handed to FuzzFile::Set whatever the path; ReadFile returns at most
// FuzzFile::readLimit bytes per call (a short read, as a pipe or network file gives), so that characters,
// delimiters and quotation marks are cut at every place.
#include <cstring>
#include <string>

using BYTE = unsigned char;
using HANDLE = void*;
using LPCWSTR = const wchar_t*;
using LONGLONG = long long;
union LARGE_INTEGER
{
    LONGLONG QuadPart;
};
struct BY_HANDLE_FILE_INFORMATION
{
    DWORD dwFileAttributes;
};
struct CPINFO
{
    UINT MaxCharSize;
};
inline HANDLE const INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE>(-1);
constexpr DWORD GENERIC_READ = 0x80000000;
constexpr DWORD FILE_SHARE_READ = 1;
constexpr DWORD FILE_SHARE_WRITE = 2;
constexpr DWORD OPEN_EXISTING = 3;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr DWORD FILE_FLAG_SEQUENTIAL_SCAN = 0x08000000;
constexpr DWORD FILE_BEGIN = 0;
constexpr DWORD FILE_CURRENT = 1;
constexpr DWORD ERROR_INVALID_PARAMETER = 87;
constexpr DWORD ERROR_ACCESS_DENIED = 5;

// The state behind every file call. Set leaves the open count alone, so a handle leaked by one run
// still shows in the next.
struct FuzzFile
{
    static inline std::string bytes;
    static inline std::size_t position = 0;
    static inline std::size_t readLimit = 1;
    static inline int open = 0;
    static inline DWORD lastError = 0;
    static void Set(std::string data, std::size_t limit)
    {
        bytes = std::move(data);
        position = 0;
        // A limit of 0 would make each read return nothing, which a reader takes for the end of
        // the file.
        readLimit = limit ? limit : 1;
    }
};

inline void SetLastError(DWORD error)
{
    FuzzFile::lastError = error;
}
inline HANDLE CreateFileW(LPCWSTR, DWORD, DWORD, void*, DWORD, DWORD, HANDLE)
{
    ++FuzzFile::open;
    FuzzFile::position = 0;
    // Any address that is neither null nor INVALID_HANDLE_VALUE will do; the other calls ignore
    // the handle.
    return &FuzzFile::bytes;
}
inline BOOL CloseHandle(HANDLE)
{
    --FuzzFile::open;
    return TRUE;
}
inline BOOL GetFileInformationByHandle(HANDLE, BY_HANDLE_FILE_INFORMATION* info)
{
    info->dwFileAttributes = FILE_ATTRIBUTE_NORMAL;
    return TRUE;
}
// Succeeds with a count of 0 at the end, as for a disk file. Ten bytes with a limit of 4 arrive as
// 4, 4, 2 and then 0. The subtraction cannot wrap, because position never passes the size.
inline BOOL ReadFile(HANDLE, void* buffer, DWORD size, DWORD* read, void*)
{
    const std::size_t left = FuzzFile::bytes.size() - FuzzFile::position;
    std::size_t count = size < left ? size : left;
    if (count > FuzzFile::readLimit)
        count = FuzzFile::readLimit;
    if (count)
        std::memcpy(buffer, FuzzFile::bytes.data() + FuzzFile::position, count);
    FuzzFile::position += count;
    *read = static_cast<DWORD>(count);
    return TRUE;
}
// Moves relative to the current position for FILE_CURRENT and from the start for any other method.
// A target before the start fails and leaves the position unchanged; one past the end stops at the
// end, which keeps the subtraction in ReadFile valid.
inline BOOL SetFilePointerEx(HANDLE, LARGE_INTEGER distance, LARGE_INTEGER* now, DWORD method)
{
    const LONGLONG target =
        (method == FILE_CURRENT ? static_cast<LONGLONG>(FuzzFile::position) : 0) + distance.QuadPart;
    if (target < 0)
        return FALSE;
    FuzzFile::position = static_cast<std::size_t>(target);
    if (FuzzFile::position > FuzzFile::bytes.size())
        FuzzFile::position = FuzzFile::bytes.size();
    if (now)
        now->QuadPart = static_cast<LONGLONG>(FuzzFile::position);
    return TRUE;
}
// The ANSI code page of the native build is a one-byte one (Latin-1, as MultiByteToWideChar above).
inline BOOL GetCPInfo(UINT, CPINFO* info)
{
    info->MaxCharSize = 1;
    return TRUE;
}
inline BOOL IsDBCSLeadByte(BYTE)
{
    return FALSE;
}
