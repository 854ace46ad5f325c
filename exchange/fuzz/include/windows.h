#pragma once
// The few Windows calls the contact card parser makes, for its native (host) build under libFuzzer and the
// sanitizers: UTF-8 decoded strictly to UTF-16 code units, every other code page read as Latin-1, UTF-16
// encoded as UTF-8, and ordinal comparison ignoring the case of ASCII letters. Not the program's code.
#include <cstddef>
#include <cstdint>

using UINT = unsigned int;
using DWORD = std::uint32_t;
using BOOL = int;
using LPCCH = const char*;
using LPBOOL = BOOL*;

constexpr UINT CP_ACP = 0;
constexpr UINT CP_UTF8 = 65001;
constexpr DWORD MB_ERR_INVALID_CHARS = 0x8;
constexpr BOOL TRUE = 1;
constexpr BOOL FALSE = 0;
constexpr int CSTR_LESS_THAN = 1;
constexpr int CSTR_EQUAL = 2;
constexpr int CSTR_GREATER_THAN = 3;

inline int MultiByteToWideChar(UINT codePage, DWORD flags, const char* text, int size, wchar_t* out, int room)
{
    int count = 0;
    const auto put = [&](std::uint32_t unit) {
        if (out && count < room)
            out[count] = static_cast<wchar_t>(unit);
        ++count;
    };
    const auto* b = reinterpret_cast<const unsigned char*>(text);
    for (int i = 0; i < size;) {
        if (codePage != CP_UTF8) {
            put(b[i++]);
            continue;
        }
        const unsigned char lead = b[i];
        int needed = lead < 0x80                    ? 0
                     : lead >= 0xC2 && lead <= 0xDF ? 1
                     : lead >= 0xE0 && lead <= 0xEF ? 2
                     : lead >= 0xF0 && lead <= 0xF4 ? 3
                                                    : -1;
        std::uint32_t code = needed == 0 ? lead : needed == 1 ? lead & 0x1F : needed == 2 ? lead & 0x0F : lead & 0x07;
        bool valid = needed >= 0;
        for (int k = 1; valid && k <= needed; ++k) {
            if (i + k >= size || (b[i + k] & 0xC0) != 0x80)
                valid = false;
            else
                code = (code << 6) | (b[i + k] & 0x3F);
        }
        if (valid && ((needed == 2 && (code < 0x800 || (code >= 0xD800 && code <= 0xDFFF))) ||
                      (needed == 3 && (code < 0x10000 || code > 0x10FFFF))))
            valid = false;
        if (!valid) {
            if (flags & MB_ERR_INVALID_CHARS)
                return 0;
            put(0xFFFD);
            ++i;
            continue;
        }
        if (code >= 0x10000) {
            put(0xD800 + ((code - 0x10000) >> 10));
            put(0xDC00 + ((code - 0x10000) & 0x3FF));
        } else {
            put(code);
        }
        i += needed + 1;
    }
    return count;
}

inline int WideCharToMultiByte(UINT, DWORD, const wchar_t* text, int size, char* out, int room, LPCCH, LPBOOL)
{
    int count = 0;
    const auto put = [&](std::uint32_t byte) {
        if (out && count < room)
            out[count] = static_cast<char>(byte);
        ++count;
    };
    for (int i = 0; i < size; ++i) {
        std::uint32_t code = static_cast<std::uint32_t>(text[i]) & 0xFFFF;
        if (code >= 0xD800 && code <= 0xDBFF && i + 1 < size && (text[i + 1] & 0xFC00) == 0xDC00)
            code = 0x10000 + ((code - 0xD800) << 10) + ((text[++i] & 0xFFFF) - 0xDC00);
        else if (code >= 0xD800 && code <= 0xDFFF)
            code = 0xFFFD;
        if (code < 0x80) {
            put(code);
        } else if (code < 0x800) {
            put(0xC0 | (code >> 6));
            put(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            put(0xE0 | (code >> 12));
            put(0x80 | ((code >> 6) & 0x3F));
            put(0x80 | (code & 0x3F));
        } else {
            put(0xF0 | (code >> 18));
            put(0x80 | ((code >> 12) & 0x3F));
            put(0x80 | ((code >> 6) & 0x3F));
            put(0x80 | (code & 0x3F));
        }
    }
    return count;
}

inline int CompareStringOrdinal(const wchar_t* a, int na, const wchar_t* b, int nb, BOOL ignoreCase)
{
    const auto fold = [ignoreCase](wchar_t c) { return ignoreCase && c >= L'a' && c <= L'z' ? c - 32 : c; };
    for (int i = 0; i < na && i < nb; ++i) {
        if (fold(a[i]) != fold(b[i]))
            return fold(a[i]) < fold(b[i]) ? CSTR_LESS_THAN : CSTR_GREATER_THAN;
    }
    return na == nb ? CSTR_EQUAL : na < nb ? CSTR_LESS_THAN : CSTR_GREATER_THAN;
}
