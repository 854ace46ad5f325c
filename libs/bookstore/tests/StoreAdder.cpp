// Helper process of the store tests: adds COUNT entries named PREFIX0..PREFIX<COUNT-1> to BOOK through
// p2fpd02.dll. Exit code 0 when every add succeeded, else the number of failures (at most 250).
#include <cstdio>
#include <cwchar>
#include <string>

#include "StoreLibrary.h"

int wmain(int argc, wchar_t** argv)
{
    if (argc != 4)
        return 251;
    StoreLibrary lib;
    if (!lib.Load())
        return 252;
    PbeHandleCurrent h{};
    std::int32_t code = -1;
    lib.WOpen(&h, argv[1], 0, &code);
    if (code != PB_OK)
        return 253;
    const int count = _wtoi(argv[3]);
    int failures = 0;
    PbeW pbe;
    for (int i = 0; i < count; ++i) {
        pbe.Set(std::wstring(argv[2]) + std::to_wstring(i), std::to_wstring(i));
        lib.WAdd(&h, &pbe.pbe, &code);
        if (code != PB_OK)
            ++failures;
    }
    CloseHandle(h.file);
    return failures > 250 ? 250 : failures;
}
