#pragma once
// What the editor benchmark and its minimal start programs share: the rows of the benchmark book, and the
// store library called directly (its entry points loaded from p2fpd02.dll beside the executable) to read
// every record of a book.
#include <windows.h>
#include <cstdint>
#include <cwchar>
#include <string>
#include <memory>
#include <vector>
#include "BenchSupport.h"
#include "PbStoreLayout.h"

namespace editorbench {

inline std::wstring EntryName(int i)
{
    static const wchar_t* surnames[] = {L"Miller", L"Smith", L"Baker",  L"Zimmer", L"Adams", L"Young", L"Carter",
                                        L"Evans",  L"Nolan", L"Hughes", L"Parker", L"Quinn", L"Olsen"};
    static const wchar_t* given[] = {L"Anna", L"Ben", L"Clara", L"David", L"Eva", L"Felix", L"Greta"};
    wchar_t text[64];
    swprintf(text, 64, L"%ls %ls %d", surnames[(i * 7) % 13], given[(i * 3) % 7], i);
    return text;
}

inline std::wstring EntryFax(int i)
{
    wchar_t text[32];
    swprintf(text, 32, L"+49 30 %07d", 1000000 + i);
    return text;
}

// ---- The store library, called directly ---------------------------------------------------------------

template <typename Function>
inline Function Proc(HMODULE module, const char* name)
{
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

struct Store
{
    HMODULE module = nullptr;
    WPbCreatePhonebookFn create = nullptr;
    WPbOpenPhonebookFn open = nullptr;
    WPbFindFirstOrNext2Fn next = nullptr;
    WPbAddEntryFn add = nullptr;
    WPbAddToGroupFn addToGroup = nullptr;
    WPbRemoveEntryFn remove = nullptr;
    WPbBatchFn begin = nullptr;  // the batch calls (optional: the batch floors need them)
    WPbBatchFn commit = nullptr;

    bool Load()
    {
        module = LoadLibraryW((bench::ExeFolder() + L"p2fpd02.dll").c_str());
        if (!module)
            return false;
        create = Proc<WPbCreatePhonebookFn>(module, "WPbCreatePhonebook");
        open = Proc<WPbOpenPhonebookFn>(module, "WPbOpenPhonebook");
        next = Proc<WPbFindFirstOrNext2Fn>(module, "WPbFindFirstOrNext2");
        add = Proc<WPbAddEntryFn>(module, "WPbAddEntry");
        addToGroup = Proc<WPbAddToGroupFn>(module, "WPbAddToGroup");
        remove = Proc<WPbRemoveEntryFn>(module, "WPbRemoveEntry");
        begin = Proc<WPbBatchFn>(module, kPbCurrentBatchNames[0]);
        commit = Proc<WPbBatchFn>(module, kPbCurrentBatchNames[1]);
        return create && open && next && add && addToGroup && remove;
    }
};

// One PBE with its extra fields and member array, as a caller of the store owns it.
struct Pbe
{
    PbeCurrent pbe{};
    wchar_t fields[PB_FIELD_COUNT][PB_EXTRA_CHARS] = {};
    wchar_t* pointers[PB_FIELD_COUNT] = {};
    std::uint16_t members[PB_MAX_MEMBERS] = {};

    Pbe()
    {
        for (int f = 0; f < PB_FIELD_COUNT; ++f)
            pointers[f] = fields[f];
        Clear();
    }
    void Clear()
    {
        const PbeCurrent empty{};
        pbe = empty;
        pbe.extra = pointers;
        pbe.members = members;
        for (auto& field : fields)
            field[0] = 0;
    }
};

struct Handle
{
    PbeHandleCurrent handle{};
    Handle() { handle.fieldCount = PB_FIELD_COUNT; }
    ~Handle()
    {
        if (handle.file && handle.file != reinterpret_cast<void*>(-1))
            CloseHandle(handle.file);
    }
};

struct Row
{
    std::wstring name, fax;
    std::uint16_t id;
};

// Every record of a book, in the store's order.
inline std::vector<Row> ReadRows(Store& store, const std::wstring& path)
{
    std::vector<Row> rows;
    Handle book;
    std::int32_t code = 0;
    if (store.open(&book.handle, path.c_str(), 1, &code) != PB_OK)
        return rows;
    Pbe record;
    std::uint16_t cursor = PB_CURSOR_FIRST;
    std::int32_t done = 0;
    while (!done) {
        record.Clear();
        if (!store.next(&book.handle, &record.pbe, nullptr, &cursor, &done))
            break;
        std::wstring name = record.pbe.name;
        if (record.pbe.kind == PB_KIND_GROUP)
            name = L"[" + name + L"]";
        rows.push_back(Row{name, record.pbe.kind == PB_KIND_GROUP ? L"" : record.pbe.fax, record.pbe.id});
    }
    return rows;
}

// Every second record of a book (count of them), whole, as the store gives them.
inline std::vector<std::unique_ptr<Pbe>> ReadEverySecond(Store& store, const std::wstring& path, int count)
{
    std::vector<std::unique_ptr<Pbe>> records;
    Handle book;
    std::int32_t code = 0;
    if (store.open(&book.handle, path.c_str(), 1, &code) != PB_OK)
        return records;
    std::uint16_t cursor = PB_CURSOR_FIRST;
    std::int32_t done = 0;
    for (int i = 0; !done && static_cast<int>(records.size()) < count; ++i) {
        auto record = std::make_unique<Pbe>();
        if (!store.next(&book.handle, &record->pbe, nullptr, &cursor, &done))
            break;
        if (i % 2 == 0)
            records.push_back(std::move(record));
    }
    return records;
}

}  // namespace editorbench
