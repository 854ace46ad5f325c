/*
 * Drives a check list inside a real dialog by sending it the messages that a mouse, a keyboard or
 * the dialog manager would, then looks at the row states, the notifications, the pixels and the
 * accessibility objects. The fixture builds a fresh dialog with four rows for each test, and its
 * dialog procedure hands owner-draw messages back to the list and collects the check-changed
 * commands. Drawing tests bypass the screen: they send WM_DRAWITEM with a canvas of their own and
 * compare pixels. Tests of events and accessibility go through the system's interfaces instead, so
 * they depend on message pumping and COM.
 */
#include <windows.h>
#include <oleacc.h>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>
#include "CheckListUIControl.h"
#include "TestDialog.h"
#include "TransparentBitmap.h"
#include "resource.h"

namespace {

constexpr WORD kListId = IDC_IMPEXP_FIELDS;

// The import/export dialog's template with its field list, forwarding WM_DRAWITEM and WM_DELETEITEM to the list as the import/export
// dialog does, and recording the check-changed commands it receives.
class ListDialog : public ::testing::Test
{
protected:
    void SetUp() override { Create(); }
    void TearDown() override
    {
        // The list is released while its window still exists. The screen reader test has already
        // done both steps and set dialog to null, so there this runs a second time and
        // DestroyWindow merely fails.
        checks.Detach();
        ::DestroyWindow(dialog);
    }

    void Create()
    {
        // The fixture's address travels as the WM_INITDIALOG parameter, from which Proc stores it
        // in the window.
        dialog = uitest::CreateFromTemplate(IDD_IMPORT_EXPORT, &ListDialog::Proc, reinterpret_cast<LPARAM>(this));
        list = ::GetDlgItem(dialog, kListId);
        checks.Attach(list);
        const wchar_t* fields[] = {L"Name", L"Fax number", L"Organisation", L"Phone number"};
        for (int i = 0; i < 4; ++i) {
            ::SendMessageW(list, LB_INSERTSTRING, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(fields[i]));
            // Rows 0 and 2 start checked, rows 1 and 3 unchecked; the tests below count on this.
            checks.SetItemCheck(i, i % 2 ? 0 : 1);
        }
    }

    // A point in the list's client coordinates, x pixels from the row's left edge and halfway down
    // it. The tests use 5 for a place on the box and 60 for one on the text.
    POINT RowPoint(int row, int x) const
    {
        RECT rect{};
        ::SendMessageW(list, LB_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&rect));
        return POINT{rect.left + x, (rect.top + rect.bottom) / 2};
    }
    // Sent rather than posted, so both messages have been handled when this returns and the result
    // can be checked at once.
    void Click(int row, int x) const
    {
        const POINT p = RowPoint(row, x);
        ::SendMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
        ::SendMessageW(list, WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
    }
    // The parameters are those of a real key press: scan code 39 (hex) with a repeat count of 1,
    // and for the release the two top bits, which say that the key was down and is going up.
    void Space() const
    {
        ::SendMessageW(list, WM_KEYDOWN, VK_SPACE, 0x00390001);
        ::SendMessageW(list, WM_KEYUP, VK_SPACE, 0xC0390001);
    }
    // LB_ERR (-1) when no row is selected.
    int Selected() const { return static_cast<int>(::SendMessageW(list, LB_GETCURSEL, 0, 0)); }

    // Draws one row as the list would, into a canvas the size of the row.
    std::unique_ptr<uitest::Canvas> DrawRow(int row, UINT state, HDC* layoutDc = nullptr, DWORD layout = 0)
    {
        RECT rect{};
        ::SendMessageW(list, LB_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&rect));
        // The canvas starts in a nearly black colour that differs from the colours the tests look
        // for, so a pixel that was never painted is not mistaken for a painted one.
        auto canvas = std::make_unique<uitest::Canvas>(rect.right - rect.left, rect.bottom - rect.top, RGB(1, 2, 3));
        DrawRowOn(*canvas, row, state, ODA_DRAWENTIRE, layout);
        return canvas;
    }
    // Draws one row over what the canvas already shows, as the list does when only the selection changes.
    void DrawRowOn(uitest::Canvas& canvas, int row, UINT state, UINT action, DWORD layout = 0)
    {
        const int width = canvas.width, height = canvas.height;
        // The context is mirrored just while the row is drawn; the reset below lets the caller
        // read the canvas in its usual left-to-right layout.
        if (layout)
            ::SetLayout(canvas.dc, layout);
        DRAWITEMSTRUCT item{};
        item.CtlType = ODT_LISTBOX;
        item.CtlID = kListId;
        item.itemID = static_cast<UINT>(row);
        item.itemAction = action;
        item.itemState = state;
        item.hwndItem = list;
        item.hDC = canvas.dc;
        // The row fills the canvas, so its corner is at 0,0 wherever it stands in the list.
        item.rcItem = RECT{0, 0, width, height};
        ::SendMessageW(list, WM_DRAWITEM, kListId, reinterpret_cast<LPARAM>(&item));
        if (layout)
            ::SetLayout(canvas.dc, 0);
    }

    HWND dialog = nullptr;
    HWND list = nullptr;
    CheckListUIControl checks;
    // The wParam of each check-changed command in order of arrival: the list's ID in the low word,
    // the notification code in the high word.
    std::vector<WPARAM> commands;

private:
    static INT_PTR CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (message == WM_INITDIALOG) {
            ::SetWindowLongPtrW(window, GWLP_USERDATA, lParam);
            return TRUE;
        }
        // Null until WM_INITDIALOG has stored the fixture; messages that arrive earlier, such as
        // WM_SETFONT, take the default path.
        auto* self = reinterpret_cast<ListDialog*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
        if (!self)
            return FALSE;
        switch (message) {
        case WM_DRAWITEM:
        case WM_DELETEITEM:
            // The parent receives these messages for its owner-drawn list and sends them back to
            // it. A dialog procedure gives its answer through DWLP_MSGRESULT, and returning TRUE
            // makes that answer count.
            if (wParam == kListId) {
                ::SendMessageW(::GetDlgItem(window, kListId), message, wParam, lParam);
                ::SetWindowLongPtrW(window, DWLP_MSGRESULT, TRUE);
                return TRUE;
            }
            return FALSE;
        case WM_COMMAND:
            // The list's other notifications, such as a changed selection, are not recorded, so
            // the size of commands is the number of toggles.
            if (LOWORD(wParam) == kListId && HIWORD(wParam) == CheckListUIControl::kCheckChanged) {
                EXPECT_EQ(reinterpret_cast<HWND>(lParam), self->list);
                self->commands.push_back(wParam);
            }
            return FALSE;
        default:
            return FALSE;
        }
    }
};

// Row 9 does not exist among the four, so reading it must give 0 and setting it must change
// nothing. A row inserted without a state must read the same way.
TEST_F(ListDialog, StatesPerRowAndMissingRowsAreUnchecked)
{
    EXPECT_EQ(checks.GetItemCheck(0), 1);
    EXPECT_EQ(checks.GetItemCheck(1), 0);
    EXPECT_EQ(checks.GetItemCheck(2), 1);
    EXPECT_EQ(checks.GetItemCheck(9), 0);
    checks.SetItemCheck(9, 1);  // nothing happens
    EXPECT_EQ(checks.GetItemCheck(9), 0);
    ::SendMessageW(list, LB_INSERTSTRING, 4, reinterpret_cast<LPARAM>(L"Mailbox"));
    EXPECT_EQ(checks.GetItemCheck(4), 0) << "a row never given a state";
    EXPECT_TRUE(commands.empty()) << "setting a state is not a user's toggle";
}

TEST_F(ListDialog, ClickOnTheBoxTogglesAndSelectsClickOnTheTextOnlySelects)
{
    Click(1, 5);
    EXPECT_EQ(checks.GetItemCheck(1), 1);
    EXPECT_EQ(Selected(), 1);
    ASSERT_EQ(commands.size(), 1u);
    // Proc records a command just when its code equals kCheckChanged, so this also pins that
    // constant to 40, the value a dialog receives.
    EXPECT_EQ(commands[0], MAKEWPARAM(kListId, 40));

    // Row 2 started checked and stays so; the selection moves to it, and the command count remains
    // at the one from row 1.
    Click(2, 60);
    EXPECT_EQ(checks.GetItemCheck(2), 1);
    EXPECT_EQ(Selected(), 2);
    EXPECT_EQ(commands.size(), 1u);

    // Below the last row: nothing.
    RECT client{};
    ::GetClientRect(list, &client);
    ::SendMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, client.bottom - 2));
    ::SendMessageW(list, WM_LBUTTONUP, 0, MAKELPARAM(5, client.bottom - 2));
    EXPECT_EQ(commands.size(), 1u);
}

// Windows sends a quick second press as WM_LBUTTONDBLCLK in place of WM_LBUTTONDOWN. A control
// that handled just the latter would lose every second toggle; here row 1 must go from 0 to 1 and
// back to 0, with a command each time.
TEST_F(ListDialog, EachOfTwoQuickClicksOnTheBoxToggles)
{
    const POINT p = RowPoint(1, 5);
    ::SendMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
    ::SendMessageW(list, WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
    EXPECT_EQ(checks.GetItemCheck(1), 1);
    // The list box class takes double-clicks: the second click arrives as one.
    ::SendMessageW(list, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(p.x, p.y));
    ::SendMessageW(list, WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
    EXPECT_EQ(checks.GetItemCheck(1), 0);
    EXPECT_EQ(commands.size(), 2u);

    const POINT text = RowPoint(1, 60);
    ::SendMessageW(list, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(text.x, text.y));
    ::SendMessageW(list, WM_LBUTTONUP, 0, MAKELPARAM(text.x, text.y));
    EXPECT_EQ(checks.GetItemCheck(1), 0) << "a double-click on the text toggles nothing";
    EXPECT_EQ(commands.size(), 2u);
}

// Without a selection the key has no row to act on. LB_SETCURSEL selects row 3 without any click,
// so the two commands at the end come from the two key presses alone.
TEST_F(ListDialog, SpaceTogglesTheSelectedRowOnly)
{
    Space();
    EXPECT_TRUE(commands.empty()) << "no row selected";
    ::SendMessageW(list, LB_SETCURSEL, 3, 0);
    Space();
    EXPECT_EQ(checks.GetItemCheck(3), 1);
    Space();
    EXPECT_EQ(checks.GetItemCheck(3), 0);
    EXPECT_EQ(commands.size(), 2u);
}

TEST_F(ListDialog, AMovedRowKeepsItsStateWhenTheOwnerSetsItAgain)
{
    wchar_t text[64] = {};
    ::SendMessageW(list, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(text));
    // Read before the deletion, because the state goes with the row's record.
    const int state = checks.GetItemCheck(0);
    ::SendMessageW(list, LB_DELETESTRING, 0, 0);  // frees the row's record through WM_DELETEITEM
    ::SendMessageW(list, LB_INSERTSTRING, 2, reinterpret_cast<LPARAM>(text));
    // With row 0 gone, the text inserted at 2 stands after "Fax number" and "Organisation". Row 0
    // is now "Fax number", which was unchecked, so the last check shows that states follow their
    // rows and not their positions.
    checks.SetItemCheck(2, state);
    EXPECT_EQ(checks.GetItemCheck(2), 1);
    EXPECT_EQ(checks.GetItemCheck(0), 0);
}

// The accessibility event of each change, seen by an out-of-context hook on this thread.
std::vector<std::pair<HWND, LONG>> g_events;
// Keeps the window and child ID of state changes on a window's client object; events for other
// objects are dropped.
void CALLBACK OnEvent(HWINEVENTHOOK, DWORD event, HWND window, LONG object, LONG child, DWORD, DWORD)
{
    if (event == EVENT_OBJECT_STATECHANGE && object == OBJID_CLIENT)
        g_events.emplace_back(window, child);
}

TEST_F(ListDialog, EachChangeRaisesTheStateChangeEventForItsRow)
{
    HWINEVENTHOOK hook = ::SetWinEventHook(EVENT_OBJECT_STATECHANGE, EVENT_OBJECT_STATECHANGE, nullptr, &OnEvent,
                                           ::GetCurrentProcessId(), 0, WINEVENT_OUTOFCONTEXT);
    ASSERT_NE(hook, nullptr);
    g_events.clear();
    Click(2, 5);
    // Out-of-context events reach the hooking thread through its message queue, so nothing arrives
    // unless messages are pumped. The wait ends with the first event, or after 20 rounds of about
    // 10 ms.
    for (int i = 0; i < 20 && g_events.empty(); ++i) {
        uitest::Pump();
        ::Sleep(10);
    }
    ::UnhookWinEvent(hook);
    bool found = false;
    // The hook covers the whole process, so other windows may add events. Child IDs count from 1,
    // which makes row 2 child 3.
    for (const auto& e : g_events)
        found = found || (e.first == list && e.second == 3);
    EXPECT_TRUE(found);
}

// What a screen reader reads of the list, through the accessibility interfaces (as another process would).
struct ReadRow
{
    std::wstring name;
    long role = 0;
    long state = 0;
};

// Returns the list's accessible object, or null on failure; the caller must release it. COM is
// initialised once, at the first call, through the static.
IAccessible* ListObject(HWND list)
{
    static const HRESULT com = ::CoInitialize(nullptr);
    (void)com;
    IAccessible* object = nullptr;
    if (FAILED(
            ::AccessibleObjectFromWindow(list, OBJID_CLIENT, __uuidof(IAccessible), reinterpret_cast<void**>(&object))))
        return nullptr;
    return object;
}

// One entry per child, in order, or none when the object cannot be had, which the callers' size
// check then catches. A property that cannot be read keeps its empty or zero default, so it fails
// a comparison and does not stop the run.
std::vector<ReadRow> ReadRows(HWND list)
{
    std::vector<ReadRow> rows;
    IAccessible* object = ListObject(list);
    if (!object)
        return rows;
    long count = 0;
    object->get_accChildCount(&count);
    // Simple children are addressed by number from 1, as 0 is CHILDID_SELF, the list itself.
    for (long child = 1; child <= count; ++child) {
        VARIANT id{};
        id.vt = VT_I4;
        id.lVal = child;
        ReadRow row;
        BSTR name = nullptr;
        if (object->get_accName(id, &name) == S_OK && name)
            row.name = name;
        ::SysFreeString(name);
        VARIANT value{};
        // A role may also come back as a string; just the numeric form is taken, and it owns
        // nothing that would need clearing.
        if (SUCCEEDED(object->get_accRole(id, &value)) && value.vt == VT_I4)
            row.role = value.lVal;
        if (SUCCEEDED(object->get_accState(id, &value)) && value.vt == VT_I4)
            row.state = value.lVal;
        rows.push_back(row);
    }
    object->Release();
    return rows;
}

TEST_F(ListDialog, ScreenReadersReadEachRowsNameAndCheckedState)
{
    // Rows 0 and 2 start checked; a click on row 1's box checks it and selects it, the space bar then
    // unchecks it again, and a click on row 2's box unchecks that.
    std::vector<ReadRow> rows = ReadRows(list);
    ASSERT_EQ(rows.size(), 4u);
    const wchar_t* names[] = {L"Name", L"Fax number", L"Organisation", L"Phone number"};
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].name, names[i]);
        EXPECT_EQ(rows[i].role, ROLE_SYSTEM_LISTITEM);
        EXPECT_EQ((rows[i].state & STATE_SYSTEM_CHECKED) != 0, i % 2 == 0) << "row " << i;
    }
    // Checked and selected are separate state bits: row 1 must gain both, while row 0 stays
    // checked without being selected.
    Click(1, 5);
    rows = ReadRows(list);
    EXPECT_NE(rows[1].state & STATE_SYSTEM_CHECKED, 0);
    EXPECT_NE(rows[1].state & STATE_SYSTEM_SELECTED, 0);
    EXPECT_EQ(rows[0].state & STATE_SYSTEM_SELECTED, 0);
    // The click left row 1 selected, so the space bar acts on that row.
    Space();
    Click(2, 5);
    rows = ReadRows(list);
    EXPECT_EQ(rows[1].state & STATE_SYSTEM_CHECKED, 0);
    EXPECT_EQ(rows[2].state & STATE_SYSTEM_CHECKED, 0);
    EXPECT_NE(rows[0].state & STATE_SYSTEM_CHECKED, 0);

    // The list itself is named by its label in the dialog.
    ::SetWindowTextW(::GetDlgItem(dialog, IDC_IMPEXP_FIELDS_LABEL), L"&Fields:");
    IAccessible* object = ListObject(list);
    ASSERT_NE(object, nullptr);
    VARIANT self{};
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    BSTR name = nullptr;
    EXPECT_EQ(object->get_accName(self, &name), S_OK);
    // The ampersand marks the label's access key and is not part of the name that is read out.
    EXPECT_EQ(std::wstring(name ? name : L""), L"Fields:");
    ::SysFreeString(name);
    VARIANT role{};
    EXPECT_EQ(object->get_accRole(self, &role), S_OK);
    EXPECT_EQ(role.lVal, ROLE_SYSTEM_LIST);

    // A client that keeps the object after the dialog has gone gets failures, not a crash.
    checks.Detach();
    ::DestroyWindow(dialog);
    // Keeps TearDown from destroying the same window handle again.
    dialog = nullptr;
    long count = -1;
    EXPECT_TRUE(FAILED(object->get_accChildCount(&count)));
    // The object outlives the window for as long as this reference is held, so it must still be
    // released.
    object->Release();
}

// The classic box is the bitmap's cell of the row's state, one pixel in from the row's corner.
void ExpectCell(const uitest::Canvas& row, int state, int itemHeight, bool mirrored)
{
    TransparentBitmap bitmap;
    ASSERT_TRUE(bitmap.LoadBitmapResource(IDB_CHECKBOX));
    const SIZE size = bitmap.GetSize();
    // Three cells of 11 by 11 side by side; state 1, for example, covers columns 11 to 21.
    ASSERT_EQ(size.cx, 33);
    ASSERT_EQ(size.cy, 11);
    // The bitmap is copied to a canvas so that both sides of the comparison are read through the
    // same At.
    uitest::Canvas cells(size.cx, size.cy, 0);
    HDC memory = ::CreateCompatibleDC(cells.dc);
    HGDIOBJ old = ::SelectObject(memory, bitmap.GetHandle());
    ::BitBlt(cells.dc, 0, 0, size.cx, size.cy, memory, 0, 0, SRCCOPY);
    ::SelectObject(memory, old);
    ::DeleteDC(memory);

    // The cell is centred in the row and then moved down one pixel: a height of 16 gives 2 + 1 =
    // 3, and a height of 11 or less gives 1.
    const int top = (itemHeight > 11 ? (itemHeight - 11) / 2 : 0) + 1;
    // Compares all 121 pixels with the state's cell; flipped reads each of its rows from right to
    // left, so column 0 is compared with column 10.
    auto matchesAt = [&](int left, bool flipped) {
        for (int y = 0; y < 11; ++y)
            for (int x = 0; x < 11; ++x)
                if (row.At(left + x, top + y) != cells.At(state * 11 + (flipped ? 10 - x : x), y))
                    return false;
        return true;
    };
    if (!mirrored) {
        EXPECT_TRUE(matchesAt(1, false));
        return;
    }
    // In a mirrored context the cell lies at the right edge (where exactly is the mirroring's business),
    // with its pixels in their own order.
    int found = -1;
    // Tries six positions, the last flush with the right edge: for a width of 200, 184 to 189.
    for (int left = row.width - 16; left <= row.width - 11 && found < 0; ++left)
        if (matchesAt(left, false))
            found = left;
    ASSERT_GE(found, 0) << "the cell, unmirrored, at the right edge";
    // If the flipped cell matched here too, finding the plain one would prove nothing about
    // mirroring.
    EXPECT_FALSE(matchesAt(found, true)) << "the cell is not symmetric, so the test sees a mirroring";
}

// Row 0 is checked and must show cell 1, row 1 is unchecked and must show cell 0. Under LAYOUT_RTL
// the box changes sides but its pixels keep their order. A selected row must carry the highlight
// to both top corners, thus also beside the box.
TEST_F(ListDialog, ClassicBoxIsTheBitmapCellNotMirroredInRightToLeft)
{
    checks.UseBitmapBoxes();
    const int itemHeight = static_cast<int>(::SendMessageW(list, LB_GETITEMHEIGHT, 0, 0));
    ExpectCell(*DrawRow(0, 0), 1, itemHeight, false);
    ExpectCell(*DrawRow(1, 0), 0, itemHeight, false);
    ExpectCell(*DrawRow(0, 0, nullptr, LAYOUT_RTL), 1, itemHeight, true);
    auto selected = DrawRow(1, ODS_SELECTED);
    EXPECT_EQ(selected->At(0, 0), ::GetSysColor(COLOR_HIGHLIGHT));
    EXPECT_EQ(selected->At(selected->width - 1, 0), ::GetSysColor(COLOR_HIGHLIGHT));
}

// A row that loses its selection is drawn again over its highlighted self (the list does not erase it
// first): nothing of the highlight may stay, around the box either.
TEST_F(ListDialog, DeselectedRowKeepsNoHighlightWithEitherBox)
{
    // The themed box comes first, because UseBitmapBoxes stays in force for the rest of the test.
    for (const bool bitmapBoxes : {false, true}) {
        if (bitmapBoxes)
            checks.UseBitmapBoxes();
        RECT rect{};
        ::SendMessageW(list, LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&rect));
        const int width = rect.right - rect.left, height = rect.bottom - rect.top;
        uitest::Canvas deselected(width, height, RGB(1, 2, 3));
        DrawRowOn(deselected, 0, ODS_SELECTED, ODA_DRAWENTIRE);
        DrawRowOn(deselected, 0, 0, ODA_SELECT);
        // The reference starts in the window colour while the other canvas has been highlighted,
        // so any pixel that the second drawing leaves unpainted differs between them.
        uitest::Canvas fresh(width, height, ::GetSysColor(COLOR_WINDOW));
        DrawRowOn(fresh, 0, 0, ODA_DRAWENTIRE);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                ASSERT_EQ(deselected.At(x, y), fresh.At(x, y))
                    << (bitmapBoxes ? "bitmap" : "themed") << " box, pixel " << x << "," << y;
    }
}

TEST_F(ListDialog, RowsOfADisabledListAreGreyOnTheWindowColourEvenWhenSelected)
{
    checks.UseBitmapBoxes();
    // Counts exact colour matches from column 13 on, which leaves out the classic box in columns 1
    // to 11.
    auto countText = [](const uitest::Canvas& row, COLORREF colour) {
        int count = 0;
        for (int y = 0; y < row.height; ++y)
            for (int x = 13; x < row.width; ++x)
                count += row.At(x, y) == colour;
        return count;
    };
    auto enabled = DrawRow(0, 0);
    EXPECT_GT(countText(*enabled, ::GetSysColor(COLOR_WINDOWTEXT)), 0);
    ::EnableWindow(list, FALSE);
    // The selected state is passed on purpose: the row must ignore it because the list is
    // disabled.
    auto disabled = DrawRow(0, ODS_SELECTED);
    ::EnableWindow(list, TRUE);
    EXPECT_GT(countText(*disabled, RGB(128, 128, 128)), 0);
    EXPECT_EQ(countText(*disabled, ::GetSysColor(COLOR_HIGHLIGHT)), 0) << "a disabled list shows no selection";
    EXPECT_EQ(disabled->At(disabled->width - 1, 0), ::GetSysColor(COLOR_WINDOW));
}

// Drawing a row selects every object it uses out of the list's context again and puts the colours back.
TEST_F(ListDialog, DrawingARowLeavesTheContextAsItFoundIt)
{
    // Covers four cases, each box kind with and without selection, on a new canvas each time, so a
    // leak in one case cannot hide in the next. An object left selected in the context could not
    // be deleted properly by its owner.
    for (const bool bitmapBoxes : {false, true}) {
        if (bitmapBoxes)
            checks.UseBitmapBoxes();
        for (const UINT state : {0u, unsigned(ODS_SELECTED)}) {
            uitest::Canvas canvas(200, 20, RGB(1, 2, 3));
            const HGDIOBJ pen = ::GetCurrentObject(canvas.dc, OBJ_PEN);
            const HGDIOBJ brush = ::GetCurrentObject(canvas.dc, OBJ_BRUSH);
            const HGDIOBJ bitmap = ::GetCurrentObject(canvas.dc, OBJ_BITMAP);
            const HGDIOBJ font = ::GetCurrentObject(canvas.dc, OBJ_FONT);
            const COLORREF text = ::GetTextColor(canvas.dc), background = ::GetBkColor(canvas.dc);
            DrawRowOn(canvas, 0, state, ODA_DRAWENTIRE | ODA_FOCUS);
            EXPECT_EQ(::GetCurrentObject(canvas.dc, OBJ_PEN), pen);
            EXPECT_EQ(::GetCurrentObject(canvas.dc, OBJ_BRUSH), brush);
            EXPECT_EQ(::GetCurrentObject(canvas.dc, OBJ_BITMAP), bitmap);
            EXPECT_EQ(::GetCurrentObject(canvas.dc, OBJ_FONT), font);
            EXPECT_EQ(::GetTextColor(canvas.dc), text);
            EXPECT_EQ(::GetBkColor(canvas.dc), background);
            EXPECT_EQ(::GetLayout(canvas.dc), 0u);
        }
    }
}

// Skipped where visual styles are off, as no themed box can be expected there.
TEST_F(ListDialog, ThemedBoxIsDrawnWhenVisualStylesAreOn)
{
    using IsAppThemedFn = BOOL(WINAPI*)();
    HMODULE uxtheme = ::LoadLibraryW(L"UxTheme.dll");
    auto themed = reinterpret_cast<IsAppThemedFn>(reinterpret_cast<void*>(::GetProcAddress(uxtheme, "IsAppThemed")));
    if (!themed || !themed())
        GTEST_SKIP() << "visual styles are off";
    auto checked = DrawRow(0, 0);
    auto unchecked = DrawRow(1, 0);
    // The two boxes differ, and the text part (white background) starts after the box.
    bool differ = false;
    // Just the first 16 columns are compared: the two rows have different texts, so a difference
    // further right would say nothing about the boxes.
    for (int y = 0; y < checked->height; ++y)
        for (int x = 0; x < 16; ++x)
            differ = differ || checked->At(x, y) != unchecked->At(x, y);
    EXPECT_TRUE(differ);
    EXPECT_EQ(checked->At(checked->width - 1, 0), ::GetSysColor(COLOR_WINDOW));
}

}  // namespace
