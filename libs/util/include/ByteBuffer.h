#pragma once
#include <windows.h>
#include "CPString.h"
#include "UtilExport.h"

// A growable byte array.
class P2UTIL_API ByteBuffer
{
public:
    ByteBuffer();
    ~ByteBuffer();
    ByteBuffer(const ByteBuffer& other);
    ByteBuffer& operator=(const ByteBuffer& other);

    void append(const wchar_t* text);  // the text's UTF-16 characters, no terminator
    void appendNullChar();             // one 16-bit zero
    BYTE* getLpbyte() const;
    DWORD getDword() const;  // size in bytes
    void setWithLpbyte(const BYTE* bytes, DWORD count);
    CPString getAsStringValue() const;  // the bytes read as UTF-16, up to a zero or the end

private:
    BYTE* m_data;
    DWORD m_size;
    DWORD m_capacity;
};
