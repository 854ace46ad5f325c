#pragma once
#include <windows.h>
#include <string>
#include <vector>
#include "CPString.h"

// Splits a delimited text file into records, decoded to UTF-16.
//
// Encoding, chosen once from the start of the file: a UTF-8 byte order mark means UTF-8 (the mark is
// skipped, whatever the caller asked for); with utf8 asked for, a UTF-16 little-endian mark (skipped) or a
// zero second byte means UTF-16 little-endian text, anything else UTF-8; without it, the ANSI code page.
// The file is read in blocks; a character whose bytes are cut by a block's end is decoded whole with the
// next block, never as replacement characters.
//
// Record ends: with different delimiters, the next record delimiter. With equal delimiters, the
// fieldCount-th occurrence of the delimiter (the delimiters between the values and the one that ends the
// record), not counting one that stands first in the record. The text after the last record delimiter,
// when not empty, is the last record. A record longer than kMaxRecordChars is skipped to its end and
// reported as TooLong, so one runaway record (or a file with no delimiter at all) costs neither the
// records after it nor unbounded memory.
class DelimitedTextReader
{
public:
    static constexpr DWORD kBlockBytes = 64 * 1024;
    static constexpr size_t kMaxRecordChars = 32 * 1024;

    enum class Result
    {
        Record,     // record holds the next record, without its delimiter
        TooLong,    // a record longer than kMaxRecordChars was skipped
        End,        // no more records
        ReadError,  // the file could not be read on
    };

    DelimitedTextReader(const CPString& recordDelimiter, const CPString& fieldDelimiter, int fieldCount, bool utf8);
    ~DelimitedTextReader();
    DelimitedTextReader(const DelimitedTextReader&) = delete;
    DelimitedTextReader& operator=(const DelimitedTextReader&) = delete;

    // Opens an existing file for reading (others may read). False when it cannot be opened or is a folder;
    // GetLastError() tells why.
    bool Open(const CPString& path);
    Result Next(std::wstring& record);

private:
    enum class Encoding
    {
        Utf8,
        Utf16,
        Ansi
    };
    // Reads the next block and appends its decoded text to m_pending. False at the end or on an error.
    bool ReadMore();
    void ChooseEncoding();
    // Searches for the end of the current record in m_pending from m_scanPos; its start index or npos.
    size_t FindRecordEnd();

    HANDLE m_file = INVALID_HANDLE_VALUE;
    std::wstring m_recordDelimiter;
    std::wstring m_fieldDelimiter;
    int m_fieldCount;
    bool m_utf8;
    bool m_equalDelimiters;
    Encoding m_encoding = Encoding::Ansi;
    bool m_encodingChosen = false;
    bool m_atEnd = false;
    bool m_readError = false;
    std::vector<char> m_raw;   // bytes read but not yet decoded (a cut character, the first block)
    std::wstring m_pending;    // decoded text not yet handed out; the current record starts at 0
    size_t m_scanPos = 0;      // m_pending holds no record end before this index
    int m_delimitersSeen = 0;  // equal delimiters: occurrences counted before m_scanPos
    bool m_skipping = false;   // the current record is too long and is being skipped
};
