// Duplicates: the finder's groups, their merge into one entry in one batch, and the search for a number
// in its other written form.
#include <windows.h>
#include "ModelTestSupport.h"
#include "NumberingPlan.h"
#include "TextIds.h"

using namespace modeltest;
using Strings = std::vector<std::wstring>;

namespace {

// Two people twice each (national and international form, names written differently), one pair that only
// shares a line (two people at one office fax), and one that only shares a name.
const std::vector<Entry> kBook = {
    {L"Smith, John", L"030 5550951", L"Acme", L"", L"", L""},
    {L"John Smith", L"+49 30 5550951", L"", L"030 111", L"john@example.org", L""},
    {L"JOHN SMITH", L"0049 (0)30 555 09 51", L"Acme GmbH", L"", L"", L"7"},
    {L"M\x00FCller, Eva", L"089 123456", L"", L"", L"", L""},
    {L"Eva Muller", L"+49 89 123456", L"", L"", L"eva@example.org", L""},
    {L"Sales", L"040 777", L"", L"", L"", L""},
    {L"Accounts", L"040 777", L"", L"", L"", L""},
    {L"Lee", L"040 888", L"", L"", L"", L""},
    {L"Lee", L"040 889", L"", L"", L"", L""},
};

class DuplicatesTest : public ModelTest
{
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        model->SetNumberingPlan(*NumberingPlan::Find(L"DE"));
    }
    static Strings Names(const RecordList& group)
    {
        Strings names;
        for (const auto& held : group)
            names.push_back(held->name);
        return names;
    }
    // The entry of the book with that name, as the store holds it: fax, organisation, phone, e-mail, mailbox.
    Strings Stored(const wchar_t* name, const wchar_t* fax)
    {
        std::unique_ptr<PbeBuffer> record = model->GetDB().CreatePbe();
        if (model->GetDB().GetEntry(*record, name, fax, 0xFFFF) != 0)
            return {};
        return {record->GetFaxNumber().GetString(), record->GetExtra(PbeBuffer::Organization).GetString(),
                record->GetExtra(PbeBuffer::PhoneNumber).GetString(),
                record->GetExtra(PbeBuffer::EmailAddress).GetString(),
                record->GetExtra(PbeBuffer::Mailbox).GetString()};
    }
    // The members of group name, by name, sorted.
    Strings Members(const wchar_t* group)
    {
        std::unique_ptr<PbeBuffer> record = model->GetDB().CreatePbe();
        EXPECT_EQ(model->GetDB().GetEntry(*record, group, L"", 0xFFFF), 0);
        EXPECT_TRUE(model->GetDB().LoadGroup(record->GetId()));
        RecordList members;
        model->GetDB().GetGroupMembers(members);
        Strings names = Names(members);
        std::sort(names.begin(), names.end());
        return names;
    }
    // The plan that keeps the first entry of group with the given texts and removes the others.
    static CPhonebook::MergePlan KeepFirst(const RecordList& group, const Strings& texts)
    {
        CPhonebook::MergePlan plan;
        plan.keptId = static_cast<WORD>(group.front()->id);
        for (size_t i = 0; i < 6; ++i)
            plan.texts[i] = texts[i].c_str();
        for (size_t i = 1; i < group.size(); ++i)
            plan.removedIds.push_back(static_cast<WORD>(group[i]->id));
        return plan;
    }
};

}  // namespace

TEST_F(DuplicatesTest, GroupsAreTheSameLineUnderTheSameName)
{
    MakeBook(Path(L"book.xpb"), kBook);
    std::vector<RecordList> groups;
    EXPECT_EQ(model->FindDuplicates(groups), 0);
    ASSERT_EQ(groups.size(), 2u);
    // Ordered by the first entry's name, each in the store's order.
    EXPECT_EQ(Names(groups[0]), (Strings{L"M\x00FCller, Eva", L"Eva Muller"}));
    EXPECT_EQ(Names(groups[1]), (Strings{L"Smith, John", L"John Smith", L"JOHN SMITH"}));

    // In another region the national numbers are another line: only the international forms agree.
    model->SetNumberingPlan(*NumberingPlan::Find(L"AT"));
    EXPECT_EQ(model->FindDuplicates(groups), 0);
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(Names(groups[0]), (Strings{L"John Smith", L"JOHN SMITH"}));
}

TEST_F(DuplicatesTest, MergeKeepsTheChosenTextsMovesMembershipsAndDeletesTheRest)
{
    MakeBook(Path(L"book.xpb"), kBook,
             {{L"Customers", {L"John Smith", L"Lee"}}, {L"Berlin", {L"Smith, John", L"JOHN SMITH"}}});
    const Strings namesBefore = BookNames(Path(L"book.xpb"));
    const Strings customersBefore = Members(L"Customers");
    std::vector<RecordList> groups;
    model->FindDuplicates(groups);
    ASSERT_EQ(groups.size(), 2u);
    // Keep "Smith, John" with the international number, the second's phone and e-mail, the third's
    // organisation and mailbox.
    EXPECT_TRUE(model->MergeEntries(KeepFirst(
        groups[1], {L"Smith, John", L"+49 30 5550951", L"Acme GmbH", L"030 111", L"john@example.org", L"7"})));

    EXPECT_EQ(BookNames(Path(L"book.xpb")), (Strings{L"Accounts", L"Eva Muller", L"Lee", L"Lee", L"M\x00FCller, Eva",
                                                     L"Sales", L"Smith, John", L"[Berlin]", L"[Customers]"}));
    EXPECT_EQ(Stored(L"Smith, John", L"+49 30 5550951"),
              (Strings{L"+49 30 5550951", L"Acme GmbH", L"030 111", L"john@example.org", L"7"}));
    // Memberships moved to the kept entry, once per group.
    EXPECT_EQ(Members(L"Customers"), (Strings{L"Lee", L"Smith, John"}));
    EXPECT_EQ(Members(L"Berlin"), (Strings{L"Smith, John"}));
    EXPECT_TRUE(modal.Seen().empty());
    model->FindDuplicates(groups);
    EXPECT_EQ(groups.size(), 1u);

    // The merge is one step to undo: the entries, their texts and the memberships come back.
    EXPECT_EQ(std::wstring(model->GetUndo().StepName(false).GetString()), Text(TextId::UndoStepMerge));
    EXPECT_TRUE(model->UndoStep(false));
    EXPECT_EQ(BookNames(Path(L"book.xpb")), namesBefore);
    EXPECT_EQ(Members(L"Customers"), customersBefore);
    EXPECT_EQ(Members(L"Berlin").size(), 2u);
}

// The kept entry may take the very name and number of an entry that goes.
TEST_F(DuplicatesTest, TheKeptEntryMayTakeTheTextsOfARemovedOne)
{
    MakeBook(Path(L"book.xpb"), kBook);
    std::vector<RecordList> groups;
    model->FindDuplicates(groups);
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_TRUE(model->MergeEntries(KeepFirst(groups[0], {L"Eva Muller", L"+49 89 123456", L"", L"", L"", L""})));
    EXPECT_EQ(Stored(L"Eva Muller", L"+49 89 123456"), (Strings{L"+49 89 123456", L"", L"", L"", L""}));
    EXPECT_TRUE(Stored(L"M\x00FCller, Eva", L"089 123456").empty());
}

// A change the store refuses after the memberships have moved and the others are deleted leaves the book
// exactly as it was.
TEST_F(DuplicatesTest, ARefusalInTheMiddleChangesNothing)
{
    MakeBook(Path(L"book.xpb"), kBook, {{L"Berlin", {L"John Smith"}}});
    const Strings before = BookNames(Path(L"book.xpb"));
    std::vector<RecordList> groups;
    model->FindDuplicates(groups);
    ASSERT_EQ(groups.size(), 2u);
    // "Sales" with its number already exists: the store refuses the kept entry's new texts.
    modal.ExpectAnything(IDOK);
    EXPECT_FALSE(model->MergeEntries(KeepFirst(groups[1], {L"Sales", L"040 777", L"", L"", L"", L""})));
    ASSERT_EQ(modal.Seen().size(), 1u);
    EXPECT_EQ(modal.Seen()[0].title, Text(TextId::DuplicateEntryTitle));

    EXPECT_EQ(BookNames(Path(L"book.xpb")), before);
    EXPECT_EQ(Members(L"Berlin"), (Strings{L"John Smith"}));
    EXPECT_EQ(Stored(L"Smith, John", L"030 5550951"), (Strings{L"030 5550951", L"Acme", L"", L"", L""}));
    model->FindDuplicates(groups);
    EXPECT_EQ(groups.size(), 2u);
}

// The search finds a number typed in national form among numbers written internationally, and the other
// way round, each entry once.
TEST_F(DuplicatesTest, SearchFindsANumberInEitherForm)
{
    MakeBook(Path(L"book.xpb"), kBook);
    auto search = [&](const wchar_t* text) {
        model->SetSearchText(text);
        model->Refresh(false);
        Strings names = ColumnTexts(PrimaryWindow(), 0);
        std::sort(names.begin(), names.end());
        return names;
    };
    const Strings smiths{L"JOHN SMITH", L"John Smith", L"Smith, John"};
    EXPECT_EQ(search(L"030 5550951"), smiths);
    EXPECT_EQ(search(L"+49 30 5550951"), smiths);
    EXPECT_EQ(search(L"0049 30 555"), smiths);
    EXPECT_EQ(search(L"089 12"), (Strings{L"Eva Muller", L"M\x00FCller, Eva"}));
    // A name is searched as before.
    EXPECT_EQ(search(L"lee"), (Strings{L"Lee", L"Lee"}));
    // Another region reads the national form differently: the international forms are no longer found
    // ("0049 (0)30 ..." still is, holding the digits as typed).
    model->SetNumberingPlan(*NumberingPlan::Find(L"AT"));
    EXPECT_EQ(search(L"030 5550951"), (Strings{L"JOHN SMITH", L"Smith, John"}));
}
