#include "PhoneBookDlg.h"
#include <windowsx.h>
#include <cwchar>
#include "CPhonebook.h"
#include "ListViewUIControl.h"
#include "RegistryKey.h"
#include "ScopedGdi.h"
#include "TextIds.h"
#include "TextResourceLoader.h"
#include "resource.h"

// What the main list shows besides its rows: how many rows of how many records ("5 of 1000" below the
// list), a text in the empty list that says why it is empty, and the optional columns organisation, phone
// number and e-mail address, chosen from the header's context menu and remembered between runs.

namespace {

struct OptionalColumnItem
{
    DWORD flag;
    int field;  // CPhonebook::Column
    UINT command;
    UINT textId;
};

constexpr OptionalColumnItem kOptionalColumns[] = {
    {CPhoneBookDlg::ShowOrganization, CPhonebook::ColumnOrganization, ID_COLUMN_ORGANIZATION,
     TextId::FieldOrganisation},
    {CPhoneBookDlg::ShowPhoneNumber, CPhonebook::ColumnPhoneNumber, ID_COLUMN_PHONE, TextId::FieldPhoneNumber},
    {CPhoneBookDlg::ShowEmailAddress, CPhonebook::ColumnEmailAddress, ID_COLUMN_EMAIL, TextId::FieldEmailAddress},
};
constexpr DWORD kAllOptionalColumns =
    CPhoneBookDlg::ShowOrganization | CPhoneBookDlg::ShowPhoneNumber | CPhoneBookDlg::ShowEmailAddress;
constexpr int kFirstOptionalColumn = 2;  // list columns 0 and 1 are name and fax number

// The texts of an optional column, counted from the organisation.
int TextSlot(int field)
{
    switch (field) {
    case CPhonebook::ColumnPhoneNumber:
        return 1;
    case CPhonebook::ColumnEmailAddress:
        return 2;
    default:
        return 0;
    }
}

CPString SettingsKeyPath()
{
    CPString keyPath = L"Software\\Pellam\\";
    keyPath += TextResourceLoader::LoadStringW(TextId::MainWindowClassName);
    return keyPath;
}

}  // namespace

bool CPhoneBookDlg::OnListViewNotify(const NMHDR& header, LRESULT& result)
{
    HWND list = m_list ? m_list->GetListWindow() : nullptr;
    if (!list || header.hwndFrom != list)
        return false;
    switch (header.code) {
    case NM_CUSTOMDRAW: {
        const auto& draw = reinterpret_cast<const NMLVCUSTOMDRAW&>(header);
        if (draw.nmcd.dwDrawStage == CDDS_PREPAINT) {
            // Only an empty list with a book open is drawn over, after the list has drawn itself.
            const bool empty = m_phonebook && m_phonebook->IsBookOpen() && m_list->GetItemCount() == 0;
            result = empty ? CDRF_NOTIFYPOSTPAINT : CDRF_DODEFAULT;
            return true;
        }
        if (draw.nmcd.dwDrawStage == CDDS_POSTPAINT) {
            if (m_list->GetItemCount() == 0)
                DrawEmptyListText(draw.nmcd.hdc);
            result = CDRF_DODEFAULT;
            return true;
        }
        return false;
    }
    case LVN_GETDISPINFOW:
        OnOptionalCellText(*reinterpret_cast<NMLVDISPINFOW*>(const_cast<NMHDR*>(&header)));
        result = 0;
        return true;
    case LVN_INSERTITEM:
        if (!m_optionalFields.empty())
            SetOptionalCells(reinterpret_cast<const NMLISTVIEW&>(header).iItem);
        ScheduleCountUpdate();
        return false;
    case LVN_DELETEITEM:
        if (!m_optionalTexts.empty())
            m_optionalTexts.erase(reinterpret_cast<const NMLISTVIEW&>(header).lParam);
        ScheduleCountUpdate();
        return false;
    case LVN_DELETEALLITEMS:
        m_optionalTexts.clear();
        ScheduleCountUpdate();
        return false;
    default:
        return false;
    }
}

// ---- The count ----------------------------------------------------------------------------------------

void CPhoneBookDlg::ScheduleCountUpdate()
{
    if (!m_countPosted)
        m_countPosted = ::PostMessageW(m_window, kCountMessage, 0, 0) != FALSE;
}

// "<rows> of <records>". Without a search the rows are the book; with one, the book's records are counted
// when the search has not changed since the last count (something else changed the rows: an edit, a
// deletion, an import) or were never counted, and otherwise kept, so that typing costs no second pass.
void CPhoneBookDlg::UpdateCount()
{
    m_countPosted = false;
    HWND label = ::GetDlgItem(m_window, IDC_MAIN_COUNT);
    if (!label)
        return;
    if (!m_phonebook || !m_list || !m_phonebook->IsBookOpen()) {
        m_totalRecords = -1;
        m_countedSearch.Empty();
        ::SetWindowTextW(label, L"");
        return;
    }
    const int rows = m_list->GetItemCount();
    const CPString search = ItemText(IDC_MAIN_SEARCH_TEXT);
    if (search.IsEmpty()) {
        m_totalRecords = rows;
    } else if (m_totalRecords < 0 || search == m_countedSearch) {
        // Not while a dialog of the window is open (it may be in the middle of its own reads and changes):
        // the refill after it counts again.
        if (!::IsWindowEnabled(m_window))
            return;
        const int counted = CountBookRecords();
        if (counted >= 0)
            m_totalRecords = counted;
    }
    m_countedSearch = search;
    if (m_totalRecords < rows)
        m_totalRecords = rows;
    CPString text;
    text.Format(TextResourceLoader::LoadStringW(TextId::MainRowCount).GetString(), rows, m_totalRecords);
    if (ItemText(IDC_MAIN_COUNT) != text)
        text.SetWindowTextW(label);
    // The empty list's text depends on the search too.
    if (rows == 0)
        ::InvalidateRect(m_list->GetListWindow(), nullptr, TRUE);
}

int CPhoneBookDlg::CountBookRecords()
{
    PhonebookDB& db = m_phonebook->GetDB();
    RecordList all;
    db.SetSearchText(CPString());
    const int code = db.Enumerate(all, true);
    // The binding searches again with the text the next refill hands it.
    db.SetSearchText(m_phonebook->GetSearchText());
    return code == PhonebookDB::kCodeOk ? static_cast<int>(all.size()) : -1;
}

// ---- The empty list -----------------------------------------------------------------------------------

// Grey, centred below the header, one line down: that nothing matches the search, or that the book is
// empty.
void CPhoneBookDlg::DrawEmptyListText(HDC dc)
{
    if (!dc || !m_phonebook || !m_phonebook->IsBookOpen())
        return;
    HWND list = m_list->GetListWindow();
    const CPString text = TextResourceLoader::LoadStringW(
        ItemText(IDC_MAIN_SEARCH_TEXT).IsEmpty() ? TextId::ListBookEmpty : TextId::ListNoMatch);
    RECT area{};
    ::GetClientRect(list, &area);
    HWND header = ListView_GetHeader(list);
    RECT headerRect{};
    if (header && ::IsWindowVisible(header) && ::GetWindowRect(header, &headerRect))
        area.top += headerRect.bottom - headerRect.top;
    ScopedSelect font(dc, reinterpret_cast<HGDIOBJ>(::SendMessageW(list, WM_GETFONT, 0, 0)));
    TEXTMETRICW metrics{};
    ::GetTextMetricsW(dc, &metrics);
    area.top += metrics.tmHeight;
    ::InflateRect(&area, -metrics.tmAveCharWidth * 2, 0);
    ScopedDcColors colors(dc, ::GetSysColor(COLOR_GRAYTEXT), ::GetSysColor(COLOR_WINDOW));
    const int mode = ::SetBkMode(dc, TRANSPARENT);
    ::DrawTextW(dc, text.GetString(), -1, &area,
                DT_CENTER | DT_TOP | DT_WORDBREAK | DT_NOPREFIX | (m_rightToLeft ? DT_RTLREADING : 0));
    ::SetBkMode(dc, mode);
}

// ---- Optional columns ---------------------------------------------------------------------------------

void CPhoneBookDlg::ReadOptionalColumns()
{
    RegistryKey user(HKEY_CURRENT_USER, false);
    RegistryKey key;
    DWORD value = 0;
    if (RegistryKey::CreateRegistryKey(key, user, SettingsKeyPath().GetString(), KEY_QUERY_VALUE) &&
        key.GetDwordValue(L"Columns", value))
        m_optionalColumns = value & kAllOptionalColumns;
}

void CPhoneBookDlg::WriteOptionalColumns() const
{
    RegistryKey user(HKEY_CURRENT_USER, false);
    RegistryKey key;
    if (RegistryKey::CreateRegistryKey(key, user, SettingsKeyPath().GetString(), KEY_QUERY_VALUE | KEY_SET_VALUE))
        key.SetDwordValue(L"Columns", m_optionalColumns);
}

void CPhoneBookDlg::ApplyOptionalColumns(bool force)
{
    HWND list = m_list ? m_list->GetListWindow() : nullptr;
    if (!list)
        return;
    std::vector<int> fields;
    for (const OptionalColumnItem& item : kOptionalColumns) {
        if (m_optionalColumns & item.flag)
            fields.push_back(item.field);
    }
    const int wanted = kFirstOptionalColumn + static_cast<int>(fields.size());
    // The list asked for the window's notification format before the window could answer: it asks again,
    // so that the cells' texts are asked for in Unicode (LVN_GETDISPINFOW).
    ::SendMessageW(list, WM_NOTIFYFORMAT, reinterpret_cast<WPARAM>(m_window), NF_REQUERY);
    if (!force && fields == m_optionalFields && m_list->GetColumnCount() == wanted)
        return;
    const int sortColumn = m_list->GetSortColumn();
    const bool sortKept =
        sortColumn < kFirstOptionalColumn ||
        (sortColumn < wanted && sortColumn - kFirstOptionalColumn < static_cast<int>(m_optionalFields.size()) &&
         m_optionalFields[sortColumn - kFirstOptionalColumn] == fields[sortColumn - kFirstOptionalColumn]);
    for (int column = m_list->GetColumnCount() - 1; column >= kFirstOptionalColumn; --column)
        ListView_DeleteColumn(list, column);
    m_optionalFields = fields;
    for (size_t i = 0; i < fields.size(); ++i) {
        for (const OptionalColumnItem& item : kOptionalColumns) {
            if (item.field == fields[i])
                m_list->InsertColumn(kFirstOptionalColumn + static_cast<int>(i),
                                     TextResourceLoader::LoadStringW(item.textId).GetString(), 0);
        }
    }
    if (!fields.empty()) {
        const int rows = m_list->GetItemCount();
        for (int row = 0; row < rows; ++row)
            SetOptionalCells(row);
    }
    SpreadColumns();
    // Sorted by a column that went (or now shows something else): sorted by name again.
    if (!sortKept && m_list->GetItemCount() > 0)
        m_list->SortByColumn(CPhonebook::ColumnName, false);
}

// The optional cells of a row are answered when the list needs them (LVN_GETDISPINFO).
void CPhoneBookDlg::SetOptionalCells(int row)
{
    HWND list = m_list->GetListWindow();
    for (size_t i = 0; i < m_optionalFields.size(); ++i) {
        LVITEMW item{};
        item.iSubItem = kFirstOptionalColumn + static_cast<int>(i);
        item.pszText = LPSTR_TEXTCALLBACKW;
        ::SendMessageW(list, LVM_SETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    }
}

void CPhoneBookDlg::OnOptionalCellText(NMLVDISPINFOW& info)
{
    if (!(info.item.mask & LVIF_TEXT) || !info.item.pszText || info.item.cchTextMax <= 0)
        return;
    info.item.pszText[0] = L'\0';
    const int index = info.item.iSubItem - kFirstOptionalColumn;
    if (index < 0 || index >= static_cast<int>(m_optionalFields.size()))
        return;
    const CPString* texts = OptionalTexts(info.item.iItem, m_list->GetItemParam(info.item.iItem));
    if (!texts)
        return;
    const CPString& text = texts[TextSlot(m_optionalFields[static_cast<size_t>(index)])];
    std::wcsncpy(info.item.pszText, text.GetString(), static_cast<size_t>(info.item.cchTextMax - 1));
    info.item.pszText[info.item.cchTextMax - 1] = L'\0';
}

// The texts of a row, by its param: from the records of the last read (all of them taken at once), else
// looked up in the book while the main list is the current one. Null when there are none to give.
const CPString* CPhoneBookDlg::OptionalTexts(int row, LPARAM param)
{
    auto found = m_optionalTexts.find(param);
    if (found != m_optionalTexts.end())
        return found->second.data();
    if (!m_phonebook || !m_phonebook->IsBookOpen() || param == ListViewUIControl::kNoParam)
        return nullptr;
    if (m_optionalTexts.empty()) {
        // The record as the row shows it: through a record of the book's format (an old-format book's texts
        // are what its code page keeps).
        PhonebookDB& db = m_phonebook->GetDB();
        std::unique_ptr<PbeBuffer> record = db.CreatePbe();
        for (const SharedPtr<PhonebookEntry>& shared : m_phonebook->GetResultList()) {
            const SharedPtr<PhonebookEntry> held = shared;
            if (!held || !record)
                continue;
            record->Clear();
            db.EntryToPbe(*record, *held);
            const LPARAM key = static_cast<LPARAM>(static_cast<int16_t>(record->GetId()));
            m_optionalTexts.emplace(key, std::array<CPString, 3>{record->GetExtra(PbeBuffer::Organization),
                                                                 record->GetExtra(PbeBuffer::PhoneNumber),
                                                                 record->GetExtra(PbeBuffer::EmailAddress)});
        }
        found = m_optionalTexts.find(param);
        if (found != m_optionalTexts.end())
            return found->second.data();
    }
    // A row added since (a new entry): its record, while the row numbers are the main list's.
    if (m_phonebook->GetCurrentList() != m_list.get())
        return nullptr;
    auto& texts = m_optionalTexts[param];
    texts = {m_phonebook->GetOrganization(row), m_phonebook->GetPhoneNumber(row), m_phonebook->GetEmailAddress(row)};
    return texts.data();
}

bool CPhoneBookDlg::OnHeaderContextMenu(HWND target, LPARAM position)
{
    HWND list = m_list ? m_list->GetListWindow() : nullptr;
    HWND header = list ? ListView_GetHeader(list) : nullptr;
    if (!header || position == -1)
        return false;
    POINT at{GET_X_LPARAM(position), GET_Y_LPARAM(position)};
    RECT headerRect{};
    ::GetWindowRect(header, &headerRect);
    if (target != header && !(target == list && ::PtInRect(&headerRect, at)))
        return false;
    ScopedMenu owner(::CreatePopupMenu());
    HMENU menu = owner.Get();
    if (!menu)
        return true;
    for (const OptionalColumnItem& item : kOptionalColumns)
        ::AppendMenuW(menu, MF_STRING | ((m_optionalColumns & item.flag) ? MF_CHECKED : MF_UNCHECKED), item.command,
                      TextResourceLoader::LoadStringW(item.textId).GetString());
    const UINT chosen = static_cast<UINT>(::TrackPopupMenu(
        menu, TPM_RETURNCMD | TPM_TOPALIGN | TPM_RIGHTBUTTON | MenuAlignment(), at.x, at.y, 0, m_window, nullptr));
    owner.Reset();
    for (const OptionalColumnItem& item : kOptionalColumns) {
        if (chosen == item.command) {
            m_optionalColumns ^= item.flag;
            WriteOptionalColumns();
            ApplyOptionalColumns(true);
        }
    }
    return true;
}
