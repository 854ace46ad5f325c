#pragma once
// Lets GoogleTest show a CPString as its text (UTF-8) in failure messages.
#include <ostream>
#include <string>

#include "CPString.h"

inline void PrintTo(const CPString& text, std::ostream* os)
{
    int n = WideCharToMultiByte(CP_UTF8, 0, text.GetString(), text.GetLength(), nullptr, 0, nullptr, nullptr);
    std::string utf8(n > 0 ? static_cast<size_t>(n) : 0, '\0');
    if (n > 0)
        WideCharToMultiByte(CP_UTF8, 0, text.GetString(), text.GetLength(), utf8.data(), n, nullptr, nullptr);
    *os << '"' << utf8 << '"';
}
