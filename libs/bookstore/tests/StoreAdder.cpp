// Helper process of the store tests: adds COUNT entries named PREFIX0..PREFIX<COUNT-1> to BOOK through
// p2fpd02.dll. Exit code 0 when every add succeeded, else the number of failures (at most 250).
// With PREFIX --hold it instead holds the book's lock (as the library takes it) for COUNT milliseconds,
// creating BOOK.held once it holds it.
#include <cstdio>
#include <cwchar>
#include <string>

#include "StoreLibrary.h"

int wmain(int argc, wchar_t** argv)
{
    if (argc != 4)
        return 251;
    if (std::wstring(argv[2]) == L"--hold") {
        const HANDLE f = CreateFileW(argv[1], GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                     OPEN_EXISTING, 0, nullptr);
        OVERLAPPED ov{};
        ov.OffsetHigh = 1u << 8;  // byte 2^40
        if (f == INVALID_HANDLE_VALUE || !LockFileEx(f, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &ov))
            return 253;
        const HANDLE held = CreateFileW((std::wstring(argv[1]) + L".held").c_str(), GENERIC_WRITE, 0, nullptr,
                                        CREATE_ALWAYS, 0, nullptr);
        CloseHandle(held);
        Sleep(DWORD(_wtoi(argv[3])));
        UnlockFileEx(f, 0, 1, 0, &ov);
        CloseHandle(f);
        return 0;
    }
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
