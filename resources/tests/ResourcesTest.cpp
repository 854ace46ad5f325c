// The program's resources as the dialogs and the process entry use them: every template and its
// right-to-left twin creates a dialog with the controls its code asks for, every bitmap loads with the
// size and cells its painter expects, and the icon, accelerators, book menu and manifest are there.
// This executable links the same compiled resource object as the editor.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <cwctype>
#include <set>
#include <string>
#include <vector>

#include "resource.h"

namespace {

HINSTANCE Module()
{
    // A null name gives the module of the running executable, which is where the resource object
    // is linked in. Every load in these tests goes through this handle.
    return GetModuleHandleW(nullptr);
}

// Returns TRUE for WM_INITDIALOG so that the dialog manager sets the first focus itself, and FALSE
// for the rest so that default handling applies. It changes no control, so the tests see the state
// that the template gives.
INT_PTR CALLBACK NullDialogProc(HWND, UINT message, WPARAM, LPARAM)
{
    return message == WM_INITDIALOG ? TRUE : FALSE;
}

// Owns a modeless, hidden dialog made from one template.
struct Dialog
{
    // CreateDialogParamW shows the window at once if the template has WS_VISIBLE, so the dialog
    // stays hidden through the template's styles and not through anything done here. A template
    // that cannot be created, for instance because a control's class is not registered, leaves
    // window null.
    explicit Dialog(int templateId)
        : window(CreateDialogParamW(Module(), MAKEINTRESOURCEW(templateId), nullptr, NullDialogProc, 0))
    {}
    ~Dialog()
    {
        if (window)
            DestroyWindow(window);
    }
    // A copy would hold the same handle and destroy the window a second time, so each dialog has
    // exactly one owner.
    Dialog(const Dialog&) = delete;
    Dialog& operator=(const Dialog&) = delete;
    // Null when creation failed. The tests assert on it before they look up controls.
    HWND window;
};

std::wstring ClassOf(HWND window)
{
    // Zeroed so that a failed call yields an empty string, which matches no expected class. The
    // longest class name in the table, msctls_progress32, has 17 characters and fits easily.
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return name;
}

// What the code of a dialog relies on for one control.
enum : unsigned
{
    // Bits that can be combined. A bit left out is a demand too: 0 means that the control must be
    // both visible and enabled in the template.
    Hidden = 1,
    Disabled = 2
};
struct ControlNeed
{
    // Passed to GetDlgItem, and also collected into the set of ids that the template may contain.
    int id;
    const wchar_t* windowClass;  // as GetClassNameW reports it
    unsigned flags;
};

struct TemplatePair
{
    // Used in failure messages alone, to tell which of the pairs went wrong.
    const char* name;
    int ltr;
    int rtl;
    // Has to be complete. The template test compares ids in both directions, so a control added to
    // a template fails the test until it is listed here, and a control removed from a template
    // fails until it is dropped here.
    std::vector<ControlNeed> controls;
};

const std::vector<TemplatePair>& Templates()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid for callers that hold elements of it.
    static const std::vector<TemplatePair> pairs = {
        {"main window",
         IDD_MAIN_WINDOW,
         IDD_MAIN_WINDOW_RTL,
         {{IDC_MAIN_SEARCH_LABEL, L"Static", Hidden},
          {IDC_MAIN_SEARCH_TEXT, L"Edit", 0},
          {IDC_MAIN_LIST, L"SysListView32", 0},
          {IDC_MAIN_HELP, L"Button", 0},
          {IDC_MAIN_NEW_ENTRY, L"Button", Disabled},
          {IDC_MAIN_NEW_GROUP, L"Button", Disabled},
          {IDC_MAIN_EDIT, L"Button", Disabled},
          {IDC_MAIN_DELETE, L"Button", Disabled},
          {IDC_MAIN_COPY_TO_PERSONAL, L"Button", 0},
          {IDC_MAIN_BOOK_MENU, L"Button", 0},
          {IDC_MAIN_COUNT, L"Static", 0}}},
        {"About box",
         IDD_ABOUT,
         IDD_ABOUT_RTL,
         {{IDC_ABOUT_PICTURE, L"Static", 0},
          {IDC_ABOUT_NAME, L"Static", 0},
          {IDC_ABOUT_VERSION, L"Static", 0},
          {IDC_ABOUT_RIGHTS, L"Static", 0},
          {IDC_ABOUT_TRADEMARK, L"Static", 0},
          {IDOK, L"Button", 0}}},
        {"import and export",
         IDD_IMPORT_EXPORT,
         IDD_IMPORT_EXPORT_RTL,
         {{IDC_IMPEXP_FILE_LABEL, L"Static", 0},
          {IDC_IMPEXP_FILE, L"Edit", 0},
          {IDC_IMPEXP_BROWSE, L"Button", 0},
          {IDC_IMPEXP_RECORD_DELIM_LABEL, L"Static", 0},
          {IDC_IMPEXP_RECORD_DELIM, L"ComboBox", 0},
          {IDC_IMPEXP_RECORD_DELIM_CUSTOM, L"Edit", Hidden},
          {IDC_IMPEXP_FIELD_DELIM_LABEL, L"Static", 0},
          {IDC_IMPEXP_FIELD_DELIM, L"ComboBox", 0},
          {IDC_IMPEXP_FIELD_DELIM_CUSTOM, L"Edit", Hidden},
          {IDC_IMPEXP_FIELDS_LABEL, L"Static", 0},
          {IDC_IMPEXP_FIELDS, L"ListBox", 0},
          {IDC_IMPEXP_MOVE_UP, L"Button", 0},
          {IDC_IMPEXP_MOVE_DOWN, L"Button", 0},
          {IDC_IMPEXP_UTF8, L"Button", 0},
          {IDC_IMPEXP_OPTION, L"Button", 0},
          {IDOK, L"Button", 0},
          {IDCANCEL, L"Button", 0},
          {IDC_IMPEXP_HELP, L"Button", 0}}},
        {"busy indicator with text",
         IDD_BUSY_WITH_TEXT,
         IDD_BUSY_WITH_TEXT_RTL,
         {{IDC_BUSY_TEXT, L"Static", 0}, {IDC_BUSY_PROGRESS, L"msctls_progress32", 0}}},
        {"busy indicator", IDD_BUSY, IDD_BUSY_RTL, {{IDC_BUSY_PROGRESS, L"msctls_progress32", 0}}},
        {"entry editor",
         IDD_ENTRY_EDITOR,
         IDD_ENTRY_EDITOR_RTL,
         {{IDC_ENTRY_NAME_LABEL, L"Static", 0},
          {IDC_ENTRY_NAME, L"Edit", 0},
          {IDC_ENTRY_FAX_LABEL, L"Static", 0},
          {IDC_ENTRY_FAX, L"Edit", 0},
          {IDC_ENTRY_ORGANIZATION_LABEL, L"Static", 0},
          {IDC_ENTRY_ORGANIZATION, L"Edit", 0},
          {IDC_ENTRY_PHONE_LABEL, L"Static", 0},
          {IDC_ENTRY_PHONE, L"Edit", 0},
          {IDC_ENTRY_EMAIL_LABEL, L"Static", 0},
          {IDC_ENTRY_EMAIL, L"Edit", 0},
          {IDC_ENTRY_MAILBOX_LABEL, L"Static", 0},
          {IDC_ENTRY_MAILBOX, L"Edit", 0},
          {IDC_ENTRY_COPY_TO_PERSONAL, L"Button", Hidden},
          {IDC_ENTRY_HELP, L"Button", 0},
          {IDC_ENTRY_PREVIOUS, L"Button", 0},
          {IDC_ENTRY_NEXT, L"Button", 0},
          {IDOK, L"Button", 0},
          {IDCANCEL, L"Button", 0}}},
        {"message dialog",
         IDD_MESSAGE,
         IDD_MESSAGE_RTL,
         {{IDC_MSG_ICON, L"Static", 0}, {IDC_MSG_TEXT, L"Static", 0}, {IDC_MSG_BUTTON, L"Button", 0}}},
        {"group editor",
         IDD_GROUP_EDITOR,
         IDD_GROUP_EDITOR_RTL,
         {{IDC_GROUP_NAME_LABEL, L"Static", 0},
          {IDC_GROUP_NAME, L"Edit", 0},
          {IDC_GROUP_MEMBERS, L"SysListView32", 0},
          {IDC_GROUP_ADD, L"Button", 0},
          {IDC_GROUP_REMOVE, L"Button", 0},
          {IDC_GROUP_HELP, L"Button", 0},
          {IDOK, L"Button", 0},
          {IDCANCEL, L"Button", 0}}},
        {"add members",
         IDD_ADD_MEMBERS,
         IDD_ADD_MEMBERS_RTL,
         {{IDC_ADDMEMBERS_SEARCH_TEXT, L"Edit", 0},
          {IDC_ADDMEMBERS_ENTRIES, L"SysListView32", 0},
          {IDC_ADDMEMBERS_ADD, L"Button", 0},
          {IDC_ADDMEMBERS_MEMBERS, L"SysListView32", 0},
          {IDC_ADDMEMBERS_REMOVE, L"Button", 0},
          {IDC_ADDMEMBERS_HELP, L"Button", 0},
          {IDOK, L"Button", 0},
          {IDCANCEL, L"Button", 0}}},
        {"entry editor warning",
         IDD_ENTRY_WARNING,
         IDD_ENTRY_WARNING_RTL,
         {{IDC_WARN_ICON, L"Static", 0}, {IDC_WARN_TEXT, L"Edit", 0}, {IDCANCEL, L"Button", 0}}},
        {"conversion prompt",
         IDD_CONVERT_PROMPT,
         IDD_CONVERT_PROMPT_RTL,
         {{IDYES, L"Button", 0},
          {IDNO, L"Button", 0},
          {IDC_CONVERT_HELP, L"Button", 0},
          {IDC_CONVERT_PICTURE, L"Static", Hidden},
          {IDC_CONVERT_MESSAGE, L"Static", 0},
          {IDC_CONVERT_NOTE, L"Static", 0}}},
        {"duplicates",
         IDD_DUPLICATES,
         IDD_DUPLICATES_RTL,
         {{IDC_DUP_SUMMARY, L"Static", 0},        {IDC_DUP_GROUPS, L"SysListView32", 0},
          {IDC_DUP_ENTRIES_LABEL, L"Static", 0},  {IDC_DUP_ENTRIES, L"SysListView32", 0},
          {IDC_DUP_KEEP_LABEL, L"Static", 0},     {IDC_DUP_NAME_LABEL, L"Static", 0},
          {IDC_DUP_NAME, L"ComboBox", 0},         {IDC_DUP_FAX_LABEL, L"Static", 0},
          {IDC_DUP_FAX, L"ComboBox", 0},          {IDC_DUP_ORGANIZATION_LABEL, L"Static", 0},
          {IDC_DUP_ORGANIZATION, L"ComboBox", 0}, {IDC_DUP_PHONE_LABEL, L"Static", 0},
          {IDC_DUP_PHONE, L"ComboBox", 0},        {IDC_DUP_EMAIL_LABEL, L"Static", 0},
          {IDC_DUP_EMAIL, L"ComboBox", 0},        {IDC_DUP_MAILBOX_LABEL, L"Static", 0},
          {IDC_DUP_MAILBOX, L"ComboBox", 0},      {IDC_DUP_REGION_LABEL, L"Static", 0},
          {IDC_DUP_REGION, L"ComboBox", 0},       {IDC_DUP_MERGE, L"Button", 0},
          {IDC_DUP_HELP, L"Button", 0},           {IDCANCEL, L"Button", 0}}},
    };
    return pairs;
}

std::set<int> ChildIds(HWND dialog)
{
    // A set, so several controls that share an id, such as labels with -1, count once. Comparing
    // two such sets shows which ids exist but not how many controls carry each.
    std::set<int> ids;
    // Walks the direct children in sibling order. Windows nested inside a control, such as the
    // edit within a combo box, are not reached and need no entry in the table.
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        ids.insert(GetDlgCtrlID(child));
    return ids;
}

// Client rectangle of a control in the dialog's client coordinates, mirrored layouts included.
RECT PlaceOf(HWND dialog, int id)
{
    RECT r{};
    // Gives screen coordinates, which is why the next step maps from the null window, meaning the
    // screen.
    GetWindowRect(GetDlgItem(dialog, id), &r);
    // Mapping both corners in one call with a count of 2 lets the system treat them as a rectangle
    // when the target is mirrored. In a mirrored dialog x runs from the right edge towards the
    // left, so left becomes the distance from the leading edge in both layouts. The swap that
    // follows keeps left <= right if the corners come back crossed.
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    if (r.left > r.right)
        std::swap(r.left, r.right);
    return r;
}

class ResourcesTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // List views and progress bars are window classes of the common controls library. They
        // must be registered before the first dialog is made, because a dialog template with an
        // unknown control class fails to create. The fixture does it once for the whole suite.
        INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_LISTVIEW_CLASSES | ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES};
        InitCommonControlsEx(&icc);
    }
};

TEST_F(ResourcesTest, EveryTemplateAndItsTwinCreateTheDialogWithEveryControl)
{
    // One pass makes both dialogs of a pair and destroys them at the end of the pass. A failed
    // ASSERT leaves the whole test, so later pairs are not examined; a failed EXPECT is recorded
    // and the loop goes on.
    for (const TemplatePair& pair : Templates()) {
        Dialog ltr(pair.ltr);
        Dialog rtl(pair.rtl);
        ASSERT_NE(ltr.window, nullptr) << pair.name << " template " << pair.ltr << " does not create";
        ASSERT_NE(rtl.window, nullptr) << pair.name << " twin " << pair.rtl << " does not create";

        EXPECT_FALSE(GetWindowLongPtrW(ltr.window, GWL_EXSTYLE) & WS_EX_LAYOUTRTL) << pair.name;
        EXPECT_TRUE(GetWindowLongPtrW(rtl.window, GWL_EXSTYLE) & WS_EX_LAYOUTRTL) << pair.name;
        // Dialogs are shown by their code (modal dialogs by the dialog manager): no template is visible
        // on creation, so that initialisation happens before the user sees anything.
        EXPECT_FALSE(IsWindowVisible(ltr.window)) << pair.name;

        for (HWND dialog : {ltr.window, rtl.window}) {
            // Serves the failure message, to tell the twin from the left-to-right template when a
            // control is missing.
            const bool mirrored = dialog == rtl.window;
            for (const ControlNeed& need : pair.controls) {
                HWND control = GetDlgItem(dialog, need.id);
                ASSERT_NE(control, nullptr) << pair.name << (mirrored ? " twin" : "") << ": control " << need.id;
                EXPECT_EQ(ClassOf(control), need.windowClass) << pair.name << ": control " << need.id;
                // The style bits are read directly because IsWindowVisible also asks whether the
                // parent is visible. With the dialog hidden it would report every control as
                // hidden, whatever the template says.
                const LONG_PTR style = GetWindowLongPtrW(control, GWL_STYLE);
                // Compares two booleans, so it fails both when a control that should be hidden is
                // visible and when one that should be visible is hidden. The enabled state below
                // is compared in the same way.
                EXPECT_EQ((style & WS_VISIBLE) == 0, (need.flags & Hidden) != 0)
                    << pair.name << ": visibility of control " << need.id;
                EXPECT_EQ((style & WS_DISABLED) != 0, (need.flags & Disabled) != 0)
                    << pair.name << ": enabled state of control " << need.id;
            }
        }

        // The twin carries the same controls, no more, no fewer, and the same client size.
        EXPECT_EQ(ChildIds(ltr.window), ChildIds(rtl.window)) << pair.name;
        std::set<int> needed;
        for (const ControlNeed& need : pair.controls)
            needed.insert(need.id);
        std::set<int> present = ChildIds(ltr.window);
        // Controls with id -1 cannot be told apart by id, so the table does not list them. They
        // are taken out before the comparison; erasing an id that is not there does nothing.
        present.erase(-1);
        EXPECT_EQ(present, needed) << pair.name << ": a control the code does not know";
        // A client rectangle starts at 0,0, so right and bottom are the width and height.
        RECT a{}, b{};
        GetClientRect(ltr.window, &a);
        GetClientRect(rtl.window, &b);
        EXPECT_EQ(a.right, b.right) << pair.name;
        EXPECT_EQ(a.bottom, b.bottom) << pair.name;
    }
}

TEST_F(ResourcesTest, MirroredTwinPutsControlsOnTheOtherSide)
{
    // In the right-to-left twin the search field's leading edge is at the right of the window: its
    // distance from the right edge equals the left-to-right template's distance from the left edge.
    Dialog ltr(IDD_MAIN_WINDOW);
    Dialog rtl(IDD_MAIN_WINDOW_RTL);
    ASSERT_TRUE(ltr.window && rtl.window);
    RECT client{};
    GetClientRect(ltr.window, &client);
    RECT l{}, r{};
    // Screen coordinates are used on purpose here. They are not mirrored, so left and right mean
    // the same thing for both dialogs.
    GetWindowRect(GetDlgItem(ltr.window, IDC_MAIN_SEARCH_TEXT), &l);
    GetWindowRect(GetDlgItem(rtl.window, IDC_MAIN_SEARCH_TEXT), &r);
    RECT lw{}, rw{};
    GetWindowRect(ltr.window, &lw);
    GetWindowRect(rtl.window, &rw);
    // For example, with both windows spanning 100 to 500, a field that starts at 110 has a
    // distance of 10, and its twin must end at 490. Measuring from each window's own edge makes
    // the result independent of where the system placed the two windows.
    EXPECT_EQ(l.left - lw.left, rw.right - r.right);
}

TEST_F(ResourcesTest, GroupEditorTwinExchangesAddAndRemove)
{
    Dialog ltr(IDD_GROUP_EDITOR);
    Dialog rtl(IDD_GROUP_EDITOR_RTL);
    ASSERT_TRUE(ltr.window && rtl.window);
    // Left to right: add at the leading edge, remove after it. The twin exchanges their template places.
    EXPECT_LT(PlaceOf(ltr.window, IDC_GROUP_ADD).left, PlaceOf(ltr.window, IDC_GROUP_REMOVE).left);
    // PlaceOf measures from the leading edge in both layouts, so plain mirroring would give each
    // button the same left value in the twin. Equality with the other button's value proves that
    // the places were exchanged as well. On the screen, Add therefore stands to the left of Remove
    // in both languages' layouts.
    EXPECT_EQ(PlaceOf(rtl.window, IDC_GROUP_ADD).left, PlaceOf(ltr.window, IDC_GROUP_REMOVE).left);
    EXPECT_EQ(PlaceOf(rtl.window, IDC_GROUP_REMOVE).left, PlaceOf(ltr.window, IDC_GROUP_ADD).left);
}

TEST_F(ResourcesTest, ListsAndFieldListHaveTheStylesTheirCodeNeeds)
{
    Dialog main(IDD_MAIN_WINDOW);
    ASSERT_NE(main.window, nullptr);
    const LONG_PTR list = GetWindowLongPtrW(GetDlgItem(main.window, IDC_MAIN_LIST), GWL_STYLE);
    // The view type is a number held in a two-bit field and not a flag of its own, so it has to be
    // masked out and compared as a whole.
    EXPECT_EQ(list & LVS_TYPEMASK, LVS_REPORT);
    EXPECT_TRUE(list & LVS_SHOWSELALWAYS);
    EXPECT_FALSE(list & LVS_SINGLESEL) << "the main list allows several selected rows";
    EXPECT_TRUE(GetWindowLongPtrW(main.window, GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
    // The main window can be resized, minimised and maximised.
    const LONG_PTR frame = GetWindowLongPtrW(main.window, GWL_STYLE);
    // Comparing the masked value with the full mask requires all three bits; a plain truth test
    // would pass with any one of them.
    EXPECT_EQ(frame & (WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX),
              WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX);

    Dialog exchange(IDD_IMPORT_EXPORT);
    ASSERT_NE(exchange.window, nullptr);
    const LONG_PTR fields = GetWindowLongPtrW(GetDlgItem(exchange.window, IDC_IMPEXP_FIELDS), GWL_STYLE);
    // The mask keeps the low nine bits, where the list box styles from LBS_NOTIFY to
    // LBS_NOINTEGRALHEIGHT lie. The styles named must be set, and the others in that range, such
    // as variable-height drawing or suppressed redraw, must be clear. LBS_SORT is taken out here
    // because the next check covers it.
    EXPECT_EQ(fields & 0x1FF & ~LBS_SORT, LBS_NOTIFY | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_NOINTEGRALHEIGHT);
    // LBS_EXTENDEDSEL lies above the nine bits masked before, so it needs its own check. A sorting
    // list box would place added strings by their text, which does not go with buttons that move a
    // row up or down.
    EXPECT_FALSE(fields & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL | LBS_SORT));
    // The custom delimiter edits stand inside the dialog, beside their lists, where the user can type.
    RECT client{};
    GetClientRect(exchange.window, &client);
    for (int id : {IDC_IMPEXP_RECORD_DELIM_CUSTOM, IDC_IMPEXP_FIELD_DELIM_CUSTOM}) {
        RECT r = PlaceOf(exchange.window, id);
        EXPECT_LE(r.right, client.right) << id;
        // The right edge of a rectangle is exclusive, so "greater than right - 1" allows the edit
        // to touch its combo box but not to overlap it. With a combo box ending at 200, a left
        // edge of 200 passes and 199 fails.
        EXPECT_GT(r.left, PlaceOf(exchange.window, id == IDC_IMPEXP_RECORD_DELIM_CUSTOM ? IDC_IMPEXP_RECORD_DELIM
                                                                                        : IDC_IMPEXP_FIELD_DELIM)
                                  .right -
                              1)
            << id;
    }

    // The message dialog answers no Cancel: Escape must not find a button to press.
    Dialog message(IDD_MESSAGE);
    ASSERT_NE(message.window, nullptr);
    EXPECT_EQ(GetDlgItem(message.window, IDCANCEL), nullptr);
    // DM_GETDEFID returns the default button's id in the low word and DC_HASDEFID in the high
    // word, so one comparison proves both that a default exists and which button Enter presses.
    EXPECT_EQ(SendMessageW(message.window, DM_GETDEFID, 0, 0), MAKELRESULT(IDC_MSG_BUTTON, DC_HASDEFID));
}

// ---------------------------------------------------------------------------------------------------
// Bitmaps.

struct BitmapNeed
{
    // The id of the 96 dpi image. EveryResolution adds a step to it for the larger ones.
    int id;
    int width;
    int height;
    bool keyed;  // drawn with RGB(0,128,0) as the transparent colour
};

// Sizes at 96 dpi. Each row also stands for its larger versions, so a new row needs those
// resources too, or the load test fails on the missing ids.
const BitmapNeed kBitmaps[] = {
    {IDB_HELP, 16, 16, true},
    {IDB_NEW_ENTRY, 16, 16, true},
    {IDB_NEW_ENTRY_DISABLED, 16, 16, true},
    {IDB_NEW_GROUP, 16, 16, true},
    {IDB_NEW_GROUP_DISABLED, 16, 16, true},
    {IDB_EDIT, 16, 16, true},
    {IDB_EDIT_DISABLED, 16, 16, true},
    {IDB_DELETE, 16, 16, true},
    {IDB_DELETE_DISABLED, 16, 16, true},
    {IDB_BOOK_MENU, 16, 16, true},
    {IDB_BOOK_MENU_DISABLED, 16, 16, true},
    {IDB_COPY_TO_PERSONAL, 16, 16, true},
    {IDB_COPY_TO_PERSONAL_DISABLED, 16, 16, true},
    {IDB_GROUP_ADD, 16, 16, true},
    {IDB_GROUP_ADD_DISABLED, 16, 16, true},
    {IDB_ADDMEMBERS_ADD, 16, 16, true},
    {IDB_ADDMEMBERS_ADD_DISABLED, 16, 16, true},
    {IDB_REMOVE_MEMBER, 16, 16, true},
    {IDB_REMOVE_MEMBER_DISABLED, 16, 16, true},
    {IDB_MOVE_UP, 16, 16, true},
    {IDB_MOVE_UP_DISABLED, 16, 16, true},
    {IDB_MOVE_DOWN, 16, 16, true},
    {IDB_MOVE_DOWN_DISABLED, 16, 16, true},
    {IDB_BROWSE, 16, 16, true},
    {IDB_BROWSE_DISABLED, 16, 16, true},
    {IDB_PREVIOUS_ENTRY, 14, 10, true},
    {IDB_NEXT_ENTRY, 14, 10, true},
    {IDB_CONVERT_PICTURE, 48, 48, true},
    {IDB_IMPEXP_HEADER, 32, 32, true},
    {IDB_IMPORT_HEADER, 32, 32, true},
    {IDB_EXPORT_HEADER, 32, 32, true},
    {IDB_CHECKBOX, 33, 11, false},
    {IDB_ABOUT_PICTURE, 496, 320, false},
};

// The pixels of a bitmap resource as 0x00RRGGBB, top row first.
struct Pixels
{
    // Stays 0, with rgb empty, when the bitmap could not be loaded.
    int width = 0;
    int height = 0;
    // The depth of the bitmap as loaded. The pixels in rgb have been converted and no longer show
    // it.
    int bitsPerPixel = 0;
    // Red is in bits 16 to 23 here, the reverse of the usual COLORREF order, so GetRValue on an
    // element gives blue and GetBValue gives red.
    std::vector<COLORREF> rgb;
    // No range check: x must be below width and y below height, so a test checks the size before
    // it asks for a pixel. In the 33 pixel wide check box strip, At(13, 8) reads element 8 * 33 +
    // 13 = 277.
    COLORREF At(int x, int y) const { return rgb[static_cast<size_t>(y) * width + x]; }
};

Pixels ReadBitmap(int id)
{
    Pixels out;
    // LR_CREATEDIBSECTION keeps the colour depth of the resource. Without it the image would be
    // converted to suit the display, and the reported bits per pixel would describe the screen.
    HBITMAP bitmap =
        static_cast<HBITMAP>(LoadImageW(Module(), MAKEINTRESOURCEW(id), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    if (!bitmap)
        return out;
    BITMAP info{};
    GetObjectW(bitmap, sizeof(info), &info);
    out.width = info.bmWidth;
    out.height = info.bmHeight;
    out.bitsPerPixel = info.bmBitsPixel;
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
    bi.bmiHeader.biWidth = out.width;
    // A negative height asks for rows from the top down; with a positive one the first row
    // returned would be the bottom one and At would read the picture upside down.
    bi.bmiHeader.biHeight = -out.height;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    // At 32 bits per pixel each row is already a multiple of four bytes, so there is no padding
    // and width * height elements are exactly enough.
    std::vector<DWORD> raw(static_cast<size_t>(out.width) * out.height);
    // GetDIBits needs a device context to work with; the screen's serves, and nothing is drawn on
    // it. The bitmap must not be selected into a context during the call, and here it is not.
    HDC dc = GetDC(nullptr);
    GetDIBits(dc, bitmap, 0, out.height, raw.data(), &bi, DIB_RGB_COLORS);
    ReleaseDC(nullptr, dc);
    DeleteObject(bitmap);
    // The top byte of a 32-bit BI_RGB pixel carries no colour, so it is cleared; otherwise a stray
    // value there would break the exact comparisons with colours.
    for (DWORD p : raw)
        out.rgb.push_back(p & 0xFFFFFF);  // BGRA in memory reads as 0x00RRGGBB
    return out;
}

// Red and blue are both zero, so the value is the same in either byte order.
constexpr COLORREF kTransparentRgb = 0x008000;  // RGB(0,128,0) as 0x00RRGGBB

// Each bitmap is also drawn for 120, 144 and 192 dpi (the About picture for 192 only), 1.25, 1.5 and 2 times
// its size, under its id plus the step of that resolution.
std::vector<BitmapNeed> EveryResolution()
{
    static constexpr struct
    {
        // Added to the 96 dpi id to get the id of the scaled image; 0 for the base image itself.
        int step;
        int eighths;  // the scale in eighths: 10 / 8 = 1.25
    } kScales[] = {{0, 8}, {IDB_AT_120, 10}, {IDB_AT_144, 12}, {IDB_AT_192, 16}};
    // Integer scaling rounded to the nearest pixel, halves upwards. At 10 eighths a length of 14
    // gives (140 + 4) / 8 = 18 and a length of 10 gives (100 + 4) / 8 = 13, where the exact values
    // are 17.5 and 12.5.
    const auto scaled = [](int length, int eighths) { return (length * eighths + 4) / 8; };
    std::vector<BitmapNeed> all;
    for (const auto& scale : kScales)
        for (const BitmapNeed& need : kBitmaps) {
            // The base picture and the one at twice the size remain, 496 x 320 and 992 x 640; the
            // two steps between are left out.
            if (need.id == IDB_ABOUT_PICTURE && scale.step != 0 && scale.step != IDB_AT_192)
                continue;
            // The check box strip holds three square cells of 11 pixels at 96 dpi.
            const int width =
                need.id == IDB_CHECKBOX ? 3 * scaled(11, scale.eighths) : scaled(need.width, scale.eighths);
            // The strip is scaled by cell so that its width stays divisible by three. At 120 dpi a
            // cell is (110 + 4) / 8 = 14 and the strip 42 wide, while scaling 33 as a whole would
            // give 41.
            all.push_back(BitmapNeed{need.id + scale.step, width, scaled(need.height, scale.eighths), need.keyed});
        }
    return all;
}

TEST_F(ResourcesTest, EveryBitmapLoadsWithItsSize)
{
    for (const BitmapNeed& need : EveryResolution()) {
        // The way the painters load them: LoadBitmapW from the program's own module.
        HBITMAP bitmap = LoadBitmapW(Module(), MAKEINTRESOURCEW(need.id));
        ASSERT_NE(bitmap, nullptr) << "bitmap " << need.id;
        BITMAP info{};
        ASSERT_TRUE(GetObjectW(bitmap, sizeof(info), &info)) << need.id;
        EXPECT_EQ(info.bmWidth, need.width) << "bitmap " << need.id;
        EXPECT_EQ(info.bmHeight, need.height) << "bitmap " << need.id;
        // LoadBitmapW hands over a new bitmap that the caller must delete; the loop would
        // otherwise keep one for every id.
        DeleteObject(bitmap);
    }
    // The About picture must load as a 256-colour image. ReadBitmap is used because LoadBitmapW
    // does not keep the depth of the resource.
    EXPECT_EQ(ReadBitmap(IDB_ABOUT_PICTURE).bitsPerPixel, 8);
}

TEST_F(ResourcesTest, KeyedBitmapsShowAGlyphOnATransparentGround)
{
    for (const BitmapNeed& need : EveryResolution()) {
        if (!need.keyed)
            continue;
        Pixels p = ReadBitmap(need.id);
        // Also stops the test when the load failed, since the size is then 0; reading the corner
        // of an empty image would run outside the vector.
        ASSERT_EQ(p.rgb.size(), static_cast<size_t>(need.width) * need.height) << need.id;
        size_t transparent = 0;
        for (COLORREF c : p.rgb)
            transparent += c == kTransparentRgb;
        // Corners are ground, so the button frame shows around the glyph; at least a fifth of the
        // pixels are drawn, so there is something to see.
        EXPECT_EQ(p.At(0, 0), kTransparentRgb) << "bitmap " << need.id << " top-left corner";
        EXPECT_GT(transparent, 0u) << need.id;
        // A 16 x 16 image has 256 pixels, and 256 / 5 is 51 in integers, so at least 51 pixels
        // must differ from the transparent colour.
        EXPECT_GE(p.rgb.size() - transparent, p.rgb.size() / 5) << "bitmap " << need.id << " is nearly empty";
    }
}

TEST_F(ResourcesTest, DisabledImagesAreGreyVersionsOfTheirButtons)
{
    // The pairs are compared at 96 dpi, since their ids are used without a resolution step.
    const std::pair<int, int> pairs[] = {
        {IDB_NEW_ENTRY, IDB_NEW_ENTRY_DISABLED},
        {IDB_NEW_GROUP, IDB_NEW_GROUP_DISABLED},
        {IDB_EDIT, IDB_EDIT_DISABLED},
        {IDB_DELETE, IDB_DELETE_DISABLED},
        {IDB_BOOK_MENU, IDB_BOOK_MENU_DISABLED},
        {IDB_COPY_TO_PERSONAL, IDB_COPY_TO_PERSONAL_DISABLED},
        {IDB_GROUP_ADD, IDB_GROUP_ADD_DISABLED},
        {IDB_ADDMEMBERS_ADD, IDB_ADDMEMBERS_ADD_DISABLED},
        {IDB_REMOVE_MEMBER, IDB_REMOVE_MEMBER_DISABLED},
        {IDB_MOVE_UP, IDB_MOVE_UP_DISABLED},
        {IDB_MOVE_DOWN, IDB_MOVE_DOWN_DISABLED},
        {IDB_BROWSE, IDB_BROWSE_DISABLED},
    };
    for (auto [normal, grey] : pairs) {
        Pixels n = ReadBitmap(normal);
        Pixels g = ReadBitmap(grey);
        // Equal sizes let one index address the same pixel in both images. Two failed loads would
        // pass here with size 0, but colourful then stays false and the check after the loop
        // reports them.
        ASSERT_EQ(n.rgb.size(), g.rgb.size()) << normal;
        bool colourful = false;
        for (size_t i = 0; i < n.rgb.size(); ++i) {
            // Same shape: transparent exactly where the normal image is.
            EXPECT_EQ(n.rgb[i] == kTransparentRgb, g.rgb[i] == kTransparentRgb) << normal << " pixel " << i;
            if (g.rgb[i] != kTransparentRgb) {
                // The macros look swapped because the pixels hold red in the high byte and blue in
                // the low one.
                const int r = GetBValue(g.rgb[i]), gg = GetGValue(g.rgb[i]), b = GetRValue(g.rgb[i]);
                EXPECT_TRUE(r == gg && gg == b) << grey << " pixel " << i << " is not grey";
                // One drawn pixel with unequal channels is enough to count the normal image as
                // coloured. The transparent ground is left out, as it is itself a green and would
                // make every image pass.
                colourful |=
                    !(GetRValue(n.rgb[i]) == GetGValue(n.rgb[i]) && GetGValue(n.rgb[i]) == GetBValue(n.rgb[i]));
            }
        }
        EXPECT_TRUE(colourful) << "normal image " << normal << " has no colour to tell it from the disabled one";
    }
}

TEST_F(ResourcesTest, CheckBoxBitmapHasUncheckedAndCheckedCells)
{
    Pixels p = ReadBitmap(IDB_CHECKBOX);
    ASSERT_EQ(p.width, 33);
    ASSERT_EQ(p.height, 11);
    // 33 / 3 = 11, so the cells start at x = 0, 11 and 22.
    const int cell = p.width / 3;
    // Counts pure black pixels in the inner 7 x 7 area of a cell, x and y from 2 to 8, so that the
    // border is not taken for a check mark. For cell 1 that is x from 13 to 19.
    auto inkIn = [&](int c) {
        int dark = 0;
        for (int y = 2; y < 9; ++y)
            for (int x = 2; x < 9; ++x)
                dark += p.At(c * cell + x, y) == 0x000000;
        return dark;
    };
    EXPECT_EQ(inkIn(0), 0) << "cell 0 is the unchecked box: empty inside";
    EXPECT_GE(inkIn(1), 7) << "cell 1 is the checked box: a black check mark";
    // The cells are copied, not masked: no pixel may carry the transparent colour.
    for (COLORREF c : p.rgb)
        EXPECT_NE(c, kTransparentRgb);
    // Each cell is a whole box: white interior corner next to its border.
    for (int c = 0; c < 2; ++c)
        EXPECT_EQ(p.At(c * cell + 2, 8), 0xFFFFFFu) << c;
}

// ---------------------------------------------------------------------------------------------------
// Icon, accelerators, book menu, manifest.

TEST_F(ResourcesTest, ProgramIconComesInTheSizesWindowsAsksFor)
{
    for (int size : {16, 24, 32, 48}) {
        HICON icon = static_cast<HICON>(LoadImageW(Module(), MAKEINTRESOURCEW(IDI_APP), IMAGE_ICON, size, size, 0));
        ASSERT_NE(icon, nullptr) << size;
        ICONINFO info{};
        ASSERT_TRUE(GetIconInfo(icon, &info));
        BITMAP bm{};
        // GetIconInfo returns no colour bitmap for a monochrome icon; its mask then holds both
        // halves one above the other. The width is right in either case, the height would not be,
        // so the width alone is compared.
        GetObjectW(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof(bm), &bm);
        EXPECT_EQ(bm.bmWidth, size);
        if (info.hbmColor)
            DeleteObject(info.hbmColor);
        // GetIconInfo creates copies of the bitmaps, which belong to the caller and are not freed
        // with the icon.
        DeleteObject(info.hbmMask);
        DestroyIcon(icon);
        // The resource holds an image of exactly this size (not one the system scaled).
        HRSRC group = FindResourceW(Module(), MAKEINTRESOURCEW(IDI_APP), MAKEINTRESOURCEW(14) /* RT_GROUP_ICON */);
        ASSERT_NE(group, nullptr);
        auto* dir = static_cast<BYTE*>(LockResource(LoadResource(Module(), group)));
        // LoadImageW stretches the nearest image when the wanted size is absent, so the check
        // above passes even then. The directory lookup returns the id of the best stored match,
        // and that image's own header tells its true size.
        const int id = LookupIconIdFromDirectoryEx(dir, TRUE, size, size, 0);
        HRSRC image = FindResourceW(Module(), MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(3) /* RT_ICON */);
        ASSERT_NE(image, nullptr);
        auto* header = static_cast<BITMAPINFOHEADER*>(LockResource(LoadResource(Module(), image)));
        // The height in an icon image's header counts colour and mask together, twice the visible
        // height, so the width is the field to compare. This needs the image stored as a bitmap
        // with such a header, not as PNG.
        EXPECT_EQ(header->biWidth, size);
    }
    // LoadIconW returns a shared icon, which must not be destroyed, so the handle is not kept.
    EXPECT_NE(LoadIconW(Module(), MAKEINTRESOURCEW(IDI_APP)), nullptr);
}

// Carries the command id from RecordCommand to the accelerator test, which sets it to 0 just
// before the keystroke.
int g_lastCommand = 0;

// Takes the place of NullDialogProc once the dialog exists. The low word of wParam is the command
// id; the high word tells where the command came from and is dropped.
INT_PTR CALLBACK RecordCommand(HWND, UINT message, WPARAM wParam, LPARAM)
{
    if (message == WM_COMMAND)
        g_lastCommand = LOWORD(wParam);
    return FALSE;
}

TEST_F(ResourcesTest, AcceleratorTableGivesTheMainWindowCommands)
{
    HACCEL table = LoadAcceleratorsW(Module(), MAKEINTRESOURCEW(IDR_ACCELERATORS));
    ASSERT_NE(table, nullptr);
    ACCEL entries[32] = {};
    // The buffer has room for 32 entries while 13 are expected, so surplus entries show up in the
    // count instead of being cut off.
    const int count = CopyAcceleratorTableW(table, entries, 32);
    struct Want
    {
        WORD key;
        // The modifier keys alone. FVIRTKEY is added in the comparison, since every entry needs
        // it.
        BYTE modifiers;
        WORD command;
    };
    const Want wanted[] = {
        {'N', FCONTROL, ID_BOOK_NEW},
        {'O', FCONTROL, ID_BOOK_OPEN},
        {'S', FCONTROL, ID_BOOK_SAVE_COPY},
        {'E', FCONTROL, ID_EDIT_SELECTED},
        {'D', FCONTROL, ID_DELETE_SELECTED},
        {'R', FCONTROL, ID_NEW_ENTRY},
        {'G', FCONTROL, ID_NEW_GROUP},
        {VK_F1, 0, ID_SHOW_HELP},
        {'F', FCONTROL, ID_FOCUS_SEARCH},
        {VK_F5, 0, ID_VIEW_REFRESH},
        {'P', FCONTROL, ID_BOOK_PRINT},
        {'Z', FCONTROL, ID_UNDO},
        {'Y', FCONTROL, ID_REDO},
    };
    // Together with the search below this pins down the whole table: 13 entries, and 13 different
    // pairs of key and command that must each be found, leave no room for another.
    ASSERT_EQ(count, static_cast<int>(std::size(wanted)));
    for (const Want& w : wanted) {
        bool found = false;
        for (int i = 0; i < count; ++i) {
            if (entries[i].key == w.key && entries[i].cmd == w.command) {
                found = true;
                // FVIRTKEY makes the entry match a key press by virtual-key code, and Ctrl, Shift
                // and Alt count only with it. The mask ignores other bits such as FNOINVERT, while
                // an extra Shift or Alt fails.
                EXPECT_EQ(entries[i].fVirt & (FVIRTKEY | FCONTROL | FSHIFT | FALT), FVIRTKEY | w.modifiers)
                    << "command " << w.command;
            }
        }
        EXPECT_TRUE(found) << "command " << w.command;
    }

    // Through the message loop's own call: Ctrl+E on the main dialog becomes its edit command.
    Dialog main(IDD_MAIN_WINDOW);
    ASSERT_NE(main.window, nullptr);
    SetWindowLongPtrW(main.window, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(&RecordCommand));
    BYTE keys[256] = {};
    GetKeyboardState(keys);
    // TranslateAcceleratorW reads Ctrl from the thread's key state and not from the message, so
    // the state is set by hand. The high bit, 0x80, means that the key is down.
    keys[VK_CONTROL] = 0x80;
    SetKeyboardState(keys);
    MSG msg{main.window, WM_KEYDOWN, 'E', 1, 0, {}};
    g_lastCommand = 0;
    // The command is sent, not posted, so RecordCommand has run by the time the call returns and
    // no message loop is needed.
    EXPECT_TRUE(TranslateAcceleratorW(main.window, table, &msg));
    // Releases Ctrl again, before the result is checked, so that it does not seem held down to
    // later code on this thread.
    keys[VK_CONTROL] = 0;
    SetKeyboardState(keys);
    EXPECT_EQ(g_lastCommand, ID_EDIT_SELECTED);
    DestroyAcceleratorTable(table);
}

TEST_F(ResourcesTest, BookMenuListsTheBookCommandsInOrder)
{
    HMENU menu = LoadMenuW(Module(), MAKEINTRESOURCEW(IDR_BOOK_MENU));
    ASSERT_NE(menu, nullptr);
    // The commands sit in the first popup of the loaded menu. The popup belongs to that menu and
    // is destroyed with it, so it gets no call of its own.
    HMENU popup = GetSubMenu(menu, 0);
    ASSERT_NE(popup, nullptr);
    const UINT wanted[] = {ID_BOOK_NEW,    ID_BOOK_OPEN,   ID_BOOK_SAVE_COPY,
                           ID_BOOK_IMPORT, ID_BOOK_EXPORT, ID_BOOK_FIND_DUPLICATES,
                           ID_ABOUT};
    // Separators count as items, so the equal count also means that there are none between the
    // seven commands.
    ASSERT_EQ(GetMenuItemCount(popup), static_cast<int>(std::size(wanted)));
    for (int i = 0; i < GetMenuItemCount(popup); ++i)
        EXPECT_EQ(GetMenuItemID(popup, i), wanted[i]) << i;
    DestroyMenu(menu);
}

TEST_F(ResourcesTest, ManifestGivesCommonControlsSix)
{
    // Resource 1 is applied by the loader to this executable as to the editor: the common controls in
    // use come from the side-by-side version 6 assembly, not from the system folder's version 5.
    // (Wine's version 6 library reports 5.81 from DllGetVersion, so its file is what tells.)
    HMODULE comctl = GetModuleHandleW(L"comctl32.dll");
    ASSERT_NE(comctl, nullptr);
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(comctl, path, MAX_PATH);
    // Lowered because the case of a module path can vary, while the search below is exact.
    std::wstring lower(path);
    for (wchar_t& c : lower)
        c = towlower(c);
    EXPECT_NE(lower.find(L"microsoft.windows.common-controls_6595b64144ccf1df_6."), std::wstring::npos)
        << "comctl32 loaded from " << std::string(lower.begin(), lower.end());

    // Resource 2 makes an activation context that the wrappers can activate around their calls.
    ACTCTXW ctx{sizeof(ctx)};
    // Without these flags the module handle and the resource name would be ignored. With them, the
    // manifest is read from this executable's own resource.
    ctx.dwFlags = ACTCTX_FLAG_HMODULE_VALID | ACTCTX_FLAG_RESOURCE_NAME_VALID;
    ctx.hModule = Module();
    ctx.lpResourceName = MAKEINTRESOURCEW(IDR_MANIFEST_ACTCTX);
    HANDLE handle = CreateActCtxW(&ctx);
    // Failure is reported as INVALID_HANDLE_VALUE and not as null, so a null test would miss it.
    ASSERT_NE(handle, INVALID_HANDLE_VALUE) << GetLastError();
    ULONG_PTR cookie = 0;
    ASSERT_TRUE(ActivateActCtx(handle, &cookie));
    Dialog inside(IDD_MAIN_WINDOW);
    EXPECT_NE(inside.window, nullptr);
    // The cookie names the activation to undo; activations form a stack per thread, so each must
    // be ended on the thread that began it. The handle is released after that.
    DeactivateActCtx(0, cookie);
    ReleaseActCtx(handle);
}

}  // namespace
