#include "PhonebookDB.h"
#include <algorithm>
#include <cstdint>
#include <unordered_map>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "StoreText.h"
#include "TextIds.h"

namespace {

constexpr int kNameLimitCurrent = PB_NAME_CHARS;  // 31 characters and the terminator
constexpr int kNameLimitOld = PB_NAME_CHARS;      // 32 bytes with the terminator
constexpr int kMailboxLimit = 4;                  // 3 digits and the terminator

using storetext::FieldText;
using storetext::FormatText;
using storetext::LoadText;
using storetext::ParseMailbox;

std::vector<char> ToAnsi(const CPString& text)
{
    return text.GetAsMultiByte();
}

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
    WaitCursor() : m_previous(SetCursor(LoadCursorW(nullptr, IDC_WAIT))) {}
    ~WaitCursor() { SetCursor(m_previous); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    HCURSOR m_previous;
};

}  // namespace

StoreNotifier* g_defaultNotifier = nullptr;

void PhonebookDB::SetDefaultNotifier(StoreNotifier* notifier)
{
    g_defaultNotifier = notifier;
}

PhonebookDB::PhonebookDB()
    : m_readOnly(true), m_ownerWindow(nullptr),
      m_notifier(g_defaultNotifier ? g_defaultNotifier : &SystemStoreNotifier::Instance()), m_currentFormat(true)
{}

// The files close before the library that served them is unloaded (members go in reverse order).
PhonebookDB::~PhonebookDB()
{
    Close();
}

void PhonebookDB::SetNotifier(StoreNotifier* notifier)
{
    m_notifier = notifier ? notifier : (g_defaultNotifier ? g_defaultNotifier : &SystemStoreNotifier::Instance());
}

// ---- The store library ---------------------------------------------------------------------------------

bool PhonebookDB::FindStoreLibrary()
{
    return m_library.Find();
}

void PhonebookDB::SetStoreLibraryPath(const CPString& path)
{
    m_library.SetPath(path);
}

bool PhonebookDB::BindStoreLibrary()
{
    return m_library.Bind();
}

// ---- Open, create, close -------------------------------------------------------------------------------

bool PhonebookDB::Reopen(const CPString& path, bool readOnly)
{
    m_currentFormat = true;
    return Open(path, 0, readOnly);
}

bool PhonebookDB::Open(const CPString& path, int attempt, bool readOnly)
{
    if (path.IsEmpty() || !BindStoreLibrary() || attempt > 2)
        return FailOpen(path);

    if (m_oldFile.IsOpen() || m_currentFile.IsOpen())
        Close();

    m_path = path;
    m_readOnly = readOnly;
    int32_t code = 0;

    if (m_currentFormat && CurrentTable()) {
        auto open = CurrentTable()->As<WPbOpenPhonebookFn>(StoreFunctionTable::OpenPhonebook);
        {
            StoreCall call(*this);
            open(CurrentRecord(), path, readOnly ? 1 : 0, &code);
        }
        // A book another program keeps locked is in use: it is never opened read-only instead.
        if (code == PB_E_LOCK)
            return FailOpen(path, code);
        if (code != 0) {
            code = 0;
            {
                StoreCall call(*this);
                open(CurrentRecord(), path, 1, &code);
            }
            // The call has returned before the failure is told: no busy indicator over the message.
            if (code != 0)
                return FailOpen(path, code);
            m_readOnly = true;
        }
        const bool good = m_currentFile.Record().signature == PB_SIGNATURE_CURRENT;
        m_currentFormat = m_currentFile.Record().formatFlag != 0;
        if (m_currentFormat)
            return good ? true : FailOpen(path);

        // An old-format book: hand it to the old format's open.
        m_currentFile.Close(m_library.CloseEntry(true));
        if (!OldTable())
            return FailOpen(path);
        return Open(path, attempt + 1, readOnly);
    }

    if (OldTable()) {
        auto open = OldTable()->As<PbOpenPhonebookFn>(StoreFunctionTable::OpenPhonebook);
        const std::vector<char> ansiPath = ToAnsi(path);
        {
            StoreCall call(*this);
            open(OldRecord(), ansiPath.data(), readOnly ? 1 : 0, &code);
        }
        if (code == PB_E_LOCK)
            return FailOpen(path, code);
        if (code != 0) {
            code = 0;
            {
                StoreCall call(*this);
                open(OldRecord(), ansiPath.data(), 1, &code);
            }
            if (code != 0)
                return FailOpen(path, code);
            m_readOnly = true;
        }
        const bool good = m_oldFile.Record().signature == PB_SIGNATURE_OLD;
        if (m_oldFile.Record().formatFlag == 0) {
            m_currentFormat = false;
            return good ? true : FailOpen(path);
        }

        // A current-format book: hand it to the current format's open.
        m_currentFormat = true;
        m_oldFile.Close(m_library.CloseEntry(false));
        if (!CurrentTable())
            return FailOpen(path);
        return Open(path, attempt + 1, readOnly);
    }

    return FailOpen(path);
}

bool PhonebookDB::FailOpen(const CPString& path, int32_t code)
{
    // Whatever a half-done open left behind is closed, so that no book stays open.
    m_oldFile.Close(m_library.CloseEntry(false));
    m_currentFile.Close(m_library.CloseEntry(true));
    const CPString shownPath(path);
    m_path.Empty();
    m_readOnly = true;
    CPString text = code == PB_E_LOCK ? FormatText(TextId::BookInUseMessage, shownPath.GetString())
                                      : FormatText(TextId::OpenFailedMessage, shownPath.GetString());
    if (code == PB_E_NOT_A_BOOK) {
        text += L" ";
        text += LoadText(TextId::BookMayBeRecoverable);
    }
    ShowStoreMessage(LoadText(TextId::OpenFailedTitle), text);
    return false;
}

bool PhonebookDB::Create(const CPString& path)
{
    if (path.IsEmpty() || !BindStoreLibrary() || !CurrentTable())
        return false;
    Close();
    m_path = path;
    m_currentFormat = true;
    m_readOnly = false;
    m_currentFile.PrepareCreate(m_library.CloseEntry(true));

    int32_t code = 0;
    {
        StoreCall call(*this);
        CurrentTable()->As<WPbCreatePhonebookFn>(StoreFunctionTable::CreatePhonebook)(CurrentRecord(), path, &code);
    }
    if (code == 0 && m_currentFile.Record().signature == PB_SIGNATURE_CURRENT)
        return true;
    m_currentFile.Close(m_library.CloseEntry(true));
    return false;
}

void PhonebookDB::Close()
{
    m_oldFile.Close(m_library.CloseEntry(false));
    m_currentFile.Close(m_library.CloseEntry(true));
    if (m_oldWork)
        m_oldWork->Clear();
}

bool PhonebookDB::HasOpenFile() const
{
    return m_currentFormat ? m_currentFile.IsOpen() : m_oldFile.IsOpen();
}

bool PhonebookDB::IsOpen() const
{
    return !m_path.IsEmpty() && HasOpenFile();
}

INT_PTR PhonebookDB::ShowStoreMessage(const CPString& title, const CPString& text)
{
    return m_notifier->ShowStoreMessage(m_ownerWindow, title, text);
}

// ---- State ---------------------------------------------------------------------------------------------

int PhonebookDB::GetFieldCount() const
{
    return m_currentFormat ? m_currentFile.Record().fieldCount : m_oldFile.Record().fieldCount;
}

void* PhonebookDB::GetHandle()
{
    return m_currentFormat ? static_cast<void*>(CurrentRecord()) : static_cast<void*>(OldRecord());
}

const StoreFunctionTable* PhonebookDB::GetFunctionTable() const
{
    return m_library.Table(m_currentFormat);
}

int PhonebookDB::CallAddToGroup(WORD groupId, WORD entryId)
{
    if (!BindStoreLibrary() || !GetFunctionTable())
        return kCodeNotBound;
    int32_t code = 0;
    StoreCall call(*this);
    if (m_currentFormat)
        CurrentTable()->As<WPbAddToGroupFn>(StoreFunctionTable::AddToGroup)(CurrentRecord(), groupId, entryId, &code);
    else
        OldTable()->As<PbAddToGroupFn>(StoreFunctionTable::AddToGroup)(OldRecord(), groupId, entryId, &code);
    return code;
}

int PhonebookDB::CallRemoveFromGroup(WORD groupId, WORD entryId)
{
    if (!BindStoreLibrary() || !GetFunctionTable())
        return kCodeNotBound;
    int32_t code = 0;
    StoreCall call(*this);
    if (m_currentFormat)
        CurrentTable()->As<WPbRemoveFromGroupFn>(StoreFunctionTable::RemoveFromGroup)(CurrentRecord(), groupId, entryId,
                                                                                      &code);
    else
        OldTable()->As<PbRemoveFromGroupFn>(StoreFunctionTable::RemoveFromGroup)(OldRecord(), groupId, entryId, &code);
    return code;
}

// ---- Batches -------------------------------------------------------------------------------------------

bool PhonebookDB::SupportsBatches() const
{
    return m_library.BatchEntry(m_currentFormat, StoreLibrary::BatchBegin) != nullptr;
}

int PhonebookDB::CallBatch(StoreLibrary::BatchStep step)
{
    const PbHandleCallFn entry = m_library.BatchEntry(m_currentFormat, step);
    if (!entry || !HasOpenFile())
        return kCodeNotBound;
    int32_t code = 0;
    StoreCall call(*this);
    entry(GetHandle(), &code);
    return code;
}

int PhonebookDB::BeginChanges()
{
    return CallBatch(StoreLibrary::BatchBegin);
}

int PhonebookDB::CommitChanges()
{
    return CallBatch(StoreLibrary::BatchCommit);
}

void PhonebookDB::CancelChanges()
{
    CallBatch(StoreLibrary::BatchCancel);
}

bool PhonebookDB::CommitChangesOrReport()
{
    const int code = CommitChanges();
    if (code == kCodeOk)
        return true;
    ShowChangeFailed(code);
    return false;
}

// ---- Records -------------------------------------------------------------------------------------------

std::unique_ptr<PbeBuffer> PhonebookDB::CreatePbe() const
{
    auto pbe = std::make_unique<PbeBuffer>(m_currentFormat, GetFieldCount());
    if (!pbe->IsValid())
        return nullptr;
    pbe->Clear();
    return pbe;
}

PbeBuffer* PhonebookDB::CreateWorkEntry()
{
    std::unique_ptr<PbeBuffer>& work = WorkEntrySlot();
    if (!work || work->GetFieldCount() < GetFieldCount())
        work = CreatePbe();
    if (work)
        work->Clear();
    return work.get();
}

PbeBuffer* PhonebookDB::GetWorkEntry() const
{
    return WorkEntrySlot().get();
}

void PhonebookDB::ReleaseWorkEntry()
{
    WorkEntrySlot().reset();
}

namespace {

// Copies a current-format field (up to its terminator or its end, as PbeBuffer reads it) into a record's
// field of size characters: at most size - 1 of them, terminated, the rest zero-filled.
void CopyWideField(wchar_t* target, int size, const wchar_t* field, int fieldSize)
{
    int length = 0;
    if (field) {
        while (length < fieldSize && length < size - 1 && field[length])
            ++length;
        std::copy(field, field + length, target);
    }
    std::fill(target + length, target + size, L'\0');
}

}  // namespace

void PhonebookDB::AppendEntry(RecordList& list, const PbeBuffer& pbe) const
{
    SharedPtr<PhonebookEntry> record = SharedPtr<PhonebookEntry>::MakeNew();
    if (!record)
        return;
    record->id = static_cast<int16_t>(pbe.GetId());
    if (pbe.GetKind() == PB_KIND_ENTRY && pbe.IsCurrentFormat()) {
        // Straight from the record's fields: a search refills every row, and a text object per field and
        // record would cost an allocation each.
        CopyWideField(record->name, PhonebookEntry::kNameSize, pbe.WideName(), PB_NAME_CHARS);
        CopyWideField(record->faxNumber, PhonebookEntry::kFaxSize, pbe.WideFaxNumber(), PB_FAX_CHARS);
        CopyWideField(record->organization, PhonebookEntry::kOrganizationSize, pbe.WideExtra(PB_EXTRA_ORGANISATION),
                      PB_EXTRA_CHARS);
        CopyWideField(record->phoneNumber, PhonebookEntry::kPhoneSize, pbe.WideExtra(PB_EXTRA_PHONE), PB_EXTRA_CHARS);
        CopyWideField(record->emailAddress, PhonebookEntry::kEmailSize, pbe.WideExtra(PB_EXTRA_EMAIL), PB_EXTRA_CHARS);
        CopyWideField(record->mailboxText, PhonebookEntry::kMailboxTextSize, pbe.WideExtra(PB_EXTRA_MAILBOX),
                      PB_EXTRA_CHARS);
        record->mailbox = ParseMailbox(pbe.WideExtra(PB_EXTRA_MAILBOX), PB_EXTRA_CHARS);
        record->typeCode = PhonebookEntry::kEntryType;
    } else if (pbe.GetKind() == PB_KIND_ENTRY) {
        record->SetName(pbe.GetName());
        record->SetFaxNumber(pbe.GetFaxNumber());
        record->SetOrganization(pbe.GetExtra(PB_EXTRA_ORGANISATION));
        record->SetPhoneNumber(pbe.GetExtra(PB_EXTRA_PHONE));
        record->SetEmailAddress(pbe.GetExtra(PB_EXTRA_EMAIL));
        record->mailbox = ParseMailbox(pbe.GetExtra(PB_EXTRA_MAILBOX));
        PhonebookEntry::CopyText(record->mailboxText, PhonebookEntry::kMailboxTextSize, pbe.GetExtra(PB_EXTRA_MAILBOX));
        record->typeCode = PhonebookEntry::kEntryType;
    } else {
        CPString name;
        name.Format(L"[%s]", pbe.GetName().GetString());
        record->SetName(name);
        record->typeCode = PhonebookEntry::kGroupType;
    }
    list.push_back(std::move(record));
}

void PhonebookDB::EntryToPbe(PbeBuffer& pbe, const PhonebookEntry& record) const
{
    pbe.SetId(static_cast<WORD>(record.id & 0xFFFF));
    pbe.SetKind(record.typeCode == PhonebookEntry::kGroupType ? PB_KIND_GROUP : PB_KIND_ENTRY);
    pbe.SetName(FieldText(record.name, PhonebookEntry::kNameSize), PB_NAME_CHARS);
    pbe.SetFaxNumber(FieldText(record.faxNumber, PhonebookEntry::kFaxSize), PB_FAX_CHARS);
    pbe.SetExtra(PB_EXTRA_ORGANISATION, FieldText(record.organization, PhonebookEntry::kOrganizationSize),
                 PB_EXTRA_CHARS);
    pbe.SetExtra(PB_EXTRA_PHONE, FieldText(record.phoneNumber, PhonebookEntry::kPhoneSize), PB_PHONE_CHARS);
    pbe.SetExtra(PB_EXTRA_EMAIL, FieldText(record.emailAddress, PhonebookEntry::kEmailSize), PB_EXTRA_CHARS);

    CPString mailbox;
    if (record.mailbox != 0) {
        mailbox.Format(L"%03d", record.mailbox);
        mailbox = mailbox.Left(3);
        if (!pbe.IsCurrentFormat()) {
            CPString padded;
            padded.Format(L"%3s", mailbox.GetString());
            mailbox = padded;
        }
    }
    pbe.SetExtra(PB_EXTRA_MAILBOX, mailbox, kMailboxLimit);
}

void PhonebookDB::Enumerate(RecordList& list, bool includeGroups)
{
    list.reserve(200);
    list.clear();
    if (!BindStoreLibrary() || !IsOpen() || !GetFunctionTable())
        return;
    std::unique_ptr<PbeBuffer> pbe = CreatePbe();
    if (!pbe)
        return;

    auto keys = reinterpret_cast<PbSearchKeys>(GetSearchKeys(m_currentFormat).data());
    uint16_t cursor = PB_CURSOR_FIRST;
    int32_t done = 0;
    bool more = true;
    do {
        pbe->Clear();
        int32_t filled;
        {
            // Each call on its own: the busy indicator is for one call that waits, not for a long enumeration.
            StoreCall call(*this);
            filled = FindFirstOrNext(*pbe, keys, cursor, done);
        }
        if (filled != 0 && (pbe->GetKind() == PB_KIND_ENTRY || includeGroups)) {
            AppendEntry(list, *pbe);
            more = list.size() <= static_cast<size_t>(kMaxRecords);
        }
    } while (done == 0 && more);
}

bool PhonebookDB::ReadNextRecord(PbeBuffer& pbe, uint16_t& cursor)
{
    if (!BindStoreLibrary() || !HasOpenFile() || !GetFunctionTable() || pbe.IsCurrentFormat() != m_currentFormat)
        return false;
    int32_t done = 0;
    StoreCall call(*this);
    // No search keys: every record.
    return FindFirstOrNext(pbe, nullptr, cursor, done) != 0;
}

int32_t PhonebookDB::FindFirstOrNext(PbeBuffer& pbe, PbSearchKeys keys, uint16_t& cursor, int32_t& done)
{
    if (m_currentFormat)
        return CurrentTable()->As<WPbFindFirstOrNext2Fn>(StoreFunctionTable::FindFirstOrNext2)(
            CurrentRecord(), static_cast<PbeCurrent*>(pbe.Get()), keys, &cursor, &done);
    return OldTable()->As<PbFindFirstOrNext2Fn>(StoreFunctionTable::FindFirstOrNext2)(
        OldRecord(), static_cast<PbeOld*>(pbe.Get()), keys, &cursor, &done);
}

int PhonebookDB::GetEntry(PbeBuffer& pbe, const CPString& name, const CPString& faxNumber, WORD id)
{
    if (!BindStoreLibrary() || !GetFunctionTable() || pbe.IsCurrentFormat() != m_currentFormat)
        return kCodeNotBound;
    int32_t code = 0;
    StoreCall call(*this);
    if (m_currentFormat) {
        CurrentTable()->As<WPbGetEntryFn>(StoreFunctionTable::GetEntry)(
            CurrentRecord(), static_cast<PbeCurrent*>(pbe.Get()), name, faxNumber, id, &code);
    } else {
        const std::vector<char> ansiName = ToAnsi(name);
        const std::vector<char> ansiFax = ToAnsi(faxNumber);
        OldTable()->As<PbGetEntryFn>(StoreFunctionTable::GetEntry)(OldRecord(), static_cast<PbeOld*>(pbe.Get()),
                                                                   ansiName.data(), ansiFax.data(), id, &code);
    }
    return code;
}

bool PhonebookDB::LoadGroup(WORD id)
{
    PbeBuffer* work = CreateWorkEntry();
    if (!work)
        return false;
    return GetEntry(*work, CPString(), CPString(), id) == kCodeOk;
}

void PhonebookDB::GetGroupMembers(RecordList& list)
{
    list.reserve(200);
    list.clear();
    PbeBuffer* work = GetWorkEntry();
    if (!BindStoreLibrary() || !work || work->GetMemberCount() == 0 || !IsOpen() || !GetFunctionTable())
        return;
    std::unique_ptr<PbeBuffer> pbe = CreatePbe();
    if (!pbe)
        return;
    const int count = work->GetMemberCount();
    std::unordered_map<WORD, size_t> found;
    found.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        found.emplace(work->GetMember(i), SIZE_MAX);

    // One pass over every record, in which the store checks the book once, rather than one look-up by
    // identifier per member, each of which checks the book again. The pass takes no search keys.
    RecordList members;
    members.reserve(static_cast<size_t>(count));
    SearchKeyList everything;
    everything.push_back(SharedPtr<SearchKey>::MakeNullBlock());
    auto keys = reinterpret_cast<PbSearchKeys>(everything.data());
    uint16_t cursor = PB_CURSOR_FIRST;
    int32_t done = 0;
    int calls = 0;
    do {
        pbe->Clear();
        const int32_t filled = FindFirstOrNext(*pbe, keys, cursor, done);
        // A book holds at most kMaxRecords records: a store that never ends the pass is not followed further.
        if (++calls > kMaxRecords + 1)
            break;
        if (filled == 0 || pbe->GetKind() != PB_KIND_ENTRY)
            continue;
        auto member = found.find(pbe->GetId());
        if (member != found.end() && member->second == SIZE_MAX) {
            member->second = members.size();
            AppendEntry(members, *pbe);
        }
    } while (done == 0);

    // In member order; a member that is no entry of the book (a group, or gone) is left out.
    for (int i = 0; i < count; ++i) {
        auto member = found.find(work->GetMember(i));
        if (member != found.end() && member->second != SIZE_MAX)
            list.push_back(members[member->second]);
    }
}

// ---- Search --------------------------------------------------------------------------------------------

void PhonebookDB::SetSearchText(const CPString& text)
{
    SearchKeyList& keys = m_currentFormat ? m_currentKeys : m_oldKeys;
    keys.clear();
    for (const CPString& key : SearchKey::SplitSearchText(text)) {
        SearchKey* block = m_currentFormat ? SearchKey::NewWide(key) : SearchKey::NewNarrow(key);
        if (block)
            keys.emplace_back(block);
    }
    keys.push_back(SharedPtr<SearchKey>::MakeNullBlock());
}

// ---- Editing -------------------------------------------------------------------------------------------

int PhonebookDB::MessageBoxWarning(HWND owner, const CPString& title, const CPString& text, UINT buttons)
{
    return m_notifier->ShowMessageBox(owner, title, text, buttons | MB_ICONWARNING);
}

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
    MessageBeep(MB_ICONWARNING);
    MessageBoxWarning(m_ownerWindow, title, text, MB_OK);
}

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
    converted->SetKind(pbe.GetKind());
    // The fields the program does not show (extra field 1 and any beyond the fifth) travel as they stand.
    const int fields =
        pbe.GetFieldCount() < converted->GetFieldCount() ? pbe.GetFieldCount() : converted->GetFieldCount();
    for (int field = 0; field < fields; ++field) {
        if (field != PB_EXTRA_ORGANISATION && field != PB_EXTRA_MAILBOX && field != PB_EXTRA_PHONE &&
            field != PB_EXTRA_EMAIL)
            converted->SetExtra(field, pbe.GetExtra(field));
    }
    return converted;
}

int PhonebookDB::AddEntry(PbeBuffer& pbe, bool showMessages)
{
    if (!BindStoreLibrary() || !GetFunctionTable())
        return kCodeNotBound;
    if (pbe.IsCurrentFormat() != m_currentFormat) {
        std::unique_ptr<PbeBuffer> converted = ToFormatInUse(pbe);
        if (!converted)
            return kCodeNotBound;
        const int code = AddEntry(*converted, showMessages);
        if (code == kCodeOk)
            pbe.SetId(converted->GetId());
        return code;
    }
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
    if (showMessages) {
        if (code == kCodeDuplicate) {
            const UINT title = pbe.GetKind() == PB_KIND_GROUP ? TextId::DuplicateGroupTitle
                               : m_currentFormat              ? TextId::DuplicateEntryTitle
                                                              : TextId::DuplicateEntryOldFormatTitle;
            ShowDuplicateMessage(pbe, title, true);
        } else if (code == kCodeFull) {
            ShowStoreMessage(LoadText(TextId::BookFullTitle), FormatText(TextId::BookFullMessage, kMaxRecords));
        }
    }
    return code;
}

void PhonebookDB::ModifyEntry(WORD id, PbeBuffer& pbe, int& code)
{
    if (!BindStoreLibrary() || !GetFunctionTable() || pbe.IsCurrentFormat() != m_currentFormat) {
        code = kCodeNotBound;
        return;
    }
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
    if (code == kCodeDuplicate)
        ShowDuplicateMessage(
            pbe, pbe.GetKind() == PB_KIND_GROUP ? TextId::DuplicateGroupTitle : TextId::DuplicateEntryTitle, false);
}

int PhonebookDB::RemoveEntry(WORD id)
{
    if (!BindStoreLibrary() || !GetFunctionTable())
        return kCodeNotBound;
    int32_t code = 0;
    StoreCall call(*this);
    if (m_currentFormat)
        CurrentTable()->As<WPbRemoveEntryFn>(StoreFunctionTable::RemoveEntry)(CurrentRecord(), id, &code);
    else
        OldTable()->As<PbRemoveEntryFn>(StoreFunctionTable::RemoveEntry)(OldRecord(), id, &code);
    return code;
}

void PhonebookDB::RemoveEntries(RecordList& records, RemovalResultList& results)
{
    if (!records.empty() && BindStoreLibrary() && GetFunctionTable()) {
        const UINT confirmStyle = MB_OKCANCEL | MB_DEFBUTTON2;
        bool stopped = false;
        const bool several = records.size() > 1;
        if (several) {
            CPString text = FormatText(TextId::RemoveSeveralConfirm, static_cast<int>(records.size()));
            MessageBeep(MB_ICONWARNING);
            if (MessageBoxWarning(m_currentFormat ? m_ownerWindow : nullptr, LoadText(TextId::RemoveSeveralTitle), text,
                                  confirmStyle) != IDOK)
                stopped = true;
        }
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
            for (size_t i = 0; i < records.size() && !stopped; ++i) {
                const PhonebookEntry* record = records[i].Get();
                if (!record)
                    continue;
                pbe->Clear();
                const CPString name = FieldText(record->name, PhonebookEntry::kNameSize);
                const CPString faxNumber = FieldText(record->faxNumber, PhonebookEntry::kFaxSize);
                if (GetEntry(*pbe, name, faxNumber, static_cast<WORD>(record->id & 0xFFFF)) != kCodeOk)
                    continue;
                if (!several) {
                    CPString text;
                    if (pbe->GetKind() == PB_KIND_GROUP) {
                        CPString groupName = name;
                        const int open = groupName.Find(L'[');
                        if (open >= 0)
                            groupName = groupName.Mid(open + 1);
                        const int close = groupName.Find(L']');
                        if (close >= 0)
                            groupName = groupName.Left(close);
                        text = FormatText(TextId::RemoveGroupConfirm, groupName.GetString());
                    } else {
                        text = FormatText(TextId::RemoveEntryConfirm, name.GetString(), faxNumber.GetString());
                    }
                    MessageBeep(MB_ICONWARNING);
                    if (MessageBoxWarning(m_ownerWindow, LoadText(TextId::RemoveOneTitle), text, confirmStyle) !=
                        IDOK) {
                        stopped = true;
                        break;
                    }
                }
                if (RemoveEntry(pbe->GetId()) == kCodeOk && i < results.size())
                    results[i].removed = true;
            }
            if (batch) {
                const int code = CommitChanges();
                if (code != kCodeOk) {
                    // Nothing of the batch was written: every record is still in the book.
                    for (RemovalResult& result : results)
                        result.removed = false;
                    ShowChangeFailed(code);
                }
            }
        }
    }
    records.clear();
}

bool PhonebookDB::AddGroup(const CPString& name, WORD* id, bool showMessages)
{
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
    int code = kCodeDuplicate;
    for (int attempt = 0; attempt < kMaxGeneratedGroupAttempts && code == kCodeDuplicate; ++attempt) {
        CPString generated;
        generated.Format(L"%s%u", base.GetString(), static_cast<unsigned>(rand()));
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
    if (showMessages && code == kCodeFull)
        ShowStoreMessage(LoadText(TextId::BookFullTitle), FormatText(TextId::BookFullMessage, kMaxRecords));
    else if (showMessages && code == kCodeDuplicate)
        ShowDuplicateMessage(*work, TextId::DuplicateGroupTitle, true);
    return false;
}

bool PhonebookDB::RenameGroup(const CPString& name)
{
    if (name.IsEmpty())
        return true;
    PbeBuffer* work = GetWorkEntry();
    if (!work || !BindStoreLibrary() || !GetFunctionTable())
        return false;
    const CPString bare = WithoutBrackets(name);
    work->SetName(bare, m_currentFormat ? kNameLimitCurrent : kNameLimitOld);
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
    if (code == kCodeDuplicate) {
        MessageBeep(MB_ICONWARNING);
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
    MessageBeep(MB_ICONWARNING);
    MessageBoxWarning(m_ownerWindow, LoadText(TextId::ChangeFailedTitle),
                      FormatText(TextId::ChangeFailedMessage, storetext::StoreReason(code).GetString()), MB_OK);
}

bool PhonebookDB::AddMemberByName(WORD groupId, const CPString& name, const CPString& faxNumber)
{
    if (name.IsEmpty() || faxNumber.IsEmpty())
        return false;
    bool added = false;
    if (std::unique_ptr<PbeBuffer> pbe = CreatePbe()) {
        if (GetEntry(*pbe, name, faxNumber, PB_ID_NONE) == kCodeOk && pbe->GetKind() == PB_KIND_ENTRY)
            added = CallAddToGroup(groupId, pbe->GetId()) == kCodeOk;
    }
    if (PbeBuffer* work = CreateWorkEntry())
        GetEntry(*work, CPString(), CPString(), groupId);
    return added;
}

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
    if (showMessage)
        ShowStoreMessage(LoadText(TextId::BookFullTitle), FormatText(TextId::BookFullMessage, kMaxRecords));
    return true;
}
