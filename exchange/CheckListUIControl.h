#pragma once
#include <windows.h>

#include "WindowProcedureSwap.h"

// Turns an owner-drawn list box of a dialog template (LBS_NOTIFY | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS |
// LBS_NOINTEGRALHEIGHT, single selection) into a list of rows with check boxes. The space bar toggles the
// selected row, a click on a row's box toggles that row (each of two quick clicks does); each toggle sends WM_COMMAND with notification
// code kCheckChanged (40) and the list's id to the list's parent, and raises the accessibility event
// EVENT_OBJECT_STATECHANGE for the row; screen readers read each row's text and checked state
// (CheckListAccessible answers WM_GETOBJECT). The box is the themed check box when visual styles are on, the
// cell of bitmap 229 otherwise (never mirrored in a right-to-left dialog).
//
// The owner attaches before filling, passes WM_DRAWITEM and WM_DELETEITEM it receives for the list on to
// the list window (SendMessageW with the same parameters), and detaches when it is destroyed.
class CheckListUIControl
{
public:
    static constexpr WORD kCheckChanged = 40;

    CheckListUIControl() = default;
    ~CheckListUIControl();
    CheckListUIControl(const CheckListUIControl&) = delete;
    CheckListUIControl& operator=(const CheckListUIControl&) = delete;

    void Attach(HWND list);
    void Detach();
    HWND GetListWindow() const { return m_list; }
    // Draws the bitmap boxes from now on, whatever the visual styles say.
    void UseBitmapBoxes() { m_bitmapBoxesOnly = true; }

    // state 0 unchecked, 1 checked. Nothing happens for a row that does not exist.
    void SetItemCheck(int row, int state);
    // 0 for an unchecked row, a row never given a state, or a row that does not exist.
    int GetItemCheck(int row) const;
    // The state of a row of list as the control attached to list keeps it; 0 when no control is attached.
    static int CheckStateOf(HWND list, int row);

private:
    // The list box's messages, through WindowProcedureSwap::UserDataProcedure: true when answered (result);
    // every other message goes on to the list box.
    bool HandleListMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
    void Toggle(int row);
    RECT CheckArea(int row) const;
    void DrawRow(const DRAWITEMSTRUCT& item);
    bool DrawThemedBox(HDC dc, RECT& row, int itemHeight, bool checked, bool highlighted);
    void DrawBitmapBox(HDC dc, RECT& row, int itemHeight, bool checked, bool highlighted);

    WindowProcedureSwap m_swap;
    HWND m_list = nullptr;
    int m_textHeight = 0;
    bool m_bitmapBoxesOnly = false;
};
