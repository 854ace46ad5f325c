// Speed of the store library on a book of 1000 records (950 entries, 50 groups of 20 members), through
// the exported entry points as the editor calls them. Prints medians and their ratio to the target.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "StoreLibrary.h"

namespace {

// Seconds, unlike a millisecond clock, so the reports multiply by 1e3 or 1e6. The frequency is
// fixed while the system runs and is read just once, on the first call.
double Now()
{
    static LARGE_INTEGER freq = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return double(t.QuadPart) / double(freq.QuadPart);
}

// Works on a copy and gives 0 for an empty list. With 101 values it returns the one at index 50
// after sorting.
double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void Report(const char* what, double value, const char* unit, double target)
{
    // A ratio below 1 means the target is met: 1.5 ms against 3.0 ms prints 0.50. Value and target
    // must be in the same unit, as only one is passed.
    std::printf("%-58s %10.3f %-3s  target %8.3f %-3s  ratio %.2f\n", what, value, unit, target, unit, value / target);
}

}  // namespace

int wmain()
{
    StoreLibrary lib;
    if (!lib.Load()) {
        std::puts("p2fpd02.dll not found or incomplete");
        return 1;
    }
    wchar_t tmp[MAX_PATH];
    GetTempPathW(MAX_PATH, tmp);
    // The process id keeps two benches running at the same time from using the same file.
    const std::wstring path = std::wstring(tmp) + L"store-bench-" + std::to_wstring(GetCurrentProcessId()) + L".xpb";
    PbeHandleCurrent h{};
    std::int32_t code = -1;
    lib.WCreate(&h, path.c_str(), &code);
    if (code != PB_OK) {
        std::puts("cannot create the book");
        return 1;
    }
    PbeW pbe;

    // 1000 AddEntry calls into an empty book: 950 entries and 50 groups.
    std::vector<std::uint16_t> entryIds, groupIds;
    std::vector<double> addTimes;
    const double fillStart = Now();
    for (int i = 0; i < 1000; ++i) {
        // Every twentieth record is a group: i = 19, 39, ... 999 make 50 of them, numbered 0 to 49
        // by i / 20.
        if (i % 20 == 19)
            pbe.SetGroup(L"Group " + std::to_wstring(i / 20));
        else
            pbe.Set(L"Person " + std::to_wstring(i), L"+49 30 " + std::to_wstring(100000 + i),
                    L"Company " + std::to_wstring(i % 37), L"0171 " + std::to_wstring(i),
                    L"person" + std::to_wstring(i) + L"@example.com");
        // The buffer is filled before this clock starts, so addTimes holds the store calls alone,
        // while the total fill time also includes building the texts.
        const double t0 = Now();
        lib.WAdd(&h, &pbe.pbe, &code);
        addTimes.push_back(Now() - t0);
        if (code != PB_OK) {
            std::printf("AddEntry failed with %d\n", int(code));
            return 1;
        }
        (pbe.pbe.kind == PB_KIND_GROUP ? groupIds : entryIds).push_back(pbe.pbe.id);
    }
    const double fill = Now() - fillStart;
    const double membersStart = Now();
    for (std::size_t g = 0; g < groupIds.size(); ++g) {
        for (int m = 0; m < 20; ++m) {
            // Each group takes 20 consecutive entries and starts 19 after the one before, so
            // neighbours share an entry: group 0 has 0 to 19, group 1 has 19 to 38. Group 49
            // starts at 931, and its last index, 950, wraps to 0.
            lib.WAddToGroup(&h, groupIds[g], entryIds[(g * 19 + std::size_t(m)) % entryIds.size()], &code);
        }
    }
    const double members = Now() - membersStart;

    // Enumerating all 1000 records.
    std::vector<double> enumTimes, searchTimes;
    KeysW none({});
    KeysW narrow({L"person*", L"company*"});
    for (int r = 0; r < 101; ++r) {
        // Pass 0 enumerates without keys, pass 1 with the two keys. Alternating them spreads any
        // drift of the machine over both medians.
        for (int pass = 0; pass < 2; ++pass) {
            std::uint16_t cursor = PB_CURSOR_FIRST;
            std::int32_t done = 0;
            int n = 0;
            const double t0 = Now();
            // The cursor carries the position from call to call, so it starts afresh for each
            // pass. Only calls that return nonzero are counted, and the loop ends when the store
            // sets done.
            while (!done) {
                pbe.Clear();
                if (lib.WFind(&h, &pbe.pbe, (pass ? narrow : none).Get(), &cursor, &done))
                    ++n;
            }
            (pass ? searchTimes : enumTimes).push_back(Now() - t0);
            if (pass == 0 && n != 1000) {
                std::printf("enumeration listed %d records\n", n);
                return 1;
            }
        }
    }

    // GetEntry by name and fax number.
    std::vector<double> getTimes;
    for (int batch = 0; batch < 21; ++batch) {
        const double t0 = Now();
        for (int i = 0; i < 100; ++i) {
            // Spreads the look-ups over the book. Numbers that belong to groups step back by one
            // to an entry: in batch 0, i = 17 gives 119, a group, so "Person 118" with "+49 30
            // 100118" is looked up. Name and number must be built exactly as in the fill.
            const int k = (batch * 100 + i * 7) % 1000;
            const int n = k % 20 == 19 ? k - 1 : k;
            const std::wstring name = L"Person " + std::to_wstring(n);
            const std::wstring fax = L"+49 30 " + std::to_wstring(100000 + n);
            lib.WGet(&h, &pbe.pbe, name.c_str(), fax.c_str(), PB_ID_NONE, &code);
            if (code != PB_OK) {
                std::puts("GetEntry missed");
                return 1;
            }
        }
        // One sample is the average of 100 look-ups, including the building of their texts.
        getTimes.push_back((Now() - t0) / 100);
    }

    // AddEntry into a book of 999: remove one record, then time adding one.
    std::vector<double> add999;
    // Each removal brings the book to 999 records and each add back to 1000, so every timed add
    // meets the same size. This has to follow the look-ups above, which still need the persons
    // removed here.
    for (int r = 0; r < 21; ++r) {
        lib.WRemove(&h, entryIds[std::size_t(r)], &code);
        pbe.Set(L"Replacement " + std::to_wstring(r), L"1");
        const double t0 = Now();
        lib.WAdd(&h, &pbe.pbe, &code);
        add999.push_back(Now() - t0);
        if (code != PB_OK) {
            std::puts("AddEntry into 999 failed");
            return 1;
        }
    }

    // The floor of a commit on this disk: one FlushFileBuffers after a small overwrite.
    std::vector<double> flushTimes;
    {
        const std::wstring probe = path + L".flush";
        HANDLE f = CreateFileW(probe.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        char block[4096] = {};
        for (int r = 0; r < 21; ++r) {
            DWORD put = 0;
            OVERLAPPED ov{};
            // The zeroed OVERLAPPED sets the file offset to 0, so each write covers the same 4096
            // bytes and the file does not grow after the first. Only the flush is timed, not the
            // write.
            WriteFile(f, block, sizeof block, &put, &ov);
            const double t0 = Now();
            FlushFileBuffers(f);
            flushTimes.push_back(Now() - t0);
        }
        CloseHandle(f);
        DeleteFileW(probe.c_str());
    }

    std::printf("store library speed, book of 1000 records (950 entries, 50 groups of 20 members), %s\n",
                "figures are medians unless said");
    Report("enumerate all 1000 records (FindFirstOrNext2)", Median(enumTimes) * 1e3, "ms", 3.0);
    Report("enumerate with two keys (\"person*\" \"company*\")", Median(searchTimes) * 1e3, "ms", 3.0);
    Report("GetEntry by name and fax number", Median(getTimes) * 1e6, "us", 50.0);
    Report("AddEntry into a book of 999, including its flush", Median(add999) * 1e3, "ms", 2.0);
    Report("1000 AddEntry calls into an empty book (total)", fill, "s", 3.0);
    Report("AddEntry during that fill (median of 1000)", Median(addTimes) * 1e3, "ms", 3.0);
    std::printf("%-58s %10.3f s\n", "1000 AddToGroup calls (total, not a target)", members);
    std::printf("%-58s %10.3f ms  (a change makes two: records, then slot)\n",
                "one FlushFileBuffers on this disk (median)", Median(flushTimes) * 1e3);
    // The handle is closed first because a file disappears only after its last handle is gone.
    CloseHandle(h.file);
    DeleteFileW(path.c_str());
    return 0;
}
