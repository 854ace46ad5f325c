#pragma once
// Test helpers: p2fpd02.dll loaded as the editor loads it (LoadLibrary + GetProcAddress by name), and
// PBE buffers of both layouts.
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "PbStoreLayout.h"

struct StoreLibrary
{
    HMODULE module = nullptr;
    WPbCreatePhonebookFn WCreate = nullptr;
    WPbOpenPhonebookFn WOpen = nullptr;
    WPbFreePBEFn WFree = nullptr;
    WPbFindFirstOrNextFn WFind1 = nullptr;
    WPbFindFirstOrNext2Fn WFind = nullptr;
    WPbAddEntryFn WAdd = nullptr;
    WPbGetEntryFn WGet = nullptr;
    WPbAddToGroupFn WAddToGroup = nullptr;
    WPbModifyEntryFn WModify = nullptr;
    WPbRemoveEntryFn WRemove = nullptr;
    WPbRemoveFromGroupFn WRemoveFromGroup = nullptr;
    PbCreatePhonebookFn Create = nullptr;
    PbOpenPhonebookFn Open = nullptr;
    PbFreePBEFn Free = nullptr;
    PbFindFirstOrNextFn Find1 = nullptr;
    PbFindFirstOrNext2Fn Find = nullptr;
    PbAddEntryFn Add = nullptr;
    PbGetEntryFn Get = nullptr;
    PbAddToGroupFn AddToGroup = nullptr;
    PbModifyEntryFn Modify = nullptr;
    PbRemoveEntryFn Remove = nullptr;
    PbRemoveFromGroupFn RemoveFromGroup = nullptr;

    // Loads the library beside the executable; true when all 22 entry points resolve.
    bool Load()
    {
        module = LoadLibraryW(L"p2fpd02.dll");
        if (!module)
            return false;
        void** w[11] = {(void**)&WCreate, (void**)&WOpen,           (void**)&WFree,
                        (void**)&WFind1,  (void**)&WFind,           (void**)&WAdd,
                        (void**)&WGet,    (void**)&WAddToGroup,     (void**)&WModify,
                        (void**)&WRemove, (void**)&WRemoveFromGroup};
        void** n[11] = {(void**)&Create, (void**)&Open,           (void**)&Free,
                        (void**)&Find1,  (void**)&Find,           (void**)&Add,
                        (void**)&Get,    (void**)&AddToGroup,     (void**)&Modify,
                        (void**)&Remove, (void**)&RemoveFromGroup};
        bool all = true;
        for (int i = 0; i < 11; ++i) {
            *w[i] = reinterpret_cast<void*>(GetProcAddress(module, kPbCurrentEntryNames[i]));
            *n[i] = reinterpret_cast<void*>(GetProcAddress(module, kPbOldEntryNames[i]));
            all = all && *w[i] && *n[i];
        }
        return all;
    }
};

// A PBE of either layout with its extra fields and member buffer, as the binding builds them.
template <class Pbe, class Char>
struct PbeBuffer
{
    Pbe pbe{};
    Char fields[PB_FIELD_COUNT][PB_EXTRA_CHARS]{};
    Char* fieldPtrs[PB_FIELD_COUNT]{};
    std::uint16_t members[PB_MAX_MEMBERS]{};

    PbeBuffer() { Clear(); }
    PbeBuffer(const PbeBuffer&) = delete;

    void Clear()
    {
        std::memset(&pbe, 0, sizeof pbe);
        std::memset(fields, 0, sizeof fields);
        std::memset(members, 0, sizeof members);
        for (int i = 0; i < PB_FIELD_COUNT; ++i)
            fieldPtrs[i] = fields[i];
        pbe.extra = fieldPtrs;
        pbe.members = members;
        pbe.kind = PB_KIND_ENTRY;
    }
    static void Put(Char* dst, std::size_t size, const std::basic_string<Char>& s)
    {
        std::memset(dst, 0, size * sizeof(Char));
        for (std::size_t i = 0; i < s.size() && i + 1 < size; ++i)
            dst[i] = s[i];
    }
    void Set(const std::basic_string<Char>& name, const std::basic_string<Char>& fax,
             const std::basic_string<Char>& org = {}, const std::basic_string<Char>& phone = {},
             const std::basic_string<Char>& email = {}, const std::basic_string<Char>& mailbox = {})
    {
        Clear();
        Put(pbe.name, PB_NAME_CHARS, name);
        Put(pbe.fax, PB_FAX_CHARS, fax);
        Put(fields[PB_EXTRA_ORGANISATION], PB_EXTRA_CHARS, org);
        Put(fields[PB_EXTRA_PHONE], PB_EXTRA_CHARS, phone);
        Put(fields[PB_EXTRA_EMAIL], PB_EXTRA_CHARS, email);
        Put(fields[PB_EXTRA_MAILBOX], PB_EXTRA_CHARS, mailbox);
    }
    void SetGroup(const std::basic_string<Char>& name)
    {
        Clear();
        pbe.kind = PB_KIND_GROUP;
        Put(pbe.name, PB_NAME_CHARS, name);
    }
    std::basic_string<Char> Name() const { return pbe.name; }
    std::basic_string<Char> Fax() const { return pbe.fax; }
    std::basic_string<Char> Field(int i) const { return fields[i]; }
};
using PbeW = PbeBuffer<PbeCurrent, wchar_t>;
using PbeA = PbeBuffer<PbeOld, char>;

// A search-key list as the binding hands it over: control blocks pointing to key blocks, then the end.
template <class KeyBlock, class Char>
struct KeyList
{
    std::vector<KeyBlock> blocks;
    std::vector<PbKeyControlBlock> controls;
    std::vector<PbKeyControlBlock*> array;

    explicit KeyList(const std::vector<std::basic_string<Char>>& keys)
    {
        blocks.resize(keys.size());
        controls.resize(keys.size() + 1);
        for (std::size_t i = 0; i < keys.size(); ++i) {
            std::memset(&blocks[i], 0, sizeof blocks[i]);
            for (std::size_t k = 0; k < keys[i].size() && k + 1 < PB_KEY_CHARS; ++k)
                blocks[i].text[k] = keys[i][k];
            controls[i] = PbKeyControlBlock{&blocks[i], 1, 1, {}};
        }
        controls[keys.size()] = PbKeyControlBlock{nullptr, 1, 1, {}};
        for (auto& c : controls)
            array.push_back(&c);
    }
    PbSearchKeys Get() const { return array.data(); }
};
using KeysW = KeyList<SearchKeyCurrent, wchar_t>;
using KeysA = KeyList<SearchKeyOld, char>;

// A folder of its own for one test, on drive C: inside the Wine prefix.
inline std::wstring TestFolder(const std::wstring& name)
{
    wchar_t tmp[MAX_PATH];
    GetTempPathW(MAX_PATH, tmp);
    std::wstring dir = std::wstring(tmp) + L"pbstore-" + std::to_wstring(GetCurrentProcessId()) + L"-" + name;
    CreateDirectoryW(dir.c_str(), nullptr);
    return dir + L"\\";
}

inline std::string Narrow(const std::wstring& w)
{
    char buf[MAX_PATH * 2];
    const int n = WideCharToMultiByte(CP_ACP, 0, w.c_str(), -1, buf, sizeof buf, nullptr, nullptr);
    return n > 0 ? std::string(buf) : std::string();
}

inline std::vector<unsigned char> ReadAll(const std::wstring& path)
{
    std::vector<unsigned char> data;
    HANDLE f =
        CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE)
        return data;
    LARGE_INTEGER size{};
    GetFileSizeEx(f, &size);
    data.resize(std::size_t(size.QuadPart));
    DWORD got = 0;
    if (!data.empty())
        ReadFile(f, data.data(), DWORD(data.size()), &got, nullptr);
    data.resize(got);
    CloseHandle(f);
    return data;
}

inline void WriteAll(const std::wstring& path, const std::vector<unsigned char>& data)
{
    HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD put = 0;
    if (!data.empty())
        WriteFile(f, data.data(), DWORD(data.size()), &put, nullptr);
    CloseHandle(f);
}

// Where the newest commit's records and log end in a book file (FORMAT.md, the layout this library
// writes: slots at 4096 and 8192, generation at +8, offset at +16, length at +24, log length at +36,
// logs starting on 512-byte sectors); 0 for a file too short to be a book. The file may run on with
// room for the next commit.
inline std::size_t NewestRecordsEnd(const std::vector<unsigned char>& book)
{
    if (book.size() < 16384)
        return 0;
    auto u64 = [&](std::size_t at) {
        std::uint64_t v = 0;
        std::memcpy(&v, &book[at], sizeof v);
        return v;
    };
    const std::size_t newest = u64(4096 + 8) > u64(8192 + 8) ? 4096 : 8192;
    const std::size_t listEnd = std::size_t(u64(newest + 16) + (u64(newest + 24) & 0xFFFFFFFFu));
    const std::size_t logLength = std::size_t(u64(newest + 36) & 0xFFFFFFFFu);
    return logLength == 0 ? listEnd : (listEnd + 511) / 512 * 512 + logLength;
}

// CRC-32 as the book format uses it (zlib's), for tests that craft books.
inline std::uint32_t Crc32(const unsigned char* p, std::size_t n)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < n; ++i) {
        crc ^= p[i];
        for (int k = 0; k < 8; ++k)
            crc = (crc & 1) ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
    }
    return crc ^ 0xFFFFFFFFu;
}
