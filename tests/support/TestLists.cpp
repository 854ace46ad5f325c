/*
 * Reads and drives a list view through its window messages alone, so tests see what the control
 * holds rather than what the program meant to put there. The readers that walk the rows take the
 * count once, so the list must not change during a call.
 */
#include "TestLists.h"

#include <commctrl.h>

namespace pbtest {

int RowCount(HWND list)
{
    return ListView_GetItemCount(list);
}

std::wstring CellText(HWND list, int row, int column)
{
    // Room for 299 characters and the terminator; longer text is cut.
    wchar_t buffer[300] = {};
    ListView_GetItemText(list, row, column, buffer, 300);
    return buffer;
}

std::vector<std::wstring> ColumnTexts(HWND list, int column)
{
    std::vector<std::wstring> texts;
    const int count = RowCount(list);
    for (int row = 0; row < count; ++row)
        texts.push_back(CellText(list, row, column));
    return texts;
}

std::vector<int> SelectedRows(HWND list)
{
    std::vector<int> rows;
    const int count = RowCount(list);
    for (int row = 0; row < count; ++row) {
        if (ListView_GetItemState(list, row, LVIS_SELECTED) & LVIS_SELECTED)
            rows.push_back(row);
    }
    return rows;
}

std::vector<LPARAM> Params(HWND list)
{
    std::vector<LPARAM> params;
    const int count = RowCount(list);
    for (int row = 0; row < count; ++row) {
        // Zeroed for each row, so a failed read yields 0, not the previous row's param.
        LVITEMW item{};
        item.mask = LVIF_PARAM;
        item.iItem = row;
        ListView_GetItem(list, &item);
        params.push_back(item.lParam);
    }
    return params;
}

std::wstring HeaderText(HWND list, int column)
{
    wchar_t buffer[256] = {};
    LVCOLUMNW info{};
    info.mask = LVCF_TEXT;
    info.pszText = buffer;
    info.cchTextMax = 256;
    if (!ListView_GetColumn(list, column, &info))
        return L"<no column>";
    return buffer;
}

int ColumnWidth(HWND list, int column)
{
    return ListView_GetColumnWidth(list, column);
}

void SelectRows(HWND list, const std::vector<int>& rows)
{
    // Index -1 addresses every row: the old selection goes first, and an empty rows leaves nothing
    // selected.
    ListView_SetItemState(list, -1, 0, LVIS_SELECTED);
    for (int row : rows)
        ListView_SetItemState(list, row, LVIS_SELECTED, LVIS_SELECTED);
}

}  // namespace pbtest
