#pragma once
#include <windows.h>
#include <commctrl.h>
#include <vector>
#include "CPString.h"
#include "ObserverSubject.h"
#include "WindowSubclasser.h"

// Wrapper of a report-view list-view control of a dialog template. Fills, reads, copies, sorts and clears
// rows, and turns the list's notifications into observer calls: the owner forwards WM_NOTIFY of the list
// to OnNotify, which sets the event flags and calls Notify(GetSubjectId()) on every observer; observers
// read IsActivated / IsSelectionChanged / IsColumnClicked / GetClickedColumn inside Notify.
//
// The list window belongs to the dialog; the wrapper never creates or destroys it. Each row carries a
// 64-bit param. Failures show in results: -1 for "no row", 0xFFFF for a param that cannot be read.
class ListViewUIControl : public ObserverSubject, public WindowSubclasser
{
public:
    static constexpr LPARAM kNoParam = 0xFFFF;

    explicit ListViewUIControl(WORD controlId);
    ~ListViewUIControl() override;

    // Finds the list in the dialog, sets the extended style to exactly full-row select plus grid lines,
    // deletes every row and takes the width base for percentage columns. False when the list is missing.
    bool Attach(HWND dialog);
    HWND GetListWindow() const { return m_list; }
    HWND GetDialogWindow() const { return m_dialog; }
    WORD GetControlId() const { return m_controlId; }

    // Turns one WM_NOTIFY of the list into event flags and observer calls. True for a selection change
    // or a double-click; false for any other message or notification.
    bool OnNotify(UINT message, UINT controlId, const NMHDR* header);
    bool IsActivated() const { return m_activated; }
    bool IsSelectionChanged() const { return m_selectionChanged; }
    bool IsColumnClicked() const { return m_columnClicked; }
    int GetClickedColumn() const { return m_clickedColumn; }

    // Adds a left-aligned column; widthPercent of the width base (0: as wide as its header).
    bool InsertColumn(int index, const wchar_t* text, UINT widthPercent);
    int GetColumnCount() const;
    // Shares the list's width between its columns (the last takes what is left), room for the vertical
    // scroll bar kept whether or not it shows, so that the columns never need a horizontal one.
    void FitColumnsToClient();
    int GetItemCount() const;

    // Appends a row carrying only its param; returns its index, or -1.
    int InsertItem(LPARAM param, bool redraw);
    bool SetItemText(int row, int column, const wchar_t* text, bool redraw);
    // Reads at most maximum characters of a cell; false (and an empty text) when it cannot be read.
    bool GetItemText(int row, int column, CPString& text, int maximum) const;
    // The text of a cell read into buffer (size characters, terminator included) without allocating, and
    // with param set, the row's param as well (column 0 only), in one message. Returns buffer;
    // "" when the cell cannot be read (and param is then kNoParam).
    const wchar_t* ReadItemText(int row, int column, wchar_t* buffer, int size, LPARAM* param = nullptr) const;
    LPARAM GetItemParam(int row) const;        // kNoParam when the row cannot be read
    int FindItemByParam(LPARAM param) const;   // -1 when none
    int GetNextSelectedItem(int start) const;  // first selected row at or after start, or -1
    // The selected rows in the order the user selected them (as OnNotify saw their selection change); rows
    // selected all at once, or before the list was attached, follow in the list's order.
    std::vector<int> GetSelectedItemsInSelectionOrder() const;
    void ClearSelection();
    void DeleteSelectedItems();
    void RemoveAllItems();  // leaves the list enabled
    // Copies the row (param and cells 0 to 5) to the top of target's list; the new row, or -1.
    int CopyItemTo(int row, ListViewUIControl& target) const;
    // Sorts the rows by the first 49 characters of a column's text, square brackets removed, in the order
    // of the user's locale without regard to case (so accented letters stand beside their base letters),
    // and shows the direction as the sort arrow of that column's header. Each row's text is read once per
    // sort, so a sort after a bulk fill is cheap. The column and direction are kept as the list's order.
    void SortByColumn(int column, bool descending);
    // The order of the last SortByColumn: column 0 ascending until a sort chooses another.
    int GetSortColumn() const { return m_sortColumn; }
    bool IsSortDescending() const { return m_sortDescending; }
    void SetRedraw(bool on);

    // Selects every row (the keyboard focus row stays where it is).
    void SelectAll();
    // Cells 0 and 1 of every selected row as text: the two cells separated by a tab, one line each, every
    // line ended by CR LF; empty when nothing is selected.
    CPString GetSelectedRowsText() const;
    // Selects exactly row (clamped to the last row) and gives it the focus rectangle, made visible. Nothing
    // when the list is empty.
    void SelectOnly(int row);

protected:
    void NoteSelectionOrder(int row, bool selected);
    LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    WORD m_controlId;
    HWND m_list = nullptr;
    HWND m_dialog = nullptr;
    UINT m_widthBase = 0;
    bool m_activated = false;
    bool m_selectionChanged = false;
    bool m_columnClicked = false;
    int m_clickedColumn = 0;
    int m_sortColumn = 0;
    bool m_sortDescending = false;
    std::vector<LPARAM> m_selectionOrder;  // params of the selected rows, first selected first
};
