/*
 * Appends timing lines to a log file named by an environment variable, and does nothing when that
 * variable gives no usable path. The first call to either public function opens the file and sets
 * the zero point, so call one early. Later marks print milliseconds since then.
 */
#include "TimingTrace.h"

#include <windows.h>

#include <cstdio>

namespace {

struct Trace
{
    HANDLE file = INVALID_HANDLE_VALUE;
    LARGE_INTEGER frequency{};
    LARGE_INTEGER first{};
};

Trace& TheTrace()
{
    // The initialiser runs once, even if threads race here, so later changes to the variable have
    // no effect.
    static Trace trace = [] {
        Trace t;
        wchar_t path[MAX_PATH] = {};
        const DWORD pathLength = ::GetEnvironmentVariableW(L"PB_TIMING_TRACE", path, MAX_PATH);
        // Zero means unset or empty; a value of MAX_PATH or more means the path did not fit.
        if (pathLength == 0 || pathLength >= MAX_PATH)
            return t;
        // Append access with OPEN_ALWAYS keeps earlier runs' lines.
        t.file = ::CreateFileW(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        ::QueryPerformanceFrequency(&t.frequency);
        ::QueryPerformanceCounter(&t.first);
        // How long the process had been running at the first mark (the loader and the libraries'
        // start-up before it).
        FILETIME created{}, exited{}, kernel{}, user{}, now{};
        ::GetProcessTimes(::GetCurrentProcess(), &created, &exited, &kernel, &user);
        ::GetSystemTimePreciseAsFileTime(&now);
        const auto ticks = [](const FILETIME& f) {
            return (static_cast<unsigned long long>(f.dwHighDateTime) << 32) | f.dwLowDateTime;
        };
        char line[96];
        // FILETIME counts 100 ns units, so 250000 ticks print as 25.00 ms.
        const int length = std::snprintf(line, sizeof line, "%9.2f process age at the first mark\r\n",
                                         static_cast<double>(ticks(now) - ticks(created)) / 10000.0);
        DWORD written = 0;
        if (t.file != INVALID_HANDLE_VALUE && length > 0)
            ::WriteFile(t.file, line, static_cast<DWORD>(length), &written, nullptr);
        return t;
    }();
    return trace;
}

}  // namespace

namespace timing {

bool Enabled()
{
    return TheTrace().file != INVALID_HANDLE_VALUE;
}

void Mark(const char* label)
{
    Trace& trace = TheTrace();
    if (trace.file == INVALID_HANDLE_VALUE)
        return;
    LARGE_INTEGER now;
    ::QueryPerformanceCounter(&now);
    // With a frequency of 10000000, a difference of 25000 counts gives 2.50 ms.
    const double ms = 1000.0 * static_cast<double>(now.QuadPart - trace.first.QuadPart) /
                      static_cast<double>(trace.frequency.QuadPart);
    char line[160];
    const int length = std::snprintf(line, sizeof line, "%9.2f %s\r\n", ms, label);
    if (length <= 0)
        return;
    // snprintf returns the untruncated length, so a result of 200 is cut to the 159 characters
    // held, losing the line ending.
    DWORD written = 0;
    ::WriteFile(trace.file, line, static_cast<DWORD>(length < static_cast<int>(sizeof line) ? length : sizeof line - 1),
                &written, nullptr);
}

}  // namespace timing
