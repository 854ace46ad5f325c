#pragma once
#include <windows.h>
#include <initializer_list>
#include <string>
#include <vector>
#include "CPString.h"
#include "DelimitedTextOptions.h"
#include "ScopedGdi.h"

// Writes delimited text records safely: into a new file beside the target ("~<name>.tmp", the same name
// for every try, so that one left by an export that a crash cut short is replaced by the next), moved onto
// the target only when every record has been written, so that a failure (a full disk, a lost share) leaves
// the target as it was and no file that looks complete when it is not. One write per record.
//
// Quoting: a value is written in quotation marks when it contains the field delimiter or begins with a
// quotation mark; inside them a quotation mark is doubled (so the reader, and common spreadsheet programs,
// read the value back as it was). Every other value
// is written as it stands. Values that hold a carriage return or a line feed (an imported cell of several
// lines) are quoted too, so that spreadsheets and the reader keep them in one value. With the byte order mark option (UTF-8 only) the file
// starts with one; with the header row option its first record holds the chosen fields' labels.
class DelimitedTextWriter
{
public:
    enum class Stage
    {
        None,
        Create,   // the file beside the target could not be created
        Write,    // a record could not be written whole
        Replace,  // the finished file could not be moved onto the target
    };

    explicit DelimitedTextWriter(const DelimitedTextOptions& options);
    ~DelimitedTextWriter();  // abandons an unfinished file
    DelimitedTextWriter(const DelimitedTextWriter&) = delete;
    DelimitedTextWriter& operator=(const DelimitedTextWriter&) = delete;

    // path with the extension rule applied: unchanged when it ends in ".csv", ".txt" or ".vcf" (a contact
    // card file; any case), else
    // "csv" appended when it ends in "." and ".csv" otherwise.
    static CPString WithExtension(const CPString& path);

    // What stands at path now.
    enum class Target
    {
        Missing,
        Writable,
        ReadOnly
    };
    static Target ProbeTarget(const CPString& path);

    // One record's bytes: the values (in the chosen fields' order; a null value is empty) quoted and joined
    // with the field delimiter, then the record delimiter, encoded in UTF-8 or the ANSI code page. The
    // bytes are the writer's own until the next record.
    const std::string& EncodeRecord(const wchar_t* const* values, size_t count);
    const std::string& EncodeRecord(std::initializer_list<const wchar_t*> values)
    {
        return EncodeRecord(values.begin(), values.size());
    }

    // Starts writing the file that will replace path: its byte order mark when asked for. False
    // (Stage::Create) when it cannot be made.
    bool Begin(const CPString& path);
    // The temporary file that Begin writes for target.
    static CPString TemporaryFor(const CPString& target);
    bool WriteRecord(const wchar_t* const* values, size_t count);
    // Writes the bytes of one record as they are.
    bool WriteBytes(const std::string& bytes);
    // Moves the finished file onto the target. False (Stage::Replace or Stage::Write) on failure, with the
    // unfinished file removed.
    bool Commit();
    // Removes the unfinished file; the target is not touched.
    void Abandon();

    Stage GetFailedStage() const { return m_failedStage; }
    DWORD GetError() const { return m_error; }

private:
    // Records the failure (error, or GetLastError() when it is 0) and abandons the file; false.
    bool Fail(Stage stage, DWORD error = 0);
    void AppendQuoted(std::wstring& line, const wchar_t* value) const;

    DelimitedTextOptions m_options;
    std::wstring m_fieldDelimiter;
    std::wstring m_recordDelimiter;
    // The record being encoded, kept from one record to the next so that a record costs no allocation.
    std::wstring m_line;
    std::string m_bytes;
    CPString m_target;
    CPString m_temporary;
    ScopedHandle m_file;
    Stage m_failedStage = Stage::None;
    DWORD m_error = 0;
};
