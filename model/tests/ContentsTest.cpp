// The view model's contents: columns, refresh and fill, the fax character filter, group rows, reading
// cells and records, sorting, selection, copying rows, closing and converting books.
#include <windows.h>
#include <commctrl.h>
#include "HeldBookLock.h"
#include "ModelTestSupport.h"
#include "PbStoreLayout.h"
#include "TextIds.h"

using namespace modeltest;
using Strings = std::vector<std::wstring>;

namespace {

const std::vector<Entry> kPeople = {
    {L"miller", L"030 111", L"Acme", L"030 9", L"m@acme.example", L"7"},
    {L"Baker", L"040 222", L"Bakery", L"", L"", L""},
    {L"Adams", L"050 333", L"", L"", L"a@example.org", L"12"},
    {L"Carter", L"060 444", L"", L"", L"", L""},
};

class ContentsTest : public ModelTest
{};

TEST_F(ContentsTest, AttachingAListGivesItExactlyTheTwoColumnsHalfEach)
{
    // SetUp attached the main window's list, which had no columns.
    ASSERT_EQ(primary->GetColumnCount(), 2);
    EXPECT_EQ(HeaderText(PrimaryWindow(), 0), Text(TextId::ColumnName));
    EXPECT_EQ(HeaderText(PrimaryWindow(), 1), Text(TextId::ColumnFaxNumber));
    EXPECT_GT(ColumnWidth(PrimaryWindow(), 0), 20);
    EXPECT_EQ(ColumnWidth(PrimaryWindow(), 0), ColumnWidth(PrimaryWindow(), 1));

    // A list with a column of its own and rows: emptied, and left with exactly the two columns.
    LVCOLUMNW own{};
    own.mask = LVCF_TEXT | LVCF_WIDTH;
    own.pszText = const_cast<wchar_t*>(L"Own");
    own.cx = 40;
    SendMessageW(SecondaryWindow(), LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&own));
    secondary->InsertItem(5, false);
    model->AttachPrimaryList(secondary.get());
    EXPECT_EQ(model->GetRowCount(), 0);
    ASSERT_EQ(secondary->GetColumnCount(), 2);
    EXPECT_EQ(HeaderText(SecondaryWindow(), 0), Text(TextId::ColumnName));
    EXPECT_EQ(HeaderText(SecondaryWindow(), 1), Text(TextId::ColumnFaxNumber));
    EXPECT_EQ(model->GetCurrentList(), secondary.get());
}

TEST_F(ContentsTest, RefreshShowsEntriesAndGroupsSortedByNameWithTheFirstRowSelected)
{
    MakeBook(Path(L"book.xpb"), kPeople, {{L"Buyers", {L"miller", L"Adams"}}});

    EXPECT_EQ(ColumnTexts(PrimaryWindow(), 0), (Strings{L"Adams", L"Baker", L"[Buyers]", L"Carter", L"miller"}));
    EXPECT_EQ(ColumnTexts(PrimaryWindow(), 1), (Strings{L"050 333", L"040 222", L"", L"060 444", L"030 111"}));
    EXPECT_EQ(SelectedRows(PrimaryWindow()), (std::vector<int>{0}));
    EXPECT_EQ(model->GetSelectedRow(), 0);
    // The selected row is also the focused one: Down goes on from it.
    EXPECT_EQ(ListView_GetNextItem(PrimaryWindow(), -1, LVNI_FOCUSED), 0);
    EXPECT_EQ(model->GetResultList().size(), 5u);

    // Each row's param is its record's identifier.
    const std::vector<LPARAM> params = Params(PrimaryWindow());
    for (size_t row = 0; row < params.size(); ++row) {
        std::unique_ptr<PbeBuffer> record = model->GetDB().CreatePbe();
        ASSERT_EQ(model->LookupRecord(*record, static_cast<int>(row)), 0) << row;
        EXPECT_EQ(params[row], static_cast<LPARAM>(static_cast<int16_t>(record->GetId()))) << row;
    }

    // Without groups (the add-members dialog's refresh).
    model->Refresh(false);
    EXPECT_EQ(ColumnTexts(PrimaryWindow(), 0), (Strings{L"Adams", L"Baker", L"Carter", L"miller"}));
}

TEST_F(ContentsTest, TheSearchTextNarrowsTheRowsAndStaysWithTheViewModel)
{
    MakeBook(Path(L"book.xpb"), kPeople);
    model->SetSearchText(L"  car  ");
    model->Refresh(true);
    EXPECT_EQ(ColumnTexts(PrimaryWindow(), 0), (Strings{L"Carter"}));

    // Another list attached in the primary role (the add-members dialog) refreshes with the same text,
    // and so does the main window's list afterwards.
    model->AttachPrimaryList(secondary.get());
    model->Refresh(false);
    EXPECT_EQ(ColumnTexts(SecondaryWindow(), 0), (Strings{L"Carter"}));
    model->UsePrimaryList(primary.get());
    model->Refresh(true);
    EXPECT_EQ(ColumnTexts(PrimaryWindow(), 0), (Strings{L"Carter"}));

    // Nothing matches: the list is empty and nothing is selected.
    model->SetSearchText(L"zz");
    model->Refresh(true);
    EXPECT_EQ(model->GetRowCount(), 0);
    EXPECT_EQ(model->GetSelectedRow(), -1);

    model->SetSearchText(L"");
    model->Refresh(true);
    EXPECT_EQ(model->GetRowCount(), 4);
}

// A list the store could not read to its end says so: an empty or partial list is never passed off as
// the whole book.
TEST_F(ContentsTest, ARefreshTheStoreCannotFinishSaysSo)
{
    const std::wstring path = Path(L"book.xpb");
    MakeBook(path, {{L"Adams", L"1", L"", L"", L"", L""}, {L"Baker", L"2", L"", L"", L"", L""}});
    const auto held = ChangeAndHoldElsewhere(path);
    ExpectStoreMessage(Text(TextId::OpenFailedTitle), Text(TextId::StoreReasonInUse));
    model->Refresh(true);
    EXPECT_EQ(modal.Seen().size(), 1u);
}

TEST_F(ContentsTest, RefreshWithoutABookOrWithoutAListChangesNoRows)
{
    MakeBook(Path(L"book.xpb"), kPeople);
    model->GetDB().Close();
    model->Refresh(true);
    EXPECT_EQ(model->GetRowCount(), 4);
    EXPECT_TRUE(model->GetResultList().empty());

    CPhonebook listless(mainDialog);
    listless.GetDB().SetCurrentFormat(true);
    ASSERT_TRUE(listless.GetDB().Open(Path(L"book.xpb").c_str(), 0, false));
    listless.Refresh(true);
    EXPECT_TRUE(listless.GetResultList().empty());
    EXPECT_EQ(listless.GetRowCount(), 0);
}

TEST_F(ContentsTest, ARecordWithAFaxCharacterOutsideTheSetIsReadButGetsNoRow)
{
    MakeBook(Path(L"book.xpb"), {{L"Good", L"+49 (30) 12-34*5#6,7", L"", L"", L"", L""},
                                 {L"Letters", L"030 CALL ME", L"", L"", L"", L""},
                                 {L"Slash", L"030/1234", L"", L"", L"", L""},
                                 {L"Nofax", L"", L"", L"", L"", L""}});
    // "Nofax" was stored as a group record (no fax number), shown by name without brackets would need
    // AddRow; after a refresh the store hands it back bracketed.
    EXPECT_EQ(model->GetResultList().size(), 4u);
    EXPECT_EQ(ColumnTexts(PrimaryWindow(), 0), (Strings{L"Good", L"[Nofax]"}));

    // AddRow itself: an empty fax number passes.
    std::unique_ptr<PbeBuffer> record = model->GetDB().CreatePbe();
    record->SetName(L"Plain");
    EXPECT_EQ(model->AddRow(*record, false), 2);
    record->SetFaxNumber(L"12a");
    EXPECT_EQ(model->AddRow(*record, false), CPhonebook::kNoRow);
    EXPECT_EQ(model->GetRowCount(), 3);
}

TEST_F(ContentsTest, GroupRowsAndBracketedEntryNames)
{
    MakeBook(Path(L"book.xpb"), {{L"[Boss]", L"111", L"", L"", L"", L""}, {L"Smith", L"222", L"", L"", L"", L""}},
             {{L"Team", {L"Smith"}}});
    ASSERT_EQ(ColumnTexts(PrimaryWindow(), 0), (Strings{L"[Boss]", L"Smith", L"[Team]"}));

    struct Case
    {
        int row;
        bool entry;
        const wchar_t* name;
        const wchar_t* fax;
    } cases[] = {
        {0, false, L"Boss", L"111"},  // an entry written in brackets counts as a group row
        {1, true, L"Smith", L"222"},
        {2, false, L"Team", L""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(model->IsEntryRow(c.row), c.entry) << c.row;
        EXPECT_EQ(std::wstring(model->GetName(c.row)), c.name) << c.row;
        EXPECT_EQ(std::wstring(model->GetFaxNumber(c.row)), c.fax) << c.row;
    }

    // Texts a user could see in column 0, and what GetName makes of them.
    struct NameCase
    {
        const wchar_t* shown;
        const wchar_t* name;
        bool entry;
    } names[] = {
        {L"[a]b]", L"a", false},  // only the part before the first "]"
        {L"[x[y]", L"x[y", false},    {L"[]", L"", false}, {L"[open", L"[open", true},
        {L"close]", L"close]", true}, {L"", L"", true},
    };
    for (const NameCase& n : names) {
        primary->SetItemText(1, 0, n.shown, false);
        EXPECT_EQ(std::wstring(model->GetName(1)), n.name) << std::wstring(n.shown).size();
        EXPECT_EQ(model->IsEntryRow(1), n.entry);
    }
}

TEST_F(ContentsTest, VisibleTextsAreReadBackCutToSixtyCharacters)
{
    MakeBook(Path(L"book.xpb"), kPeople);
    const std::wstring longText(75, L'x');
    primary->SetItemText(0, 1, (longText + L"END").c_str(), false);
    EXPECT_EQ(std::wstring(model->GetFaxNumber(0)), std::wstring(60, L'x'));
    EXPECT_EQ(std::wstring(model->GetColumnText(0, 0)), L"Adams");
    EXPECT_EQ(std::wstring(model->GetColumnText(99, 0)), L"");
    EXPECT_EQ(std::wstring(model->GetColumnText(0, 6)), L"");
}

TEST_F(ContentsTest, HiddenColumnsComeFromTheStoreInBothFormats)
{
    for (bool old : {false, true}) {
        SCOPED_TRACE(old ? "old format" : "current format");
        if (old)
            MakeOldBook(Path(L"book.pb"), kPeople);
        else
            MakeBook(Path(L"book.xpb"), kPeople);
        ASSERT_EQ(ColumnTexts(PrimaryWindow(), 0), (Strings{L"Adams", L"Baker", L"Carter", L"miller"}));
        EXPECT_EQ(std::wstring(model->GetOrganization(3)), L"Acme");
        EXPECT_EQ(std::wstring(model->GetPhoneNumber(3)), L"030 9");
        EXPECT_EQ(std::wstring(model->GetEmailAddress(3)), L"m@acme.example");
        EXPECT_EQ(std::wstring(model->GetMailbox(3)), old ? L"  7" : L"7");
        EXPECT_EQ(std::wstring(model->GetEmailAddress(0)), L"a@example.org");
        EXPECT_EQ(std::wstring(model->GetOrganization(1)), L"Bakery");
        // A row whose record is gone reads empty.
        primary->SetItemText(1, 0, L"Nobody", false);
        EXPECT_EQ(std::wstring(model->GetOrganization(1)), L"");
        model->CloseBook();
    }
}

TEST_F(ContentsTest, HeaderClicksSortAscendingThenDescendingPerColumnAndRole)
{
    MakeBook(Path(L"book.xpb"), kPeople, {{L"Buyers", {}}});
    const Strings ascending{L"Adams", L"Baker", L"[Buyers]", L"Carter", L"miller"};
    const Strings descending(ascending.rbegin(), ascending.rend());

    model->ToggleSort(0);
    EXPECT_EQ(ColumnTexts(PrimaryWindow(), 0), ascending);
    model->ToggleSort(0);
    EXPECT_EQ(ColumnTexts(PrimaryWindow(), 0), descending);
    model->ToggleSort(0);
    EXPECT_EQ(ColumnTexts(PrimaryWindow(), 0), ascending);

    // Another column starts ascending.
    model->ToggleSort(1);
    EXPECT_EQ(ColumnTexts(PrimaryWindow(), 1), (Strings{L"", L"030 111", L"040 222", L"050 333", L"060 444"}));

    // The secondary role has directions of its own.
    model->AttachSecondaryList(secondary.get());
    model->SetupColumns(*secondary);
    ASSERT_EQ(model->CopyRows(*primary, *secondary), 5);
    model->SetUsePrimary(false);
    model->ToggleSort(0);
    EXPECT_EQ(ColumnTexts(SecondaryWindow(), 0), ascending);
    EXPECT_TRUE(model->GetNextSortDescending(false, 0));

    // The directions belong to the role: another list in the primary role continues where the main
    // list left off (column 0 descending next), and so does the main list afterwards.
    model->UsePrimaryList(secondary.get());
    model->ToggleSort(0);
    EXPECT_EQ(ColumnTexts(SecondaryWindow(), 0), descending);
    model->UsePrimaryList(primary.get());
    model->ToggleSort(0);
    EXPECT_EQ(ColumnTexts(PrimaryWindow(), 0), ascending);
}

TEST_F(ContentsTest, FillingTheMemberListResortsTheMainListByNameAscending)
{
    MakeBook(Path(L"book.xpb"), kPeople, {{L"Buyers", {L"miller", L"Adams", L"Carter"}}});
    model->ToggleSort(0);
    model->ToggleSort(0);  // the user sorted the main list descending
    ASSERT_EQ(ColumnTexts(PrimaryWindow(), 0).front(), L"miller");

    // The group editor: member list as secondary list, the group's members read into the result list.
    model->AttachSecondaryList(secondary.get());
    model->SetupColumns(*secondary);
    int groupRow = -1;
    for (int row = 0; row < model->GetRowCount(); ++row)
        if (!model->IsEntryRow(row))
            groupRow = row;
    ASSERT_TRUE(model->LoadGroupRecord(groupRow));
    model->GetResultList().clear();
    model->GetDB().GetGroupMembers(model->GetResultList());
    model->Fill(false);

    EXPECT_EQ(model->GetCurrentList(), secondary.get());
    EXPECT_EQ(ColumnTexts(SecondaryWindow(), 0), (Strings{L"miller", L"Adams", L"Carter"}));  // member order
    EXPECT_EQ(SelectedRows(SecondaryWindow()), (std::vector<int>{0}));
    EXPECT_EQ(ColumnTexts(PrimaryWindow(), 0), (Strings{L"Adams", L"Baker", L"[Buyers]", L"Carter", L"miller"}));

    // ContainsId on the members' identifiers.
    const std::vector<LPARAM> params = Params(SecondaryWindow());
    EXPECT_TRUE(model->ContainsId(static_cast<int>(params[1]), *secondary));
    EXPECT_TRUE(model->ContainsId(static_cast<int>(params[1]) | 0x70000, *secondary));  // low 16 bits count
    int groupId = static_cast<int>(Params(PrimaryWindow())[2]);
    EXPECT_FALSE(model->ContainsId(groupId, *secondary));
}

TEST_F(ContentsTest, SelectionOfTheCurrentList)
{
    MakeBook(Path(L"book.xpb"), kPeople);
    SelectRows(PrimaryWindow(), {1, 3});
    EXPECT_EQ(model->GetSelectedCount(), 2);
    EXPECT_EQ(model->GetSelectedRow(), -1);

    model->SelectRow(2);
    EXPECT_EQ(SelectedRows(PrimaryWindow()), (std::vector<int>{2}));
    EXPECT_EQ(model->GetSelectedRow(), 2);
    EXPECT_EQ(ListView_GetNextItem(PrimaryWindow(), -1, LVNI_FOCUSED), 2);
    model->SelectRow(4);  // at the count: nothing changes
    model->SelectRow(-1);
    EXPECT_EQ(SelectedRows(PrimaryWindow()), (std::vector<int>{2}));

    SelectRows(PrimaryWindow(), {});
    EXPECT_EQ(model->GetSelectedRow(), -1);

    // The secondary list, when current, answers for itself; with none attached there are no rows.
    model->SetUsePrimary(false);
    EXPECT_EQ(model->GetRowCount(), 0);
    EXPECT_EQ(model->GetSelectedRow(), -1);
    EXPECT_EQ(std::wstring(model->GetName(0)), L"");
}

TEST_F(ContentsTest, LoadGroupRecordReadsTheGroupOfAGroupRowOnly)
{
    MakeBook(Path(L"book.xpb"), kPeople, {{L"Buyers", {L"Baker", L"Carter"}}});
    ASSERT_EQ(std::wstring(model->GetColumnText(2, 0)), L"[Buyers]");
    ASSERT_TRUE(model->LoadGroupRecord(2));
    PbeBuffer* work = model->GetDB().GetWorkEntry();
    ASSERT_NE(work, nullptr);
    EXPECT_EQ(std::wstring(work->GetName()), L"Buyers");
    EXPECT_EQ(work->GetMemberCount(), 2);

    EXPECT_FALSE(model->LoadGroupRecord(0));  // an entry row
    EXPECT_FALSE(model->LoadGroupRecord(5));  // beyond the rows
    EXPECT_FALSE(model->LoadGroupRecord(-1));
    EXPECT_EQ(work->GetMemberCount(), 0);  // the work record was cleared
}

TEST_F(ContentsTest, CopyRowsKeepsTheSourceOrderAboveTheTargetRows)
{
    MakeBook(Path(L"book.xpb"), kPeople);
    model->AttachSecondaryList(secondary.get());
    model->SetupColumns(*secondary);
    secondary->InsertItem(77, false);
    secondary->SetItemText(0, 0, L"Existing", false);

    EXPECT_EQ(model->CopyRows(*primary, *secondary), 4);
    EXPECT_EQ(ColumnTexts(SecondaryWindow(), 0), (Strings{L"Adams", L"Baker", L"Carter", L"miller", L"Existing"}));
    EXPECT_EQ(ColumnTexts(SecondaryWindow(), 1), (Strings{L"050 333", L"040 222", L"060 444", L"030 111", L""}));
    EXPECT_EQ(Params(SecondaryWindow()).back(), 77);
    EXPECT_TRUE(model->ContainsId(77, *secondary));
    EXPECT_FALSE(model->ContainsId(77, *primary));
}

TEST_F(ContentsTest, CloseBookEmptiesBothListsAndKeepsThePath)
{
    MakeBook(Path(L"book.xpb"), kPeople);
    model->AttachSecondaryList(secondary.get());
    model->SetupColumns(*secondary);
    model->CopyRows(*primary, *secondary);
    ASSERT_TRUE(model->IsBookOpen());

    model->CloseBook();
    EXPECT_FALSE(model->IsBookOpen());
    EXPECT_EQ(primary->GetItemCount(), 0);
    EXPECT_EQ(secondary->GetItemCount(), 0);
    EXPECT_EQ(std::wstring(model->GetDB().GetPath()), Path(L"book.xpb"));
}

TEST_F(ContentsTest, ConvertAndOpenOpensTheConvertedBookBesideTheOldOne)
{
    MakeOldBook(Path(L"old.pb"), kPeople);
    model->CloseBook();

    ASSERT_TRUE(model->ConvertAndOpen(Path(L"old.pb").c_str()));
    EXPECT_TRUE(model->IsBookOpen());
    EXPECT_TRUE(model->GetDB().IsCurrentFormat());
    EXPECT_FALSE(model->GetDB().IsReadOnly());
    EXPECT_EQ(std::wstring(model->GetDB().GetPath()), Path(L"old.xpb"));
    model->Refresh(true);
    EXPECT_EQ(ColumnTexts(PrimaryWindow(), 0), (Strings{L"Adams", L"Baker", L"Carter", L"miller"}));
    EXPECT_EQ(std::wstring(model->GetOrganization(3)), L"Acme");

    // A current-format book is not converted: no book is open afterwards.
    model->CloseBook();
    EXPECT_FALSE(model->ConvertAndOpen(Path(L"old.xpb").c_str()));
    EXPECT_FALSE(model->IsBookOpen());
}

TEST_F(ContentsTest, ConvertAndOpenOfAPathWithoutAnExtensionOpensTheBookBesideIt)
{
    // Neither the file nor the folder has a dot: the converted book is the file name with ".xpb" added, in
    // the old book's folder, whatever the current folder.
    ASSERT_EQ(Folder().find(L'.'), std::wstring::npos);
    wchar_t previous[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, previous);
    ASSERT_TRUE(SetCurrentDirectoryW(Folder().c_str()));
    MakeOldBook(Path(L"book"), kPeople);
    model->CloseBook();

    const bool opened = model->ConvertAndOpen(Path(L"book").c_str());
    const bool readOnly = model->GetDB().IsReadOnly();
    model->CloseBook();
    SetCurrentDirectoryW(previous);
    ASSERT_TRUE(opened);
    EXPECT_FALSE(readOnly);
    EXPECT_EQ(std::wstring(model->GetDB().GetPath()), Path(L"book.xpb"));
    EXPECT_EQ(GetFileAttributesW(Path(L"book.xpb").c_str()) != INVALID_FILE_ATTRIBUTES, true);
    EXPECT_EQ(GetFileAttributesW(Path(L"xpb").c_str()), INVALID_FILE_ATTRIBUTES);
}

}  // namespace
