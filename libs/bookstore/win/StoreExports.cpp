// Placeholder entry points: every call fails with PB_E_OPEN until the format engine is wired in.
#include "PbStoreLayout.h"

#define PB_EXPORT extern "C" __declspec(dllexport)

namespace {
std::int32_t Fail(std::int32_t* code)
{
    if (code)
        *code = PB_E_OPEN;
    return PB_E_OPEN;
}
} // namespace

PB_EXPORT std::int32_t PB_STORE_CALL WPbCreatePhonebook(PbeHandleCurrent*, const wchar_t*, std::int32_t* c) { return Fail(c); }
PB_EXPORT std::int32_t PB_STORE_CALL WPbOpenPhonebook(PbeHandleCurrent*, const wchar_t*, std::int32_t, std::int32_t* c) { return Fail(c); }
PB_EXPORT void PB_STORE_CALL WPbFreePBE(PbeHandleCurrent*, PbeCurrent*) {}
PB_EXPORT std::int32_t PB_STORE_CALL WPbFindFirstOrNext(PbeHandleCurrent*, PbeCurrent*, PbSearchKeys, std::uint16_t*) { return 0; }
PB_EXPORT std::int32_t PB_STORE_CALL WPbFindFirstOrNext2(PbeHandleCurrent*, PbeCurrent*, PbSearchKeys, std::uint16_t*, std::int32_t* d) { if (d) *d = 1; return 0; }
PB_EXPORT std::int32_t PB_STORE_CALL WPbAddEntry(PbeHandleCurrent*, PbeCurrent*, std::int32_t* c) { return Fail(c); }
PB_EXPORT std::int32_t PB_STORE_CALL WPbGetEntry(PbeHandleCurrent*, PbeCurrent*, const wchar_t*, const wchar_t*, std::uint16_t, std::int32_t* c) { return Fail(c); }
PB_EXPORT std::int32_t PB_STORE_CALL WPbAddToGroup(PbeHandleCurrent*, std::uint16_t, std::uint16_t, std::int32_t* c) { return Fail(c); }
PB_EXPORT std::int32_t PB_STORE_CALL WPbModifyEntry(PbeHandleCurrent*, std::uint16_t, PbeCurrent*, std::int32_t* c) { return Fail(c); }
PB_EXPORT std::int32_t PB_STORE_CALL WPbRemoveEntry(PbeHandleCurrent*, std::uint16_t, std::int32_t* c) { return Fail(c); }
PB_EXPORT std::int32_t PB_STORE_CALL WPbRemoveFromGroup(PbeHandleCurrent*, std::uint16_t, std::uint16_t, std::int32_t* c) { return Fail(c); }
PB_EXPORT std::int32_t PB_STORE_CALL PbCreatePhonebook(PbeHandleOld*, const char*, std::int32_t* c) { return Fail(c); }
PB_EXPORT std::int32_t PB_STORE_CALL PbOpenPhonebook(PbeHandleOld*, const char*, std::int32_t, std::int32_t* c) { return Fail(c); }
PB_EXPORT void PB_STORE_CALL PbFreePBE(PbeHandleOld*, PbeOld*) {}
PB_EXPORT std::int32_t PB_STORE_CALL PbFindFirstOrNext(PbeHandleOld*, PbeOld*, PbSearchKeys, std::uint16_t*) { return 0; }
PB_EXPORT std::int32_t PB_STORE_CALL PbFindFirstOrNext2(PbeHandleOld*, PbeOld*, PbSearchKeys, std::uint16_t*, std::int32_t* d) { if (d) *d = 1; return 0; }
PB_EXPORT std::int32_t PB_STORE_CALL PbAddEntry(PbeHandleOld*, PbeOld*, std::int32_t* c) { return Fail(c); }
PB_EXPORT std::int32_t PB_STORE_CALL PbGetEntry(PbeHandleOld*, PbeOld*, const char*, const char*, std::uint16_t, std::int32_t* c) { return Fail(c); }
PB_EXPORT std::int32_t PB_STORE_CALL PbAddToGroup(PbeHandleOld*, std::uint16_t, std::uint16_t, std::int32_t* c) { return Fail(c); }
PB_EXPORT std::int32_t PB_STORE_CALL PbModifyEntry(PbeHandleOld*, std::uint16_t, PbeOld*, std::int32_t* c) { return Fail(c); }
PB_EXPORT std::int32_t PB_STORE_CALL PbRemoveEntry(PbeHandleOld*, std::uint16_t, std::int32_t* c) { return Fail(c); }
PB_EXPORT std::int32_t PB_STORE_CALL PbRemoveFromGroup(PbeHandleOld*, std::uint16_t, std::uint16_t, std::int32_t* c) { return Fail(c); }
