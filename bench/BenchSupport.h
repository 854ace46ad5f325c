#pragma once
// What the benchmarks share: where they run from, a millisecond clock, and the summaries they print.
#include <windows.h>
#include <algorithm>
#include <string>
#include <vector>

#include "TextResourceLoader.h"

namespace bench {

// The folder of the benchmark executable, with its trailing backslash.
inline std::wstring ExeFolder()
{
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path);
    return folder.substr(0, folder.rfind(L'\\') + 1);
}

// The en-US text library beside the executable, as the program would load it.
inline std::wstring EnglishTextLibrary()
{
    return TextResourceLoader::TextLibraryPath(ExeFolder().c_str(), L"en-US").GetString();
}

// Milliseconds from the performance counter.
inline double NowMs()
{
    static const LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return 1000.0 * static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// The median (the upper one of an even count); 0 for no values.
inline double Median(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

inline double Least(const std::vector<double>& values)
{
    return values.empty() ? 0.0 : *std::min_element(values.begin(), values.end());
}

}  // namespace bench
