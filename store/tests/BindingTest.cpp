// Finding and binding the store library, and opening, creating and closing books, against the real
// p2fpd02.dll beside the executable (and the test store library where the real one cannot serve).
#include <gtest/gtest.h>
#include <atomic>
#include <thread>
#include "PhonebookDB.h"
#include "resource.h"
#include "StoreTestSupport.h"
#include "TextIds.h"

using namespace storetest;

namespace {

// Drives PhonebookDB through finding and binding the store library and through Create, Open and
// Close, checking the state left behind as well as the return values. A test usually makes its
// book with one PhonebookDB in an inner block, so that object is gone before another opens the
// file. Expected messages are registered with the fixture first and only then is the call made
// that shows them. LockHolder keeps a book locked from a second process, while
// CallWatchingNotifier and BusyIndicatorWatch observe what the user would see during store calls.
class BindingTest : public StoreTest
{
protected:
    // notABook: the file is there but is no sound book, so the message adds that it may be recoverable.
    void ExpectOpenFailure(const std::wstring& path, bool notABook = false)
    {
        // The recovery hint is a text of its own, joined after one space, so a plain failure is
        // expected without it.
        std::wstring text = Format(TextId::OpenFailedMessage, path.c_str());
        if (notABook)
            text += L" " + Text(TextId::BookMayBeRecoverable);
        // This only registers the expectation, so it has to run before the Open that shows the
        // message.
        ExpectStoreMessage(Text(TextId::OpenFailedTitle), text);
    }

    // What every failed open must leave: no book, no path, read-only, both handles closed.
    static void ExpectNothingOpen(PhonebookDB& db)
    {
        EXPECT_FALSE(db.IsOpen());
        EXPECT_TRUE(db.GetPath().IsEmpty());
        // With nothing open the object reports read-only, so IsReadOnly alone says nothing about
        // whether a book is open.
        EXPECT_TRUE(db.IsReadOnly());
        // The two formats mark a closed handle differently: a pointer of value -1 for the current
        // one, an integer -1 for the old one. Both are checked because one Open can try both
        // formats.
        EXPECT_EQ(db.GetCurrentHandle().file, reinterpret_cast<void*>(-1));
        EXPECT_EQ(db.GetOldHandle().file, -1);
        // A signature of 0 belongs to a closed handle; an open book has PB_SIGNATURE_CURRENT or
        // PB_SIGNATURE_OLD in the handle of its format.
        EXPECT_EQ(db.GetCurrentHandle().signature, 0);
        EXPECT_EQ(db.GetOldHandle().signature, 0);
    }
};

TEST_F(BindingTest, FindsAndBindsTheStoreLibraryBesideTheProgram)
{
    // Prepare is left out, because the test needs the object as constructed, with the library not
    // yet found.
    PhonebookDB db;
    EXPECT_FALSE(db.IsFound());
    EXPECT_TRUE(db.FindStoreLibrary());
    EXPECT_TRUE(db.BindStoreLibrary());
    // One library serves both formats, so a single bind has to complete both tables.
    EXPECT_TRUE(db.IsCurrentTableComplete());
    EXPECT_TRUE(db.IsOldTableComplete());
    EXPECT_TRUE(db.BindStoreLibrary());  // stays bound
    // An ASSERT, since the loop below dereferences the table.
    ASSERT_NE(db.GetFunctionTable(), nullptr);
    // Cross-checks the two completeness answers slot by slot: one unresolved function fails the
    // test.
    for (FARPROC slot : db.GetFunctionTable()->slots)
        EXPECT_NE(slot, nullptr);
}

TEST_F(BindingTest, CreateLeavesANewBookOpenReadWriteAndCloseKeepsThePath)
{
    PhonebookDB db;
    Prepare(db);
    const std::wstring path = Path(L"new.xpb");
    ASSERT_TRUE(db.Create(path.c_str()));
    EXPECT_TRUE(db.IsOpen());
    EXPECT_TRUE(db.IsCurrentFormat());
    EXPECT_FALSE(db.IsReadOnly());
    EXPECT_EQ(db.GetCurrentHandle().signature, PB_SIGNATURE_CURRENT);
    // A successful add (code 0) proves write access, which IsReadOnly only claims.
    EXPECT_EQ(AddTestEntry(db, L"Ann", L"123"), 0);

    // Close gives up the book but not its path, so a non-empty path does not mean an open book. A
    // failed open, by contrast, clears the path too.
    db.Close();
    EXPECT_FALSE(db.IsOpen());
    EXPECT_EQ(std::wstring(db.GetPath()), path);
    EXPECT_TRUE(FileExists(path));

    // Chooses the format Open starts with; the file itself can still switch it, as the old-format
    // test shows.
    db.SetCurrentFormat(true);
    ASSERT_TRUE(db.Open(path.c_str(), 0, false));
    EXPECT_FALSE(db.IsReadOnly());
    RecordList list;
    db.SetSearchText(L"");
    db.Enumerate(list, true);
    EXPECT_EQ(Names(list), std::vector<std::wstring>{L"Ann"});
    EXPECT_TRUE(modal.Seen().empty());
}

// Create reports failure by its return value alone, where Open also shows a message, so a caller
// of Create has to tell the user itself.
TEST_F(BindingTest, CreateFailsSilently)
{
    PhonebookDB db;
    Prepare(db);
    EXPECT_FALSE(db.Create(L""));
    // The parent folders do not exist, and Create must not make them.
    EXPECT_FALSE(db.Create((Folder() + L"missing\\sub\\book.xpb").c_str()));
    EXPECT_FALSE(db.Create(Folder().c_str()));
    // This needs a machine without a drive Q:, as does the same path in the test of failed opens.
    EXPECT_FALSE(db.Create(L"Q:\\no drive\\book.xpb"));
    // The file name alone has 300 + 4 = 304 characters, more than the 255 Windows file systems
    // commonly allow for one name.
    EXPECT_FALSE(db.Create(Path(std::wstring(300, L'x') + L".xpb").c_str()));
    EXPECT_FALSE(db.IsOpen());
    EXPECT_EQ(db.GetCurrentHandle().file, reinterpret_cast<void*>(-1));
    EXPECT_TRUE(modal.Seen().empty());
}

TEST_F(BindingTest, OpenFailuresShowTheMessageAndLeaveNothingOpen)
{
    // A book is open before each failed open: the failure must close it too.
    const std::wstring good = Path(L"good.xpb");
    {
        // maker is destroyed at the end of this block, before good.xpb is read and opened again
        // below.
        PhonebookDB maker;
        Prepare(maker);
        ASSERT_TRUE(maker.Create(good.c_str()));
    }
    HANDLE file = CreateFileW(Path(L"text.xpb").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    // 19 is the byte count without the terminating null: 10 for the first line and 9 for the
    // second, each with its CR and LF.
    WriteFile(file, "Name;Fax\r\nAnn;123\r\n", 19, &written, nullptr);
    CloseHandle(file);
    // Creating the file and closing it at once leaves it with zero bytes.
    CloseHandle(CreateFileW(Path(L"empty.xpb").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    std::string damaged = ReadFile(good);
    // Makes sure the loop below has something to scramble: a file of 17 bytes would have those at
    // 8, 11 and 14 changed.
    ASSERT_GT(damaged.size(), 16u);
    // The first 8 bytes and the length stay as they were. XOR with a non-zero value changes every
    // byte it touches, so the copy cannot end up equal to the good book.
    for (size_t i = 8; i < damaged.size(); i += 3)
        damaged[i] = static_cast<char>(damaged[i] ^ 0x5A);
    file = CreateFileW(Path(L"damaged.xpb").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    WriteFile(file, damaged.data(), static_cast<DWORD>(damaged.size()), &written, nullptr);
    CloseHandle(file);

    const std::wstring paths[] = {
        L"",
        Path(L"missing.xpb"),
        Folder(),                                 // a folder
        L"Q:\\no drive\\book.xpb",                // a drive that does not exist
        Path(std::wstring(300, L'x') + L".xpb"),  // too long
        Path(L"text.xpb"),                        // another program's file
        Path(L"empty.xpb"),
        Path(L"damaged.xpb"),
    };
    // Each path gets a fresh PhonebookDB, so the state left by one failure cannot help or hide the
    // next.
    for (const std::wstring& path : paths) {
        SCOPED_TRACE(testing::PrintToString(path));
        PhonebookDB db;
        Prepare(db);
        ASSERT_TRUE(db.Open(good.c_str(), 0, false));
        // Files the store finds to be no sound book (its code 5) get the recovery hint; the scrambled book's
        // header reads as another version of the store, whose message stays as it was.
        const bool notABook = path.ends_with(L"text.xpb") || path.ends_with(L"empty.xpb");
        ExpectOpenFailure(path, notABook);
        EXPECT_FALSE(db.Open(path.c_str(), 0, false));
        ExpectNothingOpen(db);
        // Verified in each round, so that a message that did not come is reported under the path
        // named by the trace.
        modal.Verify();
        // The binding is usable afterwards.
        db.SetCurrentFormat(true);
        // The format is set again first, because the failed open may have changed it while trying
        // the other one.
        EXPECT_TRUE(db.Open(good.c_str(), 0, false));
    }
}

// A book another program keeps locked past the store's wait is reported as in use, and is not opened
// read-only instead; once the lock is free it opens writable.
// Another program keeping a book locked: the store's own test helper holds the book's lock from another
// process for as long as this object lives.
class LockHolder
{
public:
    // Starts the helper and returns once it signals the lock by creating the file "<path>.held",
    // once it ends early, or after about 30 seconds. Failure is not thrown, so a test must assert
    // Holding() before it relies on the lock.
    explicit LockHolder(const std::wstring& path)
    {
        const std::wstring helper = pbtest::ExeFolder() + L"store_adder.exe";
        // Both paths are quoted so that blanks in them do not split the arguments. The command
        // sits in a modifiable string because CreateProcessW may write to that buffer.
        std::wstring command = L"\"" + helper + L"\" \"" + path + L"\" --hold 60000";
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process{};
        // A signal file left by an earlier holder would be taken for this helper's, so it goes
        // before the helper starts.
        DeleteFileW((path + L".held").c_str());
        if (!CreateProcessW(helper.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                            &process))
            return;
        CloseHandle(process.hThread);
        m_process = process.hProcess;
        // At most 3000 rounds of 10 ms each, 30 seconds in all.
        for (int i = 0; i < 3000 && GetFileAttributesW((path + L".held").c_str()) == INVALID_FILE_ATTRIBUTES; ++i) {
            // The wait is also the pause between two looks at the file. It succeeds only when the
            // helper has ended, and then there is no lock and m_holding stays false.
            if (WaitForSingleObject(m_process, 10) == WAIT_OBJECT_0)
                return;
        }
        // Looked up once more, because the loop also ends when its rounds run out without a
        // signal.
        m_holding = GetFileAttributesW((path + L".held").c_str()) != INVALID_FILE_ATTRIBUTES;
    }
    ~LockHolder()
    {
        // m_process is still null when the helper could not be started.
        if (!m_process)
            return;
        // TerminateProcess returns before the process is gone. The wait lets Windows close the
        // helper's files and free its locks before the next open of the book.
        TerminateProcess(m_process, 0);
        WaitForSingleObject(m_process, 10000);
        CloseHandle(m_process);
    }
    // A copy would end the same helper and close the same handle a second time.
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;
    bool Holding() const { return m_holding; }

private:
    HANDLE m_process = nullptr;
    bool m_holding = false;
};

// Counts the messages the binding shows and those shown while a store call had not returned: the program's
// busy indicator comes up over a call that lasts, so it would spin over a message the user is reading.
class CallWatchingNotifier : public StoreNotifier
{
public:
    // Calls started minus calls ended: above 0 while a store call runs, and back at 0 when each
    // start had its end.
    int running = 0;
    int messages = 0;
    int shownDuringACall = 0;

    // The comma operator records the message and then answers IDOK at once, so no window appears
    // and the open goes on without a user.
    INT_PTR ShowStoreMessage(HWND, const CPString&, const CPString&) override { return Note(), IDOK; }
    int ShowMessageBox(HWND, const CPString&, const CPString&, UINT) override { return Note(), IDOK; }
    void StoreCallStarted(HWND) override { ++running; }
    void StoreCallEnded() override { --running; }

private:
    void Note()
    {
        ++messages;
        if (running > 0)
            ++shownDuringACall;
    }
};

TEST_F(BindingTest, AFailedOpenIsReportedOnceTheStoreCallsHaveReturned)
{
    // Each format's open tries read-write, then read-only, and reports the failure after the second try.
    const std::wstring missing[] = {Path(L"missing.xpb"), Path(L"missing.pb")};
    for (bool currentFormat : {true, false}) {
        SCOPED_TRACE(currentFormat ? "current format" : "old format");
        // Declared before db and so destroyed after it, because db is given its address.
        CallWatchingNotifier notifier;
        PhonebookDB db;
        Prepare(db);
        db.SetNotifier(&notifier);
        db.SetCurrentFormat(currentFormat);
        // The extension follows the format: index 0, the .xpb path, for the current one and index
        // 1, the .pb path, for the old one.
        EXPECT_FALSE(db.Open(missing[currentFormat ? 0 : 1].c_str(), 0, false));
        EXPECT_EQ(notifier.messages, 1);
        EXPECT_EQ(notifier.shownDuringACall, 0);
        // The failing path too must pair each StoreCallStarted with a StoreCallEnded; a start left
        // over would keep the count above 0.
        EXPECT_EQ(notifier.running, 0);
    }
}

TEST_F(BindingTest, ABookInUseIsReportedAsInUseAndNeverOpenedReadOnly)
{
    const std::wstring path = Path(L"locked.xpb");
    {
        PhonebookDB maker;
        Prepare(maker);
        ASSERT_TRUE(maker.Create(path.c_str()));
    }
    {
        LockHolder other(path);
        // Without the lock the open below would succeed, and the failure would point at
        // PhonebookDB instead of the helper.
        ASSERT_TRUE(other.Holding());
        PhonebookDB db;
        Prepare(db);
        ExpectStoreMessage(Text(TextId::OpenFailedTitle), Format(TextId::BookInUseMessage, path.c_str()));
        EXPECT_FALSE(db.Open(path.c_str(), 0, false));
        ExpectNothingOpen(db);
        modal.Verify();
    }
    // The block above has ended, so LockHolder's destructor has ended the helper and its lock is
    // free.
    PhonebookDB db;
    Prepare(db);
    EXPECT_TRUE(db.Open(path.c_str(), 0, false));
    EXPECT_FALSE(db.IsReadOnly());
}

// Watches, from a thread of its own, for the busy indicator of this process (caption text 1692).
class BusyIndicatorWatch
{
public:
    BusyIndicatorWatch() : m_title(Text(TextId::BusyTitle)), m_thread([this] { Run(); }) {}
    // The thread must be joined here, since destroying a joinable std::thread ends the program.
    // Run sees the flag after its current pause of 10 ms at the latest, plus one look.
    ~BusyIndicatorWatch()
    {
        m_stop = true;
        m_thread.join();
    }
    // How many times the indicator came up so far.
    int Sightings() const { return m_sightings.load(); }
    // The indicator shows now.
    bool Showing() const { return Find(m_title) != nullptr; }

private:
    // Returns the first matching top-level window, or null when there is none. Both the test and
    // the watching thread call it, and it keeps its state in locals.
    static HWND Find(const std::wstring& title)
    {
        // Carries the title into the callback and the window out of it: a lambda passed as a C
        // callback cannot capture, so the address travels in the LPARAM.
        struct Search
        {
            std::wstring title;
            HWND found;
        } search{title, nullptr};
        EnumWindows(
            [](HWND window, LPARAM context) -> BOOL {
                auto* s = reinterpret_cast<Search*>(context);
                DWORD process = 0;
                GetWindowThreadProcessId(window, &process);
                // The process check keeps out a like-named window of another program, and the
                // progress control keeps out a window of this one that merely has the same
                // caption.
                if (process == GetCurrentProcessId() && IsWindowVisible(window) &&
                    pbtest::WindowText(window) == s->title && GetDlgItem(window, IDC_BUSY_PROGRESS)) {
                    s->found = window;
                    // FALSE stops the enumeration at the first match and makes EnumWindows itself
                    // return FALSE, which is why its result is not looked at.
                    return FALSE;
                }
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&search));
        return search.found;
    }
    // Counts appearances, not looks: the rounds null, A, A, null, B give 2. An indicator that
    // comes and goes between two looks is not counted.
    void Run()
    {
        HWND last = nullptr;
        while (!m_stop) {
            HWND shown = Find(m_title);
            if (shown && shown != last)
                ++m_sightings;
            // Falls back to null when the indicator is gone, so that it counts again even if the
            // next window gets the same handle value.
            last = shown;
            Sleep(10);
        }
    }

    const std::wstring m_title;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_sightings{0};
    // Declared last because members are initialised in this order: the thread starts running at
    // once and reads the title, the flag and the counter.
    std::thread m_thread;
};

// While the store waits for a book that another program keeps locked, the window shows the busy indicator;
// it is gone before the answer is shown. Calls that return at once show none. Deleting several records of
// such a book says once that it is in use and removes nothing.
TEST_F(BindingTest, AWaitForALockedBookShowsTheBusyIndicatorUntilTheStoreAnswers)
{
    const std::wstring path = Path(L"shared.xpb");
    PhonebookDB db;
    Prepare(db);
    ASSERT_TRUE(db.Create(path.c_str()));
    // Starts after Create, so the sightings cover only the calls below. The count is never reset:
    // the test expects 0, then 1, 2 and 3.
    BusyIndicatorWatch watch;
    for (int i = 0; i < 40; ++i)
        ASSERT_EQ(AddTestEntry(db, (L"Entry " + std::to_wstring(i)).c_str(), L"1"), 0);
    RecordList records;
    db.SetSearchText(L"");
    db.Enumerate(records, true);
    ASSERT_EQ(records.size(), 40u);
    EXPECT_EQ(watch.Sightings(), 0) << "calls that return at once show no indicator";

    // The lock is taken while db already has the book open, so the next calls meet it in the
    // middle of their work.
    LockHolder other(path);
    ASSERT_TRUE(other.Holding());
    EXPECT_EQ(AddTestEntry(db, L"Late", L"2"), PB_E_LOCK);
    EXPECT_EQ(watch.Sightings(), 1);
    EXPECT_FALSE(watch.Showing()) << "the indicator outlived the call";

    RecordList two(records.begin(), records.begin() + 2);
    // The flags start as false and must still be false after a removal the store refuses.
    RemovalResultList results{{0, false}, {1, false}};
    ExpectMessageBox(Text(TextId::RemoveSeveralTitle), Format(TextId::RemoveSeveralConfirm, 2), IDOK);
    // The second window is examined while it is up, the only moment at which an indicator showing
    // over it could be caught.
    modal.Expect([&watch](const pbtest::ModalWindow& w) {
        EXPECT_EQ(w.title, Text(TextId::ChangeFailedTitle));
        EXPECT_NE(w.text.find(Format(TextId::ChangeFailedMessage, Text(TextId::StoreReasonInUse).c_str())),
                  std::wstring::npos)
            << w.Describe();
        EXPECT_FALSE(watch.Showing()) << "the indicator still shows over the message";
        pbtest::ClickButton(w.window, IDOK);
    });
    db.RemoveEntries(two, results);
    EXPECT_FALSE(results[0].removed || results[1].removed);
    EXPECT_EQ(modal.Seen().size(), 2u) << "one question, one message";
    // Removing two records adds one sighting, not two.
    EXPECT_EQ(watch.Sightings(), 2);

    // The book is closed so that the lock is now met by Open instead of by a change to an open
    // book.
    db.Close();
    modal.Expect([&watch, &path](const pbtest::ModalWindow& w) {
        EXPECT_NE(w.text.find(Format(TextId::BookInUseMessage, path.c_str())), std::wstring::npos) << w.Describe();
        EXPECT_FALSE(watch.Showing()) << "the indicator still shows over the message";
        pbtest::ClickButton(w.window, 1257);
    });
    EXPECT_FALSE(db.Open(path.c_str(), 0, false));
    EXPECT_EQ(watch.Sightings(), 3);
}

TEST_F(BindingTest, AReadOnlyBookOpensReadOnlyWithoutAMessage)
{
    const std::wstring path = Path(L"readonly.xpb");
    {
        PhonebookDB maker;
        Prepare(maker);
        ASSERT_TRUE(maker.Create(path.c_str()));
        ASSERT_EQ(AddTestEntry(maker, L"Ann", L"123"), 0);
    }
    // The bytes are kept to show at the end that neither read-only open wrote to the file.
    const std::string before = ReadFile(path);

    // The read-only attribute.
    ASSERT_TRUE(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY));
    {
        PhonebookDB db;
        Prepare(db);
        // Open succeeds without a word although write access was asked for, so a caller has to
        // look at IsReadOnly to learn of it.
        ASSERT_TRUE(db.Open(path.c_str(), 0, false));
        EXPECT_TRUE(db.IsReadOnly());
        EXPECT_TRUE(db.IsCurrentFormat());
        EXPECT_NE(AddTestEntry(db, L"Bob", L"456"), 0);
    }
    // Cleared so that the second half tests the sharing alone.
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);

    // Another program holds the book without letting anyone write.
    HANDLE other = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    // The handle shares reading only, so an open that asks for write access fails while it lives
    // and one for reading gets through.
    ASSERT_NE(other, INVALID_HANDLE_VALUE);
    {
        PhonebookDB db;
        Prepare(db);
        // Unlike a held lock, which makes Open fail as in use, a refused write access falls back
        // to read-only.
        ASSERT_TRUE(db.Open(path.c_str(), 0, false));
        EXPECT_TRUE(db.IsReadOnly());
        RecordList list;
        db.SetSearchText(L"");
        db.Enumerate(list, true);
        EXPECT_EQ(Names(list), std::vector<std::wstring>{L"Ann"});
    }
    CloseHandle(other);
    EXPECT_EQ(ReadFile(path), before);
    EXPECT_TRUE(modal.Seen().empty());
}

TEST_F(BindingTest, AnOldFormatBookSwitchesTheFormatInUse)
{
    const std::wstring path = Path(L"old.pb");
    ASSERT_TRUE(CreateOldBook(path));
    PhonebookDB db;
    Prepare(db);
    db.SetCurrentFormat(true);
    ASSERT_TRUE(db.Open(path.c_str(), 0, false));
    // The format was set to current before the open; the file's own format wins.
    EXPECT_FALSE(db.IsCurrentFormat());
    EXPECT_FALSE(db.IsReadOnly());
    EXPECT_TRUE(db.IsOpen());
    EXPECT_EQ(db.GetOldHandle().signature, PB_SIGNATURE_OLD);
    EXPECT_EQ(db.GetCurrentHandle().file, reinterpret_cast<void*>(-1));
    EXPECT_EQ(AddTestEntry(db, L"M\u00FCller", L"123", L"Caf\u00E9", L"", L"", 7), 0);

    // Opening a current-format book from the old format in use switches back.
    const std::wstring current = Path(L"current.xpb");
    {
        PhonebookDB maker;
        Prepare(maker);
        ASSERT_TRUE(maker.Create(current.c_str()));
    }
    ASSERT_TRUE(db.Open(current.c_str(), 0, false));
    EXPECT_TRUE(db.IsCurrentFormat());
    // Switching formats must also close the handle of the format left behind.
    EXPECT_EQ(db.GetOldHandle().file, -1);

    // Set back to current so that this open has to switch again, now for a read-only book.
    db.SetCurrentFormat(true);
    ASSERT_TRUE(db.Open(path.c_str(), 0, true));
    EXPECT_TRUE(db.IsReadOnly());
    RecordList list;
    // The lower-case m has to find the capital M of the name, so the search ignores case.
    db.SetSearchText(L"m\u00FCl");
    db.Enumerate(list, true);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_STREQ(list[0]->name, L"M\u00FCller");
    EXPECT_STREQ(list[0]->organization, L"Caf\u00E9");
    EXPECT_EQ(list[0]->mailbox, 7);
    EXPECT_TRUE(modal.Seen().empty());
}

TEST_F(BindingTest, ARecordReadFromAnOldBookCanBeAddedToACurrentBook)
{
    const std::wstring old = Path(L"old.pb");
    const std::wstring current = Path(L"current.xpb");
    ASSERT_TRUE(CreateOldBook(old));
    PhonebookDB db;
    Prepare(db);
    ASSERT_TRUE(db.Create(current.c_str()));
    ASSERT_TRUE(db.Open(old.c_str(), 0, false));
    ASSERT_EQ(AddTestEntry(db, L"M\u00FCller", L"123", L"Caf\u00E9", L"555", L"m@example.org", 7), 0);
    // The record is a buffer of its own and outlives the book it was read from: db opens another
    // book before it is added.
    std::unique_ptr<PbeBuffer> record = db.CreatePbe();
    ASSERT_EQ(db.GetEntry(*record, L"M\u00FCller", L"123", PB_ID_NONE), 0);
    ASSERT_FALSE(record->IsCurrentFormat());

    db.SetCurrentFormat(true);
    ASSERT_TRUE(db.Open(current.c_str(), 0, false));
    ASSERT_TRUE(db.IsCurrentFormat());
    // The buffer still has the old layout here, so AddEntry must carry its fields over into the
    // current one.
    EXPECT_EQ(db.AddEntry(*record, true), 0);
    RecordList list;
    db.SetSearchText(L"");
    db.Enumerate(list, true);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_STREQ(list[0]->name, L"M\u00FCller");
    EXPECT_STREQ(list[0]->organization, L"Caf\u00E9");
    EXPECT_STREQ(list[0]->phoneNumber, L"555");
    EXPECT_EQ(list[0]->mailbox, 7);
    // After the add, the id in the buffer must be the one the current book lists the record under.
    EXPECT_EQ(list[0]->id, static_cast<int16_t>(record->GetId()));
}

TEST_F(BindingTest, AMissingOrUnusableLibraryFailsEveryOperation)
{
    CloseHandle(CreateFileW(Path(L"book.xpb").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    std::wstring garbage = Path(L"garbage\\");
    CreateDirectoryW(garbage.c_str(), nullptr);
    garbage += L"p2fpd02.dll";
    HANDLE file = CreateFileW(garbage.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    // The file begins with the letters of a Windows executable but has no valid header behind
    // them, so it exists and yet cannot be loaded.
    WriteFile(file, "MZ not really a library", 23, &written, nullptr);
    CloseHandle(file);

    const std::wstring libraries[] = {
        Path(L"nowhere\\p2fpd02.dll"),
        garbage,
        ExeFolder() + L"fakestore-incomplete\\p2fpd02.dll",
    };
    for (const std::wstring& library : libraries) {
        SCOPED_TRACE(testing::PrintToString(library));
        PhonebookDB db;
        db.SetStoreLibraryPath(library.c_str());
        // Finding only means that the file is there: the garbage file is found, and binding it
        // fails in the next line.
        EXPECT_EQ(db.FindStoreLibrary(), FileExists(library));
        EXPECT_FALSE(db.BindStoreLibrary());
        EXPECT_FALSE(db.IsBound());

        const std::wstring book = Path(L"book.xpb");
        // No recovery hint, although book.xpb has no bytes: without a bound library the store
        // never judged the file.
        ExpectOpenFailure(book);
        EXPECT_FALSE(db.Open(book.c_str(), 0, false));
        ExpectNothingOpen(db);
        EXPECT_FALSE(db.Create(Path(L"new.xpb").c_str()));
        EXPECT_FALSE(FileExists(Path(L"new.xpb")));
        PbeBuffer pbe(true, 5);
        // Record calls answer with a code of their own instead of calling through a table that was
        // never filled.
        EXPECT_EQ(db.AddEntry(pbe, true), PhonebookDB::kCodeNotBound);
        EXPECT_EQ(db.GetEntry(pbe, L"a", L"1", PB_ID_NONE), PhonebookDB::kCodeNotBound);
        EXPECT_FALSE(db.AddGroup(L"Team", nullptr, true));
        RecordList list{MakeRecord(L"x", L"1")};
        RemovalResultList results{{0, false}};
        // The list comes back empty although nothing was removed, so the results alone tell a
        // caller what happened.
        db.RemoveEntries(list, results);
        EXPECT_TRUE(list.empty());
        EXPECT_FALSE(results[0].removed);
        db.Enumerate(list, true);
        EXPECT_TRUE(list.empty());
        modal.Verify();
    }
}

TEST_F(BindingTest, AFileThatEachFormatHandsToTheOtherFailsAfterThreeOpens)
{
    PhonebookDB db;
    db.SetStoreLibraryPath(FakeStorePath().c_str());
    ASSERT_TRUE(db.BindStoreLibrary());
    FakeStoreSetMode(0);

    const std::wstring path = Path(L"pingpong.xpb");
    ExpectOpenFailure(path);
    EXPECT_FALSE(db.Open(path.c_str(), 0, false));
    // The first format passes the file on, the second passes it back, and the third open is the
    // last. Without such a limit the two formats would hand it to each other for ever.
    EXPECT_EQ(FakeStoreOpenCalls(), 3);
    ExpectNothingOpen(db);
}

}  // namespace
