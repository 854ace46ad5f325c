#pragma once
// The temporary files that new books are written under before they are moved into place: "~pbXXXX.tmp"
// (four hexadecimal digits) in the target's folder. Shared by the store's Create and pbtool, for wide
// (current format) and narrow (old format) paths.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace pbwin {

inline BOOL Delete(const wchar_t* p)
{
    return DeleteFileW(p);
}
inline BOOL Delete(const char* p)
{
    return DeleteFileA(p);
}
inline HANDLE CreateNew(const wchar_t* p)
{
    return CreateFileW(p, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
}
inline HANDLE CreateNew(const char* p)
{
    return CreateFileA(p, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
}

template <class Char>
std::basic_string<Char> Widen(const char* s)
{
    std::basic_string<Char> out;
    for (; *s; ++s)
        out += Char(*s);
    return out;
}

// The folder part of a path, with its trailing separator ("" for a bare file name).
template <class Char>
std::basic_string<Char> FolderOf(const Char* path)
{
    const std::basic_string<Char> p(path);
    const std::size_t cut = p.find_last_of(Widen<Char>("\\/:"));
    return cut == std::basic_string<Char>::npos ? std::basic_string<Char>() : p.substr(0, cut + 1);
}

// A path longer than MAX_PATH reaches the wide calls in its long form ("\\?\C:\..." or
// "\\?\UNC\server\...") when it is absolute; the narrow calls have no long form.
inline std::wstring LongForm(const std::wstring& p)
{
    if (p.size() < MAX_PATH || p.rfind(L"\\\\?\\", 0) == 0)
        return p;
    if (p.size() > 2 && p[1] == L':' && (p[2] == L'\\' || p[2] == L'/'))
        return L"\\\\?\\" + p;
    if (p.rfind(L"\\\\", 0) == 0)
        return L"\\\\?\\UNC\\" + p.substr(2);
    return p;
}
inline std::string LongForm(const std::string& p)
{
    return p;
}

struct FindData
{
    WIN32_FIND_DATAW w;
    WIN32_FIND_DATAA a;
};
inline HANDLE FindFirst(const wchar_t* p, FindData* d)
{
    return FindFirstFileW(p, &d->w);
}
inline HANDLE FindFirst(const char* p, FindData* d)
{
    return FindFirstFileA(p, &d->a);
}
inline BOOL FindNext(HANDLE f, FindData* d, wchar_t)
{
    return FindNextFileW(f, &d->w);
}
inline BOOL FindNext(HANDLE f, FindData* d, char)
{
    return FindNextFileA(f, &d->a);
}
inline const wchar_t* FoundName(const FindData& d, wchar_t)
{
    return d.w.cFileName;
}
inline const char* FoundName(const FindData& d, char)
{
    return d.a.cFileName;
}
inline HANDLE OpenAlone(const wchar_t* p)
{
    return CreateFileW(p, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}
inline HANDLE OpenAlone(const char* p)
{
    return CreateFileA(p, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// True for what a Create cut short leaves: an empty file, or one that starts as a book does.
inline bool LooksLikeCreateLeftover(HANDLE f)
{
    unsigned char head[8] = {};
    DWORD got = 0;
    if (!ReadFile(f, head, sizeof head, &got, nullptr))
        return false;
    static const unsigned char kCurrent[8] = {0x89, 'X', 'P', 'B', '\r', '\n', 0x1A, '\n'};
    static const unsigned char kOld[8] = {0x89, 'O', 'P', 'B', '\r', '\n', 0x1A, '\n'};
    return got == 0 || (got == 8 && (std::memcmp(head, kCurrent, 8) == 0 || std::memcmp(head, kOld, 8) == 0));
}

// Removes the temporary files of Creates that a crash cut short in folder. A file that another
// Create is still writing is open without sharing, cannot be opened here and stays.
template <class Char>
void RemoveCreateLeftovers(const std::basic_string<Char>& folder)
{
    FindData d{};
    const std::basic_string<Char> pattern = LongForm(folder + Widen<Char>("~pb????.tmp"));
    const HANDLE find = FindFirst(pattern.c_str(), &d);
    if (find == INVALID_HANDLE_VALUE)
        return;
    do {
        const std::basic_string<Char> name = FoundName(d, Char());
        if (name.size() != 11)
            continue;
        const std::basic_string<Char> full = LongForm(folder + name);
        const HANDLE f = OpenAlone(full.c_str());
        if (f == INVALID_HANDLE_VALUE)
            continue;
        const bool leftover = LooksLikeCreateLeftover(f);
        CloseHandle(f);
        if (leftover)
            Delete(full.c_str());
    } while (FindNext(find, &d, Char()));
    FindClose(find);
}

// Creates a new temporary file beside path (open for reading and writing, shared with no one) after removing
// the leftovers of earlier writers that a crash cut short; *temp receives its name. A short name, so that
// it fits wherever the target fits, and one that a later writer recognises when a crash left it behind.
template <class Char>
HANDLE CreateTemp(const Char* path, std::basic_string<Char>* temp)
{
    const std::basic_string<Char> folder = FolderOf(path);
    RemoveCreateLeftovers(folder);
    static unsigned counter = 0;
    const unsigned seed = unsigned(GetCurrentProcessId()) * 7919u + unsigned(GetTickCount64());
    for (int attempt = 0; attempt < 64; ++attempt) {
        char name[16];
        std::snprintf(name, sizeof name, "~pb%04X.tmp", (seed + ++counter * 40503u) & 0xFFFFu);
        *temp = LongForm(folder + Widen<Char>(name));
        const HANDLE t = CreateNew(temp->c_str());
        if ((t != INVALID_HANDLE_VALUE && t != nullptr) || GetLastError() != ERROR_FILE_EXISTS)
            return t;
    }
    return INVALID_HANDLE_VALUE;
}

}  // namespace pbwin
