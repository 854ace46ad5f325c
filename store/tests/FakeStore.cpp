// A test store library: exports the names of p2fpd02.dll, with behaviour chosen by the test through
// FakeStoreSetMode. It serves the cases the real store cannot produce: a store whose every open reports the
// other format, and a store that reports a duplicate for every record. Built a second time with
// FAKE_STORE_INCOMPLETE, it lacks one entry point of each format.
#include <windows.h>
#include <cstdint>
#include <cstring>
#include "PbStoreLayout.h"

#define FAKE_EXPORT extern "C" __declspec(dllexport)

namespace {
// 0: every open reports the other format; 1: books open in the current format and every add is a duplicate;
// 2: books open in the old format and hold one entry, created current-format books are real files and
//    refuse every add (a conversion that fails part-way).
// 3: as 2, but created books take every add, and the old book's pass fails (a read error) after its one
//    entry: an error that must not be taken for the end of the book.
// 4: as 3, but the old book's pass ends normally and the created book's own pass finds no record: a new
//    book that does not hold what was written to it.
int g_mode = 0;
int g_openCalls = 0;
int g_addCalls = 0;
wchar_t g_lastName[PB_NAME_CHARS] = {};

int32_t Done(int32_t* code, int32_t value)
{
    if (code)
        *code = value;
    return value;
}
}  // namespace

FAKE_EXPORT void FakeStoreSetMode(int mode)
{
    g_mode = mode;
    g_openCalls = 0;
    g_addCalls = 0;
    g_lastName[0] = 0;
}
FAKE_EXPORT int FakeStoreOpenCalls()
{
    return g_openCalls;
}
FAKE_EXPORT int FakeStoreAddCalls()
{
    return g_addCalls;
}
FAKE_EXPORT const wchar_t* FakeStoreLastName()
{
    return g_lastName;
}

// ---- current format ----
FAKE_EXPORT int32_t WPbCreatePhonebook(PbeHandleCurrent* h, const wchar_t* path, int32_t* code)
{
    h->signature = PB_SIGNATURE_CURRENT;
    h->fieldCount = PB_FIELD_COUNT;
    h->formatFlag = 1;
    if (g_mode >= 2) {
        h->file = CreateFileW(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                              CREATE_ALWAYS, 0, nullptr);
        DWORD written = 0;
        WriteFile(h->file, "partial", 7, &written, nullptr);
    } else {
        h->file = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    }
    return Done(code, 0);
}
FAKE_EXPORT int32_t WPbOpenPhonebook(PbeHandleCurrent* h, const wchar_t*, int32_t, int32_t* code)
{
    ++g_openCalls;
    h->signature = PB_SIGNATURE_CURRENT;
    h->fieldCount = PB_FIELD_COUNT;
    h->file = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    h->formatFlag = g_mode == 1 ? 1 : 0;
    return Done(code, 0);
}
FAKE_EXPORT void WPbFreePBE(PbeHandleCurrent*, PbeCurrent*) {}
FAKE_EXPORT int32_t WPbFindFirstOrNext(PbeHandleCurrent*, PbeCurrent*, PbSearchKeys, uint16_t*)
{
    return 0;
}
FAKE_EXPORT int32_t WPbFindFirstOrNext2(PbeHandleCurrent*, PbeCurrent*, PbSearchKeys, uint16_t*, int32_t* done)
{
    *done = 1;
    return 0;
}
FAKE_EXPORT int32_t WPbAddEntry(PbeHandleCurrent*, PbeCurrent* pbe, int32_t* code)
{
    ++g_addCalls;
    std::memcpy(g_lastName, pbe->name, sizeof(g_lastName));
    if (g_mode >= 3) {
        pbe->id = static_cast<uint16_t>(g_addCalls);
        return Done(code, 0);
    }
    return Done(code, PB_E_DUPLICATE);
}
FAKE_EXPORT int32_t WPbGetEntry(PbeHandleCurrent*, PbeCurrent*, const wchar_t*, const wchar_t*, uint16_t, int32_t* code)
{
    return Done(code, PB_E_NOT_FOUND);
}
FAKE_EXPORT int32_t WPbAddToGroup(PbeHandleCurrent*, uint16_t, uint16_t, int32_t* code)
{
    return Done(code, 0);
}
FAKE_EXPORT int32_t WPbModifyEntry(PbeHandleCurrent*, uint16_t, PbeCurrent*, int32_t* code)
{
    return Done(code, 0);
}
FAKE_EXPORT int32_t WPbRemoveEntry(PbeHandleCurrent*, uint16_t, int32_t* code)
{
    return Done(code, 0);
}
#if !defined(FAKE_STORE_INCOMPLETE)
FAKE_EXPORT int32_t WPbRemoveFromGroup(PbeHandleCurrent*, uint16_t, uint16_t, int32_t* code)
{
    return Done(code, 0);
}
#endif

// ---- old format ----
FAKE_EXPORT int32_t PbCreatePhonebook(PbeHandleOld*, const char*, int32_t* code)
{
    return Done(code, PB_E_OPEN);
}
FAKE_EXPORT int32_t PbOpenPhonebook(PbeHandleOld* h, const char*, int32_t, int32_t* code)
{
    ++g_openCalls;
    h->signature = PB_SIGNATURE_OLD;
    h->fieldCount = PB_FIELD_COUNT;
    h->file = -1;
    h->formatFlag = 1;
    if (g_mode >= 2) {
        h->file = static_cast<int32_t>(reinterpret_cast<intptr_t>(CreateEventW(nullptr, FALSE, FALSE, nullptr)));
        h->formatFlag = 0;
    }
    return Done(code, 0);
}
FAKE_EXPORT void PbFreePBE(PbeHandleOld*, PbeOld*) {}
FAKE_EXPORT int32_t PbFindFirstOrNext(PbeHandleOld*, PbeOld*, PbSearchKeys, uint16_t*)
{
    return 0;
}
FAKE_EXPORT int32_t PbFindFirstOrNext2(PbeHandleOld*, PbeOld* pbe, PbSearchKeys, uint16_t* cursor, int32_t* done)
{
    if (g_mode >= 2 && *cursor == PB_CURSOR_FIRST) {
        pbe->id = 1;
        pbe->kind = PB_KIND_ENTRY;
        std::strcpy(pbe->name, "A");
        std::strcpy(pbe->fax, "1");
        *cursor = 1;
        *done = 0;
        return 1;
    }
    *done = g_mode == 3 ? -PB_E_IO : 1;
    return 0;
}
FAKE_EXPORT int32_t PbAddEntry(PbeHandleOld*, PbeOld*, int32_t* code)
{
    return Done(code, PB_E_DUPLICATE);
}
FAKE_EXPORT int32_t PbGetEntry(PbeHandleOld*, PbeOld* pbe, const char*, const char*, uint16_t id, int32_t* code)
{
    // Mode 2: the one entry of the old book, looked up by its identifier.
    if (g_mode >= 2 && id == 1 && pbe) {
        pbe->id = 1;
        pbe->kind = PB_KIND_ENTRY;
        std::strcpy(pbe->name, "A");
        std::strcpy(pbe->fax, "1");
        return Done(code, 0);
    }
    return Done(code, PB_E_NOT_FOUND);
}
FAKE_EXPORT int32_t PbAddToGroup(PbeHandleOld*, uint16_t, uint16_t, int32_t* code)
{
    return Done(code, 0);
}
FAKE_EXPORT int32_t PbModifyEntry(PbeHandleOld*, uint16_t, PbeOld*, int32_t* code)
{
    return Done(code, 0);
}
FAKE_EXPORT int32_t PbRemoveEntry(PbeHandleOld*, uint16_t, int32_t* code)
{
    return Done(code, 0);
}
#if !defined(FAKE_STORE_INCOMPLETE)
FAKE_EXPORT int32_t PbRemoveFromGroup(PbeHandleOld*, uint16_t, uint16_t, int32_t* code)
{
    return Done(code, 0);
}
#endif
