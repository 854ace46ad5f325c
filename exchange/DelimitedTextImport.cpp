#include "DelimitedTextImport.h"
#include "DelimitedTextReader.h"
#include "TextIds.h"
#include "TextResourceLoader.h"

namespace {

constexpr wchar_t kQuote = L'"';
constexpr uint32_t kBookCapacity = 1000;

CPString Trimmed(const std::wstring& value)
{
    CPString text(value.c_str(), static_cast<int>(value.size()));
    text.Trim();
    return text;
}

void AppendPart(CPString& summary, UINT textId, ...)
{
    va_list args;
    va_start(args, textId);
    CPString part;
    part.FormatV(TextResourceLoader::LoadStringW(textId).GetString(), args);
    va_end(args);
    if (!summary.IsEmpty())
        summary += L"\n\n";
    summary += part;
}

}  // namespace

DelimitedTextImport::DelimitedTextImport(const DelimitedTextOptions& options, const CPString& faxCharacters,
                                         const CPString& mailboxCharacters)
    : m_options(options), m_fieldDelimiter(options.fieldDelimiter.GetString()), m_faxCharacters(faxCharacters),
      m_mailboxCharacters(mailboxCharacters)
{}

bool DelimitedTextImport::AllIn(const CPString& text, const CPString& allowed) const
{
    for (int i = 0; i < text.GetLength(); ++i) {
        if (allowed.Find(text.GetAt(i)) < 0)
            return false;
    }
    return true;
}

// A value that starts with a quotation mark runs to the next quotation mark that is not doubled ("" inside
// stands for one quotation mark); whatever follows it up to the next field delimiter is kept with it.
// Any other value runs to the next field delimiter.
bool DelimitedTextImport::TakeValue(std::wstring& rest, std::wstring& value, bool /*isLast*/) const
{
    value.clear();
    if (!rest.empty() && rest[0] == kQuote) {
        size_t i = 1;
        for (;;) {
            const size_t close = rest.find(kQuote, i);
            if (close == std::wstring::npos)
                return false;
            value.append(rest, i, close - i);
            if (close + 1 < rest.size() && rest[close + 1] == kQuote) {
                value += kQuote;
                i = close + 2;
                continue;
            }
            const size_t next = rest.find(m_fieldDelimiter, close + 1);
            if (next == std::wstring::npos) {
                value.append(rest, close + 1, std::wstring::npos);
                rest.clear();
            } else {
                value.append(rest, close + 1, next - close - 1);
                rest.erase(0, next + m_fieldDelimiter.size());
            }
            return true;
        }
    }
    const size_t end = rest.find(m_fieldDelimiter);
    if (end == std::wstring::npos)
        return false;
    value.assign(rest, 0, end);
    rest.erase(0, end + m_fieldDelimiter.size());
    return true;
}

bool DelimitedTextImport::ParseRecord(const std::wstring& record, ImportedEntry& entry) const
{
    entry = ImportedEntry{};
    CPString firstName;
    CPString lastName;
    std::wstring rest = record;
    std::wstring raw;
    const size_t count = m_options.fields.size();
    for (size_t i = 0; i < count; ++i) {
        const ExchangeField field = m_options.fields[i];
        if (!TakeValue(rest, raw, i + 1 == count)) {
            // The values end here. After a name or fax value the rest of the record is this value and the
            // fields after it stay empty; before one, the record is malformed.
            if (entry.name.IsEmpty() && firstName.IsEmpty() && lastName.IsEmpty() && entry.faxNumber.IsEmpty())
                return false;
            size_t quotes = 0;
            while (quotes < rest.size() && rest[quotes] == kQuote)
                ++quotes;
            raw.assign(rest, quotes, std::wstring::npos);
            rest.clear();
        }
        CPString value = Trimmed(raw);
        switch (field) {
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
            value.Remove(L'-');
            entry.faxNumber = value;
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
    if (entry.name.IsEmpty())
        entry.name = firstName + L" " + lastName;
    if (entry.faxNumber.IsEmpty() || !AllIn(entry.faxNumber, m_faxCharacters) ||
        !AllIn(entry.mailbox, m_mailboxCharacters))
        return false;
    // A name in brackets, or with a bar, reads as a group row and could never be edited or deleted.
    if (entry.name.Find(L'[') >= 0 || entry.name.Find(L']') >= 0 || entry.name.Find(L'|') >= 0)
        return false;
    return true;
}

bool DelimitedTextImport::Run(const CPString& path, const AddFunction& add)
{
    m_counters = ImportCounters{};
    DelimitedTextReader reader(m_options.recordDelimiter, m_options.fieldDelimiter,
                               static_cast<int>(m_options.fields.size()), m_options.utf8);
    if (!reader.Open(path))
        return false;
    std::wstring record;
    ImportedEntry entry;
    for (;;) {
        const DelimitedTextReader::Result result = reader.Next(record);
        if (result == DelimitedTextReader::Result::End)
            break;
        if (result == DelimitedTextReader::Result::ReadError) {
            m_counters.readFailed = true;
            break;
        }
        if (m_counters.stoppedEarly) {
            ++m_counters.notRead;
            continue;
        }
        ++m_counters.processed;
        if (result == DelimitedTextReader::Result::TooLong || !ParseRecord(record, entry)) {
            ++m_counters.rejected;
            continue;
        }
        switch (add(entry)) {
        case kAdded:
            ++m_counters.added;
            break;
        case kDuplicate:
            ++m_counters.duplicates;
            break;
        case kFull:
            ++m_counters.full;
            m_counters.stoppedEarly = true;
            break;
        default:
            break;
        }
    }
    return true;
}

CPString DelimitedTextImport::BuildSummary(const ImportCounters& c)
{
    const int notAdded = static_cast<int>(c.processed - c.added);
    CPString summary;
    AppendPart(summary, TextId::ImportSummaryAdded, notAdded, static_cast<int>(c.processed));
    if (c.rejected > 0) {
        AppendPart(summary,
                   c.duplicates > 0 ? TextId::ImportSummaryRejectedAndDuplicates : TextId::ImportSummaryRejected,
                   static_cast<int>(c.rejected), notAdded);
    }
    if (c.duplicates > 0)
        AppendPart(summary, TextId::ImportSummaryDuplicates, static_cast<int>(c.duplicates), notAdded);
    if (c.full == 1)
        AppendPart(summary, TextId::BookFullMessage, static_cast<int>(kBookCapacity));
    else if (c.full > 1)
        AppendPart(summary, TextId::ImportSummaryBookFull, static_cast<int>(c.full), static_cast<int>(kBookCapacity),
                   0);
    if (c.stoppedEarly)
        AppendPart(summary, TextId::ImportStoppedEarly, static_cast<int>(c.notRead));
    if (c.readFailed)
        AppendPart(summary, TextId::ImportReadFailed);
    return summary;
}
