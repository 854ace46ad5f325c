// The editing operations (add, modify, remove, groups and members) against the real store library, in
// both formats, with every message and question answered by the modal responder.
#include <gtest/gtest.h>
#include "PhonebookDB.h"
#include "StoreTestSupport.h"
#include "TextIds.h"

using namespace storetest;

namespace {

// Each test runs on a fresh book of the format of the parameter (true: current format).
class EditingTest : public StoreTest, public testing::WithParamInterface<bool>
{
protected:
    // Leaves db open for writing in the format under test. A current book is made by the binding
    // itself, while an old one comes from CreateOldBook and is then opened by path; the last check
    // proves that opening it switched the binding to the old format. A failed ASSERT here makes
    // gtest skip the test body, so the tests may rely on an open book.
    void SetUp() override
    {
        StoreTest::SetUp();
        Prepare(db);
        path = Path(GetParam() ? L"book.xpb" : L"book.pb");
        if (GetParam()) {
            ASSERT_TRUE(db.Create(path.c_str()));
        } else {
            ASSERT_TRUE(CreateOldBook(path));
            ASSERT_TRUE(db.Open(path.c_str(), 0, false));
            ASSERT_FALSE(db.IsCurrentFormat());
        }
    }

    // Clears the search text of db first, because Enumerate would otherwise list only the matching
    // records. A test that has set a search text loses it by calling this or Find.
    RecordList All(bool groups = true)
    {
        RecordList list;
        db.SetSearchText(L"");
        db.Enumerate(list, groups);
        return list;
    }

    // Searches the full listing, where groups stand in brackets, so a group is found as "[Team]"
    // and not as "Team". The first match wins, and the empty pointer returned without a match
    // tests as false.
    SharedPtr<PhonebookEntry> Find(const wchar_t* name)
    {
        for (const SharedPtr<PhonebookEntry>& record : All())
            if (std::wstring(record->name) == name)
                return record;
        return SharedPtr<PhonebookEntry>();
    }

    PhonebookDB db;
    // Kept so that a test can close and reopen the same book, or open it through a second binding.
    std::wstring path;
};

TEST_P(EditingTest, AddEntryReportsDuplicatesWithAndWithoutTheMessage)
{
    ASSERT_EQ(AddTestEntry(db, L"Ann", L"123"), 0);
    EXPECT_EQ(AddTestEntry(db, L"Ann", L"123"), PhonebookDB::kCodeDuplicate);  // messages off: nothing shown
    EXPECT_TRUE(modal.Seen().empty());

    std::unique_ptr<PbeBuffer> pbe = db.CreatePbe();
    db.EntryToPbe(*pbe, *MakeRecord(L"Ann", L"123"));
    // The expectation has to be queued before the call, because the message is modal and is
    // answered while AddEntry is still running. Only the title depends on the format; the text is
    // the same for both.
    ExpectStoreMessage(Text(GetParam() ? TextId::DuplicateEntryTitle : TextId::DuplicateEntryOldFormatTitle),
                       Format(TextId::DuplicateEntryMessage, L"Ann", L"123"));
    EXPECT_EQ(db.AddEntry(*pbe, true), PhonebookDB::kCodeDuplicate);

    // A group of an existing name.
    ASSERT_TRUE(db.AddGroup(L"Team", nullptr, false));
    // The buffer still holds Ann's fax number and other fields. Clear also sets the kind back to
    // entry, so SetKind has to come after it.
    pbe->Clear();
    pbe->SetKind(PbeBuffer::kKindGroup);
    pbe->SetName(L"Team");
    ExpectStoreMessage(Text(TextId::DuplicateGroupTitle), Format(TextId::DuplicateGroupMessage, L"Team"));
    EXPECT_EQ(db.AddEntry(*pbe, true), PhonebookDB::kCodeDuplicate);
    // Ann and the group: the three refused adds left nothing behind.
    EXPECT_EQ(All().size(), 2u);
}

TEST_P(EditingTest, AddEntryGivesTheNewIdentifierAndModifyShowsDuplicates)
{
    std::unique_ptr<PbeBuffer> pbe = db.CreatePbe();
    db.EntryToPbe(*pbe, *MakeRecord(L"Ann", L"123", L"Acme", L"555", L"ann@example.org", 7));
    ASSERT_EQ(db.AddEntry(*pbe, true), 0);
    // AddEntry writes the identifier of the new record back into the caller's buffer.
    const WORD annId = pbe->GetId();
    ASSERT_EQ(AddTestEntry(db, L"Bob", L"456"), 0);

    std::unique_ptr<PbeBuffer> found = db.CreatePbe();
    // GetEntry has two ways to look up: by name and fax number with PB_ID_NONE, or by identifier
    // with both texts empty, as below. The Clear between them makes sure that the name checked
    // afterwards comes from the second lookup.
    ASSERT_EQ(db.GetEntry(*found, L"Ann", L"123", PB_ID_NONE), 0);
    EXPECT_EQ(found->GetId(), annId);
    EXPECT_EQ(std::wstring(found->GetExtra(PbeBuffer::EmailAddress)), L"ann@example.org");
    found->Clear();
    ASSERT_EQ(db.GetEntry(*found, L"", L"", annId), 0);
    EXPECT_EQ(std::wstring(found->GetName()), L"Ann");

    // Changing Ann into Bob's name and fax number is refused with a message box.
    found->SetName(L"Bob");
    found->SetFaxNumber(L"456");
    // ModifyEntry reports the duplicate in a message box with the same title for both formats,
    // unlike AddEntry, whose title differs for an old book.
    ExpectMessageBox(Text(TextId::DuplicateEntryTitle), Format(TextId::DuplicateEntryMessage, L"Bob", L"456"), IDOK);
    int code = 0;
    db.ModifyEntry(annId, *found, code);
    EXPECT_EQ(code, PhonebookDB::kCodeDuplicate);
    EXPECT_TRUE(Find(L"Ann"));

    // The buffer still carries 456 from the refused change, so this stores Anna with 456. That is
    // no duplicate of Bob with 456, and it is why Anna's fax number is expected to be 456 and no
    // longer 123. Mailbox 7 was never touched and must survive the read and the write.
    found->SetName(L"Anna");
    db.ModifyEntry(annId, *found, code);
    EXPECT_EQ(code, 0);
    SharedPtr<PhonebookEntry> anna = Find(L"Anna");
    ASSERT_TRUE(anna);
    EXPECT_STREQ(anna->faxNumber, L"456");
    EXPECT_EQ(anna->mailbox, 7);
}

TEST_P(EditingTest, RemoveEntriesAsksOnceForSeveralAndCancelRemovesNothing)
{
    // The three share one fax number; different names are enough to keep them from being
    // duplicates.
    for (const wchar_t* name : {L"A", L"B", L"C"})
        ASSERT_EQ(AddTestEntry(db, name, L"1"), 0);
    RecordList records = All();
    RemovalResultList results{{0, false}, {1, false}, {2, false}};

    // The question for several records has the owner window in the current format and none in the old.
    HWND owner = CreateWindowExW(0, L"STATIC", L"owner", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    db.SetOwnerWindow(owner);
    const bool current = GetParam();
    // The handler has to press a button, because RemoveEntries does not return before the box
    // closes. The text need only contain the question, so anything around it does not matter to
    // the test.
    modal.Expect([owner, current](const pbtest::ModalWindow& w) {
        EXPECT_EQ(w.title, Text(TextId::RemoveSeveralTitle));
        EXPECT_NE(w.text.find(Format(TextId::RemoveSeveralConfirm, 3)), std::wstring::npos);
        EXPECT_EQ(w.owner, current ? owner : nullptr);
        pbtest::ClickButton(w.window, IDCANCEL);
    });
    db.RemoveEntries(records, results);
    // The binding must let go of the window before it is destroyed, or it would keep a dead handle
    // as owner for the next question.
    db.SetOwnerWindow(nullptr);
    DestroyWindow(owner);
    // The record list is emptied even when the user cancels, so the second half has to fetch it
    // again. The results keep their length, and their flags tell what happened.
    EXPECT_TRUE(records.empty());
    for (const RemovalResult& r : results)
        EXPECT_FALSE(r.removed);
    EXPECT_EQ(All().size(), 3u);

    records = All();
    records.push_back(MakeRecord(L"not in the book", L"9"));  // skipped, flag stays false
    records.back()->id = 0x7777;
    results = {{0, false}, {1, false}, {2, false}, {3, false}};
    // The question counts the records in the list, 4, including the one that is not in the book;
    // that one is only passed over during the removal itself.
    ExpectMessageBox(Text(TextId::RemoveSeveralTitle), Format(TextId::RemoveSeveralConfirm, 4), IDOK);
    db.RemoveEntries(records, results);
    EXPECT_TRUE(results[0].removed && results[1].removed && results[2].removed);
    EXPECT_FALSE(results[3].removed);
    EXPECT_TRUE(All().empty());
    // One question for each call, and no further message for the skipped record.
    EXPECT_EQ(modal.Seen().size(), 2u);
}

TEST_P(EditingTest, RemoveEntriesNamesASingleEntryOrGroup)
{
    ASSERT_EQ(AddTestEntry(db, L"Ann", L"123"), 0);
    ASSERT_TRUE(db.AddGroup(L"Team", nullptr, false));

    RecordList records{Find(L"Ann")};
    // The row is the caller's own number, not an index into the records: 5 goes in with a list of
    // one record and must come back unchanged.
    RemovalResultList results{{5, false}};
    ExpectMessageBox(Text(TextId::RemoveOneTitle), Format(TextId::RemoveEntryConfirm, L"Ann", L"123"), IDCANCEL);
    db.RemoveEntries(records, results);
    EXPECT_FALSE(results[0].removed);
    EXPECT_TRUE(Find(L"Ann"));

    records = {Find(L"[Team]")};
    ASSERT_TRUE(records[0]);
    // The record is listed as "[Team]", but the question shows the name without its brackets.
    ExpectMessageBox(Text(TextId::RemoveOneTitle), Format(TextId::RemoveGroupConfirm, L"Team"), IDOK);
    db.RemoveEntries(records, results);
    EXPECT_TRUE(results[0].removed);
    EXPECT_EQ(results[0].row, 5);
    EXPECT_EQ(Names(All()), std::vector<std::wstring>{L"Ann"});
}

TEST_P(EditingTest, AddGroupStoresTheNameWithoutBracketsAndRefusesDuplicates)
{
    WORD id = 0;
    // The brackets are taken off before storing and put on again for listing. The list therefore
    // shows "[Sales]" and not "[[Sales]]", and the later add of plain "Sales" meets the same name.
    ASSERT_TRUE(db.AddGroup(L"[Sales]", &id, true));
    EXPECT_NE(id, 0);
    EXPECT_EQ(db.GetWorkEntry()->GetId(), id);
    EXPECT_EQ(Names(All()), std::vector<std::wstring>{L"[Sales]"});
    EXPECT_TRUE(All(false).empty());  // groups only when asked

    ExpectStoreMessage(Text(TextId::DuplicateGroupTitle), Format(TextId::DuplicateGroupMessage, L"Sales"));
    EXPECT_FALSE(db.AddGroup(L"Sales", &id, true));
    // A failed add sets the identifier to 0, so the value from the first add cannot be mistaken
    // for a new one.
    EXPECT_EQ(id, 0);
    EXPECT_FALSE(db.AddGroup(L"Sales", nullptr, false));  // silent when asked to be
}

TEST_P(EditingTest, AddGroupWithoutANameGeneratesOne)
{
    WORD first = 0, second = 0;
    ASSERT_TRUE(db.AddGroup(L"", &first, true));
    ASSERT_TRUE(db.AddGroup(L"", &second, true));
    EXPECT_NE(first, second);
    const std::wstring base = Text(TextId::NewGroup);
    // With an empty base text the prefix check below would accept any bracketed name.
    ASSERT_FALSE(base.empty());
    RecordList groups = All();
    ASSERT_EQ(groups.size(), 2u);
    for (const SharedPtr<PhonebookEntry>& group : groups) {
        std::wstring name = group->name;
        // ASSERT rather than EXPECT, because a name shorter than the prefix would make the next
        // substr throw.
        ASSERT_EQ(name.substr(0, base.size() + 1), L"[" + base);
        // Cuts off the opening bracket, the base text and the closing bracket. With a base of 9
        // characters and a listed name of 12, this takes 12 - 9 - 2 = 1 character from position
        // 10.
        const std::wstring digits = name.substr(base.size() + 1, name.size() - base.size() - 2);
        // Checked separately, because find_first_not_of gives npos for an empty string too.
        EXPECT_FALSE(digits.empty());
        EXPECT_EQ(digits.find_first_not_of(L"0123456789"), std::wstring::npos) << testing::PrintToString(name);
    }
    EXPECT_TRUE(modal.Seen().empty());
}

TEST_P(EditingTest, RenameGroupRefusesTheNameOfAnotherGroup)
{
    WORD sales = 0;
    ASSERT_TRUE(db.AddGroup(L"Sales", &sales, false));
    ASSERT_TRUE(db.AddGroup(L"Support", nullptr, false));

    // RenameGroup takes no identifier; it works on the group that LoadGroup has put into the work
    // entry.
    ASSERT_TRUE(db.LoadGroup(sales));
    ExpectMessageBox(Text(TextId::DuplicateGroupTitle), Format(TextId::DuplicateGroupMessage, L"Support"), IDOK);
    EXPECT_FALSE(db.RenameGroup(L"[Support]"));
    EXPECT_TRUE(Find(L"[Sales]"));

    ASSERT_TRUE(db.LoadGroup(sales));
    // An empty name counts as success and leaves the loaded group usable, since the next rename
    // runs without another LoadGroup.
    EXPECT_TRUE(db.RenameGroup(L""));  // nothing to change
    EXPECT_TRUE(db.RenameGroup(L"Marketing"));
    EXPECT_TRUE(Find(L"[Marketing]"));
    EXPECT_FALSE(Find(L"[Sales]"));
}

TEST_P(EditingTest, RenameGroupOnAReadOnlyBookFailsWithTheStoresReason)
{
    WORD sales = 0;
    ASSERT_TRUE(db.AddGroup(L"Sales", &sales, false));
    db.Close();
    ASSERT_TRUE(db.Reopen(path.c_str(), true));
    ASSERT_TRUE(db.IsReadOnly());

    // Loading still works on a read-only book, and the identifier is still good after reopening;
    // only the write fails.
    ASSERT_TRUE(db.LoadGroup(sales));
    // The store's reason is itself a text resource, set into the general failure message.
    ExpectMessageBox(Text(TextId::ChangeFailedTitle),
                     Format(TextId::ChangeFailedMessage, Text(TextId::StoreReasonReadOnly).c_str()), IDOK);
    EXPECT_FALSE(db.RenameGroup(L"Marketing"));
    EXPECT_TRUE(Find(L"[Sales]"));
    EXPECT_FALSE(Find(L"[Marketing]"));
}

TEST_P(EditingTest, ARecordCopiedFromABookOfEitherFormatKeepsTheFieldsNotShown)
{
    // A record read from a book of the other format (as a copy into another book does) keeps extra field 1.
    const bool current = GetParam();
    // The buffer is made in the format opposite to the open book, so AddEntry has to convert it.
    std::unique_ptr<PbeBuffer> other = std::make_unique<PbeBuffer>(!current, 5);
    other->Clear();
    other->SetName(L"Ann");
    other->SetFaxNumber(L"123");
    other->SetExtra(PbeBuffer::Organization, L"Acme");
    other->SetExtra(1, L"the store's own");
    // Both spellings read as mailbox 7.
    other->SetExtra(PbeBuffer::Mailbox, current ? L"  7" : L"007");
    ASSERT_EQ(db.AddEntry(*other, false), 0);

    std::unique_ptr<PbeBuffer> stored = db.CreatePbe();
    ASSERT_EQ(db.GetEntry(*stored, L"Ann", L"123", PB_ID_NONE), 0);
    EXPECT_EQ(std::wstring(stored->GetExtra(1)), L"the store's own");
    EXPECT_EQ(std::wstring(stored->GetExtra(PbeBuffer::Organization)), L"Acme");

    // A change of the shown fields keeps it too.
    stored->SetExtra(PbeBuffer::Organization, L"Other");
    // Starts at -1 so that a 0 afterwards can only have been written by ModifyEntry.
    int code = -1;
    db.ModifyEntry(stored->GetId(), *stored, code);
    ASSERT_EQ(code, 0);
    // Without this, field 1 could still be the value from the earlier read and would prove nothing
    // about the book.
    stored->Clear();
    ASSERT_EQ(db.GetEntry(*stored, L"Ann", L"123", PB_ID_NONE), 0);
    EXPECT_EQ(std::wstring(stored->GetExtra(1)), L"the store's own");
    EXPECT_EQ(std::wstring(stored->GetExtra(PbeBuffer::Organization)), L"Other");
}

TEST_P(EditingTest, MembersAreAddedByNameAndReadBackInOrder)
{
    ASSERT_EQ(AddTestEntry(db, L"Ann", L"123", L"Acme"), 0);
    ASSERT_EQ(AddTestEntry(db, L"Bob", L"456"), 0);
    ASSERT_EQ(AddTestEntry(db, L"Cy", L"789"), 0);
    WORD team = 0, other = 0;
    ASSERT_TRUE(db.AddGroup(L"Team", &team, false));
    ASSERT_TRUE(db.AddGroup(L"Other", &other, false));

    // Name and fax number must both match, so Ann without her number is not found. The group Other
    // exists but is not accepted as a member.
    EXPECT_FALSE(db.AddMemberByName(team, L"Ann", L""));
    EXPECT_FALSE(db.AddMemberByName(team, L"Nobody", L"1"));
    EXPECT_FALSE(db.AddMemberByName(team, L"Other", L""));
    EXPECT_TRUE(db.AddMemberByName(team, L"Bob", L"456"));
    EXPECT_EQ(db.GetWorkEntry()->GetMemberCount(), 1);  // reloaded after every call

    // These go in after Bob, which gives Bob, Ann, Cy: the order of adding, not of the alphabet.
    RecordList members{Find(L"Ann"), Find(L"Cy")};
    EXPECT_TRUE(db.AddGroupMembers(team, members));
    ASSERT_TRUE(db.LoadGroup(team));
    EXPECT_EQ(db.GetWorkEntry()->GetMemberCount(), 3);
    RecordList list;
    db.GetGroupMembers(list);
    EXPECT_EQ(Names(list), (std::vector<std::wstring>{L"Bob", L"Ann", L"Cy"}));
    EXPECT_STREQ(list[1]->organization, L"Acme");
    // The search text narrows the lists, never a group's members.
    db.SetSearchText(L"Cy");
    // The list still holds the three members from before, so getting three names again shows that
    // the call replaces its contents and does not append.
    db.GetGroupMembers(list);
    EXPECT_EQ(Names(list), (std::vector<std::wstring>{L"Bob", L"Ann", L"Cy"}));
    db.SetSearchText(L"");

    // A list holding a record that is not in the book stops at it.
    RecordList withStranger{MakeRecord(L"Stranger", L"000"), Find(L"Bob")};
    EXPECT_FALSE(db.AddGroupMembers(other, withStranger));
    ASSERT_TRUE(db.LoadGroup(other));
    db.GetGroupMembers(list);
    EXPECT_TRUE(list.empty());
    EXPECT_FALSE(db.AddGroupMembers(other, RecordList{}));

    // A member list that names a group or an identifier that does not exist yields only the entries.
    ASSERT_TRUE(db.LoadGroup(team));
    {
        // Changes only the copy in memory, not the book. Slots 0 to 2 hold Bob, Ann and Cy; slot 3
        // gets a group, slot 4 an identifier that no record has, and the count is raised to cover
        // both. Each format has its own structure, hence the two casts.
        PbeBuffer* work = db.GetWorkEntry();
        uint16_t* ids =
            GetParam() ? static_cast<PbeCurrent*>(work->Get())->members : static_cast<PbeOld*>(work->Get())->members;
        uint16_t& count = GetParam() ? static_cast<PbeCurrent*>(work->Get())->memberCount
                                     : static_cast<PbeOld*>(work->Get())->memberCount;
        ids[3] = other;
        ids[4] = 0x7123;
        count = 5;
    }
    db.GetGroupMembers(list);
    EXPECT_EQ(Names(list), (std::vector<std::wstring>{L"Bob", L"Ann", L"Cy"}));

    // Removing a member's entry removes it from the group.
    SharedPtr<PhonebookEntry> bob = Find(L"Bob");
    // A record holds its identifier sign-extended in a wider type; the cast gives back the 16 bits
    // the store knows.
    EXPECT_EQ(db.RemoveEntry(static_cast<WORD>(bob->id)), 0);
    ASSERT_TRUE(db.LoadGroup(team));
    db.GetGroupMembers(list);
    EXPECT_EQ(Names(list), (std::vector<std::wstring>{L"Ann", L"Cy"}));
}

// A second binding on the same book learns of the first one's commits from the generation alone: it
// changes with each commit (a batch is one), not with reads, and reading it is no store call.
TEST_P(EditingTest, TheGenerationFollowsAnotherBindingsCommitsAndIsNoStoreCall)
{
    PhonebookDB watcher;
    Prepare(watcher);
    ASSERT_TRUE(watcher.Open(path.c_str(), 0, true));
    std::uint64_t first = 0, now = 0;
    ASSERT_EQ(watcher.GetGeneration(first), PhonebookDB::kCodeOk);
    RecordList list;
    watcher.Enumerate(list, true);
    EXPECT_EQ(watcher.GetEnumeratedGeneration(), first);
    All();
    // The counter is static and shared by both bindings, so nothing but GetGeneration may run
    // between this line and the comparison.
    const long calls = PhonebookDB::StoreCallCount();
    for (int i = 0; i < 5; ++i) {
        ASSERT_EQ(watcher.GetGeneration(now), PhonebookDB::kCodeOk);
        EXPECT_EQ(now, first) << "reads commit nothing";
    }
    EXPECT_EQ(PhonebookDB::StoreCallCount(), calls) << "polling the generation reads no record";

    ASSERT_EQ(AddTestEntry(db, L"Anna", L"1"), PhonebookDB::kCodeOk);
    ASSERT_EQ(watcher.GetGeneration(now), PhonebookDB::kCodeOk);
    EXPECT_EQ(now, first + 1);
    // Bob and Carl are added inside one batch and count as one commit: Anna took the generation to
    // first + 1, and the batch takes it to first + 2, not first + 3.
    ASSERT_TRUE(db.BeginUserChanges());
    ASSERT_EQ(AddTestEntry(db, L"Bob", L"2"), PhonebookDB::kCodeOk);
    ASSERT_EQ(AddTestEntry(db, L"Carl", L"3"), PhonebookDB::kCodeOk);
    ASSERT_TRUE(db.EndUserChanges(true));
    ASSERT_EQ(watcher.GetGeneration(now), PhonebookDB::kCodeOk);
    EXPECT_EQ(now, first + 2);
    watcher.Enumerate(list, true);
    EXPECT_EQ(list.size(), 3u);
    EXPECT_EQ(watcher.GetEnumeratedGeneration(), first + 2);

    watcher.Close();
    EXPECT_EQ(watcher.GetGeneration(now), PhonebookDB::kCodeNotBound);
    // A failed call leaves the output alone, so the last generation read is still there.
    EXPECT_EQ(now, first + 2);
}

INSTANTIATE_TEST_SUITE_P(BothFormats, EditingTest, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Current" : "Old"; });

TEST_F(StoreTest, AFullBookRefusesTheNextEntryWithAMessage)
{
    // Writes exactly 1000 entries, the limit named in the message. The running number keeps the
    // names distinct, as the fax number is the same throughout.
    std::string description = "format: current\n";
    for (int i = 0; i < 1000; ++i)
        description += "entry: Name " + std::to_string(i) + "\n  fax: 1\n";
    ASSERT_TRUE(MakeBook(Path(L"full.xpb"), description));
    PhonebookDB db;
    Prepare(db);
    ASSERT_TRUE(db.Open(Path(L"full.xpb").c_str(), 0, false));
    ExpectStoreMessage(Text(TextId::BookFullTitle), Format(TextId::BookFullMessage, 1000));
    std::unique_ptr<PbeBuffer> pbe = db.CreatePbe();
    db.EntryToPbe(*pbe, *MakeRecord(L"One too many", L"1"));
    EXPECT_EQ(db.AddEntry(*pbe, true), PhonebookDB::kCodeFull);

    // A generated group name stops at once on a full book.
    ExpectStoreMessage(Text(TextId::BookFullTitle), Format(TextId::BookFullMessage, 1000));
    EXPECT_FALSE(db.AddGroup(L"", nullptr, true));

    RecordList list;
    db.SetSearchText(L"");
    db.Enumerate(list, true);
    EXPECT_EQ(list.size(), 1000u);
}

TEST_F(StoreTest, AGeneratedGroupNameGivesUpWhenTheStoreRefusesEveryName)
{
    PhonebookDB db;
    db.SetStoreLibraryPath(FakeStorePath().c_str());
    ASSERT_TRUE(db.BindStoreLibrary());
    // Has to come before Open: mode 1 makes the fake store report the current format and refuse
    // each add as a duplicate. The fake ignores the path, so no such book is needed.
    FakeStoreSetMode(1);
    ASSERT_TRUE(db.Open(Path(L"any.xpb").c_str(), 0, false));

    WORD id = 0x1234;
    EXPECT_FALSE(db.AddGroup(L"", &id, false));
    EXPECT_EQ(id, 0);
    // The fake counts one add for each name tried, so this shows that the search for a free name
    // ends at the limit and does not run on.
    EXPECT_EQ(FakeStoreAddCalls(), PhonebookDB::kMaxGeneratedGroupAttempts);
    EXPECT_EQ(FakeStoreLastName().rfind(Text(TextId::NewGroup), 0), 0u);

    // With messages, the user learns why no group was added.
    FakeStoreSetMode(1);
    modal.Expect([](const pbtest::ModalWindow& w) {
        EXPECT_EQ(w.title, Text(TextId::DuplicateGroupTitle));
        pbtest::ClickButton(w.window, 1257);
    });
    EXPECT_FALSE(db.AddGroup(L"", nullptr, true));
    EXPECT_EQ(FakeStoreAddCalls(), PhonebookDB::kMaxGeneratedGroupAttempts);
}

}  // namespace
