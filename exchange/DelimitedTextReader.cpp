#include "DelimitedTextReader.h"
#include <algorithm>

namespace {

constexpr wchar_t kQuote = L'"';

// The number of leading bytes of data that form whole UTF-8 characters: a sequence cut by the end of
// data is left for the next block. Bytes that cannot start or continue a sequence count as whole.
size_t WholeUtf8Prefix(const char* data, size_t size)
{
    // Look back over at most three continuation bytes for the lead byte of the last sequence.
    size_t back = 0;
    while (back < 3 && back < size && (static_cast<unsigned char>(data[size - 1 - back]) & 0xC0) == 0x80)
        ++back;
    if (back == size)
        return size;
    const auto lead = static_cast<unsigned char>(data[size - 1 - back]);
    size_t length = 1;
    if ((lead & 0xE0) == 0xC0)
        length = 2;
    else if ((lead & 0xF0) == 0xE0)
        length = 3;
    else if ((lead & 0xF8) == 0xF0)
        length = 4;
    if (length > back + 1)
        return size - 1 - back;  // the last sequence is cut: keep its bytes for later
    return size;
}

// The number of leading bytes of data that form whole characters of the ANSI code page (a lead byte of a
// double-byte code page at the very end waits for its trail byte).
size_t WholeAnsiPrefix(const char* data, size_t size)
{
    CPINFO info{};
    if (!::GetCPInfo(CP_ACP, &info) || info.MaxCharSize < 2)
        return size;
    size_t i = 0;
    while (i < size) {
        if (::IsDBCSLeadByte(static_cast<BYTE>(data[i]))) {
            if (i + 1 >= size)
                return i;
            i += 2;
        } else {
            ++i;
        }
    }
    return size;
}

void AppendDecoded(std::wstring& text, UINT codePage, const char* data, size_t size)
{
    if (size == 0)
        return;
    const int count = ::MultiByteToWideChar(codePage, 0, data, static_cast<int>(size), nullptr, 0);
    if (count <= 0)
        return;
    const size_t start = text.size();
    text.resize(start + static_cast<size_t>(count));
    ::MultiByteToWideChar(codePage, 0, data, static_cast<int>(size), text.data() + start, count);
}

// Checks UTF-8 a piece at a time: strict (no overlong forms, no surrogates, nothing above U+10FFFF).
class Utf8Check
{
public:
    // False once the bytes so far cannot be UTF-8.
    bool Feed(const unsigned char* data, size_t size)
    {
        for (size_t i = 0; i < size && m_valid; ++i) {
            const unsigned char b = data[i];
            if (m_needed == 0) {
                if (b < 0x80)
                    continue;
                if (b >= 0xC2 && b <= 0xDF) {
                    m_needed = 1;
                    m_low = 0x80, m_high = 0xBF;
                } else if (b >= 0xE0 && b <= 0xEF) {
                    m_needed = 2;
                    m_low = b == 0xE0 ? 0xA0 : 0x80;
                    m_high = b == 0xED ? 0x9F : 0xBF;
                } else if (b >= 0xF0 && b <= 0xF4) {
                    m_needed = 3;
                    m_low = b == 0xF0 ? 0x90 : 0x80;
                    m_high = b == 0xF4 ? 0x8F : 0xBF;
                } else {
                    m_valid = false;
                }
                continue;
            }
            if (b < m_low || b > m_high) {
                m_valid = false;
                continue;
            }
            m_low = 0x80, m_high = 0xBF;
            --m_needed;
        }
        return m_valid;
    }
    // True when every byte fed forms whole, valid characters.
    bool Finish() const { return m_valid && m_needed == 0; }

private:
    bool m_valid = true;
    int m_needed = 0;
    unsigned char m_low = 0x80;
    unsigned char m_high = 0xBF;
};

// Byte order of BOM-less UTF-16 from a sample: zero bytes in at least three of four odd places and in
// none of the even ones (or the other way round). Text in a one-byte code page has no zero bytes at all.
bool LooksLikeUtf16(const std::vector<char>& raw, bool& bigEndian)
{
    const size_t pairs = std::min<size_t>(raw.size(), 4096) / 2;
    if (pairs == 0)
        return false;
    size_t evenZeros = 0;
    size_t oddZeros = 0;
    for (size_t i = 0; i < pairs; ++i) {
        evenZeros += raw[2 * i] == 0;
        oddZeros += raw[2 * i + 1] == 0;
    }
    if (evenZeros == 0 && oddZeros * 4 >= pairs * 3) {
        bigEndian = false;
        return true;
    }
    if (oddZeros == 0 && evenZeros * 4 >= pairs * 3) {
        bigEndian = true;
        return true;
    }
    return false;
}

bool IsLineEndDelimiter(const std::wstring& delimiter)
{
    return delimiter == L"\r\n" || delimiter == L"\r" || delimiter == L"\n";
}

}  // namespace

DelimitedTextReader::DelimitedTextReader(const CPString& recordDelimiter, const CPString& fieldDelimiter,
                                         int fieldCount, bool utf8)
    : m_recordDelimiter(recordDelimiter.GetString()), m_fieldDelimiter(fieldDelimiter.GetString()),
      m_fieldCount(std::max(fieldCount, 1)), m_utf8(utf8), m_equalDelimiters(m_recordDelimiter == m_fieldDelimiter),
      m_lineEnds(IsLineEndDelimiter(m_recordDelimiter))
{}

bool DelimitedTextReader::Open(const CPString& path)
{
    if (m_recordDelimiter.empty() || m_fieldDelimiter.empty()) {
        ::SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    m_file.Reset(::CreateFileW(path.GetString(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!m_file)
        return false;
    BY_HANDLE_FILE_INFORMATION info{};
    if (::GetFileInformationByHandle(m_file.Get(), &info) && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        m_file.Reset();
        ::SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    return true;
}

bool DelimitedTextReader::RestIsUtf8()
{
    Utf8Check check;
    if (!check.Feed(reinterpret_cast<const unsigned char*>(m_raw.data()), m_raw.size()))
        return false;
    LARGE_INTEGER zero{};
    LARGE_INTEGER here{};
    if (!::SetFilePointerEx(m_file.Get(), zero, &here, FILE_CURRENT))
        return false;
    std::vector<unsigned char> block(kBlockBytes);
    bool valid = true;
    for (;;) {
        DWORD read = 0;
        if (!::ReadFile(m_file.Get(), block.data(), kBlockBytes, &read, nullptr) || read == 0)
            break;  // a read error is met again, and reported, when the text is read
        if (!check.Feed(block.data(), read)) {
            valid = false;
            break;
        }
    }
    valid = valid && check.Finish();
    ::SetFilePointerEx(m_file.Get(), here, nullptr, FILE_BEGIN);
    return valid;
}

void DelimitedTextReader::ChooseEncoding()
{
    m_encodingChosen = true;
    const auto byte = [this](size_t i) { return i < m_raw.size() ? static_cast<unsigned char>(m_raw[i]) : 0x100; };
    bool bigEndian = false;
    if (byte(0) == 0xEF && byte(1) == 0xBB && byte(2) == 0xBF) {
        m_raw.erase(m_raw.begin(), m_raw.begin() + 3);
        m_encoding = Encoding::Utf8;
        if (!RestIsUtf8()) {
            m_encoding = Encoding::Ansi;
            m_fellBackToAnsi = true;
        }
    } else if (byte(0) == 0xFF && byte(1) == 0xFE) {
        m_encoding = Encoding::Utf16LittleEndian;
        m_raw.erase(m_raw.begin(), m_raw.begin() + 2);
    } else if (byte(0) == 0xFE && byte(1) == 0xFF) {
        m_encoding = Encoding::Utf16BigEndian;
        m_raw.erase(m_raw.begin(), m_raw.begin() + 2);
    } else if (LooksLikeUtf16(m_raw, bigEndian)) {
        m_encoding = bigEndian ? Encoding::Utf16BigEndian : Encoding::Utf16LittleEndian;
    } else if (!m_utf8) {
        m_encoding = Encoding::Ansi;
    } else if (RestIsUtf8()) {
        m_encoding = Encoding::Utf8;
    } else {
        m_encoding = Encoding::Ansi;
        m_fellBackToAnsi = true;
    }
}

bool DelimitedTextReader::ReadMore()
{
    if (m_atEnd || !m_file)
        return false;
    const size_t kept = m_raw.size();
    m_raw.resize(kept + kBlockBytes);
    DWORD read = 0;
    if (!::ReadFile(m_file.Get(), m_raw.data() + kept, kBlockBytes, &read, nullptr)) {
        m_raw.resize(kept);
        m_readError = true;
        m_atEnd = true;
        return false;
    }
    m_raw.resize(kept + read);
    if (read == 0)
        m_atEnd = true;
    if (!m_encodingChosen) {
        // Three bytes are enough to recognise a mark; a shorter file is decided at its end.
        if (m_raw.size() < 3 && !m_atEnd)
            return true;
        ChooseEncoding();
    }
    size_t whole = 0;
    switch (m_encoding) {
    case Encoding::Utf16LittleEndian:
    case Encoding::Utf16BigEndian: {
        const size_t characters = m_raw.size() / 2;
        const size_t start = m_pending.size();
        m_pending.resize(start + characters);
        const bool big = m_encoding == Encoding::Utf16BigEndian;
        for (size_t i = 0; i < characters; ++i) {
            const auto first = static_cast<unsigned char>(m_raw[2 * i]);
            const auto second = static_cast<unsigned char>(m_raw[2 * i + 1]);
            m_pending[start + i] = static_cast<wchar_t>(big ? (first << 8) | second : (second << 8) | first);
        }
        // An odd last byte of the file is dropped.
        whole = m_atEnd ? m_raw.size() : characters * 2;
        break;
    }
    case Encoding::Utf8:
        whole = m_atEnd ? m_raw.size() : WholeUtf8Prefix(m_raw.data(), m_raw.size());
        AppendDecoded(m_pending, CP_UTF8, m_raw.data(), whole);
        break;
    case Encoding::Ansi:
        whole = m_atEnd ? m_raw.size() : WholeAnsiPrefix(m_raw.data(), m_raw.size());
        AppendDecoded(m_pending, CP_ACP, m_raw.data(), whole);
        break;
    }
    m_raw.erase(m_raw.begin(), m_raw.begin() + static_cast<std::ptrdiff_t>(whole));
    return true;
}

size_t DelimitedTextReader::RecordDelimiterAt(size_t at) const
{
    const wchar_t c = m_pending[at];
    if (m_lineEnds) {
        if (c == L'\n')
            return 1;
        if (c != L'\r')
            return 0;
        if (at + 1 < m_pending.size())
            return m_pending[at + 1] == L'\n' ? 2 : 1;
        return m_atEnd ? 1 : std::wstring::npos;  // CR at the end of the text read: LF may follow
    }
    if (c != m_recordDelimiter[0])
        return 0;
    if (at + m_recordDelimiter.size() > m_pending.size())
        return m_atEnd ? 0 : std::wstring::npos;
    return m_pending.compare(at, m_recordDelimiter.size(), m_recordDelimiter) == 0 ? m_recordDelimiter.size() : 0;
}

size_t DelimitedTextReader::FindRecordEnd()
{
    const std::wstring& field = m_fieldDelimiter;
    size_t i = m_scanPos;
    // A delimiter that stands first in the record is not counted when both delimiters are equal.
    if (m_equalDelimiters && i == 0 && !m_skipping && m_pending.compare(0, field.size(), field) == 0) {
        i = field.size();
        m_fieldStart = true;
    }
    while (i < m_pending.size()) {
        const wchar_t c = m_pending[i];
        if (m_inQuotes && !m_skipping) {
            if (c != kQuote) {
                ++i;
                continue;
            }
            if (i + 1 >= m_pending.size() && !m_atEnd)
                break;  // a doubled quotation mark may be cut by the block's end
            if (i + 1 < m_pending.size() && m_pending[i + 1] == kQuote) {
                i += 2;
                continue;
            }
            m_inQuotes = false;
            ++i;
            continue;
        }
        if (m_fieldStart && c == kQuote && !m_skipping) {
            m_inQuotes = true;
            m_fieldStart = false;
            ++i;
            continue;
        }
        if (!m_equalDelimiters) {
            const size_t length = RecordDelimiterAt(i);
            if (length == std::wstring::npos)
                break;
            if (length > 0) {
                m_endLength = length;
                m_scanPos = i;
                return i;
            }
        }
        if (c == field[0]) {
            if (i + field.size() > m_pending.size() && !m_atEnd)
                break;
            if (m_pending.compare(i, field.size(), field) == 0) {
                if (m_equalDelimiters && ++m_delimitersSeen == m_fieldCount) {
                    m_endLength = field.size();
                    m_scanPos = i;
                    return i;
                }
                i += field.size();
                m_fieldStart = true;
                continue;
            }
        }
        m_fieldStart = false;
        ++i;
    }
    m_scanPos = i;
    return std::wstring::npos;
}

void DelimitedTextReader::CountLines(size_t from, size_t to)
{
    for (size_t i = from; i < to; ++i) {
        const wchar_t c = m_pending[i];
        if (c == L'\r' || (c == L'\n' && !m_afterCr))
            ++m_line;
        m_afterCr = c == L'\r';
    }
}

DelimitedTextReader::Result DelimitedTextReader::Next(std::wstring& record)
{
    record.clear();
    if (!m_file)
        return Result::End;
    const auto startRecord = [this] {
        m_scanPos = 0;
        m_delimitersSeen = 0;
        m_inQuotes = false;
        m_fieldStart = true;
    };
    for (;;) {
        const size_t end = FindRecordEnd();
        if (end != std::wstring::npos) {
            const bool skipped = m_skipping || end > kMaxRecordChars;
            if (!m_skipping)
                m_recordLine = m_line;
            if (!skipped)
                record.assign(m_pending, 0, end);
            CountLines(0, end + m_endLength);
            m_pending.erase(0, end + m_endLength);
            startRecord();
            m_skipping = false;
            return skipped ? Result::TooLong : Result::Record;
        }
        if (m_pending.size() > kMaxRecordChars) {
            // Too long to be a record of a phone book: drop what was scanned and look only for its end.
            if (!m_skipping)
                m_recordLine = m_line;
            m_skipping = true;
            m_inQuotes = false;
            CountLines(0, m_scanPos);
            m_pending.erase(0, m_scanPos);
            m_scanPos = 0;
        }
        if (!ReadMore()) {
            if (m_readError)
                return Result::ReadError;
            if (m_skipping) {
                m_pending.clear();
                m_skipping = false;
                return Result::TooLong;
            }
            if (m_pending.empty())
                return Result::End;
            // The text after the last record delimiter is the last record.
            m_recordLine = m_line;
            CountLines(0, m_pending.size());
            record.swap(m_pending);
            m_pending.clear();
            startRecord();
            return Result::Record;
        }
    }
}
