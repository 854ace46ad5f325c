#include "DelimitedTextExport.h"
#include <cwchar>
#include <memory>
#include <unordered_map>
#include <vector>
#include "CPhonebook.h"
#include "DelimitedTextWriter.h"
#include "ListViewUIControl.h"
#include "PbeBuffer.h"

bool DelimitedTextExport::Run(CPhonebook& model, const CPString& path, const DelimitedTextOptions& options,
                              DelimitedTextWriter& writer)
{
    bool written = writer.Begin(path);
    if (written) {
        ListViewUIControl* list = model.GetCurrentList();
        // The records the view model read for the list serve the four columns it does not show, one look-up
        // in memory per row; a row whose record is not among them (added or changed since) is looked up in
        // the store.
        std::unordered_map<int32_t, const PhonebookEntry*> read;
        read.reserve(model.GetResultList().size());
        for (const SharedPtr<PhonebookEntry>& entry : model.GetResultList()) {
            if (entry && !entry->IsGroup())
                read.emplace(entry->id, entry.operator->());
        }
        std::unique_ptr<PbeBuffer> record = model.m_db.CreatePbe();
        // A row's two shown texts, read from the list (as the user sees them) into buffers of their own.
        constexpr int kShown = CPhonebook::kMaxVisibleText + 1;
        wchar_t name[kShown];
        wchar_t fax[kShown];
        CPString lookedUp[4];  // a record looked up in the store: organisation, phone, e-mail, mailbox
        std::vector<const wchar_t*> values;
        values.reserve(options.fields.size());
        const int rows = list ? model.GetRowCount() : 0;
        for (int row = 0; row < rows && written; ++row) {
            // Column 0 and the row's param in one message: a group's row is left out.
            LPARAM param = ListViewUIControl::kNoParam;
            list->ReadItemText(row, CPhonebook::ColumnName, name, kShown, &param);
            if (CPhonebook::IsGroupText(name))
                continue;
            list->ReadItemText(row, CPhonebook::ColumnFaxNumber, fax, kShown);
            const wchar_t* organization = L"";
            const wchar_t* phone = L"";
            const wchar_t* email = L"";
            const wchar_t* mailbox = L"";
            const auto found = read.find(static_cast<int32_t>(param));
            if (found != read.end() && std::wcscmp(name, found->second->name) == 0 &&
                std::wcscmp(fax, found->second->faxNumber) == 0) {
                organization = found->second->organization;
                phone = found->second->phoneNumber;
                email = found->second->emailAddress;
                mailbox = found->second->mailboxText;
            } else if (record) {
                record->Clear();
                if (model.LookupRecord(*record, row) == PhonebookDB::kCodeOk) {
                    lookedUp[0] = record->GetExtra(PbeBuffer::Organization);
                    lookedUp[1] = record->GetExtra(PbeBuffer::PhoneNumber);
                    lookedUp[2] = record->GetExtra(PbeBuffer::EmailAddress);
                    lookedUp[3] = record->GetExtra(PbeBuffer::Mailbox);
                    organization = lookedUp[0].GetString();
                    phone = lookedUp[1].GetString();
                    email = lookedUp[2].GetString();
                    mailbox = lookedUp[3].GetString();
                }
            }
            values.clear();
            for (ExchangeField field : options.fields) {
                switch (field) {
                case ExchangeField::Name:
                    values.push_back(name);
                    break;
                case ExchangeField::FaxNumber:
                    values.push_back(fax);
                    break;
                case ExchangeField::Organization:
                    values.push_back(organization);
                    break;
                case ExchangeField::PhoneNumber:
                    values.push_back(phone);
                    break;
                case ExchangeField::EmailAddress:
                    values.push_back(email);
                    break;
                case ExchangeField::Mailbox:
                    values.push_back(mailbox);
                    break;
                default:
                    values.push_back(L"");
                    break;
                }
            }
            written = writer.WriteRecord(values.data(), values.size());
        }
        if (written)
            written = writer.Commit();
    }
    return written;
}
