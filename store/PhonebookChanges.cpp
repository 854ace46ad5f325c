/*
 * Makes changes to the open book through the store library and tells the user and the listener how
 * they went. A single change binds the library, announces itself to the listener, calls the entry
 * point for the book's format inside a StoreCall, and reports the resulting code to the listener.
 * Batches wrap several changes in begin and then commit or cancel, where the library offers those
 * calls. Group operations share the work entry: AddGroup fills it, RenameGroup changes the group
 * it holds, and AddMemberByName reloads it after touching the members.
 */
#include "PhonebookDB.h"
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "StoreText.h"
#include "TextIds.h"

// Changing the open book: adds, modifications, removals, groups and their members, batches.

namespace {

constexpr int kNameLimitCurrent = PB_NAME_CHARS;  // 31 characters and the terminator
constexpr int kNameLimitOld = PB_NAME_CHARS;      // 32 bytes with the terminator
constexpr int kMailboxLimit = 4;                  // 3 digits and the terminator

using storetext::FieldText;
using storetext::FormatText;
using storetext::LoadText;
using storetext::OnOneLine;
using storetext::ParseMailbox;

// RemoveEntries takes the text between brackets as the group's name when it asks for confirmation.
// A group stored as "A[B]C" would be shown there as "B", so brackets are taken out before a name
// is stored.
CPString WithoutBrackets(const CPString& name)
{
    CPString result(name);
    result.Remove(L'[');
    result.Remove(L']');
    return result;
}

// Shows the wait cursor for the lifetime of the object and puts the previous one back.
class WaitCursor
{
public:
    // The wait cursor is a shared system cursor, so it needs no release; only the previous one has
    // to be put back.
    WaitCursor() : m_previous(SetCursor(LoadCursorW(nullptr, IDC_WAIT))) {}
    ~WaitCursor() { SetCursor(m_previous); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    HCURSOR m_previous;
};

}  // namespace

// Returns the store's code, or kCodeNotBound when no call could be made; in that case the listener
// hears nothing. The identifiers are passed on unchecked, and no message is shown, so the caller
// decides what a failure means.
int PhonebookDB::CallAddToGroup(WORD groupId, WORD entryId)
{
    if (!BindStoreLibrary() || !GetFunctionTable())
        return kCodeNotBound;
    if (m_listener)
        m_listener->BeforeChange(*this, StoreChangeListener::Change::AddMember, groupId);
    int32_t code = 0;
    {
        // The inner block ends the StoreCall before the listener is told of the result.
        StoreCall call(*this);
        if (m_currentFormat)
            CurrentTable()->As<WPbAddToGroupFn>(StoreFunctionTable::AddToGroup)(CurrentRecord(), groupId, entryId,
                                                                                &code);
        else
            OldTable()->As<PbAddToGroupFn>(StoreFunctionTable::AddToGroup)(OldRecord(), groupId, entryId, &code);
    }
    // Failures are reported too, with their code, so each BeforeChange is followed by an
    // AfterChange that the listener can pair with it.
    if (m_listener)
        m_listener->AfterChange(*this, StoreChangeListener::Change::AddMember, groupId, code);
    return code;
}

// Follows the same steps and return codes as CallAddToGroup. The entry itself is not removed from
// the book here; that is the work of RemoveEntry.
int PhonebookDB::CallRemoveFromGroup(WORD groupId, WORD entryId)
{
    if (!BindStoreLibrary() || !GetFunctionTable())
        return kCodeNotBound;
    if (m_listener)
        m_listener->BeforeChange(*this, StoreChangeListener::Change::RemoveMember, groupId);
    int32_t code = 0;
    {
        StoreCall call(*this);
        if (m_currentFormat)
            CurrentTable()->As<WPbRemoveFromGroupFn>(StoreFunctionTable::RemoveFromGroup)(CurrentRecord(), groupId,
                                                                                          entryId, &code);
        else
            OldTable()->As<PbRemoveFromGroupFn>(StoreFunctionTable::RemoveFromGroup)(OldRecord(), groupId, entryId,
                                                                                     &code);
    }
    if (m_listener)
        m_listener->AfterChange(*this, StoreChangeListener::Change::RemoveMember, groupId, code);
    return code;
}

// ---- Batches -------------------------------------------------------------------------------------------

bool PhonebookDB::SupportsBatches() const
{
    // Looks for the begin call alone; CallBatch still checks the entry point of each step it runs.
    return m_library.BatchEntry(m_currentFormat, StoreLibrary::BatchBegin) != nullptr;
}

int PhonebookDB::CallBatch(StoreLibrary::BatchStep step)
{
    const PbHandleCallFn entry = m_library.BatchEntry(m_currentFormat, step);
    // kCodeNotBound here means that the store was not called at all. CommitChanges and
    // CancelChanges rely on this to tell a step that never ran from one that failed.
    if (!entry || !HasOpenFile())
        return kCodeNotBound;
    int32_t code = 0;
    StoreCall call(*this);
    entry(GetHandle(), &code);
    return code;
}

int PhonebookDB::BeginChanges()
{
    const int code = CallBatch(StoreLibrary::BatchBegin);
    // The listener learns of a batch only once the store has accepted it; a failed begin leaves
    // nothing to end.
    if (code == kCodeOk && m_listener)
        m_listener->BatchBegun(*this);
    return code;
}

int PhonebookDB::CommitChanges()
{
    const int code = CallBatch(StoreLibrary::BatchCommit);
    // A failed commit ends the batch too, with nothing written.
    if (code != kCodeNotBound && m_listener)
        m_listener->BatchEnded(*this, code == kCodeOk);
    return code;
}

void PhonebookDB::CancelChanges()
{
    const int code = CallBatch(StoreLibrary::BatchCancel);
    // Once the store has been called, the batch is reported as ended with nothing kept, even if
    // the cancel itself returns an error.
    if (code != kCodeNotBound && m_listener)
        m_listener->BatchEnded(*this, false);
}

// True means that the caller may go on, not that a batch is open: without batch support the
// changes take effect one by one and m_userBatch stays false. False means that the begin failed
// and the user has already been told. EndUserChanges is the counterpart and reads the flag to know
// which case it is in.
bool PhonebookDB::BeginUserChanges()
{
    m_userBatch = false;
    if (!SupportsBatches())
        return true;
    const int code = BeginChanges();
    if (code != kCodeOk) {
        ShowChangeFailed(code);
        return false;
    }
    m_userBatch = true;
    return true;
}

bool PhonebookDB::EndUserChanges(bool keep)
{
    // With no batch open there is nothing to commit or cancel, so the caller's own verdict is
    // handed back.
    if (!m_userBatch)
        return keep;
    // Cleared before the outcome is known, so a failed commit does not leave the flag set and a
    // second call cannot end the same batch again.
    m_userBatch = false;
    if (keep)
        return CommitChangesOrReport();
    CancelChanges();
    return false;
}

bool PhonebookDB::CommitChangesOrReport()
{
    const int code = CommitChanges();
    if (code == kCodeOk)
        return true;
    ShowChangeFailed(code);
    return false;
}

// ---- Editing -------------------------------------------------------------------------------------------

// The notifier sounds the warning with the box.
int PhonebookDB::MessageBoxWarning(HWND owner, const CPString& title, const CPString& text, UINT buttons)
{
    return m_notifier->ShowMessageBox(owner, title, text, buttons | MB_ICONWARNING);
}

// With messageDialog set, ShowStoreMessage gets the first try, and a negative result from it falls
// back to the plain warning box, so the user sees the message either way. Without it the box is
// used directly.
void PhonebookDB::ShowDuplicateMessage(const PbeBuffer& pbe, UINT titleId, bool messageDialog)
{
    const CPString title = LoadText(titleId);
    const CPString name = pbe.GetName();
    const CPString text = pbe.GetKind() == PB_KIND_GROUP ? FormatText(TextId::DuplicateGroupMessage, name.GetString())
                                                         : FormatText(TextId::DuplicateEntryMessage, name.GetString(),
                                                                      pbe.GetFaxNumber().GetString());
    if (messageDialog) {
        if (ShowStoreMessage(title, text) < 0)
            MessageBoxWarning(m_ownerWindow, title, text, MB_OK);
        return;
    }
    MessageBoxWarning(m_ownerWindow, title, text, MB_OK);
}

void PhonebookDB::EntryToPbe(PbeBuffer& pbe, const PhonebookEntry& record) const
{
    // Entries keep the identifier as a signed 16-bit number and the store as an unsigned one. The
    // mask maps -1 to 0xFFFF.
    pbe.SetId(static_cast<WORD>(record.id & 0xFFFF));
    pbe.SetKind(record.typeCode == PhonebookEntry::kGroupType ? PB_KIND_GROUP : PB_KIND_ENTRY);
    pbe.SetName(FieldText(record.name, PhonebookEntry::kNameSize), PB_NAME_CHARS);
    pbe.SetFaxNumber(FieldText(record.faxNumber, PhonebookEntry::kFaxSize), PB_FAX_CHARS);
    pbe.SetExtra(PB_EXTRA_ORGANISATION, FieldText(record.organization, PhonebookEntry::kOrganizationSize),
                 PB_EXTRA_CHARS);
    pbe.SetExtra(PB_EXTRA_PHONE, FieldText(record.phoneNumber, PhonebookEntry::kPhoneSize), PB_PHONE_CHARS);
    pbe.SetExtra(PB_EXTRA_EMAIL, FieldText(record.emailAddress, PhonebookEntry::kEmailSize), PB_EXTRA_CHARS);

    CPString mailbox;
    // Mailbox 0 stands for no mailbox and gives empty text. Other numbers are written with leading
    // zeros to three digits, so 7 becomes "007".
    if (record.mailbox != 0) {
        mailbox.Format(L"%03d", record.mailbox);
        mailbox = mailbox.Left(3);
        if (!pbe.IsCurrentFormat()) {
            CPString padded;
            padded.Format(L"%3s", mailbox.GetString());
            mailbox = padded;
        }
    }
    // Written even when empty, so a buffer used for an earlier record does not keep that record's
    // mailbox.
    pbe.SetExtra(PB_EXTRA_MAILBOX, mailbox, kMailboxLimit);
}

// Copies a record into a new buffer of the book's format, going through a PhonebookEntry so that
// both directions share EntryToPbe and its limits. The member list is not carried over. Returns
// null when no buffer could be made.
std::unique_ptr<PbeBuffer> PhonebookDB::ToFormatInUse(const PbeBuffer& pbe) const
{
    std::unique_ptr<PbeBuffer> converted = CreatePbe();
    if (!converted)
        return nullptr;
    PhonebookEntry record{};
    record.id = static_cast<int16_t>(pbe.GetId());
    record.SetName(pbe.GetName());
    record.SetFaxNumber(pbe.GetFaxNumber());
    record.SetOrganization(pbe.GetExtra(PB_EXTRA_ORGANISATION));
    record.SetPhoneNumber(pbe.GetExtra(PB_EXTRA_PHONE));
    record.SetEmailAddress(pbe.GetExtra(PB_EXTRA_EMAIL));
    record.mailbox = ParseMailbox(pbe.GetExtra(PB_EXTRA_MAILBOX));
    record.typeCode = pbe.GetKind() == PB_KIND_GROUP ? PhonebookEntry::kGroupType : PhonebookEntry::kEntryType;
    EntryToPbe(*converted, record);
    // EntryToPbe knows only group and entry; this puts back the exact kind byte of the source.
    converted->SetKind(pbe.GetKind());
    // The fields the program does not show (extra field 1 and any beyond the fifth) travel as they stand.
    const int fields =
        pbe.GetFieldCount() < converted->GetFieldCount() ? pbe.GetFieldCount() : converted->GetFieldCount();
    for (int field = 0; field < fields; ++field) {
        // The four fields left out here were already set by EntryToPbe, with their own limits.
        if (field != PB_EXTRA_ORGANISATION && field != PB_EXTRA_MAILBOX && field != PB_EXTRA_PHONE &&
            field != PB_EXTRA_EMAIL)
            converted->SetExtra(field, pbe.GetExtra(field));
    }
    return converted;
}

// Adds the record and returns the store's code. Callers read the new identifier from pbe
// afterwards, so a record converted to the other format must hand its identifier back to the
// caller's buffer.
int PhonebookDB::AddEntry(PbeBuffer& pbe, bool showMessages)
{
    if (!BindStoreLibrary() || !GetFunctionTable())
        return kCodeNotBound;
    // Conversion comes before the listener is called, so the change is announced once, by the
    // inner call.
    if (pbe.IsCurrentFormat() != m_currentFormat) {
        std::unique_ptr<PbeBuffer> converted = ToFormatInUse(pbe);
        if (!converted)
            return kCodeNotBound;
        const int code = AddEntry(*converted, showMessages);
        if (code == kCodeOk)
            pbe.SetId(converted->GetId());
        return code;
    }
    // The record has no identifier yet, hence PB_ID_NONE; AfterChange gets the one found in the
    // record after the call.
    if (m_listener)
        m_listener->BeforeChange(*this, StoreChangeListener::Change::Add, PB_ID_NONE);
    int32_t code = 0;
    {
        StoreCall call(*this);
        if (m_currentFormat)
            CurrentTable()->As<WPbAddEntryFn>(StoreFunctionTable::AddEntry)(CurrentRecord(),
                                                                            static_cast<PbeCurrent*>(pbe.Get()), &code);
        else
            OldTable()->As<PbAddEntryFn>(StoreFunctionTable::AddEntry)(OldRecord(), static_cast<PbeOld*>(pbe.Get()),
                                                                       &code);
    }
    if (m_listener)
        m_listener->AfterChange(*this, StoreChangeListener::Change::Add, pbe.GetId(), code);
    // AddGroup turns the messages off while it tries generated names, where a duplicate is
    // expected and only leads to another attempt.
    if (showMessages) {
        if (code == kCodeDuplicate) {
            const UINT title = pbe.GetKind() == PB_KIND_GROUP ? TextId::DuplicateGroupTitle
                               : m_currentFormat              ? TextId::DuplicateEntryTitle
                                                              : TextId::DuplicateEntryOldFormatTitle;
            ShowDuplicateMessage(pbe, title, true);
        } else if (code == kCodeFull) {
            ShowStoreMessage(LoadText(TextId::BookFullTitle), FormatText(TextId::BookFullMessage, kMaxRecords));
        } else if (code != kCodeOk) {
            ShowChangeFailed(code);
        }
    }
    return code;
}

// Unlike AddEntry, this does not convert: a record in the other format gives kCodeNotBound, with
// no message and no listener call. Failures reported by the store itself are shown to the user
// here, so the caller need not show them again.
void PhonebookDB::ModifyEntry(WORD id, PbeBuffer& pbe, int& code)
{
    if (!BindStoreLibrary() || !GetFunctionTable() || pbe.IsCurrentFormat() != m_currentFormat) {
        code = kCodeNotBound;
        return;
    }
    if (m_listener)
        m_listener->BeforeChange(*this, StoreChangeListener::Change::Modify, id);
    int32_t storeCode = 0;
    {
        StoreCall call(*this);
        if (m_currentFormat)
            CurrentTable()->As<WPbModifyEntryFn>(StoreFunctionTable::ModifyEntry)(
                CurrentRecord(), id, static_cast<PbeCurrent*>(pbe.Get()), &storeCode);
        else
            OldTable()->As<PbModifyEntryFn>(StoreFunctionTable::ModifyEntry)(
                OldRecord(), id, static_cast<PbeOld*>(pbe.Get()), &storeCode);
    }
    code = storeCode;
    if (m_listener)
        m_listener->AfterChange(*this, StoreChangeListener::Change::Modify, id, code);
    if (code == kCodeDuplicate)
        ShowDuplicateMessage(
            pbe, pbe.GetKind() == PB_KIND_GROUP ? TextId::DuplicateGroupTitle : TextId::DuplicateEntryTitle, false);
    else if (code != kCodeOk)
        ShowChangeFailed(code);
}

// Shows no message; RemoveEntries collects the code and reports a failure once for the whole
// deletion.
int PhonebookDB::RemoveEntry(WORD id)
{
    if (!BindStoreLibrary() || !GetFunctionTable())
        return kCodeNotBound;
    if (m_listener)
        m_listener->BeforeChange(*this, StoreChangeListener::Change::Remove, id);
    int32_t code = 0;
    {
        StoreCall call(*this);
        if (m_currentFormat)
            CurrentTable()->As<WPbRemoveEntryFn>(StoreFunctionTable::RemoveEntry)(CurrentRecord(), id, &code);
        else
            OldTable()->As<PbRemoveEntryFn>(StoreFunctionTable::RemoveEntry)(OldRecord(), id, &code);
    }
    if (m_listener)
        m_listener->AfterChange(*this, StoreChangeListener::Change::Remove, id, code);
    return code;
}

// Removes the listed records after one confirmation. Several records are confirmed together before
// any lookup, while a single one is confirmed after its lookup, because the question depends on
// whether it is a group. Entry i of results belongs to entry i of records, and its removed flag is
// set only when the store has confirmed the removal. The list of records is emptied on every path,
// even when the user declines.
void PhonebookDB::RemoveEntries(RecordList& records, RemovalResultList& results)
{
    if (!records.empty() && BindStoreLibrary() && GetFunctionTable()) {
        // Cancel is the default button, so pressing Enter by reflex deletes nothing.
        const UINT confirmStyle = MB_OKCANCEL | MB_DEFBUTTON2;
        bool stopped = false;
        const bool several = records.size() > 1;
        if (several) {
            CPString text = FormatText(TextId::RemoveSeveralConfirm, static_cast<int>(records.size()));
            if (MessageBoxWarning(m_currentFormat ? m_ownerWindow : nullptr, LoadText(TextId::RemoveSeveralTitle), text,
                                  confirmStyle) != IDOK)
                stopped = true;
        }
        // From here on a null pbe means "do not delete": the user declined, no buffer could be
        // made, or the batch did not begin.
        std::unique_ptr<PbeBuffer> pbe = stopped ? nullptr : CreatePbe();
        // Several records go in one batch: one commit for all of them, and a book that another program keeps
        // locked is found once, not by every removal waiting its turn. A library without batch calls removes
        // them one by one.
        const bool batch = pbe && several && SupportsBatches();
        if (batch) {
            const int code = BeginChanges();
            if (code != kCodeOk) {
                ShowChangeFailed(code);
                pbe.reset();
            }
        }
        if (pbe) {
            WaitCursor wait;
            int failure = kCodeOk;
            for (size_t i = 0; i < records.size() && !stopped; ++i) {
                const PhonebookEntry* record = records[i].Get();
                // A null record is passed over, but the index still advances, which keeps results
                // in step with records.
                if (!record)
                    continue;
                pbe->Clear();
                const CPString name = FieldText(record->name, PhonebookEntry::kNameSize);
                const CPString faxNumber = FieldText(record->faxNumber, PhonebookEntry::kFaxSize);
                // Reads the record from the book again; the kind and the identifier used below
                // come from this result, not from the list.
                const int found = GetEntry(*pbe, name, faxNumber, static_cast<WORD>(record->id & 0xFFFF));
                // A record that is gone needs no removal; any other failure (the book in use, a read error)
                // stops the whole deletion.
                if (found == PB_E_NOT_FOUND)
                    continue;
                if (found != kCodeOk) {
                    failure = found;
                    break;
                }
                if (!several) {
                    CPString text;
                    if (pbe->GetKind() == PB_KIND_GROUP) {
                        CPString groupName = name;
                        // Takes the text after the first opening bracket and up to the next
                        // closing one: "[Sales]" becomes "Sales]" and then "Sales". A name without
                        // brackets is shown whole.
                        const int open = groupName.Find(L'[');
                        if (open >= 0)
                            groupName = groupName.Mid(open + 1);
                        const int close = groupName.Find(L']');
                        if (close >= 0)
                            groupName = groupName.Left(close);
                        text = FormatText(TextId::RemoveGroupConfirm, OnOneLine(groupName).GetString());
                    } else {
                        text = FormatText(TextId::RemoveEntryConfirm, OnOneLine(name).GetString(),
                                          OnOneLine(faxNumber).GetString());
                    }
                    if (MessageBoxWarning(m_ownerWindow, LoadText(TextId::RemoveOneTitle), text, confirmStyle) !=
                        IDOK) {
                        // A refusal is not a failure: failure stays kCodeOk, so no error box
                        // follows.
                        stopped = true;
                        break;
                    }
                }
                const int removed = RemoveEntry(pbe->GetId());
                // The results list may be shorter than the records; a removal beyond its end still
                // happens but is not marked. A record that vanished between lookup and removal is
                // passed over without a mark and does not stop the loop.
                if (removed == kCodeOk && i < results.size())
                    results[i].removed = true;
                else if (removed != kCodeOk && removed != PB_E_NOT_FOUND) {
                    failure = removed;
                    break;
                }
            }
            if (batch && failure != kCodeOk) {
                CancelChanges();
                // The marks set in the loop are taken back, since a cancelled batch leaves those
                // records in the book. Without a batch the earlier removals have already taken
                // effect, so their marks stay.
                for (RemovalResult& result : results)
                    result.removed = false;
            } else if (batch) {
                // The commit's code goes into failure, so the message below covers lookup, removal
                // and commit alike and appears once.
                failure = CommitChanges();
                if (failure != kCodeOk) {
                    // Nothing of the batch was written: every record is still in the book.
                    for (RemovalResult& result : results)
                        result.removed = false;
                }
            }
            if (failure != kCodeOk)
                ShowChangeFailed(failure);
        }
    }
    records.clear();
}

// Creates a group in the work entry, which keeps it afterwards for RenameGroup. A given name is
// tried once; an empty name asks for a generated one. Returns true only when the store accepted
// the group.
bool PhonebookDB::AddGroup(const CPString& name, WORD* id, bool showMessages)
{
    // Set first, so each failing path leaves the caller with 0.
    if (id)
        *id = 0;
    PbeBuffer* work = CreateWorkEntry();
    if (!work)
        return false;
    const int nameLimit = m_currentFormat ? kNameLimitCurrent : kNameLimitOld;

    if (!name.IsEmpty()) {
        work->SetKind(PB_KIND_GROUP);
        work->SetName(WithoutBrackets(name), nameLimit);
        if (AddEntry(*work, showMessages) != kCodeOk)
            return false;
        if (id)
            *id = work->GetId();
        return true;
    }

    // A generated name: the base text and a random number, drawn again while the name exists. The attempts
    // are bounded, so that a store that refuses every name cannot keep the user waiting for ever.
    const CPString base = LoadText(TextId::NewGroup);
    srand(GetTickCount());
    // Starting as a duplicate lets the loop run its first attempt; any other code, success or
    // failure, ends it.
    int code = kCodeDuplicate;
    for (int attempt = 0; attempt < kMaxGeneratedGroupAttempts && code == kCodeDuplicate; ++attempt) {
        CPString generated;
        // A base text of "Group" and a draw of 417 would give "Group417".
        generated.Format(L"%s%u", base.GetString(), static_cast<unsigned>(rand()));
        // The record went through the store in the previous attempt, so it is cleared before the
        // next name is set.
        work->Clear();
        work->SetKind(PB_KIND_GROUP);
        work->SetName(generated, nameLimit);
        code = AddEntry(*work, false);
    }
    if (code == kCodeOk) {
        if (id)
            *id = work->GetId();
        return true;
    }
    // The attempts ran silently, so the last code is explained here; a duplicate at this point
    // means that every attempt was used up.
    if (showMessages && code == kCodeFull)
        ShowStoreMessage(LoadText(TextId::BookFullTitle), FormatText(TextId::BookFullMessage, kMaxRecords));
    else if (showMessages && code == kCodeDuplicate)
        ShowDuplicateMessage(*work, TextId::DuplicateGroupTitle, true);
    else if (showMessages)
        ShowChangeFailed(code);
    return false;
}

// Renames the group held by the work entry, which must have been loaded beforehand. An empty name
// counts as "no change" and succeeds. The result is false when the store refuses the name, and the
// user has then been told why.
bool PhonebookDB::RenameGroup(const CPString& name)
{
    if (name.IsEmpty())
        return true;
    PbeBuffer* work = GetWorkEntry();
    if (!work || !BindStoreLibrary() || !GetFunctionTable())
        return false;
    const CPString bare = WithoutBrackets(name);
    // From here on the work entry carries the new name, whether or not the store accepts it.
    work->SetName(bare, m_currentFormat ? kNameLimitCurrent : kNameLimitOld);
    // Kept in a local so that both listener calls name the same record, whatever the store does to
    // the buffer in between.
    const WORD id = work->GetId();
    if (m_listener)
        m_listener->BeforeChange(*this, StoreChangeListener::Change::Modify, id);
    int32_t code = 0;
    {
        StoreCall call(*this);
        if (m_currentFormat)
            CurrentTable()->As<WPbModifyEntryFn>(StoreFunctionTable::ModifyEntry)(
                CurrentRecord(), work->GetId(), static_cast<PbeCurrent*>(work->Get()), &code);
        else
            OldTable()->As<PbModifyEntryFn>(StoreFunctionTable::ModifyEntry)(OldRecord(), work->GetId(),
                                                                             static_cast<PbeOld*>(work->Get()), &code);
    }
    if (m_listener)
        m_listener->AfterChange(*this, StoreChangeListener::Change::Modify, id, code);
    if (code == kCodeDuplicate) {
        MessageBoxWarning(m_ownerWindow, LoadText(TextId::DuplicateGroupTitle),
                          FormatText(TextId::DuplicateGroupMessage, bare.GetString()), MB_OK);
        return false;
    }
    if (code != kCodeOk) {
        ShowChangeFailed(code);
        return false;
    }
    return true;
}

void PhonebookDB::ShowChangeFailed(int code)
{
    MessageBoxWarning(m_ownerWindow, LoadText(TextId::ChangeFailedTitle),
                      FormatText(TextId::ChangeFailedMessage, storetext::StoreReason(code).GetString()), MB_OK);
}

// Finds an entry by name and fax number and puts it into the group. Both texts are required, and a
// match that is itself a group is refused, so groups are not nested through this path.
bool PhonebookDB::AddMemberByName(WORD groupId, const CPString& name, const CPString& faxNumber)
{
    if (name.IsEmpty() || faxNumber.IsEmpty())
        return false;
    bool added = false;
    if (std::unique_ptr<PbeBuffer> pbe = CreatePbe()) {
        if (GetEntry(*pbe, name, faxNumber, PB_ID_NONE) == kCodeOk && pbe->GetKind() == PB_KIND_ENTRY)
            added = CallAddToGroup(groupId, pbe->GetId()) == kCodeOk;
    }
    // Runs after a failed add as well: the group is read back by its identifier alone, so the work
    // entry reflects the members that the book now holds.
    if (PbeBuffer* work = CreateWorkEntry())
        GetEntry(*work, CPString(), CPString(), groupId);
    return added;
}

// Adds the entries in order and stops at the first that fails. True means that all of them were
// added; after false, those added before the failure remain in the group. An empty list gives
// false.
bool PhonebookDB::AddGroupMembers(WORD groupId, const RecordList& list)
{
    if (!GetWorkEntry() || list.empty())
        return false;
    std::unique_ptr<PbeBuffer> pbe = CreatePbe();
    if (!pbe)
        return false;
    bool result = false;
    for (const SharedPtr<PhonebookEntry>& record : list) {
        if (!record)
            return false;
        pbe->Clear();
        // Passing through the store's record cuts the texts to the limits that stored records
        // have. In a current-format book a longer name is therefore looked up by its first 31
        // characters.
        EntryToPbe(*pbe, *record);
        result = AddMemberByName(groupId, pbe->GetName(), pbe->GetFaxNumber());
        if (!result)
            break;
    }
    return result;
}

bool PhonebookDB::CheckFull(int count, bool showMessage)
{
    if (count != kMaxRecords)
        return false;
    // The same text as when the store answers kCodeFull to an add, so the user reads one message
    // whichever check finds the book full.
    if (showMessage)
        ShowStoreMessage(LoadText(TextId::BookFullTitle), FormatText(TextId::BookFullMessage, kMaxRecords));
    return true;
}
