// Converting an old-format book into a current-format book beside it.
#include <gtest/gtest.h>
#include "PhonebookDB.h"
#include "StoreTestSupport.h"
#include "TextIds.h"

using namespace storetest;

namespace {

class ConversionTest : public StoreTest
{
protected:
    // An old-format book: three entries, a group of two, an empty group.
    void MakeOldBook(const std::wstring& path)
    {
        ASSERT_TRUE(CreateOldBook(path));
        PhonebookDB db;
        Prepare(db);
        ASSERT_TRUE(db.Open(path.c_str(), 0, false));
        ASSERT_FALSE(db.IsCurrentFormat());
        ASSERT_EQ(AddTestEntry(db, L"M\u00FCller", L"+49 30 1", L"Caf\u00E9", L"555", L"m@example.org", 7), 0);
        ASSERT_EQ(AddTestEntry(db, L"Ann", L"123"), 0);
        ASSERT_EQ(AddTestEntry(db, L"Bob", L"456"), 0);
        WORD team = 0;
        ASSERT_TRUE(db.AddGroup(L"Team", &team, false));
        ASSERT_TRUE(db.AddMemberByName(team, L"Bob", L"456"));
        ASSERT_TRUE(db.AddMemberByName(team, L"M\u00FCller", L"+49 30 1"));
        ASSERT_TRUE(db.AddGroup(L"Empty", nullptr, false));
    }

    // Every record of a book, with each group's members after it.
    static std::vector<std::wstring> Describe(const std::wstring& path)
    {
        PhonebookDB db;
        Prepare(db);
        std::vector<std::wstring> lines;
        if (!db.Open(path.c_str(), 0, true))
            return lines;
        lines.push_back(db.IsCurrentFormat() ? L"current" : L"old");
        RecordList list;
        db.SetSearchText(L"");
        db.Enumerate(list, true);
        for (const SharedPtr<PhonebookEntry>& r : list)
        {
            lines.push_back(std::wstring(r->name) + L"|" + r->faxNumber + L"|" + r->organization + L"|" +
                            r->phoneNumber + L"|" + r->emailAddress + L"|" + std::to_wstring(r->mailbox));
            if (r->IsGroup() && db.LoadGroup(static_cast<WORD>(r->id)))
            {
                RecordList members;
                db.GetGroupMembers(members);
                for (const std::wstring& name : Names(members))
                    lines.push_back(L"  member " + name);
            }
        }
        return lines;
    }
};

TEST_F(ConversionTest, AnOldBookBecomesACurrentBookBesideItWithEverything)
{
    const std::wstring source = Path(L"contacts.pb");
    MakeOldBook(source);
    const std::string before = ReadFile(source);
    std::vector<std::wstring> expected = Describe(source);
    const std::vector<std::wstring> oldBook = {
        L"old",
        L"M\u00FCller|+49 30 1|Caf\u00E9|555|m@example.org|7",
        L"Ann|123||||0",
        L"Bob|456||||0",
        L"[Team]|||||0",
        L"  member Bob",
        L"  member M\u00FCller",
        L"[Empty]|||||0",
    };
    ASSERT_EQ(expected, oldBook);
    expected[0] = L"current";

    PhonebookDB db;
    Prepare(db);
    db.SetPath(source.c_str());
    ASSERT_TRUE(db.ConvertToCurrentFormat());
    EXPECT_FALSE(db.IsOpen());
    EXPECT_EQ(std::wstring(db.GetPath()), Path(L"contacts.xpb"));
    EXPECT_EQ(Describe(Path(L"contacts.xpb")), expected);
    EXPECT_EQ(ReadFile(source), before);   // the old book is only read
    EXPECT_TRUE(modal.Seen().empty());
}

TEST_F(ConversionTest, GroupNamesOfTheFullThirtyOneCharactersKeepEveryCharacter)
{
    // The lists show such names cut ("[" and the first 30 characters); the converted book must still hold
    // the names as the old book does, and two names that differ only in the last character stay two groups.
    const std::wstring stem(30, L'g');
    const std::wstring source = Path(L"long.pb");
    ASSERT_TRUE(CreateOldBook(source));
    {
        PhonebookDB db;
        Prepare(db);
        ASSERT_TRUE(db.Open(source.c_str(), 0, false));
        ASSERT_EQ(AddTestEntry(db, L"Ann", L"123"), 0);
        WORD first = 0;
        ASSERT_TRUE(db.AddGroup((stem + L"X").c_str(), &first, false));
        ASSERT_TRUE(db.AddMemberByName(first, L"Ann", L"123"));
        ASSERT_TRUE(db.AddGroup((stem + L"Y").c_str(), nullptr, false));
    }

    PhonebookDB db;
    Prepare(db);
    db.SetPath(source.c_str());
    ASSERT_TRUE(db.ConvertToCurrentFormat());

    PhonebookDB check;
    Prepare(check);
    ASSERT_TRUE(check.Open(Path(L"long.xpb").c_str(), 0, true));
    ASSERT_TRUE(check.IsCurrentFormat());
    RecordList list;
    check.SetSearchText(L"");
    check.Enumerate(list, true);
    std::vector<std::wstring> groups;
    for (const SharedPtr<PhonebookEntry>& r : list)
    {
        if (!r->IsGroup() || !check.LoadGroup(static_cast<WORD>(r->id)))
            continue;
        RecordList members;
        check.GetGroupMembers(members);
        groups.push_back(std::wstring(check.GetWorkEntry()->GetName()) + L":" + std::to_wstring(members.size()));
    }
    EXPECT_EQ(groups, (std::vector<std::wstring>{stem + L"X:1", stem + L"Y:0"}));
}

TEST_F(ConversionTest, AnEmptyOldBookGivesAnEmptyCurrentBook)
{
    ASSERT_TRUE(CreateOldBook(Path(L"empty.pb")));
    PhonebookDB db;
    Prepare(db);
    db.SetPath(Path(L"empty.pb").c_str());
    ASSERT_TRUE(db.ConvertToCurrentFormat());
    EXPECT_EQ(Describe(Path(L"empty.xpb")), std::vector<std::wstring>{L"current"});
}

TEST_F(ConversionTest, TheTargetIsCutAtTheLastDotOfThePath)
{
    const std::wstring folder = Path(L"my.books\\");
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    ASSERT_TRUE(CreateOldBook(folder + L"contacts"));
    PhonebookDB db;
    Prepare(db);
    db.SetPath((folder + L"contacts").c_str());
    ASSERT_TRUE(db.ConvertToCurrentFormat());
    EXPECT_EQ(std::wstring(db.GetPath()), Path(L"my.xpb"));
    EXPECT_TRUE(FileExists(Path(L"my.xpb")));
}

TEST_F(ConversionTest, AnExistingTargetIsReplacedOnlyWhenTheUserAgrees)
{
    const std::wstring source = Path(L"contacts.pb");
    const std::wstring target = Path(L"contacts.xpb");
    MakeOldBook(source);
    HANDLE file = CreateFileW(target.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(file, "keep me", 7, &written, nullptr);
    CloseHandle(file);

    PhonebookDB db;
    Prepare(db);
    ExpectMessageBox(Text(TextId::ConvertTitle), Text(TextId::OverwriteConfirm), IDCANCEL);
    db.SetPath(source.c_str());
    EXPECT_FALSE(db.ConvertToCurrentFormat());
    EXPECT_EQ(ReadFile(target), "keep me");

    ASSERT_TRUE(SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_READONLY));
    modal.Expect([](const pbtest::ModalWindow& w) {
        EXPECT_TRUE(w.messageBox);
        EXPECT_EQ(w.title, Text(TextId::ConvertTitle));
        EXPECT_NE(w.text.find(Text(TextId::TargetReadOnly)), std::wstring::npos);
        EXPECT_FALSE(w.HasButton(IDCANCEL));
        EXPECT_EQ(w.owner, nullptr);
        pbtest::ClickButton(w.window, IDOK);
    });
    db.SetPath(source.c_str());
    EXPECT_FALSE(db.ConvertToCurrentFormat());
    EXPECT_EQ(ReadFile(target), "keep me");
    SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_NORMAL);

    ExpectMessageBox(Text(TextId::ConvertTitle), Text(TextId::OverwriteConfirm), IDOK);
    db.SetPath(source.c_str());
    EXPECT_TRUE(db.ConvertToCurrentFormat());
    EXPECT_EQ(Describe(target).size(), 8u);
}

TEST_F(ConversionTest, OnlyAWritableOldBookIsConverted)
{
    // A current-format book: nothing to do, nothing created.
    {
        PhonebookDB maker;
        Prepare(maker);
        ASSERT_TRUE(maker.Create(Path(L"current.pb").c_str()));
    }
    PhonebookDB db;
    Prepare(db);
    db.SetPath(Path(L"current.pb").c_str());
    EXPECT_FALSE(db.ConvertToCurrentFormat());
    EXPECT_FALSE(FileExists(Path(L"current.xpb")));

    // A read-only old book.
    ASSERT_TRUE(CreateOldBook(Path(L"locked.pb")));
    SetFileAttributesW(Path(L"locked.pb").c_str(), FILE_ATTRIBUTE_READONLY);
    db.SetPath(Path(L"locked.pb").c_str());
    EXPECT_FALSE(db.ConvertToCurrentFormat());
    EXPECT_FALSE(FileExists(Path(L"locked.xpb")));
    SetFileAttributesW(Path(L"locked.pb").c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_TRUE(modal.Seen().empty());

    // A book that cannot be opened: the open's own message, nothing created.
    ExpectStoreMessage(Text(TextId::OpenFailedTitle), Format(TextId::OpenFailedMessage, Path(L"missing.pb").c_str()));
    db.SetPath(Path(L"missing.pb").c_str());
    EXPECT_FALSE(db.ConvertToCurrentFormat());
    EXPECT_FALSE(FileExists(Path(L"missing.xpb")));

    db.SetPath(L"");
    EXPECT_FALSE(db.ConvertToCurrentFormat());

    // An old-format book named like its own target is left alone, without a question.
    ASSERT_TRUE(CreateOldBook(Path(L"itself.xpb")));
    const std::string before = ReadFile(Path(L"itself.xpb"));
    db.SetPath(Path(L"itself.xpb").c_str());
    EXPECT_FALSE(db.ConvertToCurrentFormat());
    EXPECT_EQ(ReadFile(Path(L"itself.xpb")), before);
    EXPECT_EQ(modal.Seen().size(), 1u);   // only the failed open above
}

TEST_F(ConversionTest, ACopyThatFailsPartWayLeavesNoPartialBook)
{
    PhonebookDB db;
    db.SetStoreLibraryPath(FakeStorePath().c_str());
    ASSERT_TRUE(db.BindStoreLibrary());
    FakeStoreSetMode(2);
    CloseHandle(CreateFileW(Path(L"old.pb").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));

    db.SetPath(Path(L"old.pb").c_str());
    EXPECT_FALSE(db.ConvertToCurrentFormat());
    EXPECT_GE(FakeStoreAddCalls(), 1);   // the copy had begun: the target existed
    EXPECT_FALSE(FileExists(Path(L"old.xpb")));
    EXPECT_TRUE(FileExists(Path(L"old.pb")));
    EXPECT_FALSE(db.IsOpen());
}

}  // namespace
