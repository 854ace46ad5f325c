#pragma once
#include <windows.h>
#include <string>
#include <vector>
#include "CPString.h"
#include "ScopedGdi.h"

// Splits a delimited text file into records, decoded to UTF-16.
//
// Encoding, chosen once from the start of the file: a byte order mark decides (UTF-8, UTF-16 little- or
// big-endian; the mark is skipped), whatever the caller asked for. Without one, text whose first block has
// zero bytes in every other place is UTF-16 of the matching byte order. Otherwise, with utf8 asked for,
// the whole file is checked first: valid UTF-8 is read as such, anything else in the ANSI code page
// (FellBackToAnsi() then says so), so that no byte is ever turned into a replacement character. Without
// utf8, the ANSI code page. The file is read in blocks; a character whose bytes are cut by a block's end is
// decoded whole with the next block.
//
// Record ends: a record delimiter outside quotation marks. A value that starts with a quotation mark (at
// the record's start or right after a field delimiter) runs to the next quotation mark that is not doubled,
// so it may hold field delimiters, record delimiters and line ends. When the record delimiter is a line
// end (CR LF, CR or LF), any of the three ends a record. With equal record and field delimiters, a record
// ends at the fieldCount-th delimiter outside quotation marks (the delimiters between the values and the
// one that ends the record), not counting one that stands first in the record. The text after the last
// record delimiter, when not empty, is the last record. A record longer than kMaxRecordChars is skipped to
// the next record delimiter (quotation marks no longer counted) and reported as TooLong, so one runaway
// record (an unclosed quotation mark, a file with no delimiter at all) costs neither the records after it
// nor unbounded memory.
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

    enum class Encoding
    {
        Utf8,
        Utf16LittleEndian,
        Utf16BigEndian,
        Ansi
    };

    DelimitedTextReader(const CPString& recordDelimiter, const CPString& fieldDelimiter, int fieldCount, bool utf8);
    DelimitedTextReader(const DelimitedTextReader&) = delete;
    DelimitedTextReader& operator=(const DelimitedTextReader&) = delete;

    // Opens an existing file for reading; other programs may keep it open for reading and writing (a
    // spreadsheet that has it open). False when it cannot be opened or is a folder; GetLastError() tells why.
    bool Open(const CPString& path);
    Result Next(std::wstring& record);

    // The line of the file (from 1, counting CR LF, CR and LF) on which the record last returned starts.
    uint32_t GetRecordLine() const { return m_recordLine; }
    // The encoding the text is read in; known once the first record has been asked for.
    Encoding GetEncoding() const { return m_encoding; }
    // UTF-8 was asked for but the file is not valid UTF-8: it is read in the ANSI code page.
    bool FellBackToAnsi() const { return m_fellBackToAnsi; }

private:
    // Reads the next block and appends its decoded text to m_pending. False at the end or on an error.
    bool ReadMore();
    void ChooseEncoding();
    // Whether the file, from the bytes in m_raw on to its end, is valid UTF-8; the file position is kept.
    bool RestIsUtf8();
    // Searches for the end of the current record in m_pending from m_scanPos: its start index, with
    // m_endLength the length of the delimiter found, or npos when more text is needed.
    size_t FindRecordEnd();
    // The length of a record delimiter standing at at (0 when none); npos when the text ends too early
    // to tell.
    size_t RecordDelimiterAt(size_t at) const;
    void CountLines(size_t from, size_t to);

    ScopedHandle m_file;
    std::wstring m_recordDelimiter;
    std::wstring m_fieldDelimiter;
    int m_fieldCount;
    bool m_utf8;
    bool m_equalDelimiters;
    bool m_lineEnds;  // the record delimiter is CR LF, CR or LF: any line end ends a record
    Encoding m_encoding = Encoding::Ansi;
    bool m_encodingChosen = false;
    bool m_fellBackToAnsi = false;
    bool m_atEnd = false;
    bool m_readError = false;
    std::vector<char> m_raw;   // bytes read but not yet decoded (a cut character, the first block)
    std::wstring m_pending;    // decoded text not yet returned
    size_t m_scanPos = 0;      // where the search for the record's end goes on in m_pending
    size_t m_endLength = 0;    // the length of the record delimiter found by FindRecordEnd
    int m_delimitersSeen = 0;  // equal delimiters: occurrences counted so far in this record
    bool m_inQuotes = false;   // the scan stands inside a quoted value
    bool m_fieldStart = true;  // the scan stands at the start of a value
    bool m_skipping = false;   // the current record is too long and is being skipped
    bool m_afterCr = false;    // the text counted for lines so far ended in CR
    uint32_t m_line = 1;       // the line on which m_pending starts
    uint32_t m_recordLine = 0;
};
