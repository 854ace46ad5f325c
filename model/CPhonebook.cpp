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
#include "WaitCursor.h"

namespace {

constexpr WORD kLookUpByNameAndFax = 0xFFFF;
constexpr int kColumnWidthPercent = 50;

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

// Selects row and gives it the focus, so that the arrow keys and Shift+arrow go on from the selected row.
void SetRowSelected(HWND list, int row)
{
    ListView_SetItemState(list, row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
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
    const int code = EnumerateWithOtherNumberForm(includeGroups);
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
    // The two visible columns are only ever read from the list: looking them up would need them. The
    // others come from the record even when the list shows some of them (in an order of its own).
    if (column <= ColumnFaxNumber) {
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
