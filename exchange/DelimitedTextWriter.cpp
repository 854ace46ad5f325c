#include "DelimitedTextWriter.h"
#include <string_view>

namespace {

constexpr wchar_t kQuote = L'"';

// The folder part of path, with its last separator; empty when path names none.
CPString FolderOf(const CPString& path)
{
    int last = -1;
    for (int i = 0; i < path.GetLength(); ++i) {
        const wchar_t c = path.GetAt(i);
        if (c == L'\\' || c == L'/' || (c == L':' && i == 1))
            last = i;
    }
    return last < 0 ? CPString() : path.Left(last + 1);
}

}  // namespace

DelimitedTextWriter::DelimitedTextWriter(const DelimitedTextOptions& options)
    : m_options(options), m_fieldDelimiter(options.fieldDelimiter.GetString()),
      m_recordDelimiter(options.recordDelimiter.GetString())
{}

DelimitedTextWriter::~DelimitedTextWriter()
{
    Abandon();
}

CPString DelimitedTextWriter::WithExtension(const CPString& path)
{
    const CPString last = path.Right(4);
    if (path.GetLength() >= 4 &&
        (last.CompareNoCase(L".csv") == 0 || last.CompareNoCase(L".txt") == 0 || last.CompareNoCase(L".vcf") == 0))
        return path;
    if (path.GetLength() > 0 && path.GetAt(path.GetLength() - 1) == L'.')
        return path + L"csv";
    return path + L".csv";
}

DelimitedTextWriter::Target DelimitedTextWriter::ProbeTarget(const CPString& path)
{
    WIN32_FILE_ATTRIBUTE_DATA data{};
    // A folder of that name is no file to replace: the move onto it fails and says so.
    if (!::GetFileAttributesExW(path.GetString(), GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return Target::Missing;
    // The attribute is checked by itself: some file systems let a privileged user write such a file.
    return (data.dwFileAttributes & FILE_ATTRIBUTE_READONLY) ? Target::ReadOnly : Target::Writable;
}

void DelimitedTextWriter::AppendQuoted(std::wstring& line, const wchar_t* value) const
{
    const std::wstring_view text(value ? value : L"");
    const bool quote = text.find(m_fieldDelimiter) != std::wstring_view::npos || (!text.empty() && text[0] == kQuote) ||
                       text.find_first_of(L"\r\n") != std::wstring_view::npos;
    if (!quote) {
        line.append(text);
        return;
    }
    line += kQuote;
    for (wchar_t c : text) {
        line += c;
        if (c == kQuote)
            line += kQuote;
    }
    line += kQuote;
}

const std::string& DelimitedTextWriter::EncodeRecord(const wchar_t* const* values, size_t count)
{
    m_line.clear();
    for (size_t i = 0; i < count; ++i) {
        if (i > 0)
            m_line += m_fieldDelimiter;
        AppendQuoted(m_line, values[i]);
    }
    m_line += m_recordDelimiter;
    const UINT codePage = m_options.utf8 ? CP_UTF8 : CP_ACP;
    // Room for the longest encoding: at most three bytes per UTF-16 unit (UTF-8, or a UTF-8 ANSI code page),
    // at most two per character in a double-byte code page.
    m_bytes.resize(m_line.size() * 3);
    const int size = m_line.empty()
                         ? 0
                         : ::WideCharToMultiByte(codePage, 0, m_line.data(), static_cast<int>(m_line.size()),
                                                 m_bytes.data(), static_cast<int>(m_bytes.size()), nullptr, nullptr);
    m_bytes.resize(static_cast<size_t>(size > 0 ? size : 0));
    return m_bytes;
}

bool DelimitedTextWriter::Fail(Stage stage, DWORD error)
{
    m_error = error != 0 ? error : ::GetLastError();
    if (m_error == 0)
        m_error = ERROR_WRITE_FAULT;
    m_failedStage = stage;
    Abandon();
    return false;
}

CPString DelimitedTextWriter::TemporaryFor(const CPString& target)
{
    const CPString folder = FolderOf(target);
    return folder + L"~" + target.Mid(folder.GetLength()) + L".tmp";
}

bool DelimitedTextWriter::Begin(const CPString& path)
{
    Abandon();
    m_failedStage = Stage::None;
    m_error = 0;
    m_target = path;
    // Made anew (or over one that an earlier export left behind), shared with no one while it is written.
    const CPString temporary = TemporaryFor(path);
    m_file.Reset(::CreateFileW(temporary.GetString(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!m_file)
        return Fail(Stage::Create);
    m_temporary = temporary;
    if (m_options.byteOrderMark && m_options.utf8)
        return WriteBytes("\xEF\xBB\xBF");
    return true;
}

bool DelimitedTextWriter::WriteBytes(const std::string& bytes)
{
    if (!m_file)
        return false;
    if (bytes.empty())
        return true;
    DWORD written = 0;
    if (!::WriteFile(m_file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr))
        return Fail(Stage::Write);
    // A write that returns with fewer bytes than asked sets no error: the disk is full.
    if (written != bytes.size())
        return Fail(Stage::Write, ERROR_DISK_FULL);
    return true;
}

bool DelimitedTextWriter::WriteRecord(const wchar_t* const* values, size_t count)
{
    return WriteBytes(EncodeRecord(values, count));
}

bool DelimitedTextWriter::Commit()
{
    if (!m_file)
        return false;
    if (!::FlushFileBuffers(m_file.Get()))
        return Fail(Stage::Write);
    if (!::CloseHandle(m_file.Release()))
        return Fail(Stage::Write);
    if (!::MoveFileExW(m_temporary.GetString(), m_target.GetString(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return Fail(Stage::Replace);
    m_temporary.Empty();
    return true;
}

void DelimitedTextWriter::Abandon()
{
    const DWORD error = ::GetLastError();
    m_file.Reset();
    if (!m_temporary.IsEmpty()) {
        ::DeleteFileW(m_temporary.GetString());
        m_temporary.Empty();
    }
    ::SetLastError(error);
}
