#include "DelimitedTextWriter.h"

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
    if (path.GetLength() >= 4 && (last.CompareNoCase(L".csv") == 0 || last.CompareNoCase(L".txt") == 0))
        return path;
    if (path.GetLength() > 0 && path.GetAt(path.GetLength() - 1) == L'.')
        return path + L"csv";
    return path + L".csv";
}

DelimitedTextWriter::Target DelimitedTextWriter::ProbeTarget(const CPString& path)
{
    HANDLE file = ::CreateFileW(path.GetString(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return Target::Missing;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool known = ::GetFileInformationByHandle(file, &info) != FALSE;
    ::CloseHandle(file);
    // The attribute is checked by itself: some file systems let a privileged user write such a file.
    return known && (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) ? Target::ReadOnly : Target::Writable;
}

CPString DelimitedTextWriter::QuoteValue(const CPString& value) const
{
    const std::wstring text(value.GetString());
    const bool quote = text.find(m_fieldDelimiter) != std::wstring::npos || (!text.empty() && text[0] == kQuote);
    if (!quote)
        return value;
    std::wstring quoted(1, kQuote);
    for (wchar_t c : text) {
        quoted += c;
        if (c == kQuote)
            quoted += kQuote;
    }
    quoted += kQuote;
    return CPString(quoted.c_str(), static_cast<int>(quoted.size()));
}

std::string DelimitedTextWriter::EncodeRecord(const std::vector<CPString>& values) const
{
    std::wstring line;
    for (size_t i = 0; i < values.size(); ++i) {
        if (i > 0)
            line += m_fieldDelimiter;
        line += QuoteValue(values[i]).GetString();
    }
    line += m_recordDelimiter;
    const UINT codePage = m_options.utf8 ? CP_UTF8 : CP_ACP;
    const int size =
        ::WideCharToMultiByte(codePage, 0, line.data(), static_cast<int>(line.size()), nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<size_t>(size > 0 ? size : 0), '\0');
    if (size > 0) {
        ::WideCharToMultiByte(codePage, 0, line.data(), static_cast<int>(line.size()), bytes.data(), size, nullptr,
                              nullptr);
    }
    return bytes;
}

bool DelimitedTextWriter::Fail(Stage stage)
{
    m_error = ::GetLastError();
    if (m_error == 0)
        m_error = ERROR_WRITE_FAULT;
    m_failedStage = stage;
    Abandon();
    return false;
}

bool DelimitedTextWriter::Begin(const CPString& path)
{
    Abandon();
    m_failedStage = Stage::None;
    m_error = 0;
    m_target = path;
    CPString folder = FolderOf(path);
    if (folder.IsEmpty())
        folder = L".";
    wchar_t name[MAX_PATH + 1] = {};
    // Makes an empty file with a name of its own in the target's folder.
    if (::GetTempFileNameW(folder.GetString(), L"pbx", 0, name) == 0)
        return Fail(Stage::Create);
    m_temporary = name;
    m_file = ::CreateFileW(name, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (m_file == INVALID_HANDLE_VALUE)
        return Fail(Stage::Create);
    return true;
}

bool DelimitedTextWriter::WriteBytes(const std::string& bytes)
{
    if (m_file == INVALID_HANDLE_VALUE)
        return false;
    if (bytes.empty())
        return true;
    DWORD written = 0;
    if (!::WriteFile(m_file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) ||
        written != bytes.size())
        return Fail(Stage::Write);
    return true;
}

bool DelimitedTextWriter::WriteRecord(const std::vector<CPString>& values)
{
    return WriteBytes(EncodeRecord(values));
}

bool DelimitedTextWriter::Commit()
{
    if (m_file == INVALID_HANDLE_VALUE)
        return false;
    if (!::FlushFileBuffers(m_file))
        return Fail(Stage::Write);
    HANDLE file = m_file;
    m_file = INVALID_HANDLE_VALUE;
    if (!::CloseHandle(file)) {
        m_file = INVALID_HANDLE_VALUE;
        return Fail(Stage::Write);
    }
    if (!::MoveFileExW(m_temporary.GetString(), m_target.GetString(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return Fail(Stage::Replace);
    m_temporary.Empty();
    return true;
}

void DelimitedTextWriter::Abandon()
{
    if (m_file != INVALID_HANDLE_VALUE) {
        ::CloseHandle(m_file);
        m_file = INVALID_HANDLE_VALUE;
    }
    if (!m_temporary.IsEmpty()) {
        const DWORD error = ::GetLastError();
        ::DeleteFileW(m_temporary.GetString());
        ::SetLastError(error);
        m_temporary.Empty();
    }
}
