// Converting an old-format book into a current-format book beside it.
#include <gtest/gtest.h>
#include "PhonebookDB.h"
#include "StoreTestSupport.h"
#include "HeldBookLock.h"
#include "TextIds.h"

using namespace storetest;

namespace {

// Converts old-format books and checks both what the new book holds and what is left on disk when
// the conversion is refused, fails or is killed. A test names the source with SetPath, calls
// ConvertToCurrentFormat and reads the result back through Describe, which turns a book into lines
// that can be compared across formats. Store errors come from the test library, whose mode is set
// before the conversion starts. A sudden end is made by running this test program again as a child
// process and terminating it. The temporary name is checked along with the target, since neither
// may be left holding part of a book.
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
        // AddGroup writes the new group's id here, and the member calls need it.
        WORD team = 0;
        ASSERT_TRUE(db.AddGroup(L"Team", &team, false));
        ASSERT_TRUE(db.AddMemberByName(team, L"Bob", L"456"));
        ASSERT_TRUE(db.AddMemberByName(team, L"M\u00FCller", L"+49 30 1"));
        // A null pointer is passed where the new id is not needed.
        ASSERT_TRUE(db.AddGroup(L"Empty", nullptr, false));
    }

    // Every record of a book, with each group's members after it.
    static std::vector<std::wstring> Describe(const std::wstring& path)
    {
        PhonebookDB db;
        Prepare(db);
        std::vector<std::wstring> lines;
        // A book that cannot be opened gives no lines at all, while one without records still
        // gives its format line, so the two cannot be confused. The open is read-only, so
        // describing a book does not change it.
        if (!db.Open(path.c_str(), 0, true))
            return lines;
        lines.push_back(db.IsCurrentFormat() ? L"current" : L"old");
        RecordList list;
        db.SetSearchText(L"");
        db.Enumerate(list, true);
        for (const SharedPtr<PhonebookEntry>& r : list) {
            // Six fields with a bar between them; an entry with only a name and a fax number reads
            // "Ann|123||||0".
            lines.push_back(std::wstring(r->name) + L"|" + r->faxNumber + L"|" + r->organization + L"|" +
                            r->phoneNumber + L"|" + r->emailAddress + L"|" + std::to_wstring(r->mailbox));
            // LoadGroup has to come first: GetGroupMembers takes no id and works on the group
            // loaded last.
            if (r->IsGroup() && db.LoadGroup(static_cast<WORD>(r->id))) {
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
    // Taken before anything else opens the book, so the comparison at the end covers the
    // describing as well as the conversion.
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
    // Checks the source first: if the old book were not as meant, an equal copy of it would prove
    // little.
    ASSERT_EQ(expected, oldBook);
    // The format line is the only one that may differ after the conversion.
    expected[0] = L"current";

    PhonebookDB db;
    Prepare(db);
    // The source is only named, not opened; the conversion opens it itself.
    db.SetPath(source.c_str());
    ASSERT_TRUE(db.ConvertToCurrentFormat());
    // On success no book is open and the path names the new one, so a caller has to open it before
    // use.
    EXPECT_FALSE(db.IsOpen());
    EXPECT_EQ(std::wstring(db.GetPath()), Path(L"contacts.xpb"));
    EXPECT_EQ(Describe(Path(L"contacts.xpb")), expected);
    EXPECT_EQ(ReadFile(source), before);  // the old book is only read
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
        // 30 + 1 = 31 characters. In a list both groups would read "[" and thirty times g, so only
        // the stored names can tell them apart.
        ASSERT_TRUE(db.AddGroup((stem + L"X").c_str(), &first, false));
        // Ann joins the first group only, so the member counts also show whether a membership
        // landed in the wrong group.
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
    for (const SharedPtr<PhonebookEntry>& r : list) {
        // Loading the group is what makes its full name available through GetWorkEntry below.
        if (!r->IsGroup() || !check.LoadGroup(static_cast<WORD>(r->id)))
            continue;
        RecordList members;
        check.GetGroupMembers(members);
        // The name comes from the loaded group, not from r->name, which is the shortened form of
        // the list.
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
    // One format line means that the book opened and holds no records; a book that failed to open
    // would give an empty vector.
    EXPECT_EQ(Describe(Path(L"empty.xpb")), std::vector<std::wstring>{L"current"});
}

TEST_F(ConversionTest, TheNewBookLiesBesideTheOldOne)
{
    // The file name's own extension is replaced, or added when it has none; dots in folder names count not.
    const std::wstring folder = Path(L"my.books\\");
    // The folder name has a dot and the file name has none, so a search for the last dot of the
    // whole path would find the wrong one.
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    ASSERT_TRUE(CreateOldBook(folder + L"contacts"));
    PhonebookDB db;
    Prepare(db);
    db.SetPath((folder + L"contacts").c_str());
    ASSERT_TRUE(db.ConvertToCurrentFormat());
    EXPECT_EQ(std::wstring(db.GetPath()), folder + L"contacts.xpb");
    EXPECT_TRUE(FileExists(folder + L"contacts.xpb"));
    // This is the book that cutting the path at the folder's dot would have made.
    EXPECT_FALSE(FileExists(Path(L"my.xpb")));

    // These cases are worked out on the text alone, so none of the paths has to exist. Only the
    // last extension goes ("book.old.pb" gives "book.old.xpb"), its case does not matter, and a
    // backslash, a slash and the colon of a drive all end the folder part.
    const struct
    {
        const wchar_t* path;
        const wchar_t* target;
    } cases[] = {
        {L"C:\\a.b\\book.pb", L"C:\\a.b\\book.xpb"},
        {L"C:\\my.books\\contacts", L"C:\\my.books\\contacts.xpb"},
        {L"book", L"book.xpb"},
        {L"C:book.old.pb", L"C:book.old.xpb"},
        {L"\\\\server\\share.x\\list", L"\\\\server\\share.x\\list.xpb"},
        {L"C:/dir.d/list.PB", L"C:/dir.d/list.xpb"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(std::wstring(PhonebookDB::ConversionTarget(c.path)), c.target) << c.path;
}

TEST_F(ConversionTest, AnExistingTargetIsReplacedOnlyWhenTheUserAgrees)
{
    const std::wstring source = Path(L"contacts.pb");
    const std::wstring target = Path(L"contacts.xpb");
    MakeOldBook(source);
    HANDLE file = CreateFileW(target.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    // The target is not a book at all: the question depends on the file being there, not on what
    // it holds.
    WriteFile(file, "keep me", 7, &written, nullptr);
    CloseHandle(file);

    PhonebookDB db;
    Prepare(db);
    // The first answer is Cancel, after which the target must still hold its 7 bytes.
    ExpectMessageBox(Text(TextId::ConvertTitle), Text(TextId::OverwriteConfirm), IDCANCEL);
    db.SetPath(source.c_str());
    EXPECT_FALSE(db.ConvertToCurrentFormat());
    EXPECT_EQ(ReadFile(target), "keep me");

    // A write-protected target is not offered for replacement: the user gets a notice with no
    // Cancel button, and the file stays.
    ASSERT_TRUE(SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_READONLY));
    modal.Expect([](const pbtest::ModalWindow& w) {
        EXPECT_TRUE(w.messageBox);
        EXPECT_EQ(w.title, Text(TextId::ConvertTitle));
        EXPECT_NE(w.text.find(Text(TextId::TargetReadOnly)), std::wstring::npos);
        EXPECT_FALSE(w.HasButton(IDCANCEL));
        EXPECT_EQ(w.owner, nullptr);
        pbtest::ClickButton(w.window, IDOK);
    });
    // The source is named again before each attempt, so none depends on the path the last one left
    // behind.
    db.SetPath(source.c_str());
    EXPECT_FALSE(db.ConvertToCurrentFormat());
    EXPECT_EQ(ReadFile(target), "keep me");
    SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_NORMAL);

    ExpectMessageBox(Text(TextId::ConvertTitle), Text(TextId::OverwriteConfirm), IDOK);
    db.SetPath(source.c_str());
    EXPECT_TRUE(db.ConvertToCurrentFormat());
    // One format line, three entries, Team with its two members, and Empty: 1 + 3 + 3 + 1 = 8.
    EXPECT_EQ(Describe(target).size(), 8u);
}

TEST_F(ConversionTest, OnlyAWritableOldBookIsConverted)
{
    // A current-format book: nothing to do, nothing created.
    {
        PhonebookDB maker;
        Prepare(maker);
        // The name ends in .pb but Create makes a current-format book, so the refusal below must
        // come from the content and not from the extension.
        ASSERT_TRUE(maker.Create(Path(L"current.pb").c_str()));
    }
    PhonebookDB db;
    Prepare(db);
    db.SetPath(Path(L"current.pb").c_str());
    EXPECT_FALSE(db.ConvertToCurrentFormat());
    EXPECT_FALSE(FileExists(Path(L"current.xpb")));

    // A read-only old book.
    ASSERT_TRUE(CreateOldBook(Path(L"locked.pb")));
    // With the attribute set the book still opens, but only for reading, and the conversion then
    // declines without a message.
    SetFileAttributesW(Path(L"locked.pb").c_str(), FILE_ATTRIBUTE_READONLY);
    db.SetPath(Path(L"locked.pb").c_str());
    EXPECT_FALSE(db.ConvertToCurrentFormat());
    EXPECT_FALSE(FileExists(Path(L"locked.xpb")));
    SetFileAttributesW(Path(L"locked.pb").c_str(), FILE_ATTRIBUTE_NORMAL);
    // Neither refusal so far may have shown anything; the failed open that follows brings the one
    // message of this test.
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
    // The target worked out for this path is the path itself, so going on would replace the source
    // with its own copy.
    db.SetPath(Path(L"itself.xpb").c_str());
    EXPECT_FALSE(db.ConvertToCurrentFormat());
    EXPECT_EQ(ReadFile(Path(L"itself.xpb")), before);
    EXPECT_EQ(modal.Seen().size(), 1u);  // only the failed open above
}

TEST_F(ConversionTest, ACopyThatFailsPartWayLeavesNoPartialBook)
{
    PhonebookDB db;
    db.SetStoreLibraryPath(FakeStorePath().c_str());
    ASSERT_TRUE(db.BindStoreLibrary());
    // In this mode the test library lets the copy begin and then makes it fail, which the checks
    // below rely on.
    FakeStoreSetMode(2);
    // A file without content is enough, because the records come from the test library and not
    // from the file.
    CloseHandle(CreateFileW(Path(L"old.pb").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));

    // The user is told that nothing was converted.
    modal.Expect([](const pbtest::ModalWindow& w) {
        EXPECT_EQ(w.title, Text(TextId::ConvertTitle));
        // rfind with position 0 tests whether the text starts with the given piece. Only the first
        // 30 characters are compared, so whatever the program fills in further on does not matter.
        EXPECT_EQ(w.text.rfind(Format(TextId::ConvertFailedMessage, L"").substr(0, 30), 0), 0u) << w.text;
        pbtest::ClickButton(w.window, 1257);
    });
    db.SetPath(Path(L"old.pb").c_str());
    EXPECT_FALSE(db.ConvertToCurrentFormat());
    EXPECT_GE(FakeStoreAddCalls(), 1);  // the copy had begun: the target existed
    EXPECT_FALSE(FileExists(Path(L"old.xpb")));
    EXPECT_TRUE(FileExists(Path(L"old.pb")));
    EXPECT_FALSE(db.IsOpen());
    // The half-written copy must not survive under its temporary name either.
    EXPECT_FALSE(FileExists(std::wstring(PhonebookDB::ConversionTemporary(Path(L"old.xpb").c_str()))));
}

// An old book the store cannot read to its end, or a new book that does not hold every record read, is
// never moved into place: the conversion fails and says why.
TEST_F(ConversionTest, AReadErrorOrAMissingRecordFailsTheConversion)
{
    // Mode 3 ends the reading with an error, reported with its code 7. Mode 4 lets the one record
    // be written but not be found in the new book, reported as 0 against 1.
    const struct
    {
        int mode;
        std::wstring reason;
    } cases[] = {
        {3, Format(TextId::StoreReasonReadFailed, 7)},
        {4, Format(TextId::ConvertCountMismatch, 0, 1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        PhonebookDB db;
        db.SetStoreLibraryPath(FakeStorePath().c_str());
        ASSERT_TRUE(db.BindStoreLibrary());
        FakeStoreSetMode(c.mode);
        CloseHandle(CreateFileW(Path(L"old.pb").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
        // The lambda refers to c by reference, which holds because the message comes up during the
        // conversion in this same round.
        modal.Expect([&](const pbtest::ModalWindow& w) {
            EXPECT_EQ(w.title, Text(TextId::ConvertTitle));
            EXPECT_NE(w.text.find(c.reason), std::wstring::npos) << w.Describe();
            pbtest::ClickButton(w.window, 1257);
        });
        db.SetPath(Path(L"old.pb").c_str());
        EXPECT_FALSE(db.ConvertToCurrentFormat());
        // The add count is the same in both modes, so the writing alone cannot tell that something
        // went wrong.
        EXPECT_EQ(FakeStoreAddCalls(), 1);  // the one record read was written
        EXPECT_FALSE(FileExists(Path(L"old.xpb")));
        EXPECT_FALSE(FileExists(std::wstring(PhonebookDB::ConversionTemporary(Path(L"old.xpb").c_str()))));
        modal.Verify();
    }
}

// Save a copy's copy of the open book: the same records, in both formats, writable or read-only; a book
// another program keeps busy past the store's wait is not copied at all.
TEST_F(ConversionTest, ACopyOfTheOpenBookHoldsItsRecordsAndIsNeverTakenWhileAnotherProgramHoldsIt)
{
    // Four rounds: each format, once writable and once read-only.
    for (const bool current : {true, false}) {
        for (const bool readOnly : {false, true}) {
            SCOPED_TRACE(std::string(current ? "current" : "old") + (readOnly ? ", read-only" : ", writable"));
            const std::wstring source = Path(current ? L"book.xpb" : L"book.pb");
            const std::wstring target = Path(current ? L"copy.xpb" : L"copy.pb");
            // Two rounds share each target name, so the copy of an earlier one has to go first.
            DeleteFileW(target.c_str());
            ASSERT_TRUE(MakeBook(source, std::string("format: ") + (current ? "current" : "old") +
                                             "\nentry: Ann\n  fax: 123\ngroup: Team\n  member: Ann | 123\n"));
            PhonebookDB db;
            Prepare(db);
            ASSERT_TRUE(db.Reopen(source.c_str(), readOnly));
            EXPECT_TRUE(db.CopyBookTo(target.c_str()));
            const std::vector<std::wstring> copied = Describe(target);
            EXPECT_EQ(copied.size(), 4u);  // the format, Ann, the group and its member
            EXPECT_EQ(copied, Describe(source));
            // Taking a copy must leave the user's own book open.
            EXPECT_TRUE(db.IsOpen());

            // Removed so that the copy just made cannot pass for one taken under the lock.
            DeleteFileW(target.c_str());
            // Taken while db still has the book open, and held until the end of the round.
            pbtest::HeldBookLock other(source);
            ASSERT_TRUE(other.Holding());
            EXPECT_FALSE(db.CopyBookTo(target.c_str()));
            // The error code is how a caller can tell a busy book from other failures. It is read
            // right after the call, before a later Windows call can overwrite it.
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_LOCK_VIOLATION));
            EXPECT_FALSE(FileExists(target));
            EXPECT_FALSE(FileExists(std::wstring(PhonebookDB::ConversionTemporary(target.c_str()))));
        }
    }
}

TEST_F(ConversionTest, EveryFieldAndEveryMembershipIsCarried)
{
    // Extra field 1 (which the program does not show) and a group member without a fax number, which the
    // store accepts: both reach the new book.
    const std::wstring source = Path(L"fields.pb");
    // The description gives one record or field per line. Nofax has no fax line, so its membership
    // names it without a number.
    ASSERT_TRUE(MakeBook(source, "format: old\n"
                                 "entry: Ann\n  fax: 123\n  organisation: Acme\n  field1: kept as given\n  mailbox: 7\n"
                                 "entry: Nofax\n  field1: second\n"
                                 "group: Team\n  member: Ann | 123\n  member: Nofax\n"));
    PhonebookDB db;
    Prepare(db);
    db.SetPath(source.c_str());
    ASSERT_TRUE(db.ConvertToCurrentFormat());

    PhonebookDB check;
    Prepare(check);
    ASSERT_TRUE(check.Open(Path(L"fields.xpb").c_str(), 0, true));
    ASSERT_TRUE(check.IsCurrentFormat());
    RecordList list;
    check.SetSearchText(L"");
    check.Enumerate(list, true);
    ASSERT_EQ(Names(list), (std::vector<std::wstring>{L"Ann", L"Nofax", L"[Team]"}));
    std::unique_ptr<PbeBuffer> pbe = check.CreatePbe();
    // The record is fetched by its id, which works for Nofax as well, where there is no number to
    // look for.
    ASSERT_EQ(check.GetEntry(*pbe, L"", L"", static_cast<WORD>(list[0]->id)), 0);
    EXPECT_EQ(std::wstring(pbe->GetExtra(1)), L"kept as given");
    EXPECT_EQ(std::wstring(pbe->GetExtra(PbeBuffer::Organization)), L"Acme");
    // The mailbox is kept as text of three digits, so the 7 of the description reads back as 007.
    EXPECT_EQ(std::wstring(pbe->GetExtra(PbeBuffer::Mailbox)), L"007");
    // The buffer is used again, so it is cleared first; otherwise a field of Ann's could pass for
    // one of Nofax's.
    pbe->Clear();
    ASSERT_EQ(check.GetEntry(*pbe, L"", L"", static_cast<WORD>(list[1]->id)), 0);
    EXPECT_EQ(std::wstring(pbe->GetExtra(1)), L"second");
    ASSERT_TRUE(check.LoadGroup(static_cast<WORD>(list[2]->id)));
    RecordList members;
    check.GetGroupMembers(members);
    // The member without a fax number is the one a lookup by name and number could lose.
    EXPECT_EQ(Names(members), (std::vector<std::wstring>{L"Ann", L"Nofax"}));
}

TEST_F(ConversionTest, AStaleTemporaryFromAnEarlierCutIsReplacedAndGone)
{
    const std::wstring source = Path(L"contacts.pb");
    MakeOldBook(source);
    const std::wstring temporary(PhonebookDB::ConversionTemporary(Path(L"contacts.xpb").c_str()));
    // The temporary lies in the target's own folder, with "~" before the full file name and ".tmp"
    // after it. Being on the same volume, it can take the target's name by a rename, without a
    // second copy.
    EXPECT_EQ(temporary, Path(L"~contacts.xpb.tmp"));
    HANDLE file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(file, "half a book", 11, &written, nullptr);
    CloseHandle(file);
    // The attribute makes the leftover harder to remove: Windows refuses to delete or overwrite a
    // read-only file until it is cleared.
    SetFileAttributesW(temporary.c_str(), FILE_ATTRIBUTE_READONLY);

    PhonebookDB db;
    Prepare(db);
    db.SetPath(source.c_str());
    ASSERT_TRUE(db.ConvertToCurrentFormat());
    EXPECT_EQ(Describe(Path(L"contacts.xpb")).size(), 8u);
    EXPECT_FALSE(FileExists(temporary));
}

// Run only as the child of the test below: converts the book named by the environment and ends.
TEST_F(ConversionTest, ChildConvertsTheBookItIsGiven)
{
    // Stays empty in an ordinary run, where the variable is not set and the call returns 0, so the
    // test skips itself.
    wchar_t book[MAX_PATH] = {};
    if (!GetEnvironmentVariableW(L"PB_CONVERT_CHILD", book, MAX_PATH))
        GTEST_SKIP() << "runs only as the child of AConversionKilledPartWayLeavesNoHalfBook";
    PhonebookDB db;
    Prepare(db);
    db.SetPath(book);
    EXPECT_TRUE(db.ConvertToCurrentFormat());
}

TEST_F(ConversionTest, AConversionKilledPartWayLeavesNoHalfBook)
{
    // A full old-format book: 1000 records. A child process converts it and is killed at moments spread
    // over the time a whole conversion takes; afterwards the new book is either missing or complete.
    std::string description = "format: old\n";
    // 990 entries and the 10 groups below make the 1000 records.
    for (int i = 0; i < 990; ++i)
        description += "entry: Person " + std::to_string(i) + "\n  fax: " + std::to_string(100000 + i) +
                       "\n  field1: x" + std::to_string(i) + "\n";
    for (int g = 0; g < 10; ++g)
        description += "group: Group " + std::to_string(g) + "\n  member: Person " + std::to_string(g) + "\n";
    const std::wstring source = Path(L"big.pb");
    const std::wstring target = Path(L"big.xpb");
    ASSERT_TRUE(MakeBook(source, description));

    wchar_t exe[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, exe, MAX_PATH);
    // Runs one conversion in a child and kills it if it is still at work after killAfter
    // milliseconds. The result says only that the child was started, not that it converted
    // anything; the caller judges by the book at the target.
    const auto runChild = [&](DWORD killAfter) -> bool {
        // The child inherits the variable because it is created with the parent's environment. It
        // is cleared right after the start, when the child has its own copy, so that this process
        // does not keep it.
        SetEnvironmentVariableW(L"PB_CONVERT_CHILD", source.c_str());
        std::wstring command =
            L"\"" + std::wstring(exe) + L"\" --gtest_filter=ConversionTest.ChildConvertsTheBookItIsGiven";
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        PROCESS_INFORMATION process{};
        // No program name is passed separately, so Windows takes it from the command line, where
        // the quotes keep a path with blanks together.
        const BOOL started = CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                                            nullptr, &startup, &process);
        SetEnvironmentVariableW(L"PB_CONVERT_CHILD", nullptr);
        if (!started)
            return false;
        // With INFINITE the wait cannot time out, so the first child always runs to its end.
        if (WaitForSingleObject(process.hProcess, killAfter) == WAIT_TIMEOUT)
            TerminateProcess(process.hProcess, 9);
        // Termination is not immediate; the files can be examined only when the process is gone
        // and its handles are closed.
        WaitForSingleObject(process.hProcess, 60000);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
        return true;
    };

    // One whole conversion first: its duration spreads the cuts, its result is what a complete book holds.
    const DWORD start = GetTickCount();
    ASSERT_TRUE(runChild(INFINITE));
    // The time includes the start of the child, so an early cut can fall before the conversion has
    // begun.
    const DWORD whole = GetTickCount() - start;
    const std::vector<std::wstring> complete = Describe(target);
    // One format line, 1000 records and one member line for each of the 10 groups: 1011 lines.
    ASSERT_EQ(complete.size(), 1u + 1000u + 10u);

    int cutShort = 0;
    for (int round = 1; round <= 8; ++round) {
        // A complete book from the round before would otherwise hide what this cut left behind.
        DeleteFileW(target.c_str());
        // The cuts are spread evenly and stop short of the full time: if a whole run took 900 ms,
        // they would come at 100, 200 and so on up to 800 ms.
        ASSERT_TRUE(runChild(whole * round / 9));
        // No book at the target is a good outcome, since the cut came before the finished copy got
        // its name.
        if (!FileExists(target)) {
            ++cutShort;
            continue;
        }
        EXPECT_EQ(Describe(target), complete) << "round " << round << ": a book at the target's name is partial";
    }
    // If each child had finished before its cut, the rounds above would have shown nothing about a
    // killed conversion, so at least one must have been stopped.
    EXPECT_GT(cutShort, 0) << "no round cut a conversion short (whole conversion took " << whole << " ms)";

    // A conversion after the cuts succeeds, and the temporary of the last cut is not left beside it.
    DeleteFileW(target.c_str());
    PhonebookDB db;
    Prepare(db);
    db.SetPath(source.c_str());
    // Runs in this process, with whatever temporary the last killed child left still in the
    // folder.
    ASSERT_TRUE(db.ConvertToCurrentFormat());
    EXPECT_EQ(Describe(target), complete);
    EXPECT_FALSE(FileExists(std::wstring(PhonebookDB::ConversionTemporary(target.c_str()))));
}

}  // namespace
