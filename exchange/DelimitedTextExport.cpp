/*
 * Writes the entry rows of the phonebook's current list to a file, either as delimited records or
 * as contact cards. Run and RunCards take the same course: Begin on the writer, ForEachEntryRow
 * with a callback that writes one row, then Finish, which keeps or gives up the file. The walk
 * yields two results, written from the callback and walked from ForEachEntryRow, and Finish needs
 * both to tell a file failure from a store failure.
 */
#include "DelimitedTextExport.h"
#include <array>
#include <cwchar>
#include <memory>
#include <unordered_map>
#include <vector>
#include "CPhonebook.h"
#include "DelimitedTextWriter.h"
#include "ListViewUIControl.h"
#include "PbeBuffer.h"
#include "TextIds.h"
#include "TextResourceLoader.h"
#include "VCard.h"

namespace {

// The label text of each field, in ExchangeField order: the names of the header row's columns.
constexpr std::array<UINT, 8> kLabelIds = {
    TextId::FieldName,         TextId::FieldFirstName,   TextId::FieldLastName,     TextId::FieldFaxNumber,
    TextId::FieldOrganisation, TextId::FieldPhoneNumber, TextId::FieldEmailAddress, TextId::FieldMailbox,
};

}  // namespace

bool DelimitedTextExport::ForEachEntryRow(CPhonebook& model, bool selectedOnly,
                                          const std::function<bool(const ExportRow&)>& write, int& storeCode)
{
    // Set before the first return, so the caller gets a valid code even without a list. That case
    // counts as a complete walk over no rows.
    storeCode = PhonebookDB::kCodeOk;
    ListViewUIControl* list = model.GetCurrentList();
    if (!list)
        return true;
    // The records the view model read for the list serve the four columns it does not show, one look-up
    // in memory per row; a row whose record is not among them (added or changed since) is looked up in
    // the store.
    std::unordered_map<int32_t, const PhonebookEntry*> read;
    // The map holds bare pointers into the result list's records, so that list must not change
    // until the walk ends, not even from within write.
    read.reserve(model.GetResultList().size());
    for (const SharedPtr<PhonebookEntry>& entry : model.GetResultList()) {
        if (entry && !entry->IsGroup())
            read.emplace(entry->id, entry.operator->());
    }
    std::unique_ptr<PbeBuffer> record = model.GetDB().CreatePbe();
    // A row's two shown texts, read from the list (as the user sees them) into buffers of their own.
    constexpr int kShown = CPhonebook::kMaxVisibleText + 1;
    wchar_t name[kShown];
    wchar_t fax[kShown];
    // Declared outside the loop because values points into these strings until write has returned;
    // the next look-up overwrites them.
    CPString lookedUp[4];  // a record looked up in the store: organisation, phone, e-mail, mailbox
    const int rows = model.GetRowCount();
    for (int row = 0; row < rows; ++row) {
        // A row counts as selected when the search that starts at it answers the row itself.
        if (selectedOnly && list->GetNextSelectedItem(row) != row)
            continue;
        // Column 0 and the row's param in one message: a group's row is left out.
        LPARAM param = ListViewUIControl::kNoParam;
        list->ReadItemText(row, CPhonebook::ColumnName, name, kShown, &param);
        if (CPhonebook::IsGroupText(name))
            continue;
        list->ReadItemText(row, CPhonebook::ColumnFaxNumber, fax, kShown);
        ExportRow values{name, fax, L"", L"", L"", L""};
        const auto found = read.find(static_cast<int32_t>(param));
        // The id alone is not enough: both shown texts must equal the record's. A row that shows a
        // new fax number while the record still has the old one goes to the store instead.
        if (found != read.end() && std::wcscmp(name, found->second->name) == 0 &&
            std::wcscmp(fax, found->second->faxNumber) == 0) {
            values.organization = found->second->organization;
            values.phoneNumber = found->second->phoneNumber;
            values.emailAddress = found->second->emailAddress;
            values.mailbox = found->second->mailboxText;
        } else if (record) {
            // One buffer serves all look-ups, so the previous row's texts are cleared first.
            record->Clear();
            const int code = model.LookupRecord(*record, row);
            if (code != PhonebookDB::kCodeOk) {
                // Writing the row without the texts that could not be read would lose them unseen.
                storeCode = code;
                return false;
            }
            lookedUp[0] = record->GetExtra(PbeBuffer::Organization);
            lookedUp[1] = record->GetExtra(PbeBuffer::PhoneNumber);
            lookedUp[2] = record->GetExtra(PbeBuffer::EmailAddress);
            lookedUp[3] = record->GetExtra(PbeBuffer::Mailbox);
            values.organization = lookedUp[0].GetString();
            values.phoneNumber = lookedUp[1].GetString();
            values.emailAddress = lookedUp[2].GetString();
            values.mailbox = lookedUp[3].GetString();
        }
        if (!write(values))
            return false;
    }
    return true;
}

bool DelimitedTextExport::Finish(bool written, bool walked, DelimitedTextWriter& writer)
{
    // A failed write also stops the walk and makes walked false, so this test has to come first,
    // or a full disk would be reported as a store failure.
    if (!written) {
        m_failure = Failure::File;
        return false;
    }
    if (!walked) {
        // Every record so far was written, but the list was not read to its end, so the incomplete
        // file is given up.
        writer.Abandon();
        m_failure = Failure::Store;
        return false;
    }
    if (!writer.Commit()) {
        m_failure = Failure::File;
        return false;
    }
    return true;
}

bool DelimitedTextExport::Run(CPhonebook& model, const CPString& path, const DelimitedTextOptions& options,
                              DelimitedTextWriter& writer)
{
    // Both results are reset, since the same object can run several exports.
    m_failure = Failure::None;
    m_storeCode = 0;
    if (!writer.Begin(path)) {
        m_failure = Failure::File;
        return false;
    }
    std::vector<const wchar_t*> values;
    values.reserve(options.fields.size());
    if (options.headerRow) {
        std::vector<CPString> labels;
        for (ExchangeField field : options.fields)
            labels.push_back(TextResourceLoader::LoadStringW(kLabelIds[static_cast<size_t>(field)]));
        // Pointers are taken only once labels is complete: a push_back that grows the vector moves
        // its strings and could leave earlier pointers dangling.
        for (const CPString& label : labels)
            values.push_back(label.GetString());
        if (!writer.WriteRecord(values.data(), values.size())) {
            m_failure = Failure::File;
            return false;
        }
    }
    // Caught by reference in the callback, because a false from the walk alone does not say
    // whether the file or the store stopped it.
    bool written = true;
    const bool walked = ForEachEntryRow(
        model, false,
        [&](const ExportRow& row) {
            // clear keeps the capacity reserved above, so rows need no new allocation here.
            values.clear();
            for (ExchangeField field : options.fields) {
                switch (field) {
                case ExchangeField::Name:
                    values.push_back(row.name);
                    break;
                case ExchangeField::FaxNumber:
                    values.push_back(row.faxNumber);
                    break;
                case ExchangeField::Organization:
                    values.push_back(row.organization);
                    break;
                case ExchangeField::PhoneNumber:
                    values.push_back(row.phoneNumber);
                    break;
                case ExchangeField::EmailAddress:
                    values.push_back(row.emailAddress);
                    break;
                case ExchangeField::Mailbox:
                    values.push_back(row.mailbox);
                    break;
                default:
                    // ExportRow has no separate first and last name. An empty text keeps the later
                    // columns under their labels: FaxNumber chosen after FirstName still lands in
                    // column 2.
                    values.push_back(L"");
                    break;
                }
            }
            written = writer.WriteRecord(values.data(), values.size());
            return written;
        },
        m_storeCode);
    return Finish(written, walked, writer);
}

bool DelimitedTextExport::RunCards(CPhonebook& model, const CPString& path, DelimitedTextWriter& writer,
                                   bool selectedOnly)
{
    m_failure = Failure::None;
    m_storeCode = 0;
    if (!writer.Begin(path)) {
        m_failure = Failure::File;
        return false;
    }
    bool written = true;
    const bool walked = ForEachEntryRow(
        model, selectedOnly,
        [&](const ExportRow& row) {
            // The card is written as finished bytes, not through WriteRecord, so no field list or
            // header row plays a part here.
            written = writer.WriteBytes(
                vcard::Card(row.name, row.faxNumber, row.organization, row.phoneNumber, row.emailAddress, row.mailbox));
            return written;
        },
        m_storeCode);
    return Finish(written, walked, writer);
}
