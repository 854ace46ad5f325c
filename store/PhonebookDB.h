#pragma once
#include <windows.h>
#include <cstdint>
#include <functional>
#include <memory>
#include "CPString.h"
#include "BookFile.h"
#include "PbStoreLayout.h"
#include "PbeBuffer.h"
#include "RecordList.h"
#include "RemovalResult.h"
#include "SearchKey.h"
#include "StoreFunctionTable.h"
#include "StoreLibrary.h"
#include "StoreChangeListener.h"
#include "StoreNotifier.h"

// The program's only way to a phone-book file. Finds and loads the store library p2fpd02.dll beside the
// executable once, keeps one entry-point table and one handle record per format, and opens, creates and
// closes one book at a time in the current format (.xpb) or the old one (.pb), choosing by what the store
// reports about the file. It also carries the search keys and the work PBEs that the record and editing
// operations act on.
//
// Failures are returned, never thrown. What the user must see is shown at once through the binding's
// StoreNotifier, owned by the owner window, with texts given by text id. Every call comes from the
// user-interface thread.
//
// The work is shared by these source files: StoreLibrary (the library and its entry-point tables),
// PhonebookDB.cpp (open, create, close, state, work PBEs), PhonebookReading.cpp (enumeration, search, look-ups,
// group members), PhonebookChanges.cpp (adds, modifications, removals, groups, batches) and
// PhonebookConversion.cpp (the conversion) and PhonebookCopy.cpp (a consistent copy of the book's file).
class PhonebookDB
{
public:
    // Store codes (besides the store's own, passed on unchanged).
    static constexpr int kCodeOk = 0;
    static constexpr int kCodeNotFound = PB_E_NOT_FOUND;
    static constexpr int kCodeFull = 16;
    static constexpr int kCodeDuplicate = 18;
    static constexpr int kCodeNotBound = -1;

    static constexpr int kMaxRecords = 1000;
    // Generated group names tried by AddGroup with an empty name before it gives up.
    static constexpr int kMaxGeneratedGroupAttempts = 100;

    // No book open, both file handles -1, signatures 0, read-only, current format; nothing loaded.
    PhonebookDB();
    // Closes any open book, releases the key lists, both tables and both work PBEs, unloads the library.
    virtual ~PhonebookDB();
    PhonebookDB(const PhonebookDB&) = delete;
    PhonebookDB& operator=(const PhonebookDB&) = delete;

    // ---- The store library ----------------------------------------------------------------------------
    // Looks for p2fpd02.dll beside the executable; only a positive result is remembered. Returns found.
    bool FindStoreLibrary();
    // Loads the library found and resolves both tables; stays bound once bound. Returns bound.
    bool BindStoreLibrary();
    // Test seam: the library file to use instead of the one beside the executable (before any bind).
    void SetStoreLibraryPath(const CPString& path);
    bool IsFound() const { return m_library.IsFound(); }
    bool IsBound() const { return m_library.IsBound(); }
    bool IsCurrentTableComplete() const { return m_library.Table(true) != nullptr; }
    bool IsOldTableComplete() const { return m_library.Table(false) != nullptr; }

    // ---- Telling the user ------------------------------------------------------------------------------
    // The notifier that bindings made from now on start with (null: the system's message boxes). The
    // program sets it once at start; it must outlive every binding that uses it.
    static void SetDefaultNotifier(StoreNotifier* notifier);
    // This binding's notifier (null: the default). It must outlive the binding.
    void SetNotifier(StoreNotifier* notifier);
    StoreNotifier& GetNotifier() const { return *m_notifier; }

    // ---- Hearing changes -------------------------------------------------------------------------------
    // The listener told of every write and batch from now on (null: none). It must outlive the binding or
    // be taken off before it goes.
    void SetChangeListener(StoreChangeListener* listener) { m_listener = listener; }
    StoreChangeListener* GetChangeListener() const { return m_listener; }

    // ---- Open, create, close --------------------------------------------------------------------------
    // Opens path (callers pass attempt 0), current format first when it is the one in use, retrying
    // read-only when the read-write open fails, switching format when the store reports the other one (at
    // most three store opens). On failure shows text 2462 with the path (title 2155), leaves no book open,
    // the path empty and read-only set, and returns false.
    bool Open(const CPString& path, int attempt, bool readOnly);
    // Opens path afresh, whatever format was in use before: the current format is tried first (Open with
    // attempt 0). What callers use to open a book; Open stays for its format-switching retries.
    bool Reopen(const CPString& path, bool readOnly);
    // Creates an empty current-format book at path and leaves it open read-write. Returns false without a
    // message when path is empty, the library is not bound or the store refuses; no book is open then.
    bool Create(const CPString& path);
    // Closes the open book (either format). The path and the format in use stay.
    void Close();
    // A book is open: the path is non-empty and the file handle of the format in use is valid.
    bool IsOpen() const;
    // The file handle of the format in use is valid (whatever the path).
    bool HasOpenFile() const;
    // Shows the store message dialog (button text 2995) owned by the owner window, through the notifier.
    // Returns the dialog's result: IDOK once closed, -1 when it could not be shown.
    INT_PTR ShowStoreMessage(const CPString& title, const CPString& text);
    // The same for news that is all good: with the information icon.
    INT_PTR ShowStoreInformation(const CPString& title, const CPString& text)
    {
        return m_notifier->ShowStoreInformation(m_ownerWindow, title, text);
    }

    // ---- State ----------------------------------------------------------------------------------------
    HWND GetOwnerWindow() const { return m_ownerWindow; }
    void SetOwnerWindow(HWND owner) { m_ownerWindow = owner; }
    // The format in use: true for current-format books. Owners set it before every Open they start.
    bool IsCurrentFormat() const { return m_currentFormat; }
    void SetCurrentFormat(bool current) { m_currentFormat = current; }
    // The open book was opened read-only (true while no book is open).
    bool IsReadOnly() const { return m_readOnly; }
    const CPString& GetPath() const { return m_path; }
    void SetPath(const CPString& path) { m_path = path; }
    // Extra-field count of the format in use's handle (0 before any open).
    int GetFieldCount() const;
    // The handle record of the format in use, as the store's entry points take it (a PbeHandleCurrent* or
    // a PbeHandleOld*).
    void* GetHandle();
    PbeHandleCurrent& GetCurrentHandle() { return m_currentFile.Record(); }
    PbeHandleOld& GetOldHandle() { return m_oldFile.Record(); }
    // The table of the format in use; null when that table is not complete.
    const StoreFunctionTable* GetFunctionTable() const;

    // Membership calls of the format in use (the group editor's AddToGroup / RemoveFromGroup entry points):
    // store code, -1 when not bound.
    int CallAddToGroup(WORD groupId, WORD entryId);
    int CallRemoveFromGroup(WORD groupId, WORD entryId);

    // ---- Batches --------------------------------------------------------------------------------------
    // The store library has the batch calls of the format in use.
    bool SupportsBatches() const;
    // Starts a batch on the open book: the changes that follow are checked and answered one by one (new
    // identifiers included) and reads see them, but they are written only by CommitChanges, all at once as
    // one atomic commit. The store keeps the book locked until the batch ends, so callers keep a batch to one
    // user action. Each returns the store code (0 done), -1 when the library has no batch calls. A failed
    // commit commits nothing and ends the batch.
    int BeginChanges();
    int CommitChanges();
    // Drops the changes of the batch and ends it.
    void CancelChanges();
    // One user action's changes as one batch, when the library has batch calls: the store's lock is waited for
    // once, and the action is written whole or not at all. BeginUserChanges says why the batch cannot start
    // (the book in use, ...) and returns false then: nothing may be changed. Without batch calls it returns
    // true and every change is written on its own. EndUserChanges commits (keep) or drops the batch, saying
    // why a commit failed; true when the changes are written (without a batch: keep).
    bool BeginUserChanges();
    bool EndUserChanges(bool keep);
    // A batch of BeginUserChanges is open.
    bool InUserChanges() const { return m_userBatch; }
    // Says that a change was refused, with the store's reason for code ("The change could not be saved. ...").
    void ShowChangeFailed(int code);
    // CommitChanges, and when it fails, says so to the user ("The change could not be saved", with the
    // reason). True when the batch was written.
    bool CommitChangesOrReport();

    // ---- Following other programs' changes ----------------------------------------------------------------
    // The generation of the open book's newest commit: it grows with every change any program commits to
    // the book (one batch: one step) and stays the same while the book is only read. Reads only the book's
    // header (no record), takes no lock, never waits and shows nothing; not announced as a store call.
    // Returns the store code (0: generation set), -1 when not bound, no book is open or the library
    // lacks the call.
    int GetGeneration(std::uint64_t& generation);
    // The generation read just before the last Enumerate's pass began, 0 when unknown: the records that
    // pass gave are at least that commit's, so a generation other than it means the book has changed
    // since.
    std::uint64_t GetEnumeratedGeneration() const { return m_enumeratedGeneration; }
    // Every store call the bindings of this process announced so far (reads, look-ups, changes; the
    // generation is not one). What tests and the trace use to show that nothing is read while idle.
    static long StoreCallCount();

    // ---- Records --------------------------------------------------------------------------------------
    // A new cleared PBE of the format in use with the open book's field count; released by the caller.
    // Null when memory ran out.
    std::unique_ptr<PbeBuffer> CreatePbe() const;
    // Creates (if needed) and clears the work PBE of the format in use. Null when memory ran out.
    PbeBuffer* CreateWorkEntry();
    // The work PBE of the format in use, or null.
    PbeBuffer* GetWorkEntry() const;
    // Frees the work PBE of the format in use (the group editor, when it closes).
    void ReleaseWorkEntry();

    // Appends pbe as a new record: an entry with its texts and mailbox, or a group named "[name]".
    void AppendEntry(RecordList& list, const PbeBuffer& pbe) const;
    // Fills a cleared pbe from record, in pbe's format.
    void EntryToPbe(PbeBuffer& pbe, const PhonebookEntry& record) const;
    // Refills list with the records the current search keys select, in the store's order (groups only
    // when asked); at most 1001. Empty when not bound or no book is open. Returns 0 when the store's pass
    // reached the end, else the store's code of the call that failed (the book in use, a read error): list
    // then holds only the records before it.
    int Enumerate(RecordList& list, bool includeGroups);
    // Looks a record up into pbe: by identifier when id is not 0xFFFF, else by name and fax number.
    // Returns the store code (0 found), -1 when not bound.
    int GetEntry(PbeBuffer& pbe, const CPString& name, const CPString& faxNumber, WORD id);
    // Says that a read failed (title 2155): the format text messageId filled with the store's reason for code.
    void ShowReadFailed(UINT messageId, int code);
    // Loads the group id into the work PBE (created if needed). Returns found.
    bool LoadGroup(WORD id);
    // Reads every group of the open book whole (members included) and hands each to visit, in the store's
    // order. Returns 0 when the pass reached the end, else the store's code (-1 when not bound).
    int ForEachGroup(const std::function<void(const PbeBuffer&)>& visit);
    // Refills list with the entries that the work PBE's group has as members, in member order. Returns 0, or
    // the store's code when its pass over the book failed (list is then empty).
    int GetGroupMembers(RecordList& list);

    // ---- Search ---------------------------------------------------------------------------------------
    // Rebuilds the key list of the format in use from a typed search text; the other list is kept.
    void SetSearchText(const CPString& text);
    const SearchKeyList& GetSearchKeys(bool currentFormat) const { return currentFormat ? m_currentKeys : m_oldKeys; }

    // ---- Editing --------------------------------------------------------------------------------------
    // Adds pbe (its identifier is the new record's on 0). With showMessages, a duplicate (18), a full
    // book (16) and any other refusal (with the store's reason) are shown. Returns the store code, -1 when not bound. A record of the other format (read
    // from the book that was open before, as a copy into another book does) is converted first.
    int AddEntry(PbeBuffer& pbe, bool showMessages);
    // Replaces record id by pbe; code receives the store code. A refusal is always shown (a duplicate as
    // such, any other with the store's reason).
    void ModifyEntry(WORD id, PbeBuffer& pbe, int& code);
    // Removes record id. Returns the store code, -1 when not bound.
    int RemoveEntry(WORD id);
    // Removes records after asking the user (one question for several records, one naming the record for a
    // single one); sets the removed flag of each result whose record the store removed. results must have
    // one element per record. Empties records. The first failure of the store (other than a record already
    // gone) stops the deletion and is said once; several records then stay all in the book (one batch).
    void RemoveEntries(RecordList& records, RemovalResultList& results);
    // Adds a group named name (brackets removed) or, with an empty name, a group with a generated name. On
    // success *id (when given) is the new group's identifier and the work PBE holds it.
    bool AddGroup(const CPString& name, WORD* id, bool showMessages);
    // Renames the group loaded in the work PBE. An empty name changes nothing. Any store code but 0 is a
    // failure: a duplicate name is shown as such, any other code with the store's reason; both give false.
    bool RenameGroup(const CPString& name);
    // Adds the entry of that name and fax number to the group, then reloads the group into the work PBE.
    bool AddMemberByName(WORD groupId, const CPString& name, const CPString& faxNumber);
    // Adds every record of list to the group by name and fax number; stops at the first failure.
    bool AddGroupMembers(WORD groupId, const RecordList& list);
    // True exactly when count is 1000; then, with showMessage, says that the book is full.
    bool CheckFull(int count, bool showMessage);

    // ---- Copy -----------------------------------------------------------------------------------------
    // Copies the open book's file to target (replacing a file there), never half way through another
    // program's commit: through the library's own copy under the store's lock; with a library that has none,
    // the file's bytes under a batch's lock for a writable book. A copy cut short never stands at target's
    // name. False with the system's error in GetLastError (ERROR_LOCK_VIOLATION: another program kept the
    // book busy); nothing is then left at target's name that was not there before. The book stays open.
    bool CopyBookTo(const CPString& target);

    // ---- Recovery -------------------------------------------------------------------------------------
    // The last open failed because the file is no sound book (the store's PB_E_NOT_A_BOOK): its last sound
    // state may be recoverable with RecoverBook.
    bool LastOpenFoundDamage() const { return m_lastOpenDamaged; }
    // While on, an open that finds such a file says nothing of it when there is something to recover (the
    // caller offers the recovery instead), and leaves out the hint of the recovery tool when there is not;
    // every other failure is said as before.
    void SetRecoveryOffered(bool offered) { m_recoveryOffered = offered; }
    // Writes the newest readable state of the damaged book at source as a new book at target, never over a
    // file there (an empty target only tries); source is only read and no book is opened. The store's code
    // (0: written, records set to the number of records), or -1 when the store library has no recovery;
    // GetLastError() is the system's reason (ERROR_FILE_CORRUPT: nothing readable, ERROR_FILE_EXISTS: target
    // is there).
    int RecoverBook(const CPString& source, const CPString& target, int& records);

    // ---- Conversion -----------------------------------------------------------------------------------
    // Copies the old-format book named by the path into a current-format book beside it (ConversionTarget),
    // every field of every record and every group membership (by identifier). The new book is written under
    // ConversionTemporary(target) and moved into place only when complete (replacing a target the user
    // agreed to replace). Afterwards no book is open; once the target is known, the path names it. A copy
    // that fails part-way removes what it wrote, leaves the target as it was and says why (the system's
    // text for the error, else the store's reason).
    bool ConvertToCurrentFormat();
    // The book a conversion of path writes: path with its file name's extension replaced by, or (without
    // one) extended with, "xpb".
    static CPString ConversionTarget(const CPString& path);
    // The temporary name a conversion to target writes under until the new book is complete: beside
    // target, "~" before its file name and ".tmp" after it.
    static CPString ConversionTemporary(const CPString& target);

private:
    // Announces one store call to the binding's notifier for as long as it lives.
    class StoreCall
    {
    public:
        explicit StoreCall(const PhonebookDB& db) : m_notifier(*db.m_notifier)
        {
            CountStoreCall();
            m_notifier.StoreCallStarted(db.m_ownerWindow);
        }
        ~StoreCall() { m_notifier.StoreCallEnded(); }
        StoreCall(const StoreCall&) = delete;
        StoreCall& operator=(const StoreCall&) = delete;

    private:
        StoreNotifier& m_notifier;
    };

    static void CountStoreCall();
    // Reads the next record of the open book whole into pbe (every field, a group's members), in the store's
    // order (entries before groups); cursor starts at PB_CURSOR_FIRST. False when no record is left (code 0)
    // or the store could not go on (code: its code, -1 when not bound).
    bool ReadNextRecord(PbeBuffer& pbe, uint16_t& cursor, int& code);
    // The records of the open book (entries and groups), counted in one pass; -1 when the pass failed.
    int CountRecords();
    // The code of a failed step of the store's pass from its done flag; 0 for a step that did not fail.
    static int FindFailure(int32_t done);
    // One step of the store's pass over the open book, in the format in use: the next record the keys
    // (null: none) find goes into pbe; done is set after the last. Non-zero when pbe was filled.
    int32_t FindFirstOrNext(PbeBuffer& pbe, PbSearchKeys keys, uint16_t& cursor, int32_t& done);
    int CallBatch(StoreLibrary::BatchStep step);
    bool CopyFileContents(const CPString& target);
    // Reports that path cannot be opened (code: the store's answer, 0 when it gave none) and leaves nothing
    // open. A book another program holds locked is said to be in use; a file that is not a sound book gets
    // the hint that a damaged book may be recoverable, or nothing while the caller offers the recovery.
    bool FailOpen(const CPString& path, int32_t code = 0);
    std::unique_ptr<PbeBuffer> ToFormatInUse(const PbeBuffer& pbe) const;
    void ShowDuplicateMessage(const PbeBuffer& pbe, UINT titleId, bool messageDialog);
    std::unique_ptr<PbeBuffer>& WorkEntrySlot() { return m_currentFormat ? m_currentWork : m_oldWork; }
    const std::unique_ptr<PbeBuffer>& WorkEntrySlot() const { return m_currentFormat ? m_currentWork : m_oldWork; }
    int MessageBoxWarning(HWND owner, const CPString& title, const CPString& text, UINT buttons);
    const StoreFunctionTable* CurrentTable() const { return m_library.Table(true); }
    const StoreFunctionTable* OldTable() const { return m_library.Table(false); }
    PbeHandleCurrent* CurrentRecord() { return &m_currentFile.Record(); }
    PbeHandleOld* OldRecord() { return &m_oldFile.Record(); }

    StoreLibrary m_library;
    CurrentBookFile m_currentFile;
    OldBookFile m_oldFile;
    std::unique_ptr<PbeBuffer> m_oldWork;
    std::unique_ptr<PbeBuffer> m_currentWork;
    bool m_readOnly;
    bool m_lastOpenDamaged = false;
    bool m_recoveryOffered = false;
    CPString m_path;
    HWND m_ownerWindow;
    StoreNotifier* m_notifier;
    SearchKeyList m_oldKeys;
    SearchKeyList m_currentKeys;
    bool m_currentFormat;
    bool m_userBatch = false;
    StoreChangeListener* m_listener = nullptr;
    std::uint64_t m_enumeratedGeneration = 0;
};
