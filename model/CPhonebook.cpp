#include "CPhonebook.h"
#include <commctrl.h>
#include <windowsx.h>
#include <climits>
#include <cstring>
#include <cwchar>
#include <vector>
#include "ActivityDlg.h"
#include "ListViewUIControl.h"
#include "StoreMessages.h"
#include "TextIds.h"
#include "TextResourceLoader.h"

namespace {

constexpr WORD kLookUpByNameAndFax = 0xFFFF;
constexpr int kColumnWidthPercent = 50;

// FillRecord's limits per field, terminator included: characters (current format) or bytes (old).
struct FieldLimits
{
    int name, fax, organization, phone, email, mailbox;
};
constexpr FieldLimits kCurrentLimits{32, 47, 60, 47, 60, 4};
constexpr FieldLimits kOldLimits{32, 47, 60, 60, 60, 60};

// Shows the wait cursor while it lives and puts the previous cursor back.
class WaitCursor
{
public:
    WaitCursor() : m_previous(::SetCursor(::LoadCursorW(nullptr, IDC_WAIT))) {}
    ~WaitCursor() { ::SetCursor(m_previous); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    HCURSOR m_previous;
};

// The row param of a record: its 16-bit identifier, sign-extended.
LPARAM ParamOf(WORD id)
{
    return static_cast<LPARAM>(static_cast<int16_t>(id));
}

// Clears the selected and the focused state of every row (what ListViewUIControl::ClearSelection does
// row by row) in one message.
void ClearAllRows(HWND list)
{
    ListView_SetItemState(list, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
}

void SetRowSelected(HWND list, int row)
{
    ListView_SetItemState(list, row, LVIS_SELECTED, LVIS_SELECTED);
}

// Compares two narrow fields of size bytes up to their terminators.
bool SameNarrowField(const char* a, const char* b, int size)
{
    if (!a || !b)
        return a == b;
    return std::strncmp(a, b, static_cast<size_t>(size)) == 0;
}

}  // namespace

CPhonebook::CPhonebook(HWND owner)
{
    m_db.SetOwnerWindow(owner);
    m_db.SetNotifier(&StoreMessages::Instance());
    m_db.FindStoreLibrary();
    m_faxCharacters = TextResourceLoader::LoadStringW(TextId::FaxCharacters);
    m_mailboxCharacters = TextResourceLoader::LoadStringW(TextId::MailboxCharacters);
}

CPhonebook::~CPhonebook()
{
    m_results.clear();
}

// ---- Lists --------------------------------------------------------------------------------------------

void CPhonebook::AttachPrimaryList(ListViewUIControl* list)
{
    m_primary = list;
    m_usePrimary = true;
    if (!list)
        return;
    if (list->GetItemCount() > 0)
        list->RemoveAllItems();
    if (list->GetColumnCount() != 2)
        SetupColumns(*list);
}

void CPhonebook::UsePrimaryList(ListViewUIControl* list)
{
    m_primary = list;
    m_usePrimary = true;
}

void CPhonebook::AttachSecondaryList(ListViewUIControl* list)
{
    m_secondary = list;
}

void CPhonebook::SetUsePrimary(bool usePrimary)
{
    m_usePrimary = usePrimary;
}

ListViewUIControl* CPhonebook::GetCurrentList() const
{
    return m_usePrimary ? m_primary : m_secondary;
}

void CPhonebook::SetupColumns(ListViewUIControl& list)
{
    HWND window = list.GetListWindow();
    if (!window)
        return;
    // A list view keeps its column 0; every other column goes.
    for (int column = list.GetColumnCount() - 1; column >= 1; --column)
        ListView_DeleteColumn(window, column);
    const bool hadColumn = list.GetColumnCount() == 1;
    list.InsertColumn(0, TextResourceLoader::LoadStringW(TextId::ColumnName), kColumnWidthPercent);
    list.InsertColumn(1, TextResourceLoader::LoadStringW(TextId::ColumnFaxNumber), kColumnWidthPercent);
    // A column the list had before now follows the two; it goes too, so the list has exactly two.
    if (hadColumn)
        ListView_DeleteColumn(window, 2);
}

// ---- Contents -----------------------------------------------------------------------------------------

void CPhonebook::Refresh(bool includeGroups)
{
    m_results.clear();
    if (!m_db.HasOpenFile() || !m_primary)
        return;
    WaitCursor wait;
    m_db.SetSearchText(m_searchText);
    const int code = m_db.Enumerate(m_results, includeGroups);
    Fill(true);
    // The rows read before a failure are shown, and the user is told that the list is not the whole book.
    if (code != PhonebookDB::kCodeOk)
        m_db.ShowReadFailed(TextId::ReadStoppedMessage, code);
}

void CPhonebook::Fill(bool forcePrimary, bool everyNumber)
{
    m_usePrimary = forcePrimary || !m_secondary;
    WaitCursor wait;
    ListViewUIControl* list = GetCurrentList();
    if (list) {
        // Repainting goes off before the old rows go, so that the list is painted once, when it is full
        // again, and never shows empty in between.
        SetWindowRedraw(list->GetListWindow(), FALSE);
        // A list that is empty already (a dialog's new list) is left alone.
        if (list->GetItemCount() > 0)
            list->RemoveAllItems();
    }
    if (!m_results.empty()) {
        // AddRow for every record, with the list's columns probed once rather than once per row.
        std::unique_ptr<PbeBuffer> record = m_db.CreatePbe();
        if (record && list && list->GetColumnCount() > 0) {
            // A current-format record holds exactly the texts its row shows (its fields have the store's
            // sizes): its row comes straight from it. An old-format book's row shows what the record becomes
            // in the old format's code page, so its record goes through a buffer of that format.
            static_assert(PhonebookEntry::kNameSize == PB_NAME_CHARS && PhonebookEntry::kFaxSize == PB_FAX_CHARS,
                          "a record's name and fax number have the store's sizes");
            const bool direct = m_db.IsCurrentFormat();
            for (const SharedPtr<PhonebookEntry>& shared : m_results) {
                const SharedPtr<PhonebookEntry> held = shared;
                if (!held)
                    continue;
                if (direct) {
                    if (everyNumber || FaxNumberAllowed(held->faxNumber))
                        AppendRowQuietly(*list, held->name, held->IsGroup() ? nullptr : held->faxNumber,
                                         ParamOf(static_cast<WORD>(held->id & 0xFFFF)));
                    continue;
                }
                record->Clear();
                m_db.EntryToPbe(*record, *held);
                const CPString fax = record->GetFaxNumber();
                if (everyNumber || FaxNumberAllowed(fax))
                    AppendRowQuietly(*list, record->GetName(),
                                     record->GetKind() == PbeBuffer::kKindEntry ? fax.GetString() : nullptr,
                                     ParamOf(record->GetId()));
            }
        }
        // The primary list is sorted by name once all rows are in (also when the rows went to the
        // secondary list, which keeps the result list's order); a refill of the primary list itself keeps
        // the order the user chose last.
        if (m_primary && m_usePrimary)
            m_primary->SortByColumn(m_primary->GetSortColumn(), m_primary->IsSortDescending());
        else if (m_primary)
            m_primary->SortByColumn(ColumnName, false);
    }
    if (list) {
        // Every row is new, so none is selected or focused yet: row 0 is selected without clearing the
        // others first (which would visit every row).
        SetRowSelected(list->GetListWindow(), 0);
        list->SetRedraw(true);
    }
}

bool CPhonebook::FaxNumberAllowed(const wchar_t* faxNumber) const
{
    for (const wchar_t* c = faxNumber; c && *c; ++c) {
        if (m_faxCharacters.Find(*c) < 0)
            return false;
    }
    return true;
}

int CPhonebook::AddRow(const PbeBuffer& record, bool redraw)
{
    if (!FaxNumberAllowed(record.GetFaxNumber()))
        return kNoRow;
    ListViewUIControl* list = GetCurrentList();
    if (!list || list->GetColumnCount() == 0)
        return kNoRow;
    return InsertRow(*list, record, redraw);
}

int CPhonebook::InsertRow(ListViewUIControl& list, const PbeBuffer& record, bool redraw)
{
    const int row = list.InsertItem(ParamOf(record.GetId()), redraw);
    if (row < 0)
        return kNoRow;
    SetRowTexts(row, record, redraw);
    return row;
}

void CPhonebook::AppendRowQuietly(ListViewUIControl& list, const wchar_t* name, const wchar_t* fax, LPARAM param)
{
    // The same row as InsertRow without redraw, with the name given to the insertion itself: one message
    // (and one round of the list's notifications) less per row.
    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_PARAM;
    item.iItem = INT_MAX;  // after the last row
    item.pszText = const_cast<wchar_t*>(name);
    item.lParam = param;
    const int row = ListView_InsertItem(list.GetListWindow(), &item);
    if (row >= 0 && fax)
        list.SetItemText(row, ColumnFaxNumber, fax, false);
}

void CPhonebook::SetRowTexts(int row, const PbeBuffer& record, bool redraw)
{
    ListViewUIControl* list = GetCurrentList();
    if (!list)
        return;
    list->SetItemText(row, ColumnName, record.GetName().GetString(), redraw);
    if (record.GetKind() == PbeBuffer::kKindEntry)
        list->SetItemText(row, ColumnFaxNumber, record.GetFaxNumber().GetString(), redraw);
}

void CPhonebook::ToggleSort(int column)
{
    ListViewUIControl* list = GetCurrentList();
    if (!list || column < 0 || column >= ColumnCount)
        return;
    bool& descending = m_sortDescending[m_usePrimary ? 1 : 0][column];
    list->SortByColumn(column, descending);
    descending = !descending;
}

bool CPhonebook::GetNextSortDescending(bool primaryRole, int column) const
{
    if (column < 0 || column >= ColumnCount)
        return false;
    return m_sortDescending[primaryRole ? 1 : 0][column];
}

CPString CPhonebook::GetColumnText(int row, int column)
{
    ListViewUIControl* list = GetCurrentList();
    if (!list || column < 0)
        return CPString();
    // The two visible columns are only ever read from the list: looking them up would need them.
    if (column <= ColumnFaxNumber || column < list->GetColumnCount()) {
        // The list hands back one character less than the limit it is given.
        CPString text;
        list->GetItemText(row, column, text, kMaxVisibleText + 1);
        return text.GetLength() > kMaxVisibleText ? text.Left(kMaxVisibleText) : text;
    }
    if (column >= ColumnCount)
        return CPString();
    std::unique_ptr<PbeBuffer> record = m_db.CreatePbe();
    if (!record || LookupRecord(*record, row) != PhonebookDB::kCodeOk)
        return CPString();
    switch (column) {
    case ColumnOrganization:
        return record->GetExtra(PbeBuffer::Organization);
    case ColumnPhoneNumber:
        return record->GetExtra(PbeBuffer::PhoneNumber);
    case ColumnEmailAddress:
        return record->GetExtra(PbeBuffer::EmailAddress);
    case ColumnMailbox:
        return record->GetExtra(PbeBuffer::Mailbox);
    default:
        return CPString();
    }
}

bool CPhonebook::IsGroupText(const wchar_t* text)
{
    const size_t length = text ? std::wcslen(text) : 0;
    return length > 0 && text[0] == L'[' && text[length - 1] == L']';
}

CPString CPhonebook::GetName(int row)
{
    CPString text = GetColumnText(row, ColumnName);
    if (!IsGroupText(text.GetString()))
        return text;
    CPString part = text.Left(text.Find(L']'));
    const int open = part.Find(L'[');
    return open < 0 ? part : part.Mid(open + 1);
}

bool CPhonebook::IsEntryRow(int row)
{
    return !IsGroupText(GetColumnText(row, ColumnName).GetString());
}

// ---- Rows and selection -------------------------------------------------------------------------------

int CPhonebook::GetSelectedRow() const
{
    ListViewUIControl* list = GetCurrentList();
    if (!list || GetSelectedCount() != 1)
        return -1;
    return list->GetNextSelectedItem(0);
}

void CPhonebook::SelectRow(int row)
{
    ListViewUIControl* list = GetCurrentList();
    // Row -1 would address every row of the list; only real rows are selected.
    if (!list || row < 0 || row >= GetRowCount())
        return;
    ClearAllRows(list->GetListWindow());
    SetRowSelected(list->GetListWindow(), row);
}

int CPhonebook::GetRowCount() const
{
    ListViewUIControl* list = GetCurrentList();
    return list ? ListView_GetItemCount(list->GetListWindow()) : 0;
}

int CPhonebook::GetSelectedCount() const
{
    ListViewUIControl* list = GetCurrentList();
    return list ? static_cast<int>(ListView_GetSelectedCount(list->GetListWindow())) : 0;
}

int CPhonebook::LookupRecord(PbeBuffer& record, int row)
{
    return m_db.GetEntry(record, GetName(row), GetFaxNumber(row), kLookUpByNameAndFax);
}

bool CPhonebook::ReadRowRecord(PbeBuffer& record, int row)
{
    const int code = LookupRecord(record, row);
    if (code == PhonebookDB::kCodeOk)
        return true;
    if (code != PhonebookDB::kCodeNotBound)
        m_db.ShowReadFailed(TextId::RecordNotOpenedMessage, code);
    return false;
}

bool CPhonebook::LoadGroupRecord(int row)
{
    PbeBuffer* work = m_db.GetWorkEntry();
    if (work)
        work->Clear();
    else
        work = m_db.CreateWorkEntry();
    if (!work || row < 0 || row >= GetRowCount() || IsEntryRow(row))
        return false;
    return ReadRowRecord(*work, row);
}

int CPhonebook::CopyRows(ListViewUIControl& source, ListViewUIControl& target)
{
    int copied = 0;
    for (int row = source.GetItemCount() - 1; row >= 0; --row) {
        if (source.CopyItemTo(row, target) >= 0)
            ++copied;
    }
    return copied;
}

bool CPhonebook::ContainsId(int id, ListViewUIControl& list) const
{
    const int count = list.GetItemCount();
    for (int row = 0; row < count; ++row) {
        if ((list.GetItemParam(row) & 0xFFFF) == (id & 0xFFFF))
            return true;
    }
    return false;
}

// ---- Book ---------------------------------------------------------------------------------------------

void CPhonebook::CloseBook()
{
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
    ClearAllRows(window);
    if (selected > 1)
        list.SetRedraw(true);
}

CPhonebook::CopyOutcome CPhonebook::CopySelectedToBook(const CPString& openBookPath, const CPString& targetPath)
{
    m_usePrimary = true;
    CopyOutcome outcome;
    if (GetSelectedCount() == 0)
        return outcome;
    ListViewUIControl& list = *m_primary;

    m_results.clear();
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
            if (failure != PhonebookDB::kCodeOk)
                m_db.ShowChangeFailed(failure);
        }
        m_db.Reopen(openBookPath, openReadOnly);
    }
    const CPString text = DescribeCopy(outcome, true);
    if (!text.IsEmpty())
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
