#pragma once
// What a user sees of a list view, and choosing its rows as a click does, for every test that has one.
#include <windows.h>

#include <string>
#include <vector>

namespace pbtest {

// The number of rows.
int RowCount(HWND list);
// The texts of one column, row by row.
std::vector<std::wstring> ColumnTexts(HWND list, int column);
// The text of one cell.
std::wstring CellText(HWND list, int row, int column);
// The selected rows, in order.
std::vector<int> SelectedRows(HWND list);
// Each row's param, row by row.
std::vector<LPARAM> Params(HWND list);
// A column's header text; "<no column>" when the list has no such column.
std::wstring HeaderText(HWND list, int column);
int ColumnWidth(HWND list, int column);
// Selects exactly these rows (the list notifies its parent as for a user's click).
void SelectRows(HWND list, const std::vector<int>& rows);

}  // namespace pbtest
