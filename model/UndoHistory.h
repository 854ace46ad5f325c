#pragma once
#include <windows.h>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>
#include "CPString.h"
#include "StoreChangeListener.h"

class PbeBuffer;
class PhonebookDB;

// The steps this window made to the open book, to undo and redo them.
//
// Recording. The history listens to its binding: every write to the open book (whoever asks for it) is
// recorded with images of the records it touched, as they were before and as they are after. What makes
// one step:
//   - every change made while a Scope lives (the outermost one), whatever batches it spans;
//   - else every change inside one store batch (BeginChanges ... CommitChanges); a cancelled batch or a
//     failed commit leaves nothing;
//   - else each single write.
// Deleting an entry also records the groups it was a member of, so that undo gives the memberships back.
// Changes are recorded only for the book the history belongs to (the first one written to after Clear)
// and not while a Pause lives (a copy into another book through the same binding).
//
// Undo and redo. Each is one store batch: the records are first compared with the images the step left
// (the "after" images for undo, the "before" images for redo); when another program has changed any of them
// since, nothing is done and the user is told which. Otherwise the records are put back (removed, re-added,
// rewritten, memberships restored) and the batch committed whole, or, on any refusal, dropped whole. A
// record added again gets a new identifier from the store: every step kept is rewritten to the new one, so
// that later undo and redo, and group memberships, still name the right record.
//
// Everything runs on the UI thread. The owner calls Clear when another book is opened or the book closed.
class UndoHistory : public StoreChangeListener
{
public:
    // What a step was, for the menu's "Undo ..." text.
    enum class Kind
    {
        Automatic,  // told from what the step changed (new entry, edit, delete, new group, group change)
        Import,     // a whole import
        Merge,      // duplicates merged into one entry
        Delete,     // a deletion of one or many records
    };
    // Steps kept; the oldest goes first.
    static constexpr size_t kMostSteps = 100;
    // Records named in a refusal before "and N more".
    static constexpr size_t kNamesShown = 5;

    // Listens to db from now on; db must outlive the history.
    explicit UndoHistory(PhonebookDB& db);
    ~UndoHistory() override;
    UndoHistory(const UndoHistory&) = delete;
    UndoHistory& operator=(const UndoHistory&) = delete;

    // Makes every change made through the binding while it lives one step (nested scopes join the
    // outermost one, whose kind names the step). Wrap a user action in it with one line:
    //     UndoHistory::Scope step(phonebook.GetUndo(), UndoHistory::Kind::Merge);
    // A scope in which nothing changed leaves no step.
    class Scope
    {
    public:
        Scope(UndoHistory& history, Kind kind);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        UndoHistory& m_history;
    };

    // Nothing written while it lives is recorded (writes to another book through the same binding).
    class Pause
    {
    public:
        explicit Pause(UndoHistory& history);
        ~Pause();
        Pause(const Pause&) = delete;
        Pause& operator=(const Pause&) = delete;

    private:
        UndoHistory& m_history;
    };

    // Drops every step, and forgets which book the steps belong to.
    void Clear();
    bool CanUndo() const { return !m_undo.empty(); }
    bool CanRedo() const { return !m_redo.empty(); }
    size_t UndoCount() const { return m_undo.size(); }
    size_t RedoCount() const { return m_redo.size(); }
    // The menu item's text: "&Undo delete of 12 entries" (redo: "&Redo ..."), or "&Undo" alone when there is
    // no step.
    CPString MenuText(bool redo) const;
    // What the step names, as in the menu ("delete of 12 entries"); empty when there is no step.
    CPString StepName(bool redo) const;

    // Undoes (redoes) the last step as one batch. True when done; restored then receives the identifiers
    // of the records the step brought back or whose texts it changed (as they are now; a step that changed
    // only members gives its groups). False when there is no step, or
    // when it was refused (another program changed its records, the book in use or read-only, the store
    // refused a change): the user has been told why, the book is as it was and the step stays.
    bool Undo(std::vector<WORD>& restored) { return Apply(false, restored); }
    bool Redo(std::vector<WORD>& restored) { return Apply(true, restored); }

    // StoreChangeListener
    void BeforeChange(PhonebookDB& db, Change change, WORD id) override;
    void AfterChange(PhonebookDB& db, Change change, WORD id, int code) override;
    void BatchBegun(PhonebookDB& db) override;
    void BatchEnded(PhonebookDB& db, bool written) override;

private:
    // A record as the store holds it: kind, texts (name, fax number, then every extra field; old-format
    // bytes kept one per character), members in their order.
    struct Image
    {
        BYTE kind = 0;
        std::vector<std::wstring> fields;
        std::vector<WORD> members;
        bool operator==(const Image& other) const
        {
            return kind == other.kind && fields == other.fields && members == other.members;
        }
    };
    // One record a step touched: absent before (added) or after (removed), or both present.
    struct Item
    {
        WORD id = 0;
        std::optional<Image> before;
        std::optional<Image> after;
    };
    struct Step
    {
        Kind kind = Kind::Automatic;
        std::vector<Item> items;
        UINT nameId = 0;   // the step's name: a text id, with count (plural texts) or name filled in
        int count = 0;     // records the name counts
        CPString subject;  // the record the name names
    };

    bool Recording(const PhonebookDB& db) const;
    void OpenStep(const PhonebookDB& db);
    // Records the image of record id before its first change in the open step.
    void Touch(WORD id);
    void CloseStep();
    void NameStep(Step& step) const;
    std::optional<Image> Read(WORD id, int& code) const;
    static Image ImageOf(const PbeBuffer& pbe);
    static void FillTexts(PbeBuffer& pbe, const Image& image);
    // Puts the group's members in the order target gives, with the least removals and adds.
    int SyncMembers(WORD groupId, const std::vector<WORD>& target);
    bool Apply(bool redo, std::vector<WORD>& restored);
    void Refuse(bool redo, const std::vector<const Item*>& changed, const std::vector<std::optional<Image>>& now);
    void Remap(const std::unordered_map<WORD, WORD>& newIds);
    static CPString ItemName(const Item& item);

    PhonebookDB& m_db;
    std::vector<std::unique_ptr<Step>> m_undo;
    std::vector<std::unique_ptr<Step>> m_redo;
    CPString m_bookPath;  // the book the steps belong to; empty until the first change after Clear

    // The step being recorded.
    std::unique_ptr<Step> m_open;
    std::unordered_map<WORD, size_t> m_openIndex;  // record -> its item in m_open
    bool m_groupsRead = false;                     // every group's image is in the open step
    int m_scopeDepth = 0;
    Kind m_scopeKind = Kind::Automatic;
    bool m_inBatch = false;
    size_t m_batchMark = 0;  // items of the open step before the batch
    bool m_batchGroupsRead = false;
    int m_paused = 0;
    bool m_applying = false;
};
