#include "DelimitedTextReader.h"
#include <algorithm>

namespace {

// The number of leading bytes of data that form whole UTF-8 characters: a sequence cut by the end of
// data is left for the next block. Bytes that cannot start or continue a sequence count as whole (they
// are decoded as they are, as any invalid byte is).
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

}  // namespace

DelimitedTextReader::DelimitedTextReader(const CPString& recordDelimiter, const CPString& fieldDelimiter,
                                         int fieldCount, bool utf8)
    : m_recordDelimiter(recordDelimiter.GetString()), m_fieldDelimiter(fieldDelimiter.GetString()),
      m_fieldCount(std::max(fieldCount, 1)), m_utf8(utf8), m_equalDelimiters(m_recordDelimiter == m_fieldDelimiter)
{}

DelimitedTextReader::~DelimitedTextReader()
{
    if (m_file != INVALID_HANDLE_VALUE)
        ::CloseHandle(m_file);
}

bool DelimitedTextReader::Open(const CPString& path)
{
    if (m_recordDelimiter.empty())
        return false;
    m_file = ::CreateFileW(path.GetString(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (m_file == INVALID_HANDLE_VALUE)
        return false;
    BY_HANDLE_FILE_INFORMATION info{};
    if (::GetFileInformationByHandle(m_file, &info) && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        ::CloseHandle(m_file);
        m_file = INVALID_HANDLE_VALUE;
        ::SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    return true;
}

void DelimitedTextReader::ChooseEncoding()
{
    m_encodingChosen = true;
    const auto byte = [this](size_t i) { return i < m_raw.size() ? static_cast<unsigned char>(m_raw[i]) : 0x100; };
    if (byte(0) == 0xEF && byte(1) == 0xBB && byte(2) == 0xBF) {
        m_encoding = Encoding::Utf8;
        m_raw.erase(m_raw.begin(), m_raw.begin() + 3);
    } else if (!m_utf8) {
        m_encoding = Encoding::Ansi;
    } else if (byte(0) == 0xFF && byte(1) == 0xFE) {
        m_encoding = Encoding::Utf16;
        m_raw.erase(m_raw.begin(), m_raw.begin() + 2);
    } else if (m_raw.size() >= 2 && byte(1) == 0) {
        m_encoding = Encoding::Utf16;
    } else {
        m_encoding = Encoding::Utf8;
    }
}

bool DelimitedTextReader::ReadMore()
{
    if (m_atEnd || m_file == INVALID_HANDLE_VALUE)
        return false;
    const size_t kept = m_raw.size();
    m_raw.resize(kept + kBlockBytes);
    DWORD read = 0;
    if (!::ReadFile(m_file, m_raw.data() + kept, kBlockBytes, &read, nullptr)) {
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
    case Encoding::Utf16: {
        whole = m_atEnd ? m_raw.size() : m_raw.size() & ~size_t{1};
        const size_t characters = whole / 2;
        const size_t start = m_pending.size();
        m_pending.resize(start + characters);
        std::copy_n(m_raw.data(), characters * 2, reinterpret_cast<char*>(m_pending.data() + start));
        whole = characters * 2;  // an odd last byte of the file is dropped below
        if (m_atEnd)
            whole = m_raw.size();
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

size_t DelimitedTextReader::FindRecordEnd()
{
    const std::wstring& delimiter = m_recordDelimiter;
    if (!m_equalDelimiters) {
        const size_t at = m_pending.find(delimiter, m_scanPos);
        if (at == std::wstring::npos)
            m_scanPos = m_pending.size() >= delimiter.size() ? m_pending.size() - delimiter.size() + 1 : 0;
        return at;
    }
    // Equal delimiters: the fieldCount-th occurrence, not counting one at the record's first character.
    size_t from = std::max<size_t>(m_scanPos, m_skipping ? 0 : 1);
    for (;;) {
        const size_t at = m_pending.find(delimiter, from);
        if (at == std::wstring::npos) {
            const size_t keep = m_pending.size() >= delimiter.size() ? m_pending.size() - delimiter.size() + 1 : 0;
            m_scanPos = std::max(from, keep);
            return std::wstring::npos;
        }
        if (++m_delimitersSeen == m_fieldCount)
            return at;
        from = at + delimiter.size();
        m_scanPos = from;
    }
}

DelimitedTextReader::Result DelimitedTextReader::Next(std::wstring& record)
{
    record.clear();
    if (m_file == INVALID_HANDLE_VALUE)
        return Result::End;
    for (;;) {
        const size_t end = FindRecordEnd();
        if (end != std::wstring::npos) {
            const bool skipped = m_skipping || end > kMaxRecordChars;
            if (!skipped)
                record.assign(m_pending, 0, end);
            m_pending.erase(0, end + m_recordDelimiter.size());
            m_scanPos = 0;
            m_delimitersSeen = 0;
            m_skipping = false;
            return skipped ? Result::TooLong : Result::Record;
        }
        if (m_pending.size() > kMaxRecordChars) {
            // Too long to be a record of a phone book: drop what was scanned and look only for its end.
            m_skipping = true;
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
            record.swap(m_pending);
            m_pending.clear();
            m_scanPos = 0;
            m_delimitersSeen = 0;
            return Result::Record;
        }
    }
}
