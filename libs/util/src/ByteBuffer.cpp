/*
 * Keeps a growable run of bytes, filled by appending UTF-16 text or by copying a block in, and
 * read back as raw bytes or as a string. Grow obtains the memory and the destructor frees it; the
 * bytes in use are counted apart from the capacity. When memory is short, the earlier contents
 * stay as they were.
 */
#include "ByteBuffer.h"

#include <cstdlib>
#include <cstring>
#include <cwchar>

ByteBuffer::ByteBuffer() : m_data(nullptr), m_size(0), m_capacity(0) {}

ByteBuffer::~ByteBuffer()
{
    std::free(m_data);
}

ByteBuffer::ByteBuffer(const ByteBuffer& other) : ByteBuffer()
{
    setWithLpbyte(other.m_data, other.m_size);
}

ByteBuffer& ByteBuffer::operator=(const ByteBuffer& other)
{
    if (this != &other)
        setWithLpbyte(other.m_data, other.m_size);
    return *this;
}

namespace {

// Grows data to hold at least needed bytes; false (nothing changed) when memory is short.
bool Grow(BYTE*& data, DWORD& capacity, DWORD needed)
{
    if (needed <= capacity)
        return true;
    // Growth is by half, with the request and 64 as lower limits: capacity 64 with 70 bytes needed
    // gives 96, with 200 needed gives 200, and an empty buffer asked for 10 gets 64.
    DWORD target = capacity + capacity / 2;
    if (target < needed)
        target = needed;
    if (target < 64)
        target = 64;
    void* p = std::realloc(data, target);
    if (!p)
        return false;
    data = static_cast<BYTE*>(p);
    capacity = target;
    return true;
}

}  // namespace

// The terminator is not copied, so texts appended in turn join up; appendNullChar ends one.
void ByteBuffer::append(const wchar_t* text)
{
    if (!text)
        return;
    size_t bytes = std::wcslen(text) * sizeof(wchar_t);
    if (bytes == 0 || bytes > 0x7FFFFFFFu - m_size)
        return;
    if (!Grow(m_data, m_capacity, m_size + static_cast<DWORD>(bytes)))
        return;
    std::memcpy(m_data + m_size, text, bytes);
    m_size += static_cast<DWORD>(bytes);
}

void ByteBuffer::appendNullChar()
{
    if (!Grow(m_data, m_capacity, m_size + 2))
        return;
    m_data[m_size] = 0;
    m_data[m_size + 1] = 0;
    m_size += 2;
}

BYTE* ByteBuffer::getLpbyte() const
{
    return m_data;
}

DWORD ByteBuffer::getDword() const
{
    return m_size;
}

void ByteBuffer::setWithLpbyte(const BYTE* bytes, DWORD count)
{
    if (!bytes || count == 0) {
        m_size = 0;
        return;
    }
    if (bytes >= m_data && bytes < m_data + m_capacity) {
        // A part of this buffer: move it to the front.
        DWORD offset = static_cast<DWORD>(bytes - m_data);
        if (count > m_capacity - offset)
            count = m_capacity - offset;
        // Source and target can overlap here, which memcpy does not allow.
        std::memmove(m_data, bytes, count);
        m_size = count;
        return;
    }
    if (!Grow(m_data, m_capacity, count))
        return;
    std::memcpy(m_data, bytes, count);
    m_size = count;
}

CPString ByteBuffer::getAsStringValue() const
{
    // Whole 16-bit units only; an odd last byte is ignored.
    DWORD units = m_size / 2;
    // Stops at the first zero unit or after the last whole one: 7 bytes without a zero unit give 3
    // characters.
    DWORD n = 0;
    while (n < units && (m_data[2 * n] | m_data[2 * n + 1]) != 0)
        ++n;
    if (n == 0)
        return CPString();
    CPString text;
    wchar_t* out = text.GetBufferSetLength(static_cast<int>(n));
    if (!out)
        return CPString();
    std::memcpy(out, m_data, n * 2);
    text.ReleaseBuffer(static_cast<int>(n));
    return text;
}
