#pragma once
#include <windows.h>
#include <cstdarg>
#include <vector>
#include "UtilExport.h"

// A wide (UTF-16) string with a length in characters. Copies are independent values. Indexes are
// character positions; -1 means "not found". Never throws on bad indexes: counts are clamped.
class P2UTIL_API CPString
{
public:
    CPString();
    CPString(const wchar_t* text);             // null gives the empty string
    CPString(const wchar_t* text, int count);  // the first count characters (stops at count, not at 0)
    CPString(const char* ansi);                // converted from the ANSI code page; null gives empty
    CPString(wchar_t ch, int repeat = 1);
    CPString(const CPString& other);
    CPString(CPString&& other) noexcept;
    ~CPString();

    CPString& operator=(const CPString& other);
    CPString& operator=(CPString&& other) noexcept;
    CPString& operator=(const wchar_t* text);
    CPString& operator=(wchar_t ch);

    CPString& operator+=(const CPString& other);
    CPString& operator+=(const wchar_t* text);
    CPString& operator+=(wchar_t ch);

    int GetLength() const;
    bool IsEmpty() const;
    bool IsBlank() const;  // empty or white space only
    void Empty();

    const wchar_t* GetString() const;  // never null; zero-terminated
    operator const wchar_t*() const { return GetString(); }
    wchar_t GetAt(int index) const;     // 0 outside the string
    void SetAt(int index, wchar_t ch);  // ignored outside the string

    int Compare(const wchar_t* other) const;  // 0 when equal, <0 / >0 ordinal
    int CompareNoCase(const wchar_t* other) const;

    int Find(wchar_t ch, int start = 0) const;
    int Find(const wchar_t* text, int start = 0) const;
    int ReverseFind(wchar_t ch) const;

    CPString Left(int count) const;
    CPString Right(int count) const;
    CPString Mid(int start) const;
    CPString Mid(int start, int count) const;

    CPString& TrimLeft();  // white space
    CPString& TrimRight();
    CPString& Trim();
    CPString& TrimLeft(wchar_t ch);  // every leading ch
    CPString& TrimRight(wchar_t ch);
    CPString& MakeLower();
    CPString& MakeUpper();

    int Replace(const wchar_t* oldText, const wchar_t* newText);  // every occurrence; returns how many
    int Replace(wchar_t oldCh, wchar_t newCh);
    int Remove(wchar_t ch);  // returns how many were removed

    // printf-style; %s and %c take wide arguments, %d etc. as usual. The format is trusted program
    // text (a text id's text), never outside input.
    void Format(const wchar_t* format, ...);
    void FormatV(const wchar_t* format, va_list args);

    // Direct access: GetBuffer gives room for at least minLength characters plus the terminator, or null
    // (the string unchanged) when that room cannot be had; ReleaseBuffer(-1) takes the length up to the
    // first terminator, otherwise the given length.
    wchar_t* GetBuffer(int minLength = 0);
    wchar_t* GetBufferSetLength(int length);
    void ReleaseBuffer(int newLength = -1);

    // The text in the ANSI code page. The vector holds the bytes and a terminating zero.
    std::vector<char> GetAsMultiByte() const;
    // Into buffer of size bytes, never writing more than size bytes, terminator included (a character
    // that does not fit whole is left out). Returns the bytes written without the terminator, or -1 when
    // buffer is null or size < 1.
    int GetAsMultiByte(char* buffer, int size) const;

    bool GetWindowTextW(HWND window);  // false when window is not a window
    bool SetWindowTextW(HWND window) const;

private:
    void Reserve(int capacity);
    void SetLength(int length);

    wchar_t* m_data;
    int m_length;
    int m_capacity;
};

P2UTIL_API CPString operator+(const CPString& left, const CPString& right);
P2UTIL_API CPString operator+(const CPString& left, const wchar_t* right);
P2UTIL_API CPString operator+(const wchar_t* left, const CPString& right);
P2UTIL_API CPString operator+(const CPString& left, wchar_t right);
P2UTIL_API bool operator==(const CPString& left, const CPString& right);
P2UTIL_API bool operator==(const CPString& left, const wchar_t* right);
P2UTIL_API bool operator!=(const CPString& left, const CPString& right);
P2UTIL_API bool operator!=(const CPString& left, const wchar_t* right);
