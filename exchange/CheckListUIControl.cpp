/*
 * Draws an owner-drawn list box as rows with check boxes and flips a row's state on the space bar
 * or on a click in its box. Attach stores the control in the list window's user data and routes
 * the list's messages to HandleListMessage, which draws, toggles, frees records or answers screen
 * readers. A row's state sits in a heap record held as the row's item data, made by SetItemCheck
 * when first needed and freed on WM_DELETEITEM, so that message has to reach the list while the
 * control is attached. A toggle goes through SetItemCheck first and tells the parent afterwards.
 */
#include "CheckListUIControl.h"
#include <uxtheme.h>
#include <windowsx.h>
#include <algorithm>
#include <map>
#include <string>
#include "CheckListAccessible.h"
#include "ScopedGdi.h"
#include "TransparentBitmap.h"
#include "resource.h"
#include "ThemeLibrary.h"

namespace {
constexpr int kCheckBoxPart = 3;     // BP_CHECKBOX
constexpr int kUncheckedNormal = 1;  // CBS_UNCHECKEDNORMAL
constexpr int kCheckedNormal = 5;    // CBS_CHECKEDNORMAL
constexpr int kCellCount = 3;
constexpr COLORREF kDisabledText = RGB(128, 128, 128);

// One record per row that has been given a state, kept as the row's item data.
struct RowRecord
{
    int state;
};

// Bitmap 229, shared by every list of the process and kept until the process ends.
// The three cells drawn for the list's DPI (kept for the process, one strip per DPI met).
const TransparentBitmap& CheckBoxBitmap(HWND list)
{
    // std::map leaves its nodes in place, so a reference handed out for one DPI stays valid when
    // another DPI adds a strip.
    static std::map<UINT, TransparentBitmap>* strips = new std::map<UINT, TransparentBitmap>;
    const UINT dpi = TransparentBitmap::DpiOf(list);
    auto found = strips->find(dpi);
    if (found == strips->end()) {
        // The entry is made before the bitmap is loaded, so loading is tried once per DPI,
        // whatever its outcome.
        found = strips->emplace(dpi, TransparentBitmap{}).first;
        found->second.LoadBitmapResourceForDpi(IDB_CHECKBOX, dpi);
    }
    return found->second;
}

SIZE CellSize(HWND list)
{
    const SIZE size = CheckBoxBitmap(list).GetSize();
    // The cells lie side by side: a strip of 39 by 13 pixels gives cells of 13 by 13.
    return SIZE{size.cx / kCellCount, size.cy};
}

// The width at the start of a row that its box takes (and that a click toggles): the bitmap's cell or the
// themed box, with their margins.
int BoxWidth(HWND list)
{
    // With a cell 13 wide and a scaled box of 13 this is max(15, 16) = 16. The 2 and the 3 are the
    // margins by which DrawBitmapBox and DrawThemedBox move the text, so they have to change
    // together.
    return std::max<int>(CellSize(list).cx + 2, TransparentBitmap::ScaleToDpi(13, TransparentBitmap::DpiOf(list)) + 3);
}

RowRecord* RecordOf(HWND list, int row)
{
    const LRESULT data = ListBox_GetItemData(list, row);
    // LB_ERR is -1, not null: without this test a missing row would yield a pointer that callers
    // follow. A row without a record has item data 0 and gives null as well.
    if (data == LB_ERR)
        return nullptr;
    return reinterpret_cast<RowRecord*>(data);
}
}  // namespace

CheckListUIControl::~CheckListUIControl()
{
    Detach();
}

void CheckListUIControl::Attach(HWND list)
{
    // Lets go of a former list first, so attaching again, or attaching null, leaves no list
    // pointing here.
    Detach();
    m_list = list;
    if (!list)
        return;
    ::SetWindowLongPtrW(list, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    m_swap.Install(list, &WindowProcedureSwap::UserDataProcedure<CheckListUIControl, &CheckListUIControl::m_swap,
                                                                 &CheckListUIControl::HandleListMessage>);
}

void CheckListUIControl::Detach()
{
    // The user data is cleared only while it still names this control, so a control attached later
    // to the same window keeps its own. m_list keeps its value after this.
    if (m_swap.IsInstalled() && m_list && ::IsWindow(m_list) &&
        ::GetWindowLongPtrW(m_list, GWLP_USERDATA) == reinterpret_cast<LONG_PTR>(this))
        ::SetWindowLongPtrW(m_list, GWLP_USERDATA, 0);
    m_swap.Remove();
}

void CheckListUIControl::SetItemCheck(int row, int state)
{
    if (!m_list || row < 0)
        return;
    const LRESULT data = ListBox_GetItemData(m_list, row);
    if (data == LB_ERR)
        return;
    auto* record = reinterpret_cast<RowRecord*>(data);
    if (!record) {
        // The list row owns the record from here on; the WM_DELETEITEM case deletes it.
        record = new RowRecord{0};
        ListBox_SetItemData(m_list, row, reinterpret_cast<LPARAM>(record));
    }
    record->state = state;
    // Repaints the box's strip alone, without erasing, since drawing fills the background itself.
    // The event that follows names the row as child row + 1, because child id 0 stands for the
    // list itself.
    const RECT area = CheckArea(row);
    ::InvalidateRect(m_list, &area, FALSE);
    ::NotifyWinEvent(EVENT_OBJECT_STATECHANGE, m_list, OBJID_CLIENT, row + 1);
}

int CheckListUIControl::GetItemCheck(int row) const
{
    if (!m_list || row < 0)
        return 0;
    const RowRecord* record = RecordOf(m_list, row);
    return record ? record->state : 0;
}

int CheckListUIControl::CheckStateOf(HWND list, int row)
{
    // The user data is read as a control before any test, so list must be a window whose user data
    // is 0 or was set by Attach.
    const auto* control = reinterpret_cast<const CheckListUIControl*>(::GetWindowLongPtrW(list, GWLP_USERDATA));
    return control && control->m_list == list && control->m_swap.IsInstalled() ? control->GetItemCheck(row) : 0;
}

RECT CheckListUIControl::CheckArea(int row) const
{
    RECT rect{};
    ListBox_GetItemRect(m_list, row, &rect);
    rect.right = rect.left + BoxWidth(m_list);
    return rect;
}

void CheckListUIControl::Toggle(int row)
{
    // 1 - state swaps 0 and 1, which relies on no other state being stored: a 2 would turn into
    // -1.
    SetItemCheck(row, 1 - GetItemCheck(row));
    const RECT area = CheckArea(row);
    ::InvalidateRect(m_list, &area, FALSE);
    // Sent after the new state is stored, so a parent that calls GetItemCheck in its handler reads
    // the new value.
    const int id = ::GetDlgCtrlID(m_list);
    ::SendMessageW(::GetParent(m_list), WM_COMMAND, MAKEWPARAM(id, kCheckChanged), reinterpret_cast<LPARAM>(m_list));
}

// On success row.left moves past the box, where the caller's text starts. On false row is
// unchanged, and DrawRow falls back on DrawBitmapBox.
bool CheckListUIControl::DrawThemedBox(HDC dc, RECT& row, int itemHeight, bool checked, bool highlighted)
{
    const ThemeLibrary& theme = ThemeLibrary::Get();
    if (m_bitmapBoxesOnly || !theme.IsAppThemed())
        return false;
    HTHEME handle = theme.Open(m_list, L"Button");
    if (!handle)
        return false;
    const int state = checked ? kCheckedNormal : kUncheckedNormal;
    SIZE box{};
    bool drawn = false;
    if (SUCCEEDED(theme.PartSize(handle, dc, kCheckBoxPart, state, &box))) {
        // The theme gives the box's size at 96 dpi on some systems: never smaller than that, at the list's
        // DPI, and never taller than the row.
        const UINT dpi = TransparentBitmap::DpiOf(m_list);
        box.cx = std::max<LONG>(box.cx, TransparentBitmap::ScaleToDpi(13, dpi));
        box.cy = std::max<LONG>(box.cy, TransparentBitmap::ScaleToDpi(13, dpi));
        // A box of 20 in a row of 14 becomes 12 by 12. Rows of 2 pixels or less skip this, as the
        // size would drop to zero or below.
        if (itemHeight > 2 && box.cy > itemHeight - 2)
            box.cx = box.cy = itemHeight - 2;
        // Centred, then one pixel lower: a box of 13 in a row of 20 starts (20 - 13) / 2 + 1 = 4
        // pixels below the row's top.
        const int top = row.top + (itemHeight > box.cy ? (itemHeight - box.cy) / 2 : 0) + 1;
        const RECT place{row.left + 1, top, row.left + 1 + box.cx, top + box.cy};
        // The list does not erase a row before drawing it again: the box's part of the row gets the
        // row's background first, so that no highlight stays around the box of a deselected row.
        const RECT area{row.left, row.top, row.left + box.cx + 3, row.bottom};
        ::FillRect(dc, &area, ::GetSysColorBrush(highlighted ? COLOR_HIGHLIGHT : COLOR_WINDOW));
        drawn = SUCCEEDED(theme.Draw(handle, dc, kCheckBoxPart, state, &place));
    }
    theme.Close(handle);
    if (drawn)
        row.left += box.cx + 3;
    return drawn;
}

void CheckListUIControl::DrawBitmapBox(HDC dc, RECT& row, int itemHeight, bool checked, bool highlighted)
{
    const SIZE cell = CellSize(m_list);
    // Filled even when the bitmap is missing; the row then shows a blank strip and its text still
    // starts at the same place.
    RECT area{row.left, row.top, row.left + cell.cx + 2, row.bottom};
    ::FillRect(dc, &area, ::GetSysColorBrush(highlighted ? COLOR_HIGHLIGHT : COLOR_WINDOW));

    HBITMAP bitmap = CheckBoxBitmap(m_list).GetHandle();
    if (bitmap) {
        ScopedMemoryDC memory(::CreateCompatibleDC(dc));
        if (memory) {
            // Declared after memory and therefore destroyed before it, while the memory DC still
            // exists. The bitmap is shared by all lists, and GDI lets a bitmap be selected into
            // only one DC at a time.
            ScopedSelect select(memory.Get(), bitmap);
            // Cell 0 is the unchecked box and cell 1 the checked one: with cells 13 wide, a
            // checked row copies from x = 13.
            const int top = row.top + (itemHeight > cell.cy ? (itemHeight - cell.cy) / 2 : 0) + 1;
            // Keep the bitmap as drawn in a mirrored (right-to-left) dialog.
            const DWORD layout = ::GetLayout(dc);
            if (layout != GDI_ERROR && (layout & LAYOUT_RTL))
                ::SetLayout(dc, layout | LAYOUT_BITMAPORIENTATIONPRESERVED);
            ::BitBlt(dc, row.left + 1, top, cell.cx, cell.cy, memory.Get(), (checked ? 1 : 0) * cell.cx, 0, SRCCOPY);
            if (layout != GDI_ERROR && (layout & LAYOUT_RTL))
                ::SetLayout(dc, layout);
        }
    }
    row.left += cell.cx + 2;
}

void CheckListUIControl::DrawRow(const DRAWITEMSTRUCT& item)
{
    HDC dc = item.hDC;
    RECT rect = item.rcItem;
    // The list box sends itemID -1 when it is empty and only the focus is to be shown. A pure
    // focus change does not draw the row either.
    const bool drawRow = item.itemID != static_cast<UINT>(-1) && static_cast<int>(item.itemID) >= 0 &&
                         (item.itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) != 0;
    if (drawRow) {
        const int row = static_cast<int>(item.itemID);
        const int itemHeight = ListBox_GetItemHeight(m_list, row);
        const bool enabled = ::IsWindowEnabled(m_list) != FALSE;
        // A disabled list shows no highlight, even on its selected row.
        const bool highlighted = (item.itemState & ODS_SELECTED) && enabled;
        const bool checked = GetItemCheck(row) == 1;

        const COLORREF oldBk = ::SetBkColor(dc, ::GetSysColor(highlighted ? COLOR_HIGHLIGHT : COLOR_WINDOW));
        if (!DrawThemedBox(dc, rect, itemHeight, checked, highlighted))
            DrawBitmapBox(dc, rect, itemHeight, checked, highlighted);
        ::SetBkColor(dc, oldBk);

        COLORREF text = ::GetSysColor(COLOR_WINDOWTEXT);
        COLORREF background = ::GetSysColor(COLOR_WINDOW);
        if (!enabled)
            text = kDisabledText;
        else if (highlighted) {
            text = ::GetSysColor(COLOR_HIGHLIGHTTEXT);
            background = ::GetSysColor(COLOR_HIGHLIGHT);
        }
        ScopedDcColors colors(dc, text, background);

        // Measured at the first row drawn and kept from then on, so the list's font has to be set
        // before that.
        if (m_textHeight == 0) {
            ScopedWindowDC listDc(m_list);
            HFONT font = GetWindowFont(m_list);
            ScopedSelect selectFont(listDc.Get(), font);
            TEXTMETRICW metrics{};
            if (::GetTextMetricsW(listDc.Get(), &metrics))
                m_textHeight = metrics.tmHeight;
        }
        // LB_ERR is negative, so a failed call leaves the label empty; the opaque text output
        // below still paints the rest of the row.
        const LRESULT length = ListBox_GetTextLen(m_list, row);
        std::wstring label;
        if (length > 0) {
            // One character more for the terminating null that the list box writes, cut off again
            // afterwards.
            label.resize(static_cast<size_t>(length) + 1);
            const LRESULT copied = ListBox_GetText(m_list, row, label.data());
            label.resize(copied > 0 ? static_cast<size_t>(copied) : 0);
        }
        const int y = rect.top + (itemHeight > m_textHeight ? (itemHeight - m_textHeight) / 2 : 0);
        ::ExtTextOutW(dc, rect.left, y, ETO_OPAQUE, &rect, label.c_str(), static_cast<UINT>(label.size()), nullptr);
    }
    if (item.itemAction & ODA_FOCUS)
        ::DrawFocusRect(dc, &rect);
}

bool CheckListUIControl::HandleListMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    switch (message) {
    case WM_DRAWITEM:
        if (lParam)
            DrawRow(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        break;
    case WM_DELETEITEM:
        if (lParam) {
            auto* deleted = reinterpret_cast<DELETEITEMSTRUCT*>(lParam);
            // Deleting null does nothing, so rows without a record need no test. The item data is
            // zeroed because the message goes on to the list box.
            delete reinterpret_cast<RowRecord*>(deleted->itemData);
            deleted->itemData = 0;
        }
        break;
    case WM_KEYDOWN:
        if (wParam == VK_SPACE) {
            const LRESULT selected = ListBox_GetCurSel(window);
            if (selected != LB_ERR)
                Toggle(static_cast<int>(selected));
        }
        break;
    case WM_GETOBJECT:
        // Screen readers learn each row's name and checked state from the control's own object.
        if (static_cast<LONG>(static_cast<DWORD>(lParam)) == OBJID_CLIENT) {
            if (const LRESULT answer = CheckListAccessible::AnswerGetObject(window, wParam)) {
                result = answer;
                return true;
            }
        }
        break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:  // the second of two quick clicks (the list box class takes double-clicks)
    {
        ::SetFocus(window);
        // The cast to short keeps the sign: LOWORD alone would turn -1 into 65535.
        const int x = static_cast<short>(LOWORD(lParam));
        const int y = static_cast<short>(HIWORD(lParam));
        const int itemHeight = ListBox_GetItemHeight(window, 0);
        if (itemHeight > 0 && y >= 0) {
            // Assumes rows of equal height: with top row 5, height 16 and y 40 this is 5 + 2 = 7.
            // A click below the last row gives a row past count and toggles nothing.
            const int row = ListBox_GetTopIndex(window) + y / itemHeight;
            const int count = ListBox_GetCount(window);
            if (row < count && x < BoxWidth(window))
                Toggle(row);
        }
        break;
    }
    default:
        break;
    }
    // Every message goes on to the list box as well.
    return false;
}
