#include "CPhonebook.h"
#include <commctrl.h>
#include <windowsx.h>
#include <climits>
#include <cstring>
#include <cwchar>
#include <unordered_set>
#include <vector>
#include "ActivityDlg.h"
#include "ListViewUIControl.h"
#include "StoreMessages.h"
#include "TextIds.h"
#include "TextResourceLoader.h"
#include "WaitCursor.h"

// The view model's book (close, open state, conversion) and its changes: new entries, records filled from
// fields, the selected entry changed, rows deleted, records copied to another book.

namespace {

// FillRecord's limits per field, terminator included: characters (current format) or bytes (old).
struct FieldLimits
{
    int name, fax, organization, phone, email, mailbox;
};
constexpr FieldLimits kCurrentLimits{32, 47, 60, 47, 60, 4};
constexpr FieldLimits kOldLimits{32, 47, 60, 60, 60, 60};

// Compares two narrow fields of size bytes up to their terminators.
bool SameNarrowField(const char* a, const char* b, int size)
{
    if (!a || !b)
        return a == b;
    return std::strncmp(a, b, static_cast<size_t>(size)) == 0;
}

}  // namespace

// ---- Book ---------------------------------------------------------------------------------------------

void CPhonebook::CloseBook()
{
    m_undo.Clear();
    m_db.Close();
    if (m_primary)
        m_primary->RemoveAllItems();
    if (m_secondary)
        m_secondary->RemoveAllItems();
}

bool CPhonebook::IsBookOpen() const
{
    return m_db.IsOpen();
}

namespace {

// Passes everything on to the binding's notifier, and takes the conversion's busy indicator down before
// anything is shown: the user reads a message, or answers a question, with nothing spinning over it.
class QuietBeforeTelling : public StoreNotifier
{
public:
    QuietBeforeTelling(StoreNotifier& inner, CActivityDlg& busy) : m_inner(inner), m_busy(busy) {}
    INT_PTR ShowStoreMessage(HWND owner, const CPString& title, const CPString& text) override
    {
        m_busy.Stop();
        return m_inner.ShowStoreMessage(owner, title, text);
    }
    INT_PTR ShowStoreInformation(HWND owner, const CPString& title, const CPString& text) override
    {
        m_busy.Stop();
        return m_inner.ShowStoreInformation(owner, title, text);
    }
    int ShowMessageBox(HWND owner, const CPString& title, const CPString& text, UINT style) override
    {
        m_busy.Stop();
        return m_inner.ShowMessageBox(owner, title, text, style);
    }
    void StoreCallStarted(HWND owner) override { m_inner.StoreCallStarted(owner); }
    void StoreCallEnded() override { m_inner.StoreCallEnded(); }

private:
    StoreNotifier& m_inner;
    CActivityDlg& m_busy;
};

}  // namespace

bool CPhonebook::ConvertAndOpen(const CPString& path)
{
    // The records a conversion writes make the new book; they are no step the user could undo.
    UndoHistory::Pause notRecorded(m_undo);
    CActivityDlg busy(m_db.GetOwnerWindow());
    busy.Start(TextResourceLoader::LoadStringW(TextId::BusyTitle).GetString(), L"");
    StoreNotifier& notifier = m_db.GetNotifier();
    QuietBeforeTelling quiet(notifier, busy);
    m_db.SetNotifier(&quiet);
    m_db.SetPath(path);
    const bool converted = m_db.ConvertToCurrentFormat();
    const bool opened = converted && m_db.Reopen(PhonebookDB::ConversionTarget(path), false);
    m_db.SetNotifier(&notifier);
    busy.Stop();
    return opened;
}

// ---- Editing ------------------------------------------------------------------------------------------

int CPhonebook::AddNewEntry(const CPString& name, const CPString& faxNumber, const CPString& organization,
                            const CPString& phoneNumber, const CPString& emailAddress, const CPString& mailbox,
                            bool showMessages, bool addRow)
{
    std::unique_ptr<PbeBuffer> record = m_db.CreatePbe();
    if (!record)
        return PhonebookDB::kCodeNotBound;
    record->SetKind(faxNumber.IsEmpty() ? PbeBuffer::kKindGroup : PbeBuffer::kKindEntry);
    FillRecord(*record, name, faxNumber, organization, phoneNumber, emailAddress, mailbox);
    return AddRecord(*record, showMessages, addRow);
}

int CPhonebook::AddRecord(PbeBuffer& record, bool showMessages, bool addRow)
{
    if (record.GetName().IsBlank())
        return kCodeBlankName;
    const int code = m_db.AddEntry(record, showMessages);
    if (addRow && code == kCodeAdded && m_primary) {
        AddRow(record, true);
        m_primary->SortByColumn(m_primary->GetSortColumn(), m_primary->IsSortDescending());
        // The new entry is where the user goes on from: selected, focused and in view (rows carry their
        // record's 16-bit identifier, sign-extended).
        const int row = m_primary->FindItemByParam(static_cast<LPARAM>(static_cast<int16_t>(record.GetId())));
        if (row >= 0 && GetCurrentList() == m_primary) {
            SelectRow(row);
            ListView_EnsureVisible(m_primary->GetListWindow(), row, FALSE);
        }
    }
    return code;
}

void CPhonebook::FillRecord(PbeBuffer& record, const CPString& name, const CPString& faxNumber,
                            const CPString& organization, const CPString& phoneNumber, const CPString& emailAddress,
                            const CPString& mailbox)
{
    const FieldLimits& limits = record.IsCurrentFormat() ? kCurrentLimits : kOldLimits;
    record.SetName(name, limits.name);
    record.SetFaxNumber(faxNumber, limits.fax);
    record.SetExtra(PbeBuffer::Organization, organization, limits.organization);
    record.SetExtra(PbeBuffer::PhoneNumber, phoneNumber, limits.phone);
    record.SetExtra(PbeBuffer::EmailAddress, emailAddress, limits.email);
    if (record.IsCurrentFormat() || mailbox.IsEmpty()) {
        record.SetExtra(PbeBuffer::Mailbox, mailbox, limits.mailbox);
        return;
    }
    // Old-format books keep the mailbox right-aligned in at least three characters.
    CPString aligned = mailbox;
    if (aligned.GetLength() < 3)
        aligned = CPString(L' ', 3 - aligned.GetLength()) + aligned;
    record.SetExtra(PbeBuffer::Mailbox, aligned, limits.mailbox);
}

bool CPhonebook::ModifySelectedEntry(const CPString& name, const CPString& faxNumber, const CPString& organization,
                                     const CPString& phoneNumber, const CPString& emailAddress, const CPString& mailbox)
{
    m_usePrimary = true;
    if (GetSelectedCount() != 1)
        return false;
    const int row = GetSelectedRow();
    std::unique_ptr<PbeBuffer> record = m_db.CreatePbe();
    if (!record)
        return false;
    // The record as the book holds it now, fields the editor does not show included; a record the store
    // cannot give is not written, and the user is told why.
    const int found = LookupRecord(*record, row);
    if (found != PhonebookDB::kCodeOk) {
        if (found != PhonebookDB::kCodeNotBound)
            m_db.ShowChangeFailed(found);
        return false;
    }
    FillRecord(*record, name, faxNumber, organization, phoneNumber, emailAddress, mailbox);
    int code = PhonebookDB::kCodeNotBound;
    m_db.ModifyEntry(record->GetId(), *record, code);
    if (code != PhonebookDB::kCodeOk)
        return false;
    SetRowTexts(row, *record, true);
    return true;
}

bool CPhonebook::IsRowUnchanged(int row, const CPString& name, const CPString& faxNumber, const CPString& organization,
                                const CPString& phoneNumber, const CPString& emailAddress, const CPString& mailbox)
{
    std::unique_ptr<PbeBuffer> stored = m_db.CreatePbe();
    if (!stored || LookupRecord(*stored, row) != PhonebookDB::kCodeOk)
        return false;
    return IsRecordUnchanged(*stored, name, faxNumber, organization, phoneNumber, emailAddress, mailbox);
}

bool CPhonebook::IsRecordUnchanged(const PbeBuffer& stored, const CPString& name, const CPString& faxNumber,
                                   const CPString& organization, const CPString& phoneNumber,
                                   const CPString& emailAddress, const CPString& mailbox)
{
    if (stored.IsCurrentFormat()) {
        return name.Compare(stored.GetName()) == 0 && faxNumber.Compare(stored.GetFaxNumber()) == 0 &&
               organization.Compare(stored.GetExtra(PbeBuffer::Organization)) == 0 &&
               phoneNumber.Compare(stored.GetExtra(PbeBuffer::PhoneNumber)) == 0 &&
               emailAddress.Compare(stored.GetExtra(PbeBuffer::EmailAddress)) == 0 &&
               mailbox.Compare(stored.GetExtra(PbeBuffer::Mailbox)) == 0;
    }
    // Old format: compare the stored bytes with what FillRecord would store (cut and mailbox aligned).
    std::unique_ptr<PbeBuffer> edited = m_db.CreatePbe();
    if (!edited)
        return false;
    FillRecord(*edited, name, faxNumber, organization, phoneNumber, emailAddress, mailbox);
    return SameNarrowField(stored.NarrowName(), edited->NarrowName(), PbeBuffer::kNameSize) &&
           SameNarrowField(stored.NarrowFaxNumber(), edited->NarrowFaxNumber(), PbeBuffer::kFaxSize) &&
           SameNarrowField(stored.NarrowExtra(PbeBuffer::Organization), edited->NarrowExtra(PbeBuffer::Organization),
                           PbeBuffer::kExtraSize) &&
           SameNarrowField(stored.NarrowExtra(PbeBuffer::PhoneNumber), edited->NarrowExtra(PbeBuffer::PhoneNumber),
                           PbeBuffer::kExtraSize) &&
           SameNarrowField(stored.NarrowExtra(PbeBuffer::EmailAddress), edited->NarrowExtra(PbeBuffer::EmailAddress),
                           PbeBuffer::kExtraSize) &&
           SameNarrowField(stored.NarrowExtra(PbeBuffer::Mailbox), edited->NarrowExtra(PbeBuffer::Mailbox),
                           PbeBuffer::kExtraSize);
}

void CPhonebook::DeleteSelected()
{
    m_usePrimary = true;
    const int selected = GetSelectedCount();
    if (selected == 0)
        return;
    ListViewUIControl& list = *m_primary;
    HWND window = list.GetListWindow();

    m_results.clear();
    RemovalResultList pairs;
    {
        WaitCursor wait;
        std::unique_ptr<PbeBuffer> record = m_db.CreatePbe();
        if (record) {
            for (int row = list.GetNextSelectedItem(0); row >= 0; row = list.GetNextSelectedItem(row + 1)) {
                record->Clear();
                const int code = LookupRecord(*record, row);
                if (code == PhonebookDB::kCodeOk) {
                    m_db.AppendEntry(m_results, *record);
                    pairs.push_back(RemovalResult{row, false});
                } else if (code != PhonebookDB::kCodeNotFound) {
                    // The book in use or unreadable: one wait, one message, nothing deleted.
                    if (code != PhonebookDB::kCodeNotBound)
                        m_db.ShowChangeFailed(code);
                    m_results.clear();
                    pairs.clear();
                    break;
                }
            }
        }
    }

    m_db.RemoveEntries(m_results, pairs);

    if (selected > 1)
        SetWindowRedraw(window, FALSE);
    WaitCursor wait;
    // From the bottom up, so that the rows still to delete keep their numbers.
    for (auto pair = pairs.rbegin(); pair != pairs.rend(); ++pair) {
        if (pair->removed)
            ListView_DeleteItem(window, pair->row);
    }
    ListView_SetItemState(window, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);  // every row unselected, in one message
    if (selected > 1)
        list.SetRedraw(true);
}

bool CPhonebook::UndoStep(bool redo)
{
    std::vector<WORD> restored;
    {
        WaitCursor wait;
        if (!(redo ? m_undo.Redo(restored) : m_undo.Undo(restored)))
            return false;
    }
    Refresh(true);
    if (!m_primary)
        return true;
    m_usePrimary = true;
    HWND window = m_primary->GetListWindow();
    // Rows carry their record's 16-bit identifier, sign-extended.
    std::unordered_set<LPARAM> wanted;
    for (WORD id : restored)
        wanted.insert(static_cast<LPARAM>(static_cast<int16_t>(id)));
    SetWindowRedraw(window, FALSE);
    ListView_SetItemState(window, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
    int first = -1;
    const int count = m_primary->GetItemCount();
    for (int row = 0; row < count && !wanted.empty(); ++row) {
        if (!wanted.count(m_primary->GetItemParam(row)))
            continue;
        const UINT state = first < 0 ? (LVIS_SELECTED | LVIS_FOCUSED) : LVIS_SELECTED;
        ListView_SetItemState(window, row, state, state);
        if (first < 0)
            first = row;
    }
    m_primary->SetRedraw(true);
    if (first >= 0)
        ListView_EnsureVisible(window, first, FALSE);
    return true;
}

CPhonebook::CopyOutcome CPhonebook::CopySelectedToBook(const CPString& openBookPath, const CPString& targetPath)
{
    m_usePrimary = true;
    CopyOutcome outcome;
    if (GetSelectedCount() == 0)
        return outcome;
    ListViewUIControl& list = *m_primary;

    m_results.clear();
    bool refused = false;  // the target refused a record for a reason of its own (said already)
    {
        WaitCursor wait;
        // Every record whole from the open book first: a book that cannot be read (in use, damaged) stops
        // the copy before anything is written, with one message.
        std::vector<std::unique_ptr<PbeBuffer>> records;
        for (int row = list.GetNextSelectedItem(0); row >= 0; row = list.GetNextSelectedItem(row + 1)) {
            std::unique_ptr<PbeBuffer> record = m_db.CreatePbe();
            if (!record)
                return outcome;
            const int code = LookupRecord(*record, row);
            if (code == PhonebookDB::kCodeOk) {
                records.push_back(std::move(record));
            } else if (code != PhonebookDB::kCodeNotFound) {
                if (code != PhonebookDB::kCodeNotBound)
                    m_db.ShowReadFailed(TextId::ReadStoppedMessage, code);
                return outcome;
            }
        }
        if (records.empty())
            return outcome;

        // The personal book is another book: nothing written to it is a step of this one.
        UndoHistory::Pause notRecorded(m_undo);
        // The open book comes back as it was open: read-only only when it was.
        const bool openReadOnly = m_db.IsReadOnly();
        // The target is opened once and written in one batch (one wait should another program keep it busy);
        // a target that cannot be opened or changed has been said by the binding.
        if (m_db.Reopen(targetPath, false) && m_db.BeginUserChanges()) {
            const bool batch = m_db.InUserChanges();
            int failure = PhonebookDB::kCodeOk;
            for (const std::unique_ptr<PbeBuffer>& record : records) {
                // A record of the other format (target and open book differ in format) is converted by the
                // binding, which stores each field as that format keeps it (the mailbox as digits, for
                // instance). What the target refuses is told once, after the loop, in words that fit a copy.
                const int code = m_db.AddEntry(*record, false);
                if (code == PhonebookDB::kCodeOk) {
                    ++outcome.copied;
                } else if (code == PhonebookDB::kCodeDuplicate) {
                    if (outcome.alreadyHeld++ == 0)
                        outcome.firstHeldName = record->GetName();
                } else if (code == PhonebookDB::kCodeFull) {
                    outcome.targetFull = true;
                    break;
                } else {
                    failure = code;
                    break;
                }
            }
            if (!m_db.EndUserChanges(failure == PhonebookDB::kCodeOk) && batch)
                outcome = CopyOutcome{};  // nothing of the batch reached the target
            if (failure != PhonebookDB::kCodeOk) {
                refused = true;
                m_db.ShowChangeFailed(failure);
            }
        }
        m_db.Reopen(openBookPath, openReadOnly);
    }
    const CPString text = DescribeCopy(outcome, true);
    // Every entry copied is good news (information icon); one held already or a full book is a warning.
    const bool allCopied = outcome.copied > 0 && outcome.alreadyHeld == 0 && !outcome.targetFull && !refused;
    if (!text.IsEmpty() && allCopied)
        m_db.ShowStoreInformation(TextResourceLoader::LoadStringW(TextId::CopyToPersonalBook), text);
    else if (!text.IsEmpty())
        m_db.ShowStoreMessage(TextResourceLoader::LoadStringW(TextId::CopyToPersonalBook), text);
    return outcome;
}

namespace {

// The text of a count's plural form. Each language's library carries the forms one, two and other; a
// language without a form of its own for two repeats its other form there.
CPString CountText(int count, UINT one, UINT two, UINT other)
{
    CPString text;
    text.Format(TextResourceLoader::LoadStringW(count == 1 ? one : count == 2 ? two : other).GetString(), count);
    return text;
}

}  // namespace

CPString CPhonebook::DescribeCopy(const CopyOutcome& outcome, bool sayCopied)
{
    CPString text;
    const auto add = [&text](const CPString& sentence) {
        if (!text.IsEmpty())
            text += L" ";
        text += sentence;
    };
    if (sayCopied && outcome.copied > 0)
        add(CountText(outcome.copied, TextId::CopiedOne, TextId::CopiedTwo, TextId::CopiedOther));
    if (outcome.alreadyHeld == 1) {
        CPString held;
        held.Format(TextResourceLoader::LoadStringW(TextId::CopyAlreadyHeldOne).GetString(),
                    outcome.firstHeldName.GetString());
        add(held);
    } else if (outcome.alreadyHeld > 1) {
        add(CountText(outcome.alreadyHeld, TextId::CopyAlreadyHeldOne, TextId::CopyAlreadyHeldTwo,
                      TextId::CopyAlreadyHeldOther));
    }
    if (outcome.targetFull) {
        CPString full;
        full.Format(TextResourceLoader::LoadStringW(TextId::CopyTargetFull).GetString(), PhonebookDB::kMaxRecords);
        add(full);
    }
    return text;
}
