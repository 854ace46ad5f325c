#include "PhonebookDB.h"
#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "StoreText.h"
#include "TextIds.h"

// Reading the open book: records into lists, look-ups, group members and the search keys.

namespace {

using storetext::FieldText;
using storetext::ParseMailbox;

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

int PhonebookDB::Enumerate(RecordList& list, bool includeGroups)
{
    list.reserve(200);
    list.clear();
    if (!BindStoreLibrary() || !IsOpen() || !GetFunctionTable())
        return kCodeOk;
    std::unique_ptr<PbeBuffer> pbe = CreatePbe();
    if (!pbe)
        return kCodeOk;

    // Read before the pass: the records it gives are at least this commit's (0 when it cannot be read).
    m_enumeratedGeneration = 0;
    GetGeneration(m_enumeratedGeneration);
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
    return FindFailure(done);
}

bool PhonebookDB::ReadNextRecord(PbeBuffer& pbe, uint16_t& cursor, int& code)
{
    code = kCodeOk;
    if (!BindStoreLibrary() || !HasOpenFile() || !GetFunctionTable() || pbe.IsCurrentFormat() != m_currentFormat) {
        code = kCodeNotBound;
        return false;
    }
    int32_t done = 0;
    StoreCall call(*this);
    // No search keys: every record.
    const bool filled = FindFirstOrNext(pbe, nullptr, cursor, done) != 0;
    code = FindFailure(done);
    return filled && code == kCodeOk;
}

int PhonebookDB::FindFailure(int32_t done)
{
    // The store's pass sets done below zero when a call failed before the end: -done is its code.
    return done < 0 ? static_cast<int>(-done) : kCodeOk;
}

int32_t PhonebookDB::FindFirstOrNext(PbeBuffer& pbe, PbSearchKeys keys, uint16_t& cursor, int32_t& done)
{
    if (m_currentFormat)
        return CurrentTable()->As<WPbFindFirstOrNext2Fn>(StoreFunctionTable::FindFirstOrNext2)(
            CurrentRecord(), static_cast<PbeCurrent*>(pbe.Get()), keys, &cursor, &done);
    return OldTable()->As<PbFindFirstOrNext2Fn>(StoreFunctionTable::FindFirstOrNext2)(
        OldRecord(), static_cast<PbeOld*>(pbe.Get()), keys, &cursor, &done);
}

int PhonebookDB::ForEachGroup(const std::function<void(const PbeBuffer&)>& visit)
{
    std::unique_ptr<PbeBuffer> pbe = CreatePbe();
    if (!pbe)
        return kCodeNotBound;
    uint16_t cursor = PB_CURSOR_FIRST;
    int code = kCodeOk;
    while (ReadNextRecord(*pbe, cursor, code)) {
        if (pbe->GetKind() == PB_KIND_GROUP)
            visit(*pbe);
    }
    return code;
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
        const std::vector<char> ansiName = name.GetAsMultiByte();
        const std::vector<char> ansiFax = faxNumber.GetAsMultiByte();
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

int PhonebookDB::GetGroupMembers(RecordList& list)
{
    list.reserve(200);
    list.clear();
    PbeBuffer* work = GetWorkEntry();
    if (!BindStoreLibrary() || !work || work->GetMemberCount() == 0 || !IsOpen() || !GetFunctionTable())
        return kCodeOk;
    std::unique_ptr<PbeBuffer> pbe = CreatePbe();
    if (!pbe)
        return kCodeOk;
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
        int32_t filled;
        {
            // A call that waits for a book another program keeps busy shows the busy indicator.
            StoreCall call(*this);
            filled = FindFirstOrNext(*pbe, keys, cursor, done);
        }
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

    // A pass the store could not finish gives no members: a partial list would look like the whole group.
    if (const int failure = FindFailure(done); failure != kCodeOk)
        return failure;
    // In member order; a member that is no entry of the book (a group, or gone) is left out.
    for (int i = 0; i < count; ++i) {
        auto member = found.find(work->GetMember(i));
        if (member != found.end() && member->second != SIZE_MAX)
            list.push_back(members[member->second]);
    }
    return kCodeOk;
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

void PhonebookDB::ShowReadFailed(UINT messageId, int code)
{
    ShowStoreMessage(storetext::LoadText(TextId::OpenFailedTitle),
                     storetext::FormatText(messageId, storetext::StoreReadReason(code).GetString()));
}
