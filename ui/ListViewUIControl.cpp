#include "ListViewUIControl.h"
#include <windowsx.h>
#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

namespace {
constexpr int kCopyTextLength = 260;
constexpr int kCopiedColumns = 6;
constexpr int kSortTextMaximum = 50;  // at most 49 characters take part
constexpr int kColumnProbeLength = 256;

// A row's sort key: the text it is sorted by and, when the locale can give one, the text's linguistic
// sort key (case ignored). Comparing two such keys byte by byte orders the texts as the locale's
// comparison does, without analysing both texts again at every comparison.
struct SortKey
{
    CPString text;
    std::string collation;
};

struct SortContext
{
    const std::unordered_map<LPARAM, SortKey>* keys;
    bool descending;
};

const SortKey& KeyOf(const SortContext& context, LPARAM param)
{
    static const SortKey none;
    auto it = context.keys->find(param);
    return it == context.keys->end() ? none : it->second;
}

// The linguistic sort key of text (case ignored); empty when the locale cannot give one.
std::string CollationKeyOf(const CPString& text)
{
    constexpr DWORD flags = LCMAP_SORTKEY | LINGUISTIC_IGNORECASE;
    const int size = ::LCMapStringEx(LOCALE_NAME_USER_DEFAULT, flags, text.GetString(), text.GetLength(), nullptr, 0,
                                     nullptr, nullptr, 0);
    if (size <= 0)
        return std::string();
    std::string key(static_cast<size_t>(size), '\0');
    const int written = ::LCMapStringEx(LOCALE_NAME_USER_DEFAULT, flags, text.GetString(), text.GetLength(),
                                        reinterpret_cast<LPWSTR>(key.data()), size, nullptr, nullptr, 0);
    if (written <= 0)
        return std::string();
    key.resize(static_cast<size_t>(written));
    return key;
}

int CompareTexts(const CPString& left, const CPString& right)
{
    // Linguistic order of the user's locale, case ignored (an accented E beside E, not after Z).
    const int order = ::CompareStringEx(LOCALE_NAME_USER_DEFAULT, LINGUISTIC_IGNORECASE, left.GetString(),
                                        left.GetLength(), right.GetString(), right.GetLength(), nullptr, nullptr, 0);
    if (order == 0)
        return left.CompareNoCase(right.GetString());  // the locale cannot compare: ordinal, case ignored
    return order - CSTR_EQUAL;
}

int CALLBACK CompareRows(LPARAM first, LPARAM second, LPARAM contextParam)
{
    const auto& context = *reinterpret_cast<const SortContext*>(contextParam);
    const SortKey& a = KeyOf(context, first);
    const SortKey& b = KeyOf(context, second);
    const SortKey& left = context.descending ? b : a;
    const SortKey& right = context.descending ? a : b;
    if (!left.collation.empty() && !right.collation.empty()) {
        // Sort keys compare as unsigned bytes, as the locale defines them.
        const int order = left.collation.compare(right.collation);
        return order < 0 ? -1 : (order > 0 ? 1 : 0);
    }
    return CompareTexts(left.text, right.text);
}

// Shows the sort arrow on column and clears it from every other header item.
void ShowSortArrow(HWND list, int column, bool descending)
{
    HWND header = ListView_GetHeader(list);
    if (!header)
        return;
    const int count = Header_GetItemCount(header);
    for (int i = 0; i < count; ++i) {
        HDITEMW item{};
        item.mask = HDI_FORMAT;
        if (!Header_GetItem(header, i, &item))
            continue;
        const int shown = item.fmt;
        item.fmt &= ~(HDF_SORTUP | HDF_SORTDOWN);
        if (i == column)
            item.fmt |= descending ? HDF_SORTDOWN : HDF_SORTUP;
        // An item that shows the right arrow already is left alone: changing it repaints the header.
        if (item.fmt != shown)
            Header_SetItem(header, i, &item);
    }
}

// The width that columns share, from the list's width: less room for a vertical scroll bar when the list has
// none yet, so that columns adding up to 100 % still fit once the rows need one (no horizontal scroll bar).
UINT WidthBase(HWND list, int width)
{
    if (width > 0 && !(::GetWindowLongW(list, GWL_STYLE) & WS_VSCROLL))
        width -= ::GetSystemMetrics(SM_CXVSCROLL);
    return width > 0 ? static_cast<UINT>(width) : 0;
}

}  // namespace

ListViewUIControl::ListViewUIControl(WORD controlId) : m_controlId(controlId) {}

ListViewUIControl::~ListViewUIControl() = default;

bool ListViewUIControl::Attach(HWND dialog)
{
    m_dialog = dialog;
    m_list = dialog ? ::GetDlgItem(dialog, m_controlId) : nullptr;
    if (!m_list)
        return false;
    ListView_SetExtendedListViewStyle(m_list, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    ListView_DeleteAllItems(m_list);
    const DWORD rect = ListView_ApproximateViewRect(m_list, -1, -1, 1);
    m_widthBase = WidthBase(m_list, LOWORD(rect));
    return true;
}

bool ListViewUIControl::OnNotify(UINT message, UINT controlId, const NMHDR* header)
{
    if (message != WM_NOTIFY || !header)
        return false;
    m_activated = false;
    m_selectionChanged = false;
    m_columnClicked = false;
    bool result = false;

    if (header->code == LVN_ITEMCHANGED) {
        const auto* change = reinterpret_cast<const NMLISTVIEW*>(header);
        if (change->uChanged == LVIF_STATE && ((change->uNewState ^ change->uOldState) & LVIS_SELECTED)) {
            NoteSelectionOrder(change->iItem, (change->uNewState & LVIS_SELECTED) != 0);
            m_selectionChanged = true;
            NotifyObservers();
            result = true;
        }
    } else if (header->code == NM_DBLCLK) {
        m_activated = true;
        NotifyObservers();
        result = true;
    } else if (header->code == LVN_COLUMNCLICK) {
        const auto* click = reinterpret_cast<const NMLISTVIEW*>(header);
        if (click->iItem == -1) {
            m_columnClicked = true;
            m_clickedColumn = click->iSubItem;
            NotifyObservers();
        }
    } else if (header->code == LVN_DELETEALLITEMS) {
        m_selectionOrder.clear();
    } else if (header->code == LVN_DELETEITEM) {
        const LPARAM param = reinterpret_cast<const NMLISTVIEW*>(header)->lParam;
        m_selectionOrder.erase(std::remove(m_selectionOrder.begin(), m_selectionOrder.end(), param),
                               m_selectionOrder.end());
    } else if (header->code == NM_SETFOCUS && m_list) {
        // A list entered with Tab shows where the arrow keys start: the first row gets the focus when no row
        // has it (without being selected).
        if (ListView_GetItemCount(m_list) > 0 && ListView_GetNextItem(m_list, -1, LVNI_FOCUSED) < 0)
            ListView_SetItemState(m_list, 0, LVIS_FOCUSED, LVIS_FOCUSED);
    }
    return result;
}

void ListViewUIControl::NoteSelectionOrder(int row, bool selected)
{
    if (row < 0) {
        // Every row at once: no order of the user's own.
        m_selectionOrder.clear();
        return;
    }
    const LPARAM param = GetItemParam(row);
    const auto found = std::find(m_selectionOrder.begin(), m_selectionOrder.end(), param);
    if (selected && found == m_selectionOrder.end())
        m_selectionOrder.push_back(param);
    else if (!selected && found != m_selectionOrder.end())
        m_selectionOrder.erase(found);
}

std::vector<int> ListViewUIControl::GetSelectedItemsInSelectionOrder() const
{
    std::vector<int> rows;
    std::unordered_map<LPARAM, int> selected;
    std::vector<int> inListOrder;
    for (int row = GetNextSelectedItem(0); row >= 0; row = GetNextSelectedItem(row + 1)) {
        selected.emplace(GetItemParam(row), row);
        inListOrder.push_back(row);
    }
    std::vector<bool> taken(static_cast<size_t>(GetItemCount()), false);
    for (LPARAM param : m_selectionOrder) {
        const auto found = selected.find(param);
        if (found == selected.end() || taken[static_cast<size_t>(found->second)])
            continue;
        rows.push_back(found->second);
        taken[static_cast<size_t>(found->second)] = true;
    }
    for (int row : inListOrder) {
        if (!taken[static_cast<size_t>(row)])
            rows.push_back(row);
    }
    return rows;
}

void ListViewUIControl::FitColumnsToClient()
{
    const int columns = GetColumnCount();
    if (!m_list || columns <= 0)
        return;
    RECT inside{};
    ::GetClientRect(m_list, &inside);
    int width = inside.right - inside.left;
    if (!(::GetWindowLongPtrW(m_list, GWL_STYLE) & WS_VSCROLL))
        width -= ::GetSystemMetrics(SM_CXVSCROLL);
    width = std::max(width, columns);
    for (int c = 0; c < columns; ++c) {
        const int share = c + 1 < columns ? width / columns : width - (columns - 1) * (width / columns);
        ListView_SetColumnWidth(m_list, c, share);
    }
}

bool ListViewUIControl::InsertColumn(int index, const wchar_t* text, UINT widthPercent)
{
    if (!m_list)
        return false;
    LVCOLUMNW column{};
    column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
    column.fmt = LVCFMT_LEFT;
    // With the width base known, a share of it is the column's width from the start (sizing it to its
    // title first, as below, would only be undone).
    const bool sizedByShare = widthPercent != 0 && m_widthBase != 0;
    column.cx = sizedByShare ? static_cast<int>(widthPercent * m_widthBase / 100u) : 1;
    column.pszText = const_cast<wchar_t*>(text ? text : L"");
    column.iSubItem = index;
    const int inserted = ListView_InsertColumn(m_list, index, &column);
    if (inserted < 0)
        return false;
    if (sizedByShare)
        return true;
    ListView_SetColumnWidth(m_list, inserted, LVSCW_AUTOSIZE_USEHEADER);
    if (m_widthBase == 0)
        m_widthBase = WidthBase(m_list, ListView_GetColumnWidth(m_list, inserted));
    if (widthPercent != 0) {
        const UINT width = widthPercent * m_widthBase / 100u;
        ListView_SetColumnWidth(m_list, inserted, static_cast<WORD>(width));
    } else {
        ListView_SetColumnWidth(m_list, inserted, LVSCW_AUTOSIZE_USEHEADER);
    }
    return true;
}

int ListViewUIControl::GetColumnCount() const
{
    if (!m_list)
        return 0;
    wchar_t buffer[kColumnProbeLength];
    int count = 0;
    for (;; ++count) {
        LVCOLUMNW column{};
        column.mask = LVCF_TEXT;
        column.pszText = buffer;
        column.cchTextMax = kColumnProbeLength;
        if (!ListView_GetColumn(m_list, count, &column))
            break;
    }
    return count;
}

int ListViewUIControl::GetItemCount() const
{
    return m_list ? ListView_GetItemCount(m_list) : 0;
}

int ListViewUIControl::InsertItem(LPARAM param, bool redraw)
{
    if (!m_list)
        return -1;
    LVITEMW item{};
    item.mask = LVIF_PARAM;
    item.iItem = GetItemCount();
    item.lParam = param;
    const int index = ListView_InsertItem(m_list, &item);
    if (redraw && index >= 0)
        ListView_Update(m_list, index);
    return index;
}

bool ListViewUIControl::SetItemText(int row, int column, const wchar_t* text, bool redraw)
{
    if (!m_list)
        return false;
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = const_cast<wchar_t*>(text ? text : L"");
    // The list's answer tells whether the text was set, which ListView_SetItemText does not hand back.
    const bool ok =
        ::SendMessageW(m_list, LVM_SETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item)) != 0;
    if (redraw)
        ListView_Update(m_list, row);
    return ok;
}

bool ListViewUIControl::GetItemText(int row, int column, CPString& text, int maximum) const
{
    text.Empty();
    if (!m_list || maximum < 0 || row < 0)
        return false;
    std::vector<wchar_t> buffer(static_cast<size_t>(maximum) + 1, L'\0');
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.iItem = row;
    item.iSubItem = column;
    item.pszText = buffer.data();
    item.cchTextMax = maximum;
    if (!ListView_GetItem(m_list, &item))
        return false;
    // The list may hand back its own buffer instead of filling ours.
    const wchar_t* source = item.pszText ? item.pszText : buffer.data();
    int length = 0;
    while (length < maximum && source[length])
        ++length;
    text = CPString(source, length);
    return true;
}

LPARAM ListViewUIControl::GetItemParam(int row) const
{
    if (!m_list || row < 0)
        return kNoParam;
    LVITEMW item{};
    item.mask = LVIF_PARAM;
    item.iItem = row;
    if (!ListView_GetItem(m_list, &item))
        return kNoParam;
    return item.lParam;
}

int ListViewUIControl::FindItemByParam(LPARAM param) const
{
    if (!m_list)
        return -1;
    LVFINDINFOW find{};
    find.flags = LVFI_PARAM;
    find.lParam = param;
    return ListView_FindItem(m_list, -1, &find);
}

int ListViewUIControl::GetNextSelectedItem(int start) const
{
    if (!m_list)
        return -1;
    if (start < 0)
        start = 0;
    if (start >= GetItemCount())
        return -1;
    // LVM_GETNEXTITEM searches after the given index; -1 searches from the first row.
    return ListView_GetNextItem(m_list, start - 1, LVNI_SELECTED);
}

void ListViewUIControl::ClearSelection()
{
    if (!m_list)
        return;
    // Row -1 addresses every row: one message instead of one per row.
    ListView_SetItemState(m_list, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
}

void ListViewUIControl::DeleteSelectedItems()
{
    if (!m_list)
        return;
    for (int row = GetItemCount() - 1; row >= 0; --row) {
        if (ListView_GetItemState(m_list, row, LVIS_SELECTED) & LVIS_SELECTED)
            ListView_DeleteItem(m_list, row);
    }
}

void ListViewUIControl::RemoveAllItems()
{
    if (!m_list)
        return;
    // Disabling the list takes the keyboard focus away from it: it comes back, so that a refill never
    // leaves the window without a focused control.
    const bool focused = ::GetFocus() == m_list;
    ::EnableWindow(m_list, FALSE);
    ListView_DeleteAllItems(m_list);
    ::EnableWindow(m_list, TRUE);
    if (focused)
        ::SetFocus(m_list);
}

const wchar_t* ListViewUIControl::ReadItemText(int row, int column, wchar_t* buffer, int size, LPARAM* param) const
{
    if (param)
        *param = kNoParam;
    if (!m_list || !buffer || size <= 0 || row < 0)
        return L"";
    buffer[0] = L'\0';
    LVITEMW item{};
    item.mask = LVIF_TEXT | (param && column == 0 ? LVIF_PARAM : 0);
    item.iItem = row;
    item.iSubItem = column;
    item.pszText = buffer;
    item.cchTextMax = size;
    if (!ListView_GetItem(m_list, &item))
        return L"";
    if (param && column == 0)
        *param = item.lParam;
    // The list may hand back its own text instead of filling the buffer: it is copied, cut to the size.
    if (item.pszText && item.pszText != buffer)
        ::lstrcpynW(buffer, item.pszText, size);
    return buffer;
}

int ListViewUIControl::CopyItemTo(int row, ListViewUIControl& target) const
{
    if (!m_list || !target.m_list)
        return -1;
    wchar_t buffer[kCopyTextLength] = {};
    LVITEMW source{};
    source.mask = LVIF_TEXT | LVIF_PARAM;
    source.iItem = row;
    source.pszText = buffer;
    source.cchTextMax = kCopyTextLength;
    if (!ListView_GetItem(m_list, &source))
        return -1;

    LVITEMW copy{};
    copy.mask = LVIF_TEXT | LVIF_PARAM;
    copy.iItem = 0;
    copy.pszText = source.pszText ? source.pszText : buffer;
    copy.lParam = source.lParam;
    const int newRow = ListView_InsertItem(target.m_list, &copy);
    if (newRow < 0)
        return -1;

    for (int column = 1; column < kCopiedColumns; ++column) {
        CPString text;
        GetItemText(row, column, text, kCopyTextLength);
        target.SetItemText(newRow, column, text.GetString(), false);
    }
    return newRow;
}

void ListViewUIControl::SortByColumn(int column, bool descending)
{
    if (!m_list)
        return;
    // Each row's key is read once: the column's first 49 characters with the brackets removed. The
    // comparison then looks keys up by the rows' params (rows sharing a param share the first one's key).
    std::unordered_map<LPARAM, SortKey> keys;
    const int count = GetItemCount();
    keys.reserve(static_cast<size_t>(count));
    for (int row = 0; row < count; ++row) {
        const LPARAM param = GetItemParam(row);
        if (keys.count(param))
            continue;
        CPString text;
        GetItemText(row, column, text, kSortTextMaximum);
        text.Remove(L'[');
        text.Remove(L']');
        std::string collation = CollationKeyOf(text);
        keys.emplace(param, SortKey{std::move(text), std::move(collation)});
    }
    SortContext context{&keys, descending};
    ListView_SortItems(m_list, &CompareRows, reinterpret_cast<LPARAM>(&context));
    m_sortColumn = column;
    m_sortDescending = descending;
    ShowSortArrow(m_list, column, descending);
}

void ListViewUIControl::SelectAll()
{
    if (!m_list)
        return;
    ListView_SetItemState(m_list, -1, LVIS_SELECTED, LVIS_SELECTED);
    // Every row at once has no order of the user's own: the list's.
    m_selectionOrder.clear();
}

CPString ListViewUIControl::GetSelectedRowsText() const
{
    CPString text;
    for (int row = GetNextSelectedItem(0); row >= 0; row = GetNextSelectedItem(row + 1)) {
        CPString name, fax;
        GetItemText(row, 0, name, kCopyTextLength);
        GetItemText(row, 1, fax, kCopyTextLength);
        text += name;
        text += L"\t";
        text += fax;
        text += L"\r\n";
    }
    return text;
}

void ListViewUIControl::SelectOnly(int row)
{
    const int count = GetItemCount();
    if (!m_list || count == 0)
        return;
    row = row < 0 ? 0 : (row >= count ? count - 1 : row);
    ListView_SetItemState(m_list, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
    ListView_SetItemState(m_list, row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    ListView_EnsureVisible(m_list, row, FALSE);
}

void ListViewUIControl::SetRedraw(bool on)
{
    if (!m_list)
        return;
    if (!on) {
        SetWindowRedraw(m_list, FALSE);
        return;
    }
    // With repainting back on, the list works out its scroll bars again, and a shown list draws each bar
    // there and then, more than once. Marked hidden for that moment (the system's own way of switching
    // repainting off: no show or hide messages), it draws them once, in the paint that follows.
    const bool shown = (::GetWindowLongPtrW(m_list, GWL_STYLE) & WS_VISIBLE) != 0;
    if (shown)
        ::DefWindowProcW(m_list, WM_SETREDRAW, FALSE, 0);
    SetWindowRedraw(m_list, TRUE);
    if (shown) {
        ::DefWindowProcW(m_list, WM_SETREDRAW, TRUE, 0);
        ::RedrawWindow(m_list, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
    } else {
        ::InvalidateRect(m_list, nullptr, TRUE);
    }
}

LRESULT ListViewUIControl::HandleMessage(HWND, UINT, WPARAM, LPARAM)
{
    return 0;
}
