// Undo and redo of the changes made through the view model: what the book holds after each, the names the
// menu gives the steps, the rows shown afterwards, and the refusal when another program changed a record.
#include <windows.h>
#include <commctrl.h>
#include <algorithm>
#include <map>
#include "ModelTestSupport.h"
#include "PbStoreLayout.h"
#include "TextIds.h"

using namespace modeltest;
using Strings = std::vector<std::wstring>;

namespace {

const std::vector<Entry> kPeople = {
    {L"Adams", L"050 333", L"", L"", L"a@example.org", L"12"},
    {L"Baker", L"040 222", L"Bakery", L"", L"", L""},
    {L"Carter", L"060 444", L"", L"7", L"", L""},
    {L"Dunn", L"070 555", L"", L"", L"", L"3"},
};

// Group "Night" lists Dunn before Baker: the order of members is part of what undo gives back.
const std::vector<std::pair<std::wstring, std::vector<std::wstring>>> kGroups = {
    {L"Night", {L"Dunn", L"Baker"}},
    {L"Day", {L"Adams", L"Carter"}},
};

// Every record of the book at path with every field, a group with its members by name (identifiers change
// when undo adds a record again), sorted.
Strings Dump(const std::wstring& path)
{
    PhonebookDB db;
    db.FindStoreLibrary();
    db.SetCurrentFormat(true);
    Strings lines;
    if (!db.Open(path.c_str(), 0, true)) {
        ADD_FAILURE() << "cannot open the book to read it back";
        return lines;
    }
    std::map<WORD, std::wstring> names;
    std::vector<std::unique_ptr<PbeBuffer>> records;
    db.SetSearchText(CPString());
    RecordList list;
    EXPECT_EQ(db.Enumerate(list, true), 0);
    for (const SharedPtr<PhonebookEntry>& record : list) {
        std::unique_ptr<PbeBuffer> pbe = db.CreatePbe();
        EXPECT_EQ(db.GetEntry(*pbe, CPString(), CPString(), static_cast<WORD>(record->id & 0xFFFF)), 0);
        names[pbe->GetId()] = pbe->GetName().GetString();
        records.push_back(std::move(pbe));
    }
    for (const auto& pbe : records) {
        std::wstring line = (pbe->IsGroup() ? L"group " : L"entry ") + std::wstring(pbe->GetName().GetString());
        line += L"|" + std::wstring(pbe->GetFaxNumber().GetString());
        for (int field = 0; field < pbe->GetFieldCount(); ++field)
            line += L"|" + std::wstring(pbe->GetExtra(field).GetString());
        for (int i = 0; i < pbe->GetMemberCount(); ++i)
            line += L" +" + names[pbe->GetMember(i)];
        lines.push_back(line);
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

class UndoTest : public ModelTest
{
protected:
    std::wstring UndoText() { return model->GetUndo().MenuText(false).GetString(); }
    std::wstring RedoText() { return model->GetUndo().MenuText(true).GetString(); }
    // The names of the selected rows.
    Strings SelectedNames()
    {
        Strings names;
        const Strings all = ColumnTexts(PrimaryWindow(), 0);
        for (int row : SelectedRows(PrimaryWindow()))
            names.push_back(all[static_cast<size_t>(row)]);
        return names;
    }
    int RowOf(const std::wstring& name)
    {
        const Strings all = ColumnTexts(PrimaryWindow(), 0);
        return static_cast<int>(std::find(all.begin(), all.end(), name) - all.begin());
    }
    // Another program changes the record of that name: its organisation becomes text, or for a group its name.
    void ChangeElsewhere(const wchar_t* name, const wchar_t* fax, const wchar_t* text)
    {
        PhonebookDB other;
        other.FindStoreLibrary();
        other.SetCurrentFormat(true);
        ASSERT_TRUE(other.Open(Path(L"book.xpb").c_str(), 0, false));
        std::unique_ptr<PbeBuffer> record = other.CreatePbe();
        ASSERT_EQ(other.GetEntry(*record, name, fax, PB_ID_NONE), 0);
        if (record->IsGroup())
            record->SetName(text);
        else
            record->SetExtra(PbeBuffer::Organization, text);
        int code = -1;
        other.ModifyEntry(record->GetId(), *record, code);
        ASSERT_EQ(code, 0);
    }
    bool Undo() { return model->UndoStep(false); }
    bool Redo() { return model->UndoStep(true); }
};

TEST_F(UndoTest, DeletionOfManyComesBackWithMembershipsAndGoesAgainOnRedo)
{
    MakeBook(Path(L"book.xpb"), kPeople, kGroups);
    model->GetUndo().Clear();
    const Strings before = Dump(Path(L"book.xpb"));
    EXPECT_FALSE(model->GetUndo().CanUndo());
    EXPECT_EQ(UndoText(), Text(TextId::UndoMenu));

    SelectRows(PrimaryWindow(), {RowOf(L"Baker"), RowOf(L"Carter"), RowOf(L"Dunn")});
    ExpectMessageBox(Text(TextId::RemoveSeveralTitle), Format(TextId::RemoveSeveralConfirm, 3), IDOK);
    model->DeleteSelected();
    const Strings deleted = Dump(Path(L"book.xpb"));
    ASSERT_EQ(deleted.size(), before.size() - 3);
    EXPECT_EQ(model->GetUndo().UndoCount(), 1u);
    EXPECT_EQ(UndoText(), L"&Undo delete of 3 entries");

    ASSERT_TRUE(Undo());
    EXPECT_EQ(Dump(Path(L"book.xpb")), before);  // fields, groups, members and their order
    EXPECT_EQ(SelectedNames(), (Strings{L"Baker", L"Carter", L"Dunn"}));
    EXPECT_FALSE(model->GetUndo().CanUndo());
    EXPECT_EQ(RedoText(), L"&Redo delete of 3 entries");

    ASSERT_TRUE(Redo());
    EXPECT_EQ(Dump(Path(L"book.xpb")), deleted);
    EXPECT_EQ(ColumnTexts(PrimaryWindow(), 0), (Strings{L"Adams", L"[Day]", L"[Night]"}));

    // The records came back under new identifiers the first time; the chain still finds them.
    ASSERT_TRUE(Undo());
    EXPECT_EQ(Dump(Path(L"book.xpb")), before);
    EXPECT_EQ(modal.Pending(), 0u);
}

TEST_F(UndoTest, EachChangeIsOneStepUndoneInTurn)
{
    MakeBook(Path(L"book.xpb"), kPeople, kGroups);
    model->GetUndo().Clear();
    PhonebookDB& db = model->GetDB();
    std::vector<Strings> states{Dump(Path(L"book.xpb"))};

    EXPECT_EQ(model->AddNewEntry(L"Evans", L"090", L"Org", L"", L"", L"", false, true), 0);
    states.push_back(Dump(Path(L"book.xpb")));
    EXPECT_EQ(UndoText(), L"&Undo new entry \"Evans\"");

    SelectRows(PrimaryWindow(), {RowOf(L"Adams")});
    ASSERT_TRUE(model->ModifySelectedEntry(L"Adams", L"050 333", L"ACME", L"", L"a@example.org", L"12"));
    states.push_back(Dump(Path(L"book.xpb")));
    EXPECT_EQ(UndoText(), L"&Undo changes to \"Adams\"");

    // The group editor's OK: a rename and new members in one batch.
    ASSERT_TRUE(db.LoadGroup(static_cast<WORD>(primary->GetItemParam(RowOf(L"[Night]")) & 0xFFFF)));
    const WORD night = db.GetWorkEntry()->GetId();
    ASSERT_TRUE(db.BeginUserChanges());
    ASSERT_TRUE(db.RenameGroup(L"Late"));
    ASSERT_TRUE(db.AddMemberByName(night, L"Adams", L"050 333"));
    ASSERT_TRUE(db.AddMemberByName(night, L"Evans", L"090"));
    ASSERT_TRUE(db.EndUserChanges(true));
    states.push_back(Dump(Path(L"book.xpb")));
    EXPECT_EQ(UndoText(), L"&Undo changes to group \"Late\"");

    WORD created = 0;
    ASSERT_TRUE(db.AddGroup(L"Weekend", &created, false));
    states.push_back(Dump(Path(L"book.xpb")));
    EXPECT_EQ(UndoText(), L"&Undo new group \"Weekend\"");
    ASSERT_EQ(model->GetUndo().UndoCount(), 4u);

    for (size_t step = states.size() - 1; step > 0; --step) {
        ASSERT_TRUE(Undo()) << step;
        EXPECT_EQ(Dump(Path(L"book.xpb")), states[step - 1]) << step;
    }
    EXPECT_FALSE(Undo());
    for (size_t step = 1; step < states.size(); ++step) {
        ASSERT_TRUE(Redo()) << step;
        EXPECT_EQ(Dump(Path(L"book.xpb")), states[step]) << step;
    }
    EXPECT_FALSE(model->GetUndo().CanRedo());

    // A new change after an undo drops what could be redone.
    ASSERT_TRUE(Undo());
    EXPECT_EQ(model->AddNewEntry(L"Fox", L"091", L"", L"", L"", L"", false, false), 0);
    EXPECT_FALSE(model->GetUndo().CanRedo());
    EXPECT_EQ(modal.Pending(), 0u);
}

TEST_F(UndoTest, AStepWhoseRecordsAnotherProgramChangedIsRefusedWhole)
{
    MakeBook(Path(L"book.xpb"), kPeople, kGroups);
    model->GetUndo().Clear();

    // Baker and Dunn leave the group Night with their deletion; another program renames the group since.
    SelectRows(PrimaryWindow(), {RowOf(L"Baker"), RowOf(L"Dunn")});
    ExpectMessageBox(Text(TextId::RemoveSeveralTitle), Format(TextId::RemoveSeveralConfirm, 2), IDOK);
    model->DeleteSelected();
    ChangeElsewhere(L"Night", L"", L"Evening");
    const Strings now = Dump(Path(L"book.xpb"));
    ExpectMessageBox(Text(TextId::UndoTitle),
                     Format(TextId::UndoConflictMessage, L"\x201C"
                                                         L"Evening\x201D"),
                     IDOK);
    EXPECT_FALSE(Undo());
    EXPECT_EQ(Dump(Path(L"book.xpb")), now);  // nothing half-undone: Baker is not back either
    EXPECT_TRUE(model->GetUndo().CanUndo());  // the step stays, refused again while the change stands

    // A record changed elsewhere after an edit of it here.
    SelectRows(PrimaryWindow(), {RowOf(L"Adams")});
    ASSERT_TRUE(model->ModifySelectedEntry(L"Adams", L"050 999", L"", L"", L"", L""));
    ChangeElsewhere(L"Adams", L"050 999", L"Theirs");
    ExpectMessageBox(Text(TextId::UndoTitle),
                     Format(TextId::UndoConflictMessage, L"\x201C"
                                                         L"Adams\x201D"),
                     IDOK);
    EXPECT_FALSE(Undo());
    const Strings after = Dump(Path(L"book.xpb"));
    EXPECT_NE(std::find(after.begin(), after.end(), L"entry Adams|050 999|Theirs||||"), after.end());
    EXPECT_EQ(modal.Pending(), 0u);
}

TEST_F(UndoTest, StepsBelongToTheOpenBookOnly)
{
    MakeBook(Path(L"personal.xpb"), {});
    model->CloseBook();
    MakeBook(Path(L"book.xpb"), kPeople);
    model->GetUndo().Clear();
    SelectRows(PrimaryWindow(), {RowOf(L"Carter")});
    ASSERT_TRUE(model->ModifySelectedEntry(L"Carter", L"060 444", L"Works", L"7", L"", L""));

    // A copy into the personal book is no change of this book.
    SelectRows(PrimaryWindow(), {RowOf(L"Adams")});
    ExpectStoreMessage(Text(TextId::CopyToPersonalBook), Text(TextId::CopiedOne));
    model->CopySelectedToBook(Path(L"book.xpb").c_str(), Path(L"personal.xpb").c_str());
    EXPECT_EQ(model->GetUndo().UndoCount(), 1u);
    EXPECT_EQ(UndoText(), L"&Undo changes to \"Carter\"");

    // Several changes in one scope are one step; a scope without changes leaves none.
    {
        UndoHistory::Scope step(model->GetUndo(), UndoHistory::Kind::Import);
        EXPECT_EQ(Add({L"Evans", L"090", L"", L"", L"", L""}), 0);
        EXPECT_EQ(Add({L"Fox", L"091", L"", L"", L"", L""}), 0);
    }
    {
        UndoHistory::Scope nothing(model->GetUndo(), UndoHistory::Kind::Merge);
    }
    EXPECT_EQ(model->GetUndo().UndoCount(), 2u);
    EXPECT_EQ(UndoText(), L"&Undo import of 2 entries");
    ASSERT_TRUE(Undo());
    EXPECT_EQ(BookNames(Path(L"book.xpb")), (Strings{L"Adams", L"Baker", L"Carter", L"Dunn"}));

    // Opening another book (closing this one first) drops the steps.
    model->CloseBook();
    EXPECT_FALSE(model->GetUndo().CanUndo());
    EXPECT_FALSE(model->GetUndo().CanRedo());
    EXPECT_FALSE(Undo());
    EXPECT_EQ(modal.Pending(), 0u);
}

TEST_F(UndoTest, OldFormatRecordsComeBackByteForByte)
{
    MakeOldBook(Path(L"book.pb"), {{L"M\x00FCller", L"040 1", L"Caf\x00E9", L"", L"", L"5"}, {L"Ode", L"040 2"}});
    model->GetUndo().Clear();
    const auto stored = [this] {
        std::unique_ptr<PbeBuffer> record = model->GetDB().CreatePbe();
        EXPECT_EQ(model->GetDB().GetEntry(*record, L"M\x00FCller", L"040 1", PB_ID_NONE), 0);
        return std::wstring(record->GetExtra(PbeBuffer::Organization).GetString()) + L"|" +
               record->GetExtra(PbeBuffer::Mailbox).GetString();
    };
    const std::wstring before = stored();
    SelectRows(PrimaryWindow(), {0});
    ExpectMessageBox(Text(TextId::RemoveOneTitle), Format(TextId::RemoveEntryConfirm, L"M\x00FCller", L"040\u00A01"),
                     IDOK);
    model->DeleteSelected();
    ASSERT_TRUE(Undo());
    EXPECT_EQ(stored(), before);
    EXPECT_EQ(SelectedNames(), (Strings{L"M\x00FCller"}));
    model->CloseBook();
}

}  // namespace
