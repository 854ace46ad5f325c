#include "PhoneBookDlg.h"
#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <vector>
#include "CPhonebook.h"
#include "ListViewUIControl.h"

// Following other programs' changes to the open book: the timer's look at the book's generation, and the
// refill that keeps what the user sees (also F5).

bool CPhoneBookDlg::FollowBook()
{
    if (!m_phonebook || !m_list || !m_phonebook->IsBookOpen())
        return false;
    // Only while the window is idle: a dialog of ours (an editor, a message, an import) disables it and may
    // be changing the book or pointing at its rows; a menu, a drag, a batch or a search not yet shown
    // would lose what the user is doing. The next tick tries again.
    PhonebookDB& db = m_phonebook->GetDB();
    if (!::IsWindowEnabled(m_window) || m_inMenu || ::GetCapture() != nullptr || m_refillPending ||
        db.InUserChanges() || !m_phonebook->IsUsingPrimary() || m_phonebook->GetPrimaryList() != m_list.get())
        return false;
    std::uint64_t generation = 0;
    if (db.GetGeneration(generation) != PhonebookDB::kCodeOk || generation == db.GetEnumeratedGeneration())
        return false;
    RefreshKeepingView();
    return true;
}

void CPhoneBookDlg::RefreshKeepingView()
{
    if (!m_phonebook || !m_list || !m_phonebook->IsBookOpen())
        return;
    HWND list = m_list->GetListWindow();
    // What the user sees now, by record (a row's param is its record's identifier).
    const int count = m_list->GetItemCount();
    std::vector<LPARAM> order(static_cast<std::size_t>(std::max(count, 0)));
    std::vector<LPARAM> selected;
    for (int row = 0; row < count; ++row)
        order[static_cast<std::size_t>(row)] = m_list->GetItemParam(row);
    for (int row = m_list->GetNextSelectedItem(0); row >= 0; row = m_list->GetNextSelectedItem(row + 1))
        selected.push_back(order[static_cast<std::size_t>(row)]);
    const int firstSelected = m_list->GetNextSelectedItem(0);
    const int focusedRow = ListView_GetNextItem(list, -1, LVNI_FOCUSED);
    const LPARAM focused = focusedRow >= 0 && focusedRow < count ? order[static_cast<std::size_t>(focusedRow)] : 0;
    const int topRow = count > 0 ? ListView_GetTopIndex(list) : -1;
    const LPARAM top = topRow >= 0 && topRow < count ? order[static_cast<std::size_t>(topRow)] : 0;

    m_phonebook->Refresh(true);
    m_phonebook->UsePrimaryList(m_list.get());

    const int rows = m_list->GetItemCount();
    std::unordered_map<LPARAM, int> rowOf;
    rowOf.reserve(static_cast<std::size_t>(rows));
    for (int row = 0; row < rows; ++row)
        rowOf.emplace(m_list->GetItemParam(row), row);
    auto find = [&rowOf](LPARAM param) {
        const auto it = rowOf.find(param);
        return it == rowOf.end() ? -1 : it->second;
    };

    // The selection: the same records; when every selected record is gone, the record that followed the
    // first of them (else the one before it), as after a deletion in this window.
    ListView_SetItemState(list, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
    std::vector<int> select;
    for (LPARAM param : selected) {
        const int row = find(param);
        if (row >= 0)
            select.push_back(row);
    }
    if (select.empty() && firstSelected >= 0) {
        for (int i = firstSelected + 1; i < count && select.empty(); ++i) {
            if (find(order[static_cast<std::size_t>(i)]) >= 0)
                select.push_back(find(order[static_cast<std::size_t>(i)]));
        }
        for (int i = firstSelected - 1; i >= 0 && select.empty(); --i) {
            if (find(order[static_cast<std::size_t>(i)]) >= 0)
                select.push_back(find(order[static_cast<std::size_t>(i)]));
        }
    }
    for (int row : select)
        ListView_SetItemState(list, row, LVIS_SELECTED, LVIS_SELECTED);
    int focusRow = focusedRow >= 0 ? find(focused) : -1;
    if (focusRow < 0 && !select.empty())
        focusRow = select.front();
    if (focusRow >= 0)
        ListView_SetItemState(list, focusRow, LVIS_FOCUSED, LVIS_FOCUSED);
    // The list's selection mark follows the focus, so that Shift+click extends from where the user was.
    if (focusRow >= 0)
        ListView_SetSelectionMark(list, focusRow);

    // The scroll position: the same record at the top, else the same row number.
    if (rows > 0 && topRow >= 0) {
        int wanted = find(top);
        if (wanted < 0)
            wanted = std::min(topRow, rows - 1);
        const int now = ListView_GetTopIndex(list);
        RECT item{};
        if (wanted != now && ListView_GetItemRect(list, 0, &item, LVIR_BOUNDS))
            ListView_Scroll(list, 0, (wanted - now) * (item.bottom - item.top));
    }
    UpdateSelectionButtons();
}
