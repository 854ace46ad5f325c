#pragma once
#include <windows.h>
#include "CPString.h"
#include "PbeBuffer.h"
#include "PhonebookDB.h"
#include "RecordList.h"
#include "UndoHistory.h"
#include <string>
#include <unordered_set>
#include <vector>

struct NumberingPlan;

class ListViewUIControl;

// The view model of one phone book: owns the store binding and keeps up to two list views in step with
// the book.
//
// Lists. The primary list shows the book's entries and groups (the main window's list, or the add-members
// dialog's entry list while that dialog runs); the secondary list is a member list (group editor,
// add-members dialog). The view model never creates or destroys a list: it holds non-owning pointers, and
// a dialog that attaches one of its lists puts back what was attached before (or none) before it deletes
// that list's wrapper. Row operations address the current list: the primary list while the selector says
// so, else the secondary list.
//
// Rows. Every filled list has two visible columns: 0 the name (a group's name in square brackets), 1 the
// fax number (empty for a group). A row's param is its record's 16-bit identifier, sign-extended. Columns
// 2 to 5 (organisation, phone number, e-mail address, mailbox) exist only for reading and are served from
// the row's store record. A row whose column-0 text is non-empty, begins with "[" and ends with "]" is a
// group row; toward the store a row is identified by its name (brackets removed) and its fax number.
//
// Store records ("records" below) are PbeBuffers of the format in use (the binding's current-format flag).
// Failures are returned, never thrown; rows are numbered from 0 and -1 means "no row".
// Everything runs on the UI thread.
class CPhonebook
{
public:
    // AddRow's result for a record that gets no row.
    static constexpr int kNoRow = 0xFFFF;
    // Columns of the row model.
    enum Column
    {
        ColumnName = 0,
        ColumnFaxNumber = 1,
        ColumnOrganization = 2,
        ColumnPhoneNumber = 3,
        ColumnEmailAddress = 4,
        ColumnMailbox = 5,
        ColumnCount = 6,
    };
    // Visible texts are read back with at most this many characters.
    static constexpr int kMaxVisibleText = 60;

    // Codes of AddNewEntry / AddRecord besides the store's own (0 added, 16 book full, 18 duplicate).
    static constexpr int kCodeAdded = 0;
    static constexpr int kCodeBlankName = 1;

    // Constructs the binding with owner as the parent of its messages, looks for the store library and
    // loads the fax (593) and mailbox (2498) character sets. No lists; the primary list is current.
    explicit CPhonebook(HWND owner);
    // Releases the result list and destroys the binding (which closes any open book).
    virtual ~CPhonebook();
    CPhonebook(const CPhonebook&) = delete;
    CPhonebook& operator=(const CPhonebook&) = delete;

    // The store binding. Owners open, create and search through it and read its current-format and
    // read-only flags; the view model owns it for its whole life.
    PhonebookDB& GetDB() { return m_db; }
    const PhonebookDB& GetDB() const { return m_db; }

    // ---- Lists ------------------------------------------------------------------------------------------
    // Primary list := list (or none) and it becomes current. A given list is emptied when it has rows and
    // given the two columns when it does not have exactly two.
    void AttachPrimaryList(ListViewUIControl* list);
    // Primary list := list and it becomes current; nothing else changes.
    void UsePrimaryList(ListViewUIControl* list);
    // Secondary list := list (or none). The current list does not change.
    void AttachSecondaryList(ListViewUIControl* list);
    // Makes the primary (true) or the secondary (false) list current.
    void SetUsePrimary(bool usePrimary);
    bool IsUsingPrimary() const { return m_usePrimary; }
    // The current list; null when that role has no list.
    ListViewUIControl* GetCurrentList() const;
    ListViewUIControl* GetPrimaryList() const { return m_primary; }
    ListViewUIControl* GetSecondaryList() const { return m_secondary; }
    // Gives list exactly the two columns name (text 3801) and fax number (text 3655), 50 percent each.
    void SetupColumns(ListViewUIControl& list);

    // ---- Contents ---------------------------------------------------------------------------------------
    // The text the next Refresh hands to the binding's SetSearchText. It belongs to the view model, not to
    // a window: what the add-members dialog sets stays for the main window's next Refresh.
    void SetSearchText(const CPString& text) { m_searchText = text; }
    const CPString& GetSearchText() const { return m_searchText; }

    // Re-reads the records that match the search text (groups only when asked) into the result list and
    // refills the primary list from it, sorted by name ascending, first row selected. With no book open
    // or no primary list the result list is emptied and the lists keep their rows. A pass the store could
    // not finish (the book in use, a read error) shows the rows read before it and says so (text 4643).
    void Refresh(bool includeGroups);
    // Fills the current list from the result list: the primary list when forcePrimary or when no
    // secondary list is attached, else the secondary list (in the result list's order). Afterwards the
    // primary list is sorted by name ascending (when the result list is not empty), and the filled list
    // has row 0 selected. Records whose fax number has a character outside the fax set get no row, unless
    // everyNumber (a group's members: each is shown with its number as stored, so that none is lost).
    void Fill(bool forcePrimary, bool everyNumber = false);
    // Appends a row for record to the current list. Returns the row, or kNoRow when the fax number has a
    // character outside the fax character set or there is no current list with columns.
    int AddRow(const PbeBuffer& record, bool redraw);
    // Sets the visible texts of row from record: name and fax number for an individual entry, the name
    // only for any other kind. Nothing without a current list.
    void SetRowTexts(int row, const PbeBuffer& record, bool redraw);
    // Sorts the current list by column, ascending the first time and alternating after; the directions
    // are kept per column and per role (primary, secondary), whichever list fills the role.
    void ToggleSort(int column);
    // Direction the next ToggleSort of column uses in that role: true = descending.
    bool GetNextSortDescending(bool primaryRole, int column) const;

    // The text of a cell of the current list. Columns 0 and 1 are read from the list (at most 60
    // characters); columns 2 to 5 from the row's store record, whether or not the list shows them. Empty when the row cannot be read or its
    // record is not found.
    CPString GetColumnText(int row, int column);
    // Column 0; for a group row the text between the first "[" and the first "]".
    CPString GetName(int row);
    CPString GetFaxNumber(int row) { return GetColumnText(row, ColumnFaxNumber); }
    CPString GetOrganization(int row) { return GetColumnText(row, ColumnOrganization); }
    CPString GetPhoneNumber(int row) { return GetColumnText(row, ColumnPhoneNumber); }
    CPString GetEmailAddress(int row) { return GetColumnText(row, ColumnEmailAddress); }
    CPString GetMailbox(int row) { return GetColumnText(row, ColumnMailbox); }
    // False exactly for a group row.
    bool IsEntryRow(int row);
    // True when text, read from column 0, is a group row's ("[" ... "]").
    static bool IsGroupText(const wchar_t* text);

    // ---- Rows and selection of the current list --------------------------------------------------------
    // The selected row when exactly one row is selected, else -1.
    int GetSelectedRow() const;
    // Selects row alone; a row outside the list changes nothing.
    void SelectRow(int row);
    int GetRowCount() const;
    int GetSelectedCount() const;

    // Looks the row's record up by its name and fax number into record. Returns the store code: 0 found
    // (record filled), -1 when the store is not bound.
    int LookupRecord(PbeBuffer& record, int row);
    // LookupRecord for a record the user is about to open: one look-up, and when the store cannot give the
    // record (the book in use, damaged, the record gone), the user is told why (text 4640) and false returned.
    bool ReadRowRecord(PbeBuffer& record, int row);
    // Loads the group of row into the binding's work PBE (created or cleared first). False for an entry
    // row, a row out of range or a group that cannot be read (said as ReadRowRecord says it).
    bool LoadGroupRecord(int row);
    // Copies every row of source into target (on top of target's rows), keeping source's order. Returns
    // how many rows were copied.
    int CopyRows(ListViewUIControl& source, ListViewUIControl& target);
    // Whether a row of list carries id in the low 16 bits of its param.
    bool ContainsId(int id, ListViewUIControl& list) const;

    // The records read by the last Refresh, or filled by the caller before Fill (the group editor's
    // members). DeleteSelected and CopySelectedToBook reuse it.
    RecordList& GetResultList() { return m_results; }

    // The characters allowed in fax and phone numbers (text 593) and in a mailbox (text 2498).
    const CPString& GetFaxCharacters() const { return m_faxCharacters; }
    const CPString& GetMailboxCharacters() const { return m_mailboxCharacters; }

    // ---- Undo and redo ------------------------------------------------------------------------------------
    // The steps of the open book: every change made through the binding is recorded there (see UndoHistory).
    // Wrap a user action that makes several changes in UndoHistory::Scope to make it one step.
    UndoHistory& GetUndo() { return m_undo; }
    const UndoHistory& GetUndo() const { return m_undo; }
    // Undoes (redo: redoes) the last step, then re-reads the book once into the primary list (keeping the
    // search text) with the records the step brought back or changed selected, the first of them focused and
    // in view. False when there was no step or it was refused (the user has been told why; the list is then
    // left as it was).
    bool UndoStep(bool redo);

    // ---- Book -------------------------------------------------------------------------------------------
    // Closes the book, drops its undo steps and empties both lists.
    void CloseBook();
    // A book is open in the binding.
    bool IsBookOpen() const;
    // Converts the old-format book at path into a current-format book beside it (extension xpb) and opens
    // that read-write, with the busy indicator (caption 1692) over the binding's owner window meanwhile; the
    // indicator is gone before any message or question shows. Returns whether the new book is open.
    bool ConvertAndOpen(const CPString& path);

    // ---- Editing (every text in the order name, fax number, organisation, phone, e-mail, mailbox) -----
    // Adds a new record made of the texts: an individual entry when the fax number is non-empty, else a
    // group record. Returns kCodeAdded, kCodeBlankName (nothing tried) or the store's code of the add
    // (16 full, 18 duplicate, -1 not bound). With showMessages the binding shows full/duplicate; with
    // addRow and a primary list the new row is shown and the primary list re-sorted by name.
    int AddNewEntry(const CPString& name, const CPString& faxNumber, const CPString& organization,
                    const CPString& phoneNumber, const CPString& emailAddress, const CPString& mailbox,
                    bool showMessages, bool addRow);
    // Adds a filled record to the book; same codes and flags as AddNewEntry. On 0 the record's
    // identifier is the new record's.
    int AddRecord(PbeBuffer& record, bool showMessages, bool addRow);
    // Copies the texts into record's fields, cut to each field's limit (current format in characters:
    // name 32, fax 47, organisation 60, phone 47, e-mail 60, mailbox 4; old format in bytes: 32, 47, 60,
    // 60, 60, 60, terminator included). An old-format mailbox is right-aligned in three characters.
    // Identifier and kind stay.
    void FillRecord(PbeBuffer& record, const CPString& name, const CPString& faxNumber, const CPString& organization,
                    const CPString& phoneNumber, const CPString& emailAddress, const CPString& mailbox);
    // Changes the record of the single selected row of the primary list to the texts and updates the
    // row's texts in place (no re-sort). False when not exactly one row is selected, the record cannot be
    // read or the store refuses (the user is told why).
    bool ModifySelectedEntry(const CPString& name, const CPString& faxNumber, const CPString& organization,
                             const CPString& phoneNumber, const CPString& emailAddress, const CPString& mailbox);
    // Whether the row's stored record equals the texts (letter case counts). False when not found.
    bool IsRowUnchanged(int row, const CPString& name, const CPString& faxNumber, const CPString& organization,
                        const CPString& phoneNumber, const CPString& emailAddress, const CPString& mailbox);
    // Whether stored (a record of the book's format) equals the texts as FillRecord would store them.
    bool IsRecordUnchanged(const PbeBuffer& stored, const CPString& name, const CPString& faxNumber,
                           const CPString& organization, const CPString& phoneNumber, const CPString& emailAddress,
                           const CPString& mailbox);
    // Removes the records of the primary list's selected rows after the binding has asked the user, and
    // deletes exactly the rows whose records the store removed. No row is selected afterwards.
    void DeleteSelected();
    // What a copy into the personal book did.
    struct CopyOutcome
    {
        int copied = 0;           // records added to the target
        int alreadyHeld = 0;      // records the target already held (same name and fax number)
        CPString firstHeldName;   // the name of the first of those
        bool targetFull = false;  // the target became full: the records after it were not tried
    };
    // Adds the records of the primary list's selected rows to the personal book at targetPath: every record
    // is read first (a book that cannot be read stops the copy with one message), then the target is opened
    // once and written in one batch, then the book at openBookPath is opened again as it was open (read-only
    // only when it was); rows are not re-read. The binding shows a target it cannot open or change;
    // afterwards one store message (title text 3469) says how many entries went, which ones the target
    // already held and whether it became full.
    CopyOutcome CopySelectedToBook(const CPString& openBookPath, const CPString& targetPath);
    // The sentences that tell the user what a copy into the personal book did: how many entries went
    // (when sayCopied), the entries it already held, a full book. Empty when there is nothing to say.
    static CPString DescribeCopy(const CopyOutcome& outcome, bool sayCopied);

    // ---- Duplicates -------------------------------------------------------------------------------------
    // The numbering plan national fax numbers are read in, for the search and the duplicate finder: the
    // user's region (UserRegion) until SetNumberingPlan changes it.
    const NumberingPlan& GetNumberingPlan();
    void SetNumberingPlan(const NumberingPlan& plan) { m_numberingPlan = &plan; }
    // Reads every entry of the book and puts together those that are the same fax line (FaxLineKey in the
    // numbering plan) under the same name (NameKey): groups of two or more, ordered by the first entry's
    // name, each in the store's order. The search keys stay as they were. Returns 0, or the store's code of
    // a pass that could not read the whole book (groups then come from the entries read before it).
    int FindDuplicates(std::vector<RecordList>& groups);
    // What makes entries duplicates, as one text: the fax line (FaxLineKey in the numbering plan) and the
    // name (NameKey). Empty for a number without digits.
    std::wstring DuplicateKey(const wchar_t* name, const wchar_t* faxNumber);
    // The duplicate keys of the book's entries as they are now (empty when no book is open or it cannot be
    // read); the search keys stay as they were.
    std::unordered_set<std::wstring> ReadDuplicateKeys();
    // What a merge keeps: the entry that stays (its identifier), the texts it is given (name, fax number,
    // organisation, phone, e-mail, mailbox) and the entries that go.
    struct MergePlan
    {
        WORD keptId = 0xFFFF;
        CPString texts[6];
        std::vector<WORD> removedIds;
    };
    // Merges entries into one, as one batch of the store: every group that has a removed entry as a member
    // gets the kept entry instead, the removed entries are deleted, the kept one gets the texts. All or
    // nothing: a change the store refuses (the user is told why) or a batch that cannot start or be written
    // leaves the book as it was, and false is returned. The lists are not refilled.
    bool MergeEntries(const MergePlan& plan);

private:
    PhonebookDB m_db;
    UndoHistory m_undo{m_db};  // after m_db, which it listens to
    const NumberingPlan* m_numberingPlan = nullptr;
    // Enumerate with the search text's other written forms added (a number typed in national form also
    // finds its international form, and the other way round). Returns the code of the last pass.
    int EnumerateWithOtherNumberForm(bool includeGroups);
    bool FaxNumberAllowed(const wchar_t* faxNumber) const;
    // Appends the row of record to list (param, then texts); kNoRow when the list refuses.
    int InsertRow(ListViewUIControl& list, const PbeBuffer& record, bool redraw);
    // A row appended by a bulk fill (no redraw): name, fax number (null: none, a group's row) and param.
    void AppendRowQuietly(ListViewUIControl& list, const wchar_t* name, const wchar_t* fax, LPARAM param);

    ListViewUIControl* m_primary = nullptr;
    ListViewUIControl* m_secondary = nullptr;
    bool m_usePrimary = true;
    CPString m_searchText;
    CPString m_faxCharacters;
    CPString m_mailboxCharacters;
    // Next sort direction (true = descending) per column, [0] secondary role, [1] primary role.
    bool m_sortDescending[2][ColumnCount] = {};
    RecordList m_results;
};
