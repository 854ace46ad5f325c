// What the main list shows besides its rows: the count below it, the text of an empty list, and the optional
// columns chosen from the header's menu and remembered.
#include "MainWindowFixture.h"

namespace {

using namespace mainwndtest;

// Handles the waiting messages before it reads the label, so that a count brought up to date by a
// posted message is not read too early.
std::wstring CountText(const MainWindow& main)
{
    pbtest::PumpMessages(main.window);
    return pbtest::WindowText(main.Item(IDC_MAIN_COUNT));
}

// Builds the expected label from the resource the program's texts come from, so the tests hold
// whatever its wording. The number of rows shown goes first, the book's total second.
std::wstring Count(int shown, int total)
{
    CPString text;
    text.Format(TextResourceLoader::LoadStringW(TextId::MainRowCount).GetString(), shown, total);
    return text.GetString();
}

// The answer the window gives the list for a custom-draw stage.
LRESULT CustomDrawAnswer(const MainWindow& main, DWORD stage)
{
    NMLVCUSTOMDRAW draw{};
    draw.nmcd.hdr.hwndFrom = main.List();
    draw.nmcd.hdr.idFrom = IDC_MAIN_LIST;
    draw.nmcd.hdr.code = NM_CUSTOMDRAW;
    draw.nmcd.dwDrawStage = stage;
    draw.nmcd.hdc = GetDC(main.List());
    // A dialog procedure hands back a notification's answer in DWLP_MSGRESULT, not as the result
    // of SendMessageW. The slot is set to -1 first because CDRF_DODEFAULT is 0: without that, a
    // slot nobody wrote to could pass for that answer.
    SetWindowLongPtrW(main.window, DWLP_MSGRESULT, -1);
    SendMessageW(main.window, WM_NOTIFY, IDC_MAIN_LIST, reinterpret_cast<LPARAM>(&draw));
    ReleaseDC(main.List(), draw.nmcd.hdc);
    return GetWindowLongPtrW(main.window, DWLP_MSGRESULT);
}

// Pixels of the list's client area below its header in the grey of disabled text, as painted now.
int GreyPixels(const MainWindow& main)
{
    HWND list = main.List();
    // RDW_UPDATENOW has the list painted before the call returns, so the pixels read below belong
    // to its present contents.
    RedrawWindow(list, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    RECT client{}, header{};
    GetClientRect(list, &client);
    GetWindowRect(ListView_GetHeader(list), &header);
    const COLORREF grey = GetSysColor(COLOR_GRAYTEXT);
    HDC dc = GetDC(list);
    int count = 0;
    // The header's rectangle is in screen coordinates, so only its height is used; the scan begins
    // just under it. Only exact matches count, and pixels blended by font smoothing are missed,
    // which is why the tests ask for more than 20 grey pixels and not for a certain number.
    for (int y = header.bottom - header.top; y < client.bottom; y += 1)
        for (int x = 0; x < client.right; x += 1)
            count += GetPixel(dc, x, y) == grey ? 1 : 0;
    ReleaseDC(list, dc);
    return count;
}

TEST(MainWindowView, TheCountFollowsTheSearchAndTheBookAndAnEmptyListSaysWhy)
{
    // 30 entries and 2 groups: the count takes in both kinds, hence 32 below.
    const std::wstring path = MakeBook(TestFolder() + L"book.xpb", true, 30, 2);
    MainWindow main;
    ASSERT_TRUE(main.Open());
    EXPECT_EQ(CountText(main), L"") << "no book, no count";
    ASSERT_TRUE(main.dialog.OpenBook(path.c_str()));
    EXPECT_EQ(CountText(main), Count(32, 32));

    main.Type(L"Fisch");
    // The number of matches is taken from the list itself. The two assertions keep it strictly
    // between 0 and 32, since a search that found nothing or everything would not tell the shown
    // number from the total.
    const int found = main.Rows();
    ASSERT_GT(found, 0);
    ASSERT_LT(found, 32);
    EXPECT_EQ(CountText(main), Count(found, 32));
    EXPECT_EQ(CustomDrawAnswer(main, CDDS_PREPAINT), CDRF_DODEFAULT) << "a list with rows is left alone";
    EXPECT_EQ(GreyPixels(main), 0);

    // Deleting a found row during the search: the book's total goes down with it.
    main.Select({0});
    // The answer to the confirmation has to be waiting before the command is sent: SendMessageW
    // does not return until the deletion, with its modal box, is over.
    pbtest::Modal().Expect(IDOK);
    SendMessageW(main.window, WM_COMMAND, ID_DELETE_SELECTED, 0);
    EXPECT_EQ(main.Rows(), found - 1);
    EXPECT_EQ(CountText(main), Count(found - 1, 31));

    main.Type(L"Nobody here");
    EXPECT_EQ(main.Rows(), 0);
    EXPECT_EQ(CountText(main), Count(0, 31));
    // With this answer the list sends a further notification after it has painted itself, which is
    // when a text can be drawn over the empty area.
    EXPECT_EQ(CustomDrawAnswer(main, CDDS_PREPAINT), CDRF_NOTIFYPOSTPAINT);
    EXPECT_GT(GreyPixels(main), 20) << "the empty list says that nothing matches";

    SetWindowTextW(main.Item(IDC_MAIN_SEARCH_TEXT), L"");
    pbtest::PumpMessages(main.window);
    EXPECT_EQ(CountText(main), Count(31, 31));
    EXPECT_EQ(GreyPixels(main), 0);
}

TEST(MainWindowView, AnEmptyBookSaysSoAndNoBookSaysNothing)
{
    const std::wstring path = MakeBook(TestFolder() + L"empty.xpb", true, 0, 0);
    MainWindow main;
    ASSERT_TRUE(main.Open());
    // Zero rows alone must not bring up the text: here the list is just as empty as with the empty
    // book opened below, and only the open book makes the difference.
    EXPECT_EQ(CustomDrawAnswer(main, CDDS_PREPAINT), CDRF_DODEFAULT) << "no book: the list is not drawn over";
    EXPECT_EQ(GreyPixels(main), 0);
    ASSERT_TRUE(main.dialog.OpenBook(path.c_str()));
    EXPECT_EQ(CountText(main), Count(0, 0));
    EXPECT_GT(GreyPixels(main), 20);
}

// The optional columns' value, taken away before and after each test that changes it.
struct ColumnsSetting
{
    // Initialised before the constructor's body runs, so Clear can already use it there.
    std::wstring key = L"Software\\Pellam\\" + Text(TextId::MainWindowClassName);
    ColumnsSetting() { Clear(); }
    ~ColumnsSetting() { Clear(); }
    // The result is ignored on purpose: on a first run there is no value to delete. Only the value
    // goes; the key and its other values stay.
    void Clear() const { RegDeleteKeyValueW(HKEY_CURRENT_USER, key.c_str(), L"Columns"); }
    DWORD Read() const
    {
        // The start value shows through when nothing is stored. A missing value thus reads as
        // 0xDEAD and cannot be mistaken for a stored 0, which means that no optional column is
        // chosen.
        DWORD value = 0xDEAD, size = sizeof value;
        RegGetValueW(HKEY_CURRENT_USER, key.c_str(), L"Columns", RRF_RT_REG_DWORD, nullptr, &value, &size);
        return value;
    }
};

// Right-click on the header, the item with command chosen from its menu with the keyboard; returns the
// menu's items as "text" or "text (checked)".
std::vector<std::wstring> ChooseFromHeaderMenu(const MainWindow& main, int command)
{
    std::vector<std::wstring> items;
    // Runs while the menu is open, inside the SendMessageW below. The locals captured by reference
    // are therefore still alive, and items is complete by the time that call returns.
    pbtest::Modal().Expect([&](const pbtest::ModalWindow& w) {
        EXPECT_TRUE(w.popupMenu) << w.Describe();
        HMENU menu = reinterpret_cast<HMENU>(SendMessageW(w.window, MN_GETHMENU, 0, 0));
        int downs = 0;
        for (int i = 0; i < GetMenuItemCount(menu); ++i) {
            wchar_t text[100] = {};
            GetMenuStringW(menu, i, text, 100, MF_BYPOSITION);
            const bool checked = (GetMenuState(menu, i, MF_BYPOSITION) & MF_CHECKED) != 0;
            // The check marks are read before the choice is made, so the result shows what earlier
            // choices did; the effect of this one appears at the next call.
            items.push_back(std::wstring(text) + (checked ? L" (checked)" : L""));
            // In a freshly opened menu the first Down highlights the first item, so the item at
            // index i takes i + 1 presses: the third item, index 2, takes three. This counts on a
            // menu without separators, which the keyboard skips.
            if (downs == 0 && static_cast<int>(GetMenuItemID(menu, i)) == command)
                downs = i + 1;
        }
        if (downs == 0) {
            ADD_FAILURE() << "no item " << command;
            // The menu must be closed here too, or its modal loop would go on and the SendMessageW
            // below would not return.
            EndMenu();
            return;
        }
        // The keys are posted, not sent, so that the menu's own loop takes them in order once this
        // handler has returned.
        for (int k = 0; k < downs; ++k)
            PostMessageW(w.window, WM_KEYDOWN, VK_DOWN, 1);
        PostMessageW(w.window, WM_KEYDOWN, VK_RETURN, 1);
    });
    HWND header = ListView_GetHeader(main.List());
    RECT place{};
    GetWindowRect(header, &place);
    // WM_CONTEXTMENU carries screen coordinates, so the header's window rectangle is used as it
    // is; the offset puts the point inside the header.
    SendMessageW(main.window, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(header),
                 MAKELPARAM(place.left + 10, place.top + 5));
    pbtest::Modal().Verify();
    pbtest::PumpMessages(main.window);
    return items;
}

// Reads the titles by item index, the same numbering the tests use for cells.
std::vector<std::wstring> Headers(HWND list)
{
    std::vector<std::wstring> titles;
    HWND header = ListView_GetHeader(list);
    for (int i = 0; i < Header_GetItemCount(header); ++i) {
        wchar_t text[100] = {};
        HDITEMW item{};
        item.mask = HDI_TEXT;
        item.pszText = text;
        item.cchTextMax = 100;
        Header_GetItem(header, i, &item);
        titles.push_back(text);
    }
    return titles;
}

TEST(MainWindowView, OptionalColumnsComeFromTheHeadersMenuShowTheRecordsAndAreRemembered)
{
    // Declared before the windows so that it is destroyed after them: a value written as late as a
    // window's closing is removed as well.
    ColumnsSetting setting;
    const std::wstring path = MakeBook(TestFolder() + L"book.xpb", true, 12, 1);
    {
        // This window's block ends before the next window is created, so the second one can know
        // the columns only from the stored value.
        MainWindow main;
        ASSERT_TRUE(main.Open(path));
        const std::wstring organisation = Text(TextId::FieldOrganisation);
        const std::wstring phone = Text(TextId::FieldPhoneNumber);
        const std::wstring email = Text(TextId::FieldEmailAddress);

        // The e-mail column is chosen before the organisation, against the order in which both are
        // expected to appear.
        EXPECT_EQ(ChooseFromHeaderMenu(main, ID_COLUMN_EMAIL), (std::vector<std::wstring>{organisation, phone, email}));
        EXPECT_EQ(ChooseFromHeaderMenu(main, ID_COLUMN_ORGANIZATION),
                  (std::vector<std::wstring>{organisation, phone, email + L" (checked)"}));
        // Shown in a fixed order whatever the order chosen.
        EXPECT_EQ(
            Headers(main.List()),
            (std::vector<std::wstring>{Text(TextId::ColumnName), Text(TextId::ColumnFaxNumber), organisation, email}));
        EXPECT_EQ(setting.Read(),
                  static_cast<DWORD>(CPhoneBookDlg::ShowOrganization | CPhoneBookDlg::ShowEmailAddress));
        // Makes sure that row 0 is the record whose organisation and missing e-mail address are
        // checked next.
        ASSERT_EQ(main.Cell(0, 0), L"Adams, Alice");
        EXPECT_EQ(main.Cell(0, 2), L"Northwind Traders");
        EXPECT_EQ(main.Cell(0, 3), L"");
        // The columns fill the list: no horizontal scroll bar.
        EXPECT_FALSE(GetWindowLongPtrW(main.List(), GWL_STYLE) & WS_HSCROLL);

        // A click on the organisation's header sorts by it; the group row (no organisation) comes first.
        main.ClickHeader(2);
        EXPECT_EQ(main.Cell(0, 2), L"");
        EXPECT_EQ(main.Cell(1, 2), L"Atlas Engineering");
        EXPECT_EQ(main.Cell(main.Rows() - 1, 2), L"Northwind Traders");

        // The view model still reads a row's fields from its record, whichever columns show.
        main.dialog.GetPhonebook()->SelectRow(1);
        // CPhonebook::GetColumnText reads only the name and the fax number from the list; for an
        // organisation it looks up the record by those two texts. The new sort order must
        // therefore give row 1's own record.
        EXPECT_EQ(std::wstring(main.dialog.GetPhonebook()->GetOrganization(1)), L"Atlas Engineering");
        EXPECT_EQ(std::wstring(main.dialog.GetPhonebook()->GetEmailAddress(1)), L"");
    }
    {
        // The next window starts with them.
        MainWindow main;
        ASSERT_TRUE(main.Open(path));
        // The name and the fax number, plus the two remembered columns.
        EXPECT_EQ(main.dialog.GetList()->GetColumnCount(), 4);
        EXPECT_EQ(main.Cell(0, 2), L"Northwind Traders");
        // Choosing a checked item takes its column away again.
        ChooseFromHeaderMenu(main, ID_COLUMN_ORGANIZATION);
        ChooseFromHeaderMenu(main, ID_COLUMN_EMAIL);
        EXPECT_EQ(main.dialog.GetList()->GetColumnCount(), 2);
        // A 0 is really stored: a deleted value would read as 0xDEAD.
        EXPECT_EQ(setting.Read(), 0u);
    }
}

TEST(MainWindowView, OptionalColumnsStayAfterAnEditorAndShowANewEntrysRecord)
{
    ColumnsSetting setting;
    const std::wstring path = MakeBook(TestFolder() + L"book.xpb", true, 5, 0);
    MainWindow main;
    ASSERT_TRUE(main.Open(path));
    ChooseFromHeaderMenu(main, ID_COLUMN_PHONE);
    ChooseFromHeaderMenu(main, ID_COLUMN_EMAIL);
    ASSERT_EQ(main.dialog.GetList()->GetColumnCount(), 4);

    pbtest::Modal().Expect([](const pbtest::ModalWindow& w) {
        SetDlgItemTextW(w.window, IDC_ENTRY_NAME, L"Zoe Young");
        SetDlgItemTextW(w.window, IDC_ENTRY_FAX, L"+49 30 1234");
        SetDlgItemTextW(w.window, IDC_ENTRY_PHONE, L"+49 30 999");
        SetDlgItemTextW(w.window, IDC_ENTRY_EMAIL, L"zoe@example.org");
        pbtest::ClickButton(w.window, IDOK);
    });
    SendMessageW(main.window, WM_COMMAND, ID_NEW_ENTRY, 0);
    pbtest::PumpMessages(main.window);

    // CPhonebook::AttachPrimaryList cuts a list of any other width back to two columns, while
    // UsePrimaryList leaves the columns alone. The list must come back from the editor with all
    // four.
    EXPECT_EQ(main.dialog.GetList()->GetColumnCount(), 4);
    const std::vector<std::wstring> names = main.Names();
    const auto found = std::find(names.begin(), names.end(), L"Zoe Young");
    ASSERT_NE(found, names.end());
    // The new entry's row depends on the sort order, so it is searched for by name; the position
    // in Names is the row number. The assertion above keeps the end iterator from being turned
    // into a row.
    const int row = static_cast<int>(found - names.begin());
    EXPECT_EQ(main.Cell(row, 2), L"+49 30 999");
    EXPECT_EQ(main.Cell(row, 3), L"zoe@example.org");
    EXPECT_EQ(CountText(main), Count(6, 6));
}

TEST(MainWindowView, ANewGroupListsItsMembersInTheOrderTheyWereSelected)
{
    const std::wstring path = MakeBook(TestFolder() + L"book.xpb", true, 6, 0);
    MainWindow main;
    ASSERT_TRUE(main.Open(path));
    // The expected names are taken from the list itself, so the test does not depend on which
    // records the book holds.
    const std::vector<std::wstring> names = main.Names();
    // As Ctrl+clicks select them: the fifth row, then the second, then the fourth.
    for (int row : {4, 1, 3})
        ListView_SetItemState(main.List(), row, LVIS_SELECTED, LVIS_SELECTED);
    std::vector<std::wstring> members;
    pbtest::Modal().Expect([&](const pbtest::ModalWindow& w) {
        // Read while the dialog is open, since its list goes with it. Cancelling then leaves the
        // book without a new group.
        members = pbtest::ColumnTexts(GetDlgItem(w.window, IDC_GROUP_MEMBERS), 0);
        pbtest::ClickButton(w.window, IDCANCEL);
    });
    SendMessageW(main.window, WM_COMMAND, ID_NEW_GROUP, 0);
    // Walking the selected rows from top to bottom would give names[1], names[3], names[4]
    // instead. If the dialog never came up, members would still be empty and the comparison would
    // fail.
    EXPECT_EQ(members, (std::vector<std::wstring>{names[4], names[1], names[3]}));
}

}  // namespace
