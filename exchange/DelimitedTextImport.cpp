/*
 * Turns the records of a delimited text file, or the cards of a vCard file, into address book
 * entries and accounts for those that are not taken. Run passes each record through SplitValues
 * and ParseRecord, while RunVCard fills the entry from a parsed card; both then share CheckEntry,
 * Add and Reject. Counters, rejected records and the header record are members that a new run
 * clears first, so SaveRejected and the getters speak of the last run only. SaveRejected therefore
 * has to follow a run on the same object, whereas BuildSummary is static and works from the
 * counters handed to it. Once the add function answers kFull, what remains is counted but neither
 * parsed nor offered.
 */
#include "DelimitedTextImport.h"
#include <algorithm>
#include <array>
#include <cwctype>
#include <utility>
#include "DelimitedTextReader.h"
#include "DelimitedTextWriter.h"
#include "VCard.h"
#include "TextIds.h"
#include "TextResourceLoader.h"

namespace {

constexpr wchar_t kQuote = L'"';
// Only quoted in the summary's sentence about a full book. Nothing here enforces it: the import
// stops when the add function answers kFull.
constexpr uint32_t kBookCapacity = 1000;
// The line numbers the summary lists per reason; more are said with an ellipsis.
constexpr size_t kListedLines = 12;

// The value trimmed, with each line break inside it (a cell of several lines) made one space: every field
// of an entry is one line.
CPString Trimmed(const std::wstring& value)
{
    std::wstring line;
    line.reserve(value.size());
    for (size_t i = 0; i < value.size(); ++i) {
        const wchar_t c = value[i];
        // A carriage return followed by a line feed counts as one break, so "a\r\nb" becomes "a
        // b"; two line feeds in a row leave two spaces.
        if (c == L'\r' || c == L'\n') {
            if (c == L'\r' && i + 1 < value.size() && value[i + 1] == L'\n')
                ++i;
            line += L' ';
        } else {
            line += c;
        }
    }
    CPString text(line.c_str(), static_cast<int>(line.size()));
    text.Trim();
    return text;
}

// Loads the text with the given id, formats it with the remaining arguments and appends it, with
// the separator in front unless summary is still empty. The arguments are variadic and unchecked,
// so their types and order must match the placeholders of the loaded text; that is why callers
// cast counts to int and pass strings through GetString().
void AppendPart(CPString& summary, const wchar_t* separator, UINT textId, ...)
{
    va_list args;
    va_start(args, textId);
    CPString part;
    part.FormatV(TextResourceLoader::LoadStringW(textId).GetString(), args);
    va_end(args);
    if (!summary.IsEmpty())
        summary += separator;
    summary += part;
}

// Indexed by the numeric value of RejectReason, so the order must follow that enumeration. If
// kRejectReasonCount grows without a new id here, the code still compiles and the missing element
// is 0.
constexpr std::array<UINT, kRejectReasonCount> kReasonTextIds = {
    TextId::ImportReasonBlank,          TextId::ImportReasonTooLong,        TextId::ImportReasonNoName,
    TextId::ImportReasonFaxNumber,      TextId::ImportReasonMailboxInvalid, TextId::ImportReasonMailboxTooLong,
    TextId::ImportReasonLooksLikeGroup,
};

// One line per reason of rejection, with the line numbers of its records (the first kListedLines).
void AppendRejectionReasons(CPString& summary, const ImportCounters& c, const std::vector<RejectedRecord>& rejected)
{
    const wchar_t* separator = L"\n";
    for (size_t reason = 0; reason < kRejectReasonCount; ++reason) {
        // The counter, not the list, decides whether a reason gets its line; with an empty list
        // the line appears without record numbers.
        if (c.byReason[reason] == 0)
            continue;
        CPString lines;
        size_t listed = 0;
        for (const RejectedRecord& r : rejected) {
            if (static_cast<size_t>(r.reason) != reason)
                continue;
            // Tested before a further number is added, so the ellipsis shows only when a 13th
            // record exists; exactly 12 are listed without it.
            if (listed == kListedLines) {
                lines += L", \u2026";
                break;
            }
            CPString number;
            number.Format(listed == 0 ? L"%u" : L", %u", r.line);
            lines += number;
            ++listed;
        }
        // This reason's text takes the digit limit as an additional first argument, before the
        // count and the line numbers.
        if (reason == static_cast<size_t>(RejectReason::MailboxTooLong))
            AppendPart(summary, separator, kReasonTextIds[reason], DelimitedTextImport::kMailboxDigits,
                       static_cast<int>(c.byReason[reason]), lines.GetString());
        else
            AppendPart(summary, separator, kReasonTextIds[reason], static_cast<int>(c.byReason[reason]),
                       lines.GetString());
    }
}

// Covers the ASCII hyphen, the Unicode hyphens and dashes U+2010 to U+2015, and the minus sign
// U+2212, which text pasted from documents may contain.
bool IsDash(wchar_t c)
{
    return c == L'-' || (c >= 0x2010 && c <= 0x2015) || c == 0x2212;
}

}  // namespace

// The field delimiter is also kept as a std::wstring, the type SplitValues takes. Run replaces
// fields and columns in m_options for a while but not the delimiter, so both copies stay equal.
DelimitedTextImport::DelimitedTextImport(const DelimitedTextOptions& options, const CPString& faxCharacters,
                                         const CPString& mailboxCharacters)
    : m_options(options), m_fieldDelimiter(options.fieldDelimiter.GetString()), m_faxCharacters(faxCharacters),
      m_mailboxCharacters(mailboxCharacters)
{}

// An empty text passes, since no character fails. That makes the mailbox optional in CheckEntry,
// and it is why the fax number needs its own test for being empty.
bool DelimitedTextImport::AllIn(const CPString& text, const CPString& allowed) const
{
    for (int i = 0; i < text.GetLength(); ++i) {
        if (allowed.Find(text.GetAt(i)) < 0)
            return false;
    }
    return true;
}

// Yields at least one value, even for an empty record, and a delimiter at the very end gives a
// last empty value: "a;" becomes "a" and "". With ";" as delimiter, the record "a;b"x;c whose
// first three characters are in quotation marks gives a;bx and c.
std::vector<std::wstring> DelimitedTextImport::SplitValues(const std::wstring& record,
                                                           const std::wstring& fieldDelimiter)
{
    std::vector<std::wstring> values;
    // Searching for an empty delimiter would match at the same position each time and the loop
    // below would not end, so the whole record is one value, quotation marks included.
    if (fieldDelimiter.empty()) {
        values.push_back(record);
        return values;
    }
    size_t at = 0;
    for (;;) {
        std::wstring value;
        // Only a quotation mark at the very start of a value opens a quoted part; one further on,
        // even after a space, is an ordinary character.
        if (at < record.size() && record[at] == kQuote) {
            size_t i = at + 1;
            bool closed = false;
            while (i < record.size()) {
                if (record[i] != kQuote) {
                    value += record[i++];
                } else if (i + 1 < record.size() && record[i + 1] == kQuote) {
                    value += kQuote;
                    i += 2;
                } else {
                    closed = true;
                    ++i;
                    break;
                }
            }
            // Without a closing mark the rest of the record, delimiters included, belongs to this
            // value, so nothing is left to split.
            if (!closed) {
                values.push_back(std::move(value));
                return values;
            }
            // Continues behind the closing mark; the search below then appends whatever stands
            // before the next delimiter to the quoted part.
            at = i;
        }
        const size_t next = record.find(fieldDelimiter, at);
        if (next == std::wstring::npos) {
            value.append(record, at, std::wstring::npos);
            values.push_back(std::move(value));
            return values;
        }
        value.append(record, at, next - at);
        values.push_back(std::move(value));
        at = next + fieldDelimiter.size();
    }
}

// Characters that are neither dropped nor turned into spaces stay, letters included, so it is
// CheckEntry that rejects a number the fax set does not allow.
CPString DelimitedTextImport::NormaliseFaxNumber(const CPString& number)
{
    std::wstring text(number.GetString(), static_cast<size_t>(number.GetLength()));
    // "(0)" after an international prefix is the trunk digit that is not dialled from abroad.
    size_t first = text.find_first_not_of(L" \u00A0");
    // Only a leading "+" or "00" marks an international number; in any other number "(0)" is left
    // as it stands.
    if (first != std::wstring::npos && (text[first] == L'+' || text.compare(first, 2, L"00") == 0)) {
        for (size_t at = text.find(L"(0)"); at != std::wstring::npos; at = text.find(L"(0)", at))
            text.erase(at, 3);
    }
    std::wstring out;
    out.reserve(text.size());
    // Dropped characters are skipped before the test for a double space, so "30 - 555" becomes "30
    // 555": the dash goes, and the second space finds a space already at the end of out.
    for (wchar_t c : text) {
        if (IsDash(c) || c == L'/' || c == L'.')
            continue;
        // No-break, narrow no-break, thin and figure spaces become plain ones, so the collapsing
        // below and the fax set need to know only one kind of space.
        if (c == 0x00A0 || c == 0x202F || c == 0x2009 || c == 0x2007)
            c = L' ';
        // Spaces left by a removed part are not doubled.
        if (c == L' ' && !out.empty() && out.back() == L' ')
            continue;
        out += c;
    }
    CPString result(out.c_str(), static_cast<int>(out.size()));
    result.Trim();
    return result;
}

bool DelimitedTextImport::ParseRecord(const std::wstring& record, ImportedEntry& entry, RejectReason& reason) const
{
    // Run passes the same entry for each record; without this reset a column missing in a short
    // record would keep the previous record's value.
    entry = ImportedEntry{};
    // Looks at the whole record, so one of delimiters only, such as ";;", is not blank and is
    // rejected later for having no name.
    if (Trimmed(record).IsEmpty()) {
        reason = RejectReason::Blank;
        return false;
    }
    const std::vector<std::wstring> values = SplitValues(record, m_fieldDelimiter);
    CPString firstName;
    CPString lastName;
    const size_t count = m_options.fields.size();
    for (size_t i = 0; i < count; ++i) {
        size_t column = i;
        // columns runs parallel to fields: columns[i] is the position of fields[i] in the record.
        // With fields Name, FaxNumber and columns 2, 0, the record "12;x;Ann" gives the name "Ann"
        // and the fax number "12". A negative or missing position leaves the field unread; with no
        // columns at all, fields stand in their own order.
        if (!m_options.columns.empty()) {
            const int mapped = i < m_options.columns.size() ? m_options.columns[i] : -1;
            if (mapped < 0)
                continue;
            column = static_cast<size_t>(mapped);
        }
        // A record with too few values is not an error in itself; the field stays empty and
        // CheckEntry decides whether that matters.
        if (column >= values.size())
            continue;
        CPString value = Trimmed(values[column]);
        switch (m_options.fields[i]) {
        case ExchangeField::Name:
            entry.name = value;
            break;
        case ExchangeField::FirstName:
            firstName = value;
            break;
        case ExchangeField::LastName:
            lastName = value;
            break;
        case ExchangeField::FaxNumber:
            entry.faxNumber = NormaliseFaxNumber(value);
            break;
        case ExchangeField::Organization:
            entry.organization = value;
            break;
        case ExchangeField::PhoneNumber:
            entry.phoneNumber = value;
            break;
        case ExchangeField::EmailAddress:
            entry.emailAddress = value;
            break;
        case ExchangeField::Mailbox:
            entry.mailbox = value;
            break;
        }
    }
    // A full name from the record wins over its parts. Trimming removes the joining space when
    // only one part, or neither, is present.
    if (entry.name.IsEmpty()) {
        entry.name = firstName + L" " + lastName;
        entry.name.Trim();
    }
    return CheckEntry(entry, reason);
}

// Stops at the first failing test, so an entry counts under one reason only and the order of the
// tests decides which. A four-digit mailbox on an entry without a name is reported as NoName.
bool DelimitedTextImport::CheckEntry(const ImportedEntry& entry, RejectReason& reason) const
{
    if (entry.name.IsEmpty()) {
        reason = RejectReason::NoName;
        return false;
    }
    if (entry.faxNumber.IsEmpty() || !AllIn(entry.faxNumber, m_faxCharacters)) {
        reason = RejectReason::FaxNumber;
        return false;
    }
    if (!AllIn(entry.mailbox, m_mailboxCharacters)) {
        reason = RejectReason::MailboxInvalid;
        return false;
    }
    if (entry.mailbox.GetLength() > kMailboxDigits) {
        reason = RejectReason::MailboxTooLong;
        return false;
    }
    // A name in brackets, or with a bar, reads as a group row and could never be edited or deleted.
    if (entry.name.Find(L'[') >= 0 || entry.name.Find(L']') >= 0 || entry.name.Find(L'|') >= 0) {
        reason = RejectReason::LooksLikeGroup;
        return false;
    }
    return true;
}

// Raises the total and the count per reason and stores the record together, which keeps the
// numbers and the line lists of the summary in agreement.
void DelimitedTextImport::Reject(uint32_t line, RejectReason reason, const std::wstring& record)
{
    ++m_counters.rejected;
    ++m_counters.byReason[static_cast<size_t>(reason)];
    m_rejected.push_back({line, reason, record});
}

bool DelimitedTextImport::Run(const CPString& path, const AddFunction& add)
{
    m_counters = ImportCounters{};
    m_rejected.clear();
    m_headerRecord.clear();
    m_cards = false;
    // A header record may replace fields and columns for this run; the copies put the caller's
    // choice back at the end, so the next file starts from it again.
    const std::vector<ExchangeField> chosen = m_options.fields;
    const std::vector<int> columns = m_options.columns;
    int fieldCount = static_cast<int>(chosen.size());
    DelimitedTextReader reader(m_options.recordDelimiter, m_options.fieldDelimiter, fieldCount, m_options.utf8);
    if (!reader.Open(path))
        return false;
    std::wstring record;
    ImportedEntry entry;
    bool first = true;
    for (;;) {
        const DelimitedTextReader::Result result = reader.Next(record);
        if (result == DelimitedTextReader::Result::End)
            break;
        if (result == DelimitedTextReader::Result::ReadError) {
            // Entries added before the error stay added, and Run still returns true; the flag is
            // what tells the caller that the file was not read to its end.
            m_counters.readFailed = true;
            break;
        }
        if (first) {
            first = false;
            m_counters.readAsAnsi = reader.FellBackToAnsi();
            // A first record that is too long cannot serve as a header; it falls through and is
            // rejected like any other.
            if (result == DelimitedTextReader::Result::Record) {
                const auto header = m_options.headerRow || m_options.findHeaderRow
                                        ? MapHeader(SplitValues(record, m_fieldDelimiter))
                                        : std::vector<std::pair<ExchangeField, int>>();
                // With headerRow the first record is skipped even if MapHeader recognises nothing
                // in it; with findHeaderRow alone it is skipped only when MapHeader finds columns,
                // and is otherwise imported as data.
                if ((!header.empty() && m_options.findHeaderRow) || m_options.headerRow) {
                    m_counters.headerSkipped = true;
                    m_headerRecord = record;
                    if (m_options.columns.empty() && !header.empty()) {
                        // Nothing says where the fields stand: the columns the first record names decide.
                        m_options.fields.clear();
                        for (const auto& [field, column] : header) {
                            m_options.fields.push_back(field);
                            m_options.columns.push_back(column);
                        }
                    }
                    continue;
                }
            }
        }
        // The rest of the file is still read after the book is full, because the summary accounts
        // for each record left over.
        if (m_counters.stoppedEarly) {
            ++m_counters.notRead;
            continue;
        }
        ++m_counters.processed;
        // ParseRecord is not called for a record the reader reports as too long, so the reason
        // must already be set. Such a record is stored with empty text, and SaveRejected leaves it
        // out.
        RejectReason reason = RejectReason::TooLong;
        if (result == DelimitedTextReader::Result::TooLong || !ParseRecord(record, entry, reason)) {
            Reject(reader.GetRecordLine(), reason, result == DelimitedTextReader::Result::TooLong ? L"" : record);
            continue;
        }
        Add(entry, add);
    }
    m_options.fields = chosen;
    m_options.columns = columns;
    return true;
}

void DelimitedTextImport::Add(const ImportedEntry& entry, const AddFunction& add)
{
    switch (add(entry)) {
    case kAdded:
        ++m_counters.added;
        break;
    case kDuplicate:
        ++m_counters.duplicates;
        break;
    // The record that met the full book counts as processed and full; those after it count as
    // notRead only, so none is counted twice.
    case kFull:
        ++m_counters.full;
        m_counters.stoppedEarly = true;
        break;
    // Any other code has no counter of its own and shows only in the difference between processed
    // and added.
    default:
        break;
    }
}

bool DelimitedTextImport::RunVCard(const CPString& path, const AddFunction& add)
{
    m_counters = ImportCounters{};
    m_rejected.clear();
    m_headerRecord.clear();
    m_cards = true;
    // Far more than the cards of a full book, with pictures; a larger file is no address book.
    constexpr size_t kMaxBytes = 256u * 1024 * 1024;
    std::string bytes;
    if (!vcard::ReadWholeFile(path, bytes, kMaxBytes))
        return false;
    bool readAsAnsi = false;
    const std::vector<VCardContact> cards = vcard::Parse(bytes, readAsAnsi);
    // Reading as ANSI is worth reporting only when UTF-8 was chosen; otherwise it is what the
    // options asked for.
    m_counters.readAsAnsi = readAsAnsi && m_options.utf8;
    const auto text = [](const std::wstring& value) {
        CPString result(value.c_str(), static_cast<int>(value.size()));
        result.Trim();
        return result;
    };
    for (const VCardContact& card : cards) {
        if (m_counters.stoppedEarly) {
            ++m_counters.notRead;
            continue;
        }
        ++m_counters.processed;
        ImportedEntry entry;
        entry.name = text(card.name);
        entry.faxNumber = NormaliseFaxNumber(text(card.faxNumber));
        entry.organization = text(card.organization);
        entry.phoneNumber = text(card.phoneNumber);
        entry.emailAddress = text(card.emailAddress);
        entry.mailbox = text(card.mailbox);
        RejectReason reason = RejectReason::Blank;
        if (!CheckEntry(entry, reason)) {
            std::string raw = card.text;
            // SaveRejected ends each text with its own line break, so those of the card are
            // removed to avoid blank lines between saved cards.
            while (!raw.empty() && (raw.back() == '\n' || raw.back() == '\r'))
                raw.pop_back();
            const UINT codePage = readAsAnsi ? CP_ACP : CP_UTF8;
            // MultiByteToWideChar fails for a length of 0, hence the test for empty text. The
            // first call only measures, the second fills the buffer; if measuring fails, the text
            // stays empty and SaveRejected skips the card.
            const int size =
                raw.empty() ? 0
                            : ::MultiByteToWideChar(codePage, 0, raw.data(), static_cast<int>(raw.size()), nullptr, 0);
            std::wstring wide(static_cast<size_t>(std::max(size, 0)), L'\0');
            if (size > 0)
                ::MultiByteToWideChar(codePage, 0, raw.data(), static_cast<int>(raw.size()), wide.data(), size);
            Reject(card.line, reason, wide);
            continue;
        }
        Add(entry, add);
    }
    return true;
}

CPString DelimitedTextImport::RejectedFileName(const CPString& source)
{
    int dot = source.ReverseFind(L'.');
    const int slash = std::max(source.ReverseFind(L'\\'), source.ReverseFind(L'/'));
    // A dot before the last slash belongs to a folder, as in "C:\a.b\list", and means the file has
    // no extension. With neither dot nor slash both are -1, which leads here too.
    if (dot <= slash)
        dot = source.GetLength();
    const CPString stem = source.Left(dot);
    const CPString extension = dot < source.GetLength() ? source.Mid(dot) : CPString(L".csv");
    // The number goes before the suffix: for "list.txt" the names tried are
    // "list.not-imported.txt", then "list (2).not-imported.txt".
    for (int n = 1; n < 1000; ++n) {
        CPString name = stem;
        if (n > 1) {
            CPString number;
            number.Format(L" (%d)", n);
            name += number;
        }
        name += L".not-imported";
        name += extension;
        if (::GetFileAttributesW(name.GetString()) == INVALID_FILE_ATTRIBUTES)
            return name;
    }
    return stem + L".not-imported" + extension;
}

// The output is UTF-8 whatever the source's encoding was, and gets a byte order mark only for
// delimited records, not for cards. Commit comes last, after every line has been written; a failed
// write returns before it.
bool DelimitedTextImport::SaveRejected(const CPString& path) const
{
    DelimitedTextOptions options;
    options.utf8 = true;
    options.byteOrderMark = !m_cards;
    options.recordDelimiter = L"\r\n";
    options.fieldDelimiter = m_options.fieldDelimiter;
    DelimitedTextWriter writer(options);
    if (!writer.Begin(path))
        return false;
    // The texts still hold their own quotation marks and delimiters, so they are converted and
    // written as finished bytes instead of being put together from values again.
    const auto line = [&writer](const std::wstring& text) {
        const int size = text.empty() ? 0
                                      : ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                                              nullptr, 0, nullptr, nullptr);
        std::string bytes(static_cast<size_t>(size), '\0');
        if (size > 0)
            ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size, nullptr,
                                  nullptr);
        bytes += "\r\n";
        return writer.WriteBytes(bytes);
    };
    if (!m_headerRecord.empty() && !line(m_headerRecord))
        return false;
    for (const RejectedRecord& r : m_rejected) {
        if (!r.text.empty() && !line(r.text))
            return false;
    }
    return writer.Commit();
}

CPString DelimitedTextImport::BuildSummary(const ImportCounters& c, const std::vector<RejectedRecord>& rejected,
                                           const CPString& savedTo)
{
    // Every count is of records of the file: the added ones and the not added ones (rejected, already in the
    // book, or left because the book was full, read or not) add up to the records the file holds.
    const uint32_t fullTotal = c.full + c.notRead;
    // With 10 records processed, 7 of them added, and 5 left unread after the book was full, 10 -
    // 7 + 5 gives 8 not added.
    const int notAdded = static_cast<int>(c.processed - c.added + c.notRead);
    CPString summary;
    // Even when nothing was left out, the sentences on a read error or the ANSI code page may
    // still follow this one.
    if (notAdded == 0)
        AppendPart(summary, L"\n\n", TextId::ImportSummaryAllAdded, static_cast<int>(c.added));
    else
        AppendPart(summary, L"\n\n", TextId::ImportSummaryTotals, static_cast<int>(c.added), notAdded);
    if (c.rejected > 0) {
        AppendPart(summary, L"\n\n", TextId::ImportSummaryRejectedCount, static_cast<int>(c.rejected));
        AppendRejectionReasons(summary, c, rejected);
    }
    if (c.duplicates > 0)
        AppendPart(summary, L"\n\n", TextId::ImportSummaryDuplicateCount, static_cast<int>(c.duplicates));
    if (fullTotal > 0)
        AppendPart(summary, L"\n\n", TextId::ImportSummaryFullCount, static_cast<int>(fullTotal),
                   static_cast<int>(kBookCapacity));
    if (c.readFailed)
        AppendPart(summary, L"\n\n", TextId::ImportReadFailed);
    if (c.readAsAnsi)
        AppendPart(summary, L"\n\n", TextId::ImportReadAsAnsi);
    if (!savedTo.IsEmpty())
        AppendPart(summary, L"\n\n", TextId::ImportRejectedSaved, savedTo.GetString());
    return summary;
}
