/*
 * Implements a wide string that owns one heap buffer, allocated on first need and not shared
 * between copies. Changes that lengthen the text first call Reserve, which reports nothing, so its
 * callers compare m_capacity with what they need before writing; SetLength then records the length
 * and puts the terminator back. A string without a buffer has length 0, and GetString hands out a
 * static empty text for it. Length is stored, so text can hold embedded nulls, though functions
 * that take a plain pointer stop at the first one.
 */
#include "CPString.h"

#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <climits>

namespace {

const wchar_t kEmpty[1] = {0};

bool IsSpace(wchar_t ch)
{
    return std::iswspace(ch) != 0;
}

int Clamp(int value, int low, int high)
{
    return value < low ? low : (value > high ? high : value);
}

// Null counts as length 0. The cap at INT_MAX / 2 keeps the result within int.
int SafeLength(const wchar_t* text)
{
    if (!text)
        return 0;
    size_t n = std::wcslen(text);
    return n > static_cast<size_t>(INT_MAX / 2) ? INT_MAX / 2 : static_cast<int>(n);
}

}  // namespace

CPString::CPString() : m_data(nullptr), m_length(0), m_capacity(0) {}

CPString::CPString(const wchar_t* text) : CPString()
{
    int n = SafeLength(text);
    if (n > 0) {
        Reserve(n);
        if (m_capacity >= n) {
            std::wmemcpy(m_data, text, n);
            SetLength(n);
        }
    }
}

// Takes exactly count characters, nulls included, without looking for a terminator, so the caller
// must guarantee that many are readable.
CPString::CPString(const wchar_t* text, int count) : CPString()
{
    if (text && count > 0) {
        Reserve(count);
        if (m_capacity >= count) {
            std::wmemcpy(m_data, text, count);
            SetLength(count);
        }
    }
}

CPString::CPString(const char* ansi) : CPString()
{
    if (!ansi || !*ansi)
        return;
    size_t bytes = std::strlen(ansi);
    if (bytes > static_cast<size_t>(INT_MAX / 2))
        return;
    // The first call only measures. The byte count passed in excludes the terminator, so n does
    // too, and SetLength adds it after the second call.
    int n = MultiByteToWideChar(CP_ACP, 0, ansi, static_cast<int>(bytes), nullptr, 0);
    if (n <= 0)
        return;
    Reserve(n);
    if (m_capacity < n)
        return;
    n = MultiByteToWideChar(CP_ACP, 0, ansi, static_cast<int>(bytes), m_data, n);
    SetLength(n > 0 ? n : 0);
}

CPString::CPString(wchar_t ch, int repeat) : CPString()
{
    if (repeat > 0) {
        Reserve(repeat);
        if (m_capacity >= repeat) {
            for (int i = 0; i < repeat; ++i)
                m_data[i] = ch;
            SetLength(repeat);
        }
    }
}

// Passing the length along keeps characters after an embedded null, which the pointer-only
// constructor would drop.
CPString::CPString(const CPString& other) : CPString(other.GetString(), other.m_length) {}

CPString::CPString(CPString&& other) noexcept
    : m_data(other.m_data), m_length(other.m_length), m_capacity(other.m_capacity)
{
    // The source must let go of the buffer, or both destructors would free it. It stays usable as
    // an empty string.
    other.m_data = nullptr;
    other.m_length = 0;
    other.m_capacity = 0;
}

CPString::~CPString()
{
    std::free(m_data);
}

CPString& CPString::operator=(const CPString& other)
{
    if (this != &other) {
        // Reuses the present buffer when it is large enough. If a larger one can't be had, the old
        // text stays.
        Reserve(other.m_length);
        if (m_capacity >= other.m_length) {
            if (other.m_length > 0)
                std::wmemcpy(m_data, other.m_data, other.m_length);
            SetLength(other.m_length);
        }
    }
    return *this;
}

CPString& CPString::operator=(CPString&& other) noexcept
{
    if (this != &other) {
        std::free(m_data);
        m_data = other.m_data;
        m_length = other.m_length;
        m_capacity = other.m_capacity;
        other.m_data = nullptr;
        other.m_length = 0;
        other.m_capacity = 0;
    }
    return *this;
}

CPString& CPString::operator=(const wchar_t* text)
{
    // text may point into this string: copy first.
    CPString copy(text);
    return *this = std::move(copy);
}

CPString& CPString::operator=(wchar_t ch)
{
    Empty();
    return *this += ch;
}

CPString& CPString::operator+=(const CPString& other)
{
    if (this == &other) {
        CPString copy(other);
        return *this += copy;
    }
    int add = other.m_length;
    if (add == 0)
        return *this;
    Reserve(m_length + add);
    if (m_capacity >= m_length + add) {
        std::wmemcpy(m_data + m_length, other.m_data, add);
        SetLength(m_length + add);
    }
    return *this;
}

CPString& CPString::operator+=(const wchar_t* text)
{
    // Growing the buffer may move it and leave text dangling, so text from inside this string is
    // copied first. The upper bound is inclusive because the block has one more character, for the
    // terminator, after m_capacity.
    if (text && m_data && text >= m_data && text <= m_data + m_capacity) {
        CPString copy(text);
        return *this += copy;
    }
    int add = SafeLength(text);
    if (add == 0)
        return *this;
    Reserve(m_length + add);
    if (m_capacity >= m_length + add) {
        std::wmemcpy(m_data + m_length, text, add);
        SetLength(m_length + add);
    }
    return *this;
}

CPString& CPString::operator+=(wchar_t ch)
{
    Reserve(m_length + 1);
    if (m_capacity >= m_length + 1) {
        m_data[m_length] = ch;
        SetLength(m_length + 1);
    }
    return *this;
}

int CPString::GetLength() const
{
    return m_length;
}
bool CPString::IsEmpty() const
{
    return m_length == 0;
}

bool CPString::IsBlank() const
{
    for (int i = 0; i < m_length; ++i)
        if (!IsSpace(m_data[i]))
            return false;
    return true;
}

void CPString::Empty()
{
    // The buffer is kept for reuse; without one the length is already 0 and there is nowhere to
    // write a terminator.
    if (m_data)
        SetLength(0);
}

const wchar_t* CPString::GetString() const
{
    return m_data ? m_data : kEmpty;
}

wchar_t CPString::GetAt(int index) const
{
    return (index >= 0 && index < m_length) ? m_data[index] : L'\0';
}

void CPString::SetAt(int index, wchar_t ch)
{
    if (index >= 0 && index < m_length)
        m_data[index] = ch;
}

// Case-sensitive comparison by character value that ends at the first null; a null pointer
// compares as empty text.
int CPString::Compare(const wchar_t* other) const
{
    return std::wcscmp(GetString(), other ? other : kEmpty);
}

int CPString::CompareNoCase(const wchar_t* other) const
{
    const wchar_t* b = other ? other : kEmpty;
    // An ordinal comparison does not depend on the user's locale. This side is measured by
    // m_length, so its embedded nulls take part.
    int r = CompareStringOrdinal(GetString(), m_length, b, SafeLength(b), TRUE);
    return r == CSTR_LESS_THAN ? -1 : (r == CSTR_GREATER_THAN ? 1 : 0);
}

int CPString::Find(wchar_t ch, int start) const
{
    for (int i = start < 0 ? 0 : start; i < m_length; ++i)
        if (m_data[i] == ch)
            return i;
    return -1;
}

int CPString::Find(const wchar_t* text, int start) const
{
    int n = SafeLength(text);
    if (n == 0)
        return -1;
    if (start < 0)
        start = 0;
    // The last position tried is m_length - n: in 5 characters, a 2-character text is looked for
    // at 0 to 3. A start past the end finds nothing. Testing the first character avoids most calls
    // to wmemcmp.
    for (int i = start; i + n <= m_length; ++i)
        if (m_data[i] == text[0] && std::wmemcmp(m_data + i, text, n) == 0)
            return i;
    return -1;
}

int CPString::ReverseFind(wchar_t ch) const
{
    for (int i = m_length - 1; i >= 0; --i)
        if (m_data[i] == ch)
            return i;
    return -1;
}

CPString CPString::Left(int count) const
{
    return CPString(GetString(), Clamp(count, 0, m_length));
}

CPString CPString::Right(int count) const
{
    int n = Clamp(count, 0, m_length);
    return CPString(GetString() + (m_length - n), n);
}

CPString CPString::Mid(int start) const
{
    return Mid(start, m_length);
}

// Out-of-range arguments are clamped instead of failing: on "abcdef", Mid(4, 10) gives s = 4 and n
// = 2, so "ef", and Mid(9, 1) gives an empty string.
CPString CPString::Mid(int start, int count) const
{
    int s = Clamp(start, 0, m_length);
    int n = Clamp(count, 0, m_length - s);
    return CPString(GetString() + s, n);
}

CPString& CPString::TrimLeft()
{
    int i = 0;
    while (i < m_length && IsSpace(m_data[i]))
        ++i;
    if (i > 0) {
        // The ranges can overlap, hence wmemmove. For two spaces followed by "ab", i is 2, two
        // characters move to the front and the length becomes 2.
        std::wmemmove(m_data, m_data + i, m_length - i);
        SetLength(m_length - i);
    }
    return *this;
}

CPString& CPString::TrimRight()
{
    int n = m_length;
    while (n > 0 && IsSpace(m_data[n - 1]))
        --n;
    if (n != m_length)
        SetLength(n);
    return *this;
}

CPString& CPString::Trim()
{
    // Cutting the right end first leaves fewer characters for TrimLeft to move.
    TrimRight();
    return TrimLeft();
}

CPString& CPString::TrimLeft(wchar_t ch)
{
    int i = 0;
    while (i < m_length && m_data[i] == ch)
        ++i;
    if (i > 0) {
        std::wmemmove(m_data, m_data + i, m_length - i);
        SetLength(m_length - i);
    }
    return *this;
}

CPString& CPString::TrimRight(wchar_t ch)
{
    int n = m_length;
    while (n > 0 && m_data[n - 1] == ch)
        --n;
    if (n != m_length)
        SetLength(n);
    return *this;
}

CPString& CPString::MakeLower()
{
    // Converts in place by count, so the length doesn't change. An empty string may have no buffer
    // to pass.
    if (m_length > 0)
        CharLowerBuffW(m_data, static_cast<DWORD>(m_length));
    return *this;
}

CPString& CPString::MakeUpper()
{
    if (m_length > 0)
        CharUpperBuffW(m_data, static_cast<DWORD>(m_length));
    return *this;
}

// Builds the new text from the stretches between matches and returns the number of replacements.
// The search goes on behind each match in the old text, so inserted text is not searched again:
// replacing "aa" by "b" in "aaa" matches at 0, leaves the tail "a" and gives "ba" with count 1.
int CPString::Replace(const wchar_t* oldText, const wchar_t* newText)
{
    int oldLen = SafeLength(oldText);
    if (oldLen == 0 || m_length == 0)
        return 0;
    // Copies of both texts: either may point into this string.
    CPString from(oldText, oldLen);
    CPString to(newText);
    CPString result;
    int count = 0;
    int pos = 0;
    for (;;) {
        int hit = Find(from.GetString(), pos);
        if (hit < 0)
            break;
        result += CPString(m_data + pos, hit - pos);
        result += to;
        pos = hit + oldLen;
        ++count;
    }
    if (count == 0)
        return 0;
    // Adds what follows the last match; the old buffer is read up to here and replaced only
    // afterwards.
    result += CPString(m_data + pos, m_length - pos);
    *this = std::move(result);
    return count;
}

int CPString::Replace(wchar_t oldCh, wchar_t newCh)
{
    int count = 0;
    for (int i = 0; i < m_length; ++i)
        if (m_data[i] == oldCh) {
            m_data[i] = newCh;
            ++count;
        }
    return count;
}

int CPString::Remove(wchar_t ch)
{
    // Compacts in place: out never passes i, so no unread character is overwritten. Removing '-'
    // from "a-b-c" leaves out at 3 and returns 2.
    int out = 0;
    for (int i = 0; i < m_length; ++i)
        if (m_data[i] != ch)
            m_data[out++] = m_data[i];
    int removed = m_length - out;
    if (removed > 0)
        SetLength(out);
    return removed;
}

void CPString::Format(const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    FormatV(format, args);
    va_end(args);
}

// Measures first, then formats into a buffer of that size. Neither format nor an argument may
// point into this string, because its text is cleared before they are read. A formatting error
// leaves the string empty.
void CPString::FormatV(const wchar_t* format, va_list args)
{
    // The C runtime's own wide formatting (msvcrt): %s and %c take wide arguments, %hs and %hc narrow
    // ones, as Windows programs expect. The standard-conforming MinGW variant would read %s as narrow.
    Empty();
    if (!format)
        return;
    va_list count;
    // Measuring uses up a va_list, and args is still needed for the real pass.
    va_copy(count, args);
    int n = _vscwprintf(format, count);
    va_end(count);
    if (n <= 0)
        return;
    Reserve(n);
    if (m_capacity < n)
        return;
    // n excludes the terminator, so the size passed is one more; Reserve has made room for it.
    int written = _vsnwprintf(m_data, static_cast<size_t>(n) + 1, format, args);
    SetLength(written < 0 ? 0 : (written > n ? n : written));
}

// Gives direct write access to at least minLength characters plus a terminator, keeping the
// present text, or null when memory is short. After writing, call ReleaseBuffer so that the length
// matches the contents. A later call that grows the string may invalidate the pointer.
wchar_t* CPString::GetBuffer(int minLength)
{
    int room = minLength > m_length ? minLength : m_length;
    Reserve(room > 0 ? room : 1);
    return m_data && m_capacity >= room ? m_data : nullptr;
}

wchar_t* CPString::GetBufferSetLength(int length)
{
    wchar_t* buffer = GetBuffer(length);
    if (buffer)
        SetLength(length < 0 ? 0 : length);
    return buffer;
}

// A negative newLength means the text ends at its first null; the scan stops at m_capacity if
// there is none. Other values are clamped to the capacity.
void CPString::ReleaseBuffer(int newLength)
{
    if (!m_data)
        return;
    if (newLength < 0) {
        int n = 0;
        while (n < m_capacity && m_data[n] != L'\0')
            ++n;
        newLength = n;
    }
    SetLength(Clamp(newLength, 0, m_capacity));
}

// The result ends with a null byte even when the text is empty or can't be converted, so its data
// can be passed as a C string. Its size counts that byte.
std::vector<char> CPString::GetAsMultiByte() const
{
    std::vector<char> bytes;
    if (m_length > 0) {
        int n = WideCharToMultiByte(CP_ACP, 0, m_data, m_length, nullptr, 0, nullptr, nullptr);
        if (n > 0) {
            bytes.resize(static_cast<size_t>(n));
            n = WideCharToMultiByte(CP_ACP, 0, m_data, m_length, bytes.data(), n, nullptr, nullptr);
            bytes.resize(n > 0 ? static_cast<size_t>(n) : 0);
        }
    }
    bytes.push_back('\0');
    return bytes;
}

// Returns the bytes written without the terminator, or -1 for an unusable buffer. A size of 1
// leaves room for the terminator only.
int CPString::GetAsMultiByte(char* buffer, int size) const
{
    if (!buffer || size < 1)
        return -1;
    // Character by character (a surrogate pair counts as one), so that a character whose bytes do not
    // all fit is left out whole instead of cut in the middle of a double-byte sequence.
    int used = 0;
    int room = size - 1;
    if (m_length == 0) {
        buffer[0] = '\0';
        return 0;
    }
    // The usual case, the whole text fits: one conversion.
    int whole = WideCharToMultiByte(CP_ACP, 0, m_data, m_length, nullptr, 0, nullptr, nullptr);
    if (whole > 0 && whole <= room) {
        used = WideCharToMultiByte(CP_ACP, 0, m_data, m_length, buffer, whole, nullptr, nullptr);
        if (used < 0)
            used = 0;
        buffer[used] = '\0';
        return used;
    }
    char piece[16];
    for (int i = 0; i < m_length;) {
        int units = (IS_HIGH_SURROGATE(m_data[i]) && i + 1 < m_length && IS_LOW_SURROGATE(m_data[i + 1])) ? 2 : 1;
        int n = WideCharToMultiByte(CP_ACP, 0, m_data + i, units, piece, sizeof(piece), nullptr, nullptr);
        // With room for 3 bytes and two double-byte characters, the first sets used to 2; the
        // second needs 2 where 1 is left, so the loop ends and 2 is returned.
        if (n <= 0 || n > room - used)
            break;
        std::memcpy(buffer + used, piece, static_cast<size_t>(n));
        used += n;
        i += units;
    }
    buffer[used] = '\0';
    return used;
}

bool CPString::GetWindowTextW(HWND window)
{
    if (!IsWindow(window)) {
        Empty();
        return false;
    }
    int n = GetWindowTextLengthW(window);
    if (n <= 0) {
        Empty();
        // A window without text is a success with an empty string; false means no valid window or
        // no memory.
        return true;
    }
    wchar_t* buffer = GetBuffer(n);
    if (!buffer)
        return false;
    int got = ::GetWindowTextW(window, buffer, n + 1);
    // The length reported beforehand may be larger than the text, so the count actually copied
    // decides.
    ReleaseBuffer(got < 0 ? 0 : got);
    return true;
}

bool CPString::SetWindowTextW(HWND window) const
{
    return IsWindow(window) && ::SetWindowTextW(window, GetString()) != FALSE;
}

void CPString::Reserve(int capacity)
{
    // Room for capacity characters plus the terminator. Grows by half again at least, so that
    // appending one character at a time costs amortised constant time. On failure nothing changes.
    if (capacity <= m_capacity && m_data)
        return;
    // This limit keeps the growth by half within int. A refused request leaves m_capacity too
    // small, which callers notice.
    if (capacity < 0 || capacity > INT_MAX / 4)
        return;
    // From capacity 15, a request for 16 gives 22; a request for 100 gives 100.
    int grown = m_capacity + m_capacity / 2;
    int target = capacity > grown ? capacity : grown;
    if (target < 15)
        target = 15;
    void* p = std::realloc(m_data, (static_cast<size_t>(target) + 1) * sizeof(wchar_t));
    if (!p)
        return;
    m_data = static_cast<wchar_t*>(p);
    // A first buffer holds garbage, and GetString would now return it, so it is terminated at
    // once.
    if (m_capacity == 0 && m_length == 0)
        m_data[0] = L'\0';
    m_capacity = target;
}

// Needs an existing buffer and a length from 0 to m_capacity; the terminator goes into the extra
// character behind it.
void CPString::SetLength(int length)
{
    m_length = length;
    m_data[length] = L'\0';
}

CPString operator+(const CPString& left, const CPString& right)
{
    CPString result(left);
    result += right;
    return result;
}

CPString operator+(const CPString& left, const wchar_t* right)
{
    CPString result(left);
    result += right;
    return result;
}

CPString operator+(const wchar_t* left, const CPString& right)
{
    CPString result(left);
    result += right;
    return result;
}

CPString operator+(const CPString& left, wchar_t right)
{
    CPString result(left);
    result += right;
    return result;
}

bool operator==(const CPString& left, const CPString& right)
{
    // Compares embedded nulls too, unlike the pointer overload below: a 3-character string with a
    // null in the middle can equal L"a" there, but not a CPString holding "a".
    return left.GetLength() == right.GetLength() &&
           std::wmemcmp(left.GetString(), right.GetString(), left.GetLength()) == 0;
}

bool operator==(const CPString& left, const wchar_t* right)
{
    return left.Compare(right) == 0;
}

bool operator!=(const CPString& left, const CPString& right)
{
    return !(left == right);
}
bool operator!=(const CPString& left, const wchar_t* right)
{
    return !(left == right);
}
