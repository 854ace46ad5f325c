// The view model's changes to a book: adding, changing, comparing, deleting and copying entries, with
// the questions and messages a user sees, in both book formats.
#include <windows.h>
#include <commctrl.h>
#include "HeldBookLock.h"
#include "ModelTestSupport.h"
#include "StoreMessages.h"
#include "TextIds.h"
#include "TextResourceLoader.h"

using namespace modeltest;
using Strings = std::vector<std::wstring>;

namespace {

const std::vector<Entry> kPeople = {
    {L"Adams", L"050 333", L"", L"", L"a@example.org", L"12"},
    {L"Baker", L"040 222", L"Bakery", L"", L"", L""},
    {L"Carter", L"060 444", L"", L"", L"", L""},
    {L"Dunn", L"070 555", L"", L"", L"", L""},
};

class EditingTest : public ModelTest
{
protected:
    int AddShown(const Entry& e)
    {
        return model->AddNewEntry(e.name.c_str(), e.fax.c_str(), e.organization.c_str(), e.phone.c_str(),
                                  e.email.c_str(), e.mailbox.c_str(), true, true);
    }
    bool Modify(const Entry& e)
    {
        return model->ModifySelectedEntry(e.name.c_str(), e.fax.c_str(), e.organization.c_str(), e.phone.c_str(),
                                          e.email.c_str(), e.mailbox.c_str());
    }
    bool Unchanged(int row, const Entry& e)
    {
        return model->IsRowUnchanged(row, e.name.c_str(), e.fax.c_str(), e.organization.c_str(), e.phone.c_str(),
                                     e.email.c_str(), e.mailbox.c_str());
    }
    // The stored mailbox field of the entry of that name and fax number, as the store holds it.
    std::wstring StoredMailbox(const wchar_t* name, const wchar_t* fax)
    {
        std::unique_ptr<PbeBuffer> record = model->GetDB().CreatePbe();
        EXPECT_EQ(model->GetDB().GetEntry(*record, name, fax, 0xFFFF), 0);
        return record->GetExtra(PbeBuffer::Mailbox).GetString();
    }
    // How many times a store call has waited long enough to show the busy indicator.
    static unsigned Waits() { return StoreMessages::Instance().BusyIndicatorsShown(); }
    // Removes an entry from the book behind the view model's back, through a binding of its own.
    void RemoveBehindTheBack(const std::wstring& path, const wchar_t* name, const wchar_t* fax)
    {
        PhonebookDB other;
        other.FindStoreLibrary();
        other.SetCurrentFormat(true);
        ASSERT_TRUE(other.Open(path.c_str(), 0, false));
        std::unique_ptr<PbeBuffer> record = other.CreatePbe();
        ASSERT_EQ(other.GetEntry(*record, name, fax, 0xFFFF), 0);
        ASSERT_EQ(other.RemoveEntry(record->GetId()), 0);
    }
};

// ---- Adding ------------------------------------------------------------------------------------------

TEST_F(EditingTest, AddNewEntryShowsTheNewRowInNameOrder)
{
    MakeBook(Path(L"book.xpb"), kPeople);
    SelectRows(PrimaryWindow(), {});
    EXPECT_EQ(AddShown({L"Brown", L"080 666", L"Org", L"1", L"b@x.example", L"3"}), 0);
    EXPECT_EQ(ColumnTexts(PrimaryWindow(), 0), (Strings{L"Adams", L"Baker", L"Brown", L"Carter", L"Dunn"}));
    EXPECT_EQ(ColumnTexts(PrimaryWindow(), 1)[2], L"080 666");
    EXPECT_EQ(std::wstring(model->GetOrganization(2)), L"Org");
    EXPECT_EQ(std::wstring(model->GetMailbox(2)), L"3");
    // The new row is selected and focused: Down goes on from it.
    EXPECT_EQ(SelectedRows(PrimaryWindow()), (std::vector<int>{2}));
    EXPECT_EQ(ListView_GetNextItem(PrimaryWindow(), -1, LVNI_FOCUSED), 2);

    // Without add row the book changes and the list does not.
    EXPECT_EQ(Add({L"Evans", L"090", L"", L"", L"", L""}), 0);
    EXPECT_EQ(model->GetRowCount(), 5);
    EXPECT_EQ(BookNames(Path(L"book.xpb")).size(), 6u);
}

TEST_F(EditingTest, AddNewEntryCodesAndMessages)
{
    MakeBook(Path(L"book.xpb"), kPeople);
    const Strings before = BookNames(Path(L"book.xpb"));

    // A blank name: nothing is tried.
    EXPECT_EQ(AddShown({L"", L"123", L"", L"", L"", L""}), CPhonebook::kCodeBlankName);
    EXPECT_EQ(AddShown({L"   ", L"123", L"", L"", L"", L""}), CPhonebook::kCodeBlankName);

    // A duplicate, quietly (the import) and with the store's message (the entry editor).
    EXPECT_EQ(Add({L"baker", L"040 222", L"", L"", L"", L""}), 18);
    ExpectStoreMessage(Text(TextId::DuplicateEntryTitle), Format(TextId::DuplicateEntryMessage, L"Baker", L"040 222"));
    EXPECT_EQ(AddShown({L"Baker", L"040 222", L"", L"", L"", L""}), 18);
    EXPECT_EQ(modal.Seen().size(), 1u);

    EXPECT_EQ(BookNames(Path(L"book.xpb")), before);
    EXPECT_EQ(model->GetRowCount(), 4);
}

TEST_F(EditingTest, AnEntryWithoutFaxNumberIsStoredAsAGroup)
{
    MakeBook(Path(L"book.xpb"), kPeople);
    EXPECT_EQ(Add({L"Nofax", L"", L"", L"", L"", L""}), 0);
    const Strings names = BookNames(Path(L"book.xpb"));
    EXPECT_NE(std::find(names.begin(), names.end(), L"[Nofax]"), names.end());
}

TEST_F(EditingTest, AddingWithoutListsChangesTheBookOnly)
{
    MakeBook(Path(L"book.xpb"), kPeople);
    model->CloseBook();

    // The entry editor's short-lived view model for the personal book.
    CPhonebook personal(nullptr);
    personal.GetDB().SetCurrentFormat(true);
    ASSERT_TRUE(personal.GetDB().Open(Path(L"book.xpb").c_str(), 0, false));
    EXPECT_EQ(personal.AddNewEntry(L"Evans", L"090", L"", L"", L"", L"", true, true), 0);
    EXPECT_EQ(personal.GetRowCount(), 0);
    EXPECT_EQ(primary->GetItemCount(), 0);
    personal.GetDB().Close();
    EXPECT_EQ(BookNames(Path(L"book.xpb")).size(), 5u);
}

TEST_F(EditingTest, TextsAreCutToTheFieldsOfEachFormat)
{
    const std::wstring name40 = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmn";
    MakeBook(Path(L"book.xpb"), {});
    ASSERT_EQ(Add({name40, L"1", L"", L"", L"", L"1234"}), 0);
    model->Refresh(true);
    EXPECT_EQ(ColumnTexts(PrimaryWindow(), 0), (Strings{name40.substr(0, 31)}));
    EXPECT_EQ(std::wstring(model->GetMailbox(0)), L"123");

    model->CloseBook();
    MakeOldBook(Path(L"book.pb"), {{L"Seven", L"7", L"", L"", L"", L"7"},
                                   {L"Empty", L"8", L"", L"", L"", L""},
                                   {name40, L"9", L"", L"", L"", L"42"}});
    EXPECT_EQ(StoredMailbox(L"Seven", L"7"), L"  7");
    // A duplicate added quietly (the import) shows nothing in an old-format book either.
    EXPECT_EQ(Add({L"Seven", L"7", L"", L"", L"", L""}), 18);
    EXPECT_EQ(StoredMailbox(L"Empty", L"8"), L"");
    EXPECT_EQ(StoredMailbox(name40.substr(0, 31).c_str(), L"9"), L" 42");
}

// ---- Changing and comparing --------------------------------------------------------------------------

TEST_F(EditingTest, ModifySelectedEntryChangesTheRowInPlace)
{
    MakeBook(Path(L"book.xpb"), kPeople);
    SelectRows(PrimaryWindow(), {1});
    ASSERT_TRUE(Modify({L"Zeta", L"040 999", L"New org", L"", L"", L"5"}));
    // The row keeps its place; the list is not re-sorted.
    EXPECT_EQ(ColumnTexts(PrimaryWindow(), 0), (Strings{L"Adams", L"Zeta", L"Carter", L"Dunn"}));
    EXPECT_EQ(ColumnTexts(PrimaryWindow(), 1)[1], L"040 999");
    EXPECT_EQ(std::wstring(model->GetOrganization(1)), L"New org");
    EXPECT_EQ(std::wstring(model->GetMailbox(1)), L"5");
    EXPECT_EQ(BookNames(Path(L"book.xpb")), (Strings{L"Adams", L"Carter", L"Dunn", L"Zeta"}));
}

TEST_F(EditingTest, ModifySelectedEntryInAnOldFormatBook)
{
    MakeOldBook(Path(L"book.pb"), kPeople);
    SelectRows(PrimaryWindow(), {1});
    ASSERT_TRUE(Modify({L"B\u00E4cker", L"040 999", L"Caf\u00E9", L"", L"", L"5"}));
    EXPECT_EQ(ColumnTexts(PrimaryWindow(), 0), (Strings{L"Adams", L"B\u00E4cker", L"Carter", L"Dunn"}));
    EXPECT_EQ(ColumnTexts(PrimaryWindow(), 1)[1], L"040 999");
    EXPECT_EQ(std::wstring(model->GetOrganization(1)), L"Caf\u00E9");
    EXPECT_EQ(StoredMailbox(L"B\u00E4cker", L"040 999"), L"  5");
    EXPECT_TRUE(Unchanged(1, {L"B\u00E4cker", L"040 999", L"Caf\u00E9", L"", L"", L"5"}));

    // A duplicate is refused with the entry title in the old format too.
    SelectRows(PrimaryWindow(), {0});
    ExpectMessageBox(Text(TextId::DuplicateEntryTitle), Format(TextId::DuplicateEntryMessage, L"Carter", L"060 444"),
                     IDOK);
    EXPECT_FALSE(Modify({L"Carter", L"060 444", L"", L"", L"", L""}));
    EXPECT_EQ(ColumnTexts(PrimaryWindow(), 0)[0], L"Adams");
    model->CloseBook();
    EXPECT_EQ(BookNames(Path(L"book.pb")), (Strings{L"Adams", L"B\u00E4cker", L"Carter", L"Dunn"}));
}

TEST_F(EditingTest, ModifySelectedEntryRefusesWithoutASingleRowOrOnADuplicate)
{
    MakeBook(Path(L"book.xpb"), kPeople);
    SelectRows(PrimaryWindow(), {0, 2});
    EXPECT_FALSE(Modify({L"Zeta", L"1", L"", L"", L"", L""}));
    SelectRows(PrimaryWindow(), {});
    EXPECT_FALSE(Modify({L"Zeta", L"1", L"", L"", L"", L""}));

    // The row's record is gone from the book: the user is told so.
    SelectRows(PrimaryWindow(), {3});
    RemoveBehindTheBack(Path(L"book.xpb"), L"Dunn", L"070 555");
    ExpectMessageBox(Text(TextId::ChangeFailedTitle), Text(TextId::StoreReasonNotFound), IDOK);
    EXPECT_FALSE(Modify({L"Zeta", L"1", L"", L"", L"", L""}));

    // A duplicate of another entry: the store's refusal is shown, the row stays.
    SelectRows(PrimaryWindow(), {0});
    ExpectMessageBox(Text(TextId::DuplicateEntryTitle), Format(TextId::DuplicateEntryMessage, L"Baker", L"040 222"),
                     IDOK);
    EXPECT_FALSE(Modify({L"Baker", L"040 222", L"", L"", L"", L""}));
    EXPECT_EQ(ColumnTexts(PrimaryWindow(), 0), (Strings{L"Adams", L"Baker", L"Carter", L"Dunn"}));
    EXPECT_EQ(BookNames(Path(L"book.xpb")), (Strings{L"Adams", L"Baker", L"Carter"}));

    // The secondary list being current does not matter: changes address the primary list.
    model->AttachSecondaryList(secondary.get());
    model->SetUsePrimary(false);
    SelectRows(PrimaryWindow(), {2});
    EXPECT_TRUE(Modify({L"Carter", L"060 444", L"Org", L"", L"", L""}));
    EXPECT_EQ(model->GetCurrentList(), primary.get());
}

TEST_F(EditingTest, IsRowUnchangedComparesEveryFieldWithLetterCase)
{
    for (bool old : {false, true}) {
        SCOPED_TRACE(old ? "old format" : "current format");
        const Entry stored{L"Adams", L"050 333", L"Acme", L"030 9", L"a@example.org", L"7"};
        if (old)
            MakeOldBook(Path(L"book.pb"), {stored});
        else
            MakeBook(Path(L"book.xpb"), {stored});
        EXPECT_TRUE(Unchanged(0, stored));

        std::vector<Entry> changed(6, stored);
        changed[0].name = L"adams";  // letter case counts
        changed[1].fax = L"050 334";
        changed[2].organization = L"ACME";
        changed[3].phone = L"030 8";
        changed[4].email = L"A@example.org";
        changed[5].mailbox = L"8";
        for (size_t i = 0; i < changed.size(); ++i)
            EXPECT_FALSE(Unchanged(0, changed[i])) << "field " << i;

        EXPECT_FALSE(Unchanged(5, stored));  // no such row
        model->CloseBook();
    }
}

// ---- Deleting ----------------------------------------------------------------------------------------

TEST_F(EditingTest, DeletingSeveralRowsAsksOnceAndCancelKeepsEverything)
{
    MakeBook(Path(L"book.xpb"), kPeople);
    SelectRows(PrimaryWindow(), {0, 2, 3});
    ExpectMessageBox(Text(TextId::RemoveSeveralTitle), Format(TextId::RemoveSeveralConfirm, 3), IDCANCEL);
    model->DeleteSelected();
    EXPECT_EQ(modal.Seen().size(), 1u);
    EXPECT_EQ(ColumnTexts(PrimaryWindow(), 0), (Strings{L"Adams", L"Baker", L"Carter", L"Dunn"}));
    EXPECT_EQ(BookNames(Path(L"book.xpb")).size(), 4u);
    EXPECT_TRUE(SelectedRows(PrimaryWindow()).empty());
    EXPECT_TRUE(model->GetResultList().empty());
}

TEST_F(EditingTest, EnterInADeletionQuestionCancels)
{
    // Cancel is the default button of both questions: a user who presses Enter deletes nothing.
    MakeBook(Path(L"book.xpb"), kPeople);
    for (const std::vector<int>& rows : {std::vector<int>{0, 2}, std::vector<int>{1}}) {
        SelectRows(PrimaryWindow(), rows);
        // Enter activates the box's default button, the one drawn with the default frame. Acting on that
        // button directly keeps the test independent of where a posted key would land while the box appears.
        modal.Expect([](const pbtest::ModalWindow& w) {
            EXPECT_TRUE(w.messageBox) << w.Describe();
            int defaultButton = 0;
            for (int id : {IDOK, IDCANCEL}) {
                HWND button = GetDlgItem(w.window, id);
                if (button && (GetWindowLongW(button, GWL_STYLE) & 0x0F) == BS_DEFPUSHBUTTON)
                    defaultButton = id;
            }
            EXPECT_EQ(defaultButton, IDCANCEL) << w.Describe();
            pbtest::ClickButton(w.window, defaultButton ? defaultButton : IDOK);
        });
        model->DeleteSelected();
        EXPECT_EQ(model->GetRowCount(), 4) << rows.size() << " rows";
    }
    EXPECT_EQ(modal.Seen().size(), 2u);
    EXPECT_EQ(BookNames(Path(L"book.xpb")).size(), 4u);
}

TEST_F(EditingTest, DeletingSeveralRowsRemovesExactlyWhatTheStoreRemoved)
{
    MakeBook(Path(L"book.xpb"), kPeople, {{L"Team", {L"Baker"}}});
    ASSERT_EQ(ColumnTexts(PrimaryWindow(), 0), (Strings{L"Adams", L"Baker", L"Carter", L"Dunn", L"[Team]"}));
    SelectRows(PrimaryWindow(), {0, 2, 4});

    // While the question is up, another program removes Carter: the store then removes two of three.
    const std::wstring path = Path(L"book.xpb");
    modal.Expect([&](const pbtest::ModalWindow& w) {
        EXPECT_EQ(w.title, Text(TextId::RemoveSeveralTitle));
        RemoveBehindTheBack(path, L"Carter", L"060 444");
        pbtest::ClickButton(w.window, IDOK);
    });
    model->DeleteSelected();
    EXPECT_EQ(ColumnTexts(PrimaryWindow(), 0), (Strings{L"Baker", L"Carter", L"Dunn"}));
    EXPECT_TRUE(SelectedRows(PrimaryWindow()).empty());
    EXPECT_EQ(BookNames(path), (Strings{L"Baker", L"Dunn"}));
}

// A book another program keeps busy costs one wait and one message, and nothing is deleted.
TEST_F(EditingTest, DeletingRowsOfABookInUseWaitsOnceSaysSoAndDeletesNothing)
{
    const std::wstring path = Path(L"book.xpb");
    MakeBook(path, kPeople);
    SelectRows(PrimaryWindow(), {0, 1, 3});
    {
        const auto other = ChangeAndHoldElsewhere(path);
        const unsigned waitsBefore = Waits();
        ExpectMessageBox(Text(TextId::ChangeFailedTitle), Text(TextId::StoreReasonInUse), IDOK);
        model->DeleteSelected();
        EXPECT_EQ(modal.Seen().size(), 1u);
        EXPECT_EQ(Waits() - waitsBefore, 1u);
    }
    EXPECT_EQ(ColumnTexts(PrimaryWindow(), 0), (Strings{L"Adams", L"Baker", L"Carter", L"Dunn"}));
    EXPECT_EQ(BookNames(path), (Strings{L"Adams", L"Baker", L"Carter", L"Dunn", L"Zoe"}));
}

// Every refusal of a change is said, not only a duplicate or a full book; reading a group's members on a busy
// book waits with the busy indicator and answers the store's code instead of passing for an empty group.
TEST_F(EditingTest, ABookInUseIsSaidForANewEntryAndGivesNoMembers)
{
    const std::wstring path = Path(L"book.xpb");
    MakeBook(path, kPeople, {{L"Team", {L"Baker"}}});
    const int row = static_cast<int>(ColumnTexts(PrimaryWindow(), 0).size()) - 1;
    ASSERT_TRUE(model->LoadGroupRecord(row));
    const auto other = ChangeAndHoldElsewhere(path);

    ExpectMessageBox(Text(TextId::ChangeFailedTitle), Text(TextId::StoreReasonInUse), IDOK);
    EXPECT_EQ(AddShown({L"Eve", L"080 1", L"", L"", L"", L""}), PB_E_LOCK);

    const unsigned waitsBefore = Waits();
    RecordList members;
    EXPECT_EQ(model->GetDB().GetGroupMembers(members), PB_E_LOCK);
    EXPECT_TRUE(members.empty());
    EXPECT_EQ(Waits() - waitsBefore, 1u);
}

TEST_F(EditingTest, DeletingOneRowNamesTheEntryOrTheGroup)
{
    MakeBook(Path(L"book.xpb"), kPeople, {{L"Team", {L"Baker"}}});

    SelectRows(PrimaryWindow(), {1});
    // The fax number is kept on one line: its blanks are no-break spaces.
    ExpectMessageBox(Text(TextId::RemoveOneTitle), Format(TextId::RemoveEntryConfirm, L"Baker", L"040\u00A0222"),
                     IDCANCEL);
    model->DeleteSelected();
    EXPECT_EQ(model->GetRowCount(), 5);

    SelectRows(PrimaryWindow(), {1});
    ExpectMessageBox(Text(TextId::RemoveOneTitle), Format(TextId::RemoveEntryConfirm, L"Baker", L"040\u00A0222"), IDOK);
    model->DeleteSelected();
    EXPECT_EQ(ColumnTexts(PrimaryWindow(), 0), (Strings{L"Adams", L"Carter", L"Dunn", L"[Team]"}));
    EXPECT_TRUE(SelectedRows(PrimaryWindow()).empty());

    SelectRows(PrimaryWindow(), {3});
    ExpectMessageBox(Text(TextId::RemoveOneTitle), Format(TextId::RemoveGroupConfirm, L"Team"), IDOK);
    model->DeleteSelected();
    EXPECT_EQ(ColumnTexts(PrimaryWindow(), 0), (Strings{L"Adams", L"Carter", L"Dunn"}));
    EXPECT_EQ(BookNames(Path(L"book.xpb")), (Strings{L"Adams", L"Carter", L"Dunn"}));
}

TEST_F(EditingTest, DeletingRowsWhoseRecordsAreGoneAsksNothing)
{
    MakeBook(Path(L"book.xpb"), kPeople);
    primary->SetItemText(0, 0, L"Ghost", false);
    primary->SetItemText(1, 1, L"000", false);
    SelectRows(PrimaryWindow(), {0, 1});
    model->DeleteSelected();  // an unexpected question would fail the test
    EXPECT_EQ(model->GetRowCount(), 4);
    EXPECT_EQ(BookNames(Path(L"book.xpb")).size(), 4u);

    SelectRows(PrimaryWindow(), {});
    model->DeleteSelected();
    EXPECT_EQ(model->GetRowCount(), 4);
}

TEST_F(EditingTest, DeletingInAnOldFormatBook)
{
    MakeOldBook(Path(L"book.pb"), kPeople);
    SelectRows(PrimaryWindow(), {1, 2});
    ExpectMessageBox(Text(TextId::RemoveSeveralTitle), Format(TextId::RemoveSeveralConfirm, 2), IDOK);
    model->DeleteSelected();
    EXPECT_EQ(ColumnTexts(PrimaryWindow(), 0), (Strings{L"Adams", L"Dunn"}));
    model->CloseBook();
    EXPECT_EQ(BookNames(Path(L"book.pb")), (Strings{L"Adams", L"Dunn"}));
}

// ---- Copying to another book -------------------------------------------------------------------------

TEST_F(EditingTest, CopyingTheSelectedRowsAddsThemToTheTargetAndReopensTheBookAsItWasOpen)
{
    MakeBook(Path(L"personal.xpb"), {{L"Old friend", L"1", L"", L"", L"", L""}});
    model->CloseBook();
    MakeBook(Path(L"book.xpb"), kPeople, {{L"Team", {L"Baker"}}});
    ASSERT_FALSE(model->GetDB().IsReadOnly());
    SelectRows(PrimaryWindow(), {0, 3, 4});

    ExpectStoreMessage(Text(TextId::CopyToPersonalBook), L"3 entries were copied to your personal phone book.");
    const CPhonebook::CopyOutcome outcome =
        model->CopySelectedToBook(Path(L"book.xpb").c_str(), Path(L"personal.xpb").c_str());
    EXPECT_EQ(outcome.copied, 3);

    // The book was open writable and is open writable again (read-only only when it was open so).
    EXPECT_TRUE(model->IsBookOpen());
    EXPECT_FALSE(model->GetDB().IsReadOnly());
    EXPECT_EQ(std::wstring(model->GetDB().GetPath()), Path(L"book.xpb"));
    EXPECT_EQ(model->GetRowCount(), 5);  // the rows are not re-read
    model->CloseBook();
    EXPECT_EQ(BookNames(Path(L"personal.xpb")), (Strings{L"Adams", L"Dunn", L"Old friend", L"[Team]"}));
    EXPECT_EQ(BookNames(Path(L"book.xpb")).size(), 5u);
}

// Copying from a book another program keeps busy stops before it writes anything: one wait, one message.
TEST_F(EditingTest, CopyingFromABookInUseWaitsOnceSaysSoAndCopiesNothing)
{
    MakeBook(Path(L"personal.xpb"), {{L"Old friend", L"1", L"", L"", L"", L""}});
    model->CloseBook();
    const std::wstring path = Path(L"book.xpb");
    MakeBook(path, kPeople);
    SelectRows(PrimaryWindow(), {0, 1, 2});
    {
        const auto other = ChangeAndHoldElsewhere(path);
        const unsigned waitsBefore = Waits();
        ExpectStoreMessage(Text(TextId::OpenFailedTitle), Text(TextId::StoreReasonInUse));
        const CPhonebook::CopyOutcome outcome = model->CopySelectedToBook(path.c_str(), Path(L"personal.xpb").c_str());
        EXPECT_EQ(outcome.copied, 0);
        EXPECT_EQ(modal.Seen().size(), 1u);
        EXPECT_EQ(Waits() - waitsBefore, 1u);
    }
    EXPECT_EQ(BookNames(Path(L"personal.xpb")), (Strings{L"Old friend"}));
}

TEST_F(EditingTest, CopyingIntoAnOldFormatBookKeepsTheTexts)
{
    ASSERT_TRUE(CreateOldBook(Path(L"default.pb")));
    MakeBook(Path(L"book.xpb"), kPeople);
    SelectRows(PrimaryWindow(), {0, 1});
    ExpectStoreMessage(Text(TextId::CopyToPersonalBook), L"2 entries were copied to your personal phone book.");
    model->CopySelectedToBook(Path(L"book.xpb").c_str(), Path(L"default.pb").c_str());
    EXPECT_TRUE(model->GetDB().IsCurrentFormat());
    model->CloseBook();

    model->GetDB().SetCurrentFormat(true);
    ASSERT_TRUE(model->GetDB().Open(Path(L"default.pb").c_str(), 0, true));
    model->Refresh(true);
    EXPECT_EQ(ColumnTexts(PrimaryWindow(), 0), (Strings{L"Adams", L"Baker"}));
    EXPECT_EQ(std::wstring(model->GetEmailAddress(0)), L"a@example.org");
    EXPECT_EQ(std::wstring(model->GetOrganization(1)), L"Bakery");
}

TEST_F(EditingTest, CopyingFromAnOldFormatBookStoresACurrentFormatMailbox)
{
    // The old book keeps a mailbox right-aligned with blanks (" 12"); a current-format book keeps digits
    // only, which its mailbox field, the import and the export all expect.
    MakeBook(Path(L"personal.xpb"), {{L"Old friend", L"1", L"", L"", L"", L""}});
    model->CloseBook();
    MakeOldBook(Path(L"book.pb"), kPeople);
    ASSERT_EQ(ColumnTexts(PrimaryWindow(), 0)[0], L"Adams");
    ASSERT_EQ(std::wstring(model->GetMailbox(0)), L" 12");
    SelectRows(PrimaryWindow(), {0});
    ExpectStoreMessage(Text(TextId::CopyToPersonalBook), L"One entry was copied to your personal phone book.");
    model->CopySelectedToBook(Path(L"book.pb").c_str(), Path(L"personal.xpb").c_str());
    model->CloseBook();

    model->GetDB().SetCurrentFormat(true);
    ASSERT_TRUE(model->GetDB().Open(Path(L"personal.xpb").c_str(), 0, true));
    ASSERT_TRUE(model->GetDB().IsCurrentFormat());
    EXPECT_EQ(StoredMailbox(L"Adams", L"050 333"), L"012");
    model->Refresh(true);
    EXPECT_EQ(std::wstring(model->GetEmailAddress(0)), L"a@example.org");
}

TEST_F(EditingTest, CopyingSaysInOneMessageWhatWentAndWhatThePersonalBookAlreadyHeld)
{
    MakeBook(Path(L"personal.xpb"), {{L"Baker", L"040 222", L"", L"", L"", L""}});
    model->CloseBook();
    MakeBook(Path(L"book.xpb"), kPeople);
    SelectRows(PrimaryWindow(), {1, 2});
    // Not the new-entry text that asks to change the name or the fax number: the copy's own words.
    ExpectStoreMessage(Text(TextId::CopyToPersonalBook), L"One entry was copied to your personal phone book. "
                                                         L"The personal phone book already holds \u201c"
                                                         L"Baker\u201d.");
    model->CopySelectedToBook(Path(L"book.xpb").c_str(), Path(L"personal.xpb").c_str());
    EXPECT_EQ(modal.Pending(), 0u);

    // Everything held already: only that is said, counted.
    SelectRows(PrimaryWindow(), {1, 2});
    ExpectStoreMessage(Text(TextId::CopyToPersonalBook),
                       L"The personal phone book already holds 2 of the selected entries.");
    const CPhonebook::CopyOutcome outcome =
        model->CopySelectedToBook(Path(L"book.xpb").c_str(), Path(L"personal.xpb").c_str());
    EXPECT_EQ(outcome.copied, 0);
    EXPECT_EQ(outcome.alreadyHeld, 2);
    model->CloseBook();
    EXPECT_EQ(BookNames(Path(L"personal.xpb")), (Strings{L"Baker", L"Carter"}));
}

TEST_F(EditingTest, CopyMessagesTakeEachLanguagesPluralForms)
{
    const auto describe = [](int copied, int held, bool full) {
        CPhonebook::CopyOutcome outcome;
        outcome.copied = copied;
        outcome.alreadyHeld = held;
        outcome.firstHeldName = L"Baker";
        outcome.targetFull = full;
        return std::wstring(CPhonebook::DescribeCopy(outcome, true).GetString());
    };
    EXPECT_EQ(describe(0, 0, false), L"");
    EXPECT_EQ(describe(2, 3, false), L"2 entries were copied to your personal phone book. "
                                     L"The personal phone book already holds 3 of the selected entries.");
    EXPECT_EQ(describe(1, 0, true), L"One entry was copied to your personal phone book. The personal phone book is "
                                    L"full: it can hold at most 1000 entries. The other selected entries were not "
                                    L"copied.");

    // Hebrew has a form of its own for two ("two entries" in words), and a number otherwise.
    ASSERT_TRUE(TextResourceLoader::Initialize(pbtest::TextLibraryPath(L"he-IL").c_str(), false));
    const std::wstring one = describe(1, 0, false), two = describe(2, 0, false), five = describe(5, 0, false);
    const std::wstring heldTwo = describe(0, 2, false), heldSeven = describe(0, 7, false);
    ASSERT_TRUE(TextResourceLoader::Initialize(pbtest::TextLibraryPath(L"en-US").c_str(), false));
    EXPECT_EQ(one.find(L'1'), std::wstring::npos) << "one entry, in words";
    EXPECT_NE(one.find(L"\u05D0\u05D7\u05EA"), std::wstring::npos);  // "one" (feminine)
    EXPECT_EQ(two.find(L'2'), std::wstring::npos) << "two entries, in words";
    EXPECT_NE(two.find(L"\u05E9\u05EA\u05D9"), std::wstring::npos);  // "two" (feminine, construct)
    EXPECT_EQ(five.find(L"5 "), 0u);
    EXPECT_EQ(heldTwo.find(L'2'), std::wstring::npos);
    EXPECT_NE(heldSeven.find(L"7"), std::wstring::npos);
    for (const std::wstring& text : {one, two, five, heldTwo, heldSeven})
        EXPECT_EQ(text.find(L"entr"), std::wstring::npos) << "an English text in the Hebrew library";
}

TEST_F(EditingTest, CopyingWithoutSelectionOrToAMissingBook)
{
    MakeBook(Path(L"book.xpb"), kPeople);
    SelectRows(PrimaryWindow(), {});
    model->CopySelectedToBook(Path(L"book.xpb").c_str(), Path(L"personal.xpb").c_str());
    EXPECT_FALSE(model->GetDB().IsReadOnly());  // nothing was re-opened
    EXPECT_EQ(GetFileAttributesW(Path(L"personal.xpb").c_str()), INVALID_FILE_ATTRIBUTES);

    // A target that cannot be opened is reported once, however many rows are selected; the book is open
    // again afterwards.
    SelectRows(PrimaryWindow(), {0, 1, 2});
    ExpectStoreMessage(Text(TextId::OpenFailedTitle), Format(TextId::OpenFailedMessage, Path(L"missing.xpb").c_str()));
    model->CopySelectedToBook(Path(L"book.xpb").c_str(), Path(L"missing.xpb").c_str());
    EXPECT_TRUE(model->IsBookOpen());
    EXPECT_EQ(std::wstring(model->GetDB().GetPath()), Path(L"book.xpb"));
    EXPECT_EQ(GetFileAttributesW(Path(L"missing.xpb").c_str()), INVALID_FILE_ATTRIBUTES);
}

}  // namespace
