/*
 * Builds the first rows an import would give, at most maxRows, each with its line, its entry and
 * whether it would be accepted. Contact card files are read and parsed whole, and each card goes
 * through CheckEntry. Other files are pulled record by record from a DelimitedTextReader and
 * parsed by a second importer, whose options can take on the columns a header names while this
 * object stays const.
 */
#include "DelimitedTextImport.h"
#include <utility>
#include "DelimitedTextReader.h"
#include "VCard.h"

// False means the file could not be opened or, for cards, read; rows is then empty.
bool DelimitedTextImport::Preview(const CPString& path, size_t maxRows, std::vector<PreviewRow>& rows) const
{
    rows.clear();
    if (vcard::IsCardFile(path)) {
        // The cards of a file of a full book: a few MB at most.
        constexpr size_t kMaxBytes = 256u * 1024 * 1024;
        std::string bytes;
        if (!vcard::ReadWholeFile(path, bytes, kMaxBytes))
            return false;
        bool readAsAnsi = false;
        for (const VCardContact& card : vcard::Parse(bytes, readAsAnsi)) {
            // Tested before a row is added, so a maxRows of 0 gives no rows.
            if (rows.size() == maxRows)
                break;
            PreviewRow row;
            row.line = card.line;
            const auto text = [](const std::wstring& value) {
                CPString result(value.c_str(), static_cast<int>(value.size()));
                result.Trim();
                return result;
            };
            row.entry.name = text(card.name);
            // Normalised before CheckEntry, which therefore judges the number in the form the row
            // shows.
            row.entry.faxNumber = NormaliseFaxNumber(text(card.faxNumber));
            row.entry.organization = text(card.organization);
            row.entry.phoneNumber = text(card.phoneNumber);
            row.entry.emailAddress = text(card.emailAddress);
            row.entry.mailbox = text(card.mailbox);
            row.accepted = CheckEntry(row.entry, row.reason);
            rows.push_back(std::move(row));
        }
        return true;
    }

    DelimitedTextReader reader(m_options.recordDelimiter, m_options.fieldDelimiter,
                               static_cast<int>(m_options.fields.size()), m_options.utf8);
    if (!reader.Open(path))
        return false;
    // The records are split as Run splits them: a first record that names the columns is left out and, when
    // no columns are given, decides them.
    DelimitedTextImport split(m_options, m_faxCharacters, m_mailboxCharacters);
    std::wstring record;
    bool first = true;
    while (rows.size() < maxRows) {
        const DelimitedTextReader::Result result = reader.Next(record);
        // A read error ends the preview like the end of the file: the rows so far stay and the
        // result is true.
        if (result == DelimitedTextReader::Result::End || result == DelimitedTextReader::Result::ReadError)
            break;
        // The exchange comes first in the condition, so a first record that is too long also uses
        // up the only chance for a header.
        if (std::exchange(first, false) && result == DelimitedTextReader::Result::Record) {
            const auto header = m_options.headerRow || m_options.findHeaderRow
                                    ? MapHeader(SplitValues(record, m_fieldDelimiter))
                                    : std::vector<std::pair<ExchangeField, int>>();
            // With headerRow set, the first record is dropped even if MapHeader recognises nothing
            // in it.
            if ((!header.empty() && m_options.findHeaderRow) || m_options.headerRow) {
                // Columns already given win over the header. Otherwise pairs (FaxNumber, 0) and
                // (Name, 2) become fields {FaxNumber, Name} with columns {0, 2}.
                if (m_options.columns.empty() && !header.empty()) {
                    split.m_options.fields.clear();
                    for (const auto& [field, column] : header) {
                        split.m_options.fields.push_back(field);
                        split.m_options.columns.push_back(column);
                    }
                }
                continue;
            }
        }
        PreviewRow row;
        row.line = reader.GetRecordLine();
        // Set beforehand because ParseRecord is not called for a record that was too long; its row
        // keeps an empty entry.
        row.reason = RejectReason::TooLong;
        row.accepted =
            result == DelimitedTextReader::Result::Record && split.ParseRecord(record, row.entry, row.reason);
        rows.push_back(std::move(row));
    }
    return true;
}
