#include "PhonebookDB.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "MessageDialog.h"
#include "ModuleFolder.h"
#include "TextIds.h"
#include "TextResourceLoader.h"

namespace {

constexpr intptr_t kClosedFile = -1;
constexpr int kNameLimitCurrent = PB_NAME_CHARS;   // 31 characters and the terminator
constexpr int kNameLimitOld = PB_NAME_CHARS;       // 32 bytes with the terminator
constexpr int kMailboxLimit = 4;                   // 3 digits and the terminator

CPString LoadText(UINT id)
{
    return TextResourceLoader::LoadStringW(id);
}

CPString FormatText(UINT id, ...)
{
    CPString format = LoadText(id);
    CPString text;
    va_list args;
    va_start(args, id);
    text.FormatV(format.GetString(), args);
    va_end(args);
    return text;
}

// The decimal value of a mailbox text: leading white space skipped, then the leading digits; 0 without.
int32_t ParseMailbox(const CPString& text)
{
    int i = 0;
    while (text.GetAt(i) == L' ' || text.GetAt(i) == L'\t')
        ++i;
    int32_t value = 0;
    for (; text.GetAt(i) >= L'0' && text.GetAt(i) <= L'9'; ++i)
    {
        if (value > 99999999)
            break;
        value = value * 10 + (text.GetAt(i) - L'0');
    }
    return value;
}

// A record's text field up to its terminator or its end.
CPString FieldText(const wchar_t* field, int size)
{
    int length = 0;
    while (length < size && field[length])
        ++length;
    return CPString(field, length);
}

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

PhonebookDB::PhonebookDB()
    : m_readOnly(true), m_oldHandle{}, m_currentHandle{}, m_bound(false), m_found(false), m_ownerWindow(nullptr),
      m_libraryPathGiven(false), m_currentFormat(true), m_currentTableComplete(false), m_oldTableComplete(false),
      m_rightToLeft(TextResourceLoader::IsRightToLeftLanguage())
{
    m_oldHandle.file = -1;
    m_currentHandle.file = reinterpret_cast<void*>(kClosedFile);
}

PhonebookDB::~PhonebookDB()
{
    Close();
    m_currentKeys.clear();
    m_oldKeys.clear();
    m_currentTable.reset();
    m_oldTable.reset();
    m_currentWork.reset();
    m_oldWork.reset();
    m_system.UnloadModule();
}

// ---- The store library ---------------------------------------------------------------------------------

bool PhonebookDB::FindStoreLibrary()
{
    if (m_found)
        return true;
    if (!m_libraryPathGiven)
        m_libraryPath = GetModuleFolder(nullptr) + L"p2fpd02.dll";
    m_found = OperatingSystem::FileExists(m_libraryPath);
    return m_found;
}

void PhonebookDB::SetStoreLibraryPath(const CPString& path)
{
    if (m_bound)
        return;
    m_libraryPath = path;
    m_libraryPathGiven = true;
    m_found = false;
}

bool PhonebookDB::BindStoreLibrary()
{
    if (!FindStoreLibrary())
        return false;
    if (m_bound)
        return true;
    HMODULE module = m_system.LoadModule(m_libraryPath, false);
    if (!module)
        return false;

    m_currentTable = std::make_unique<StoreFunctionTable>();
    if (m_currentTable->Resolve(module, true))
        m_bound = m_currentTableComplete = true;
    else
        m_currentTable.reset();

    m_oldTable = std::make_unique<StoreFunctionTable>();
    if (m_oldTable->Resolve(module, false))
        m_bound = m_oldTableComplete = true;
    else
        m_oldTable.reset();

    // A library with no complete table is of no use; keep nothing of it, so that the next call tries again.
    if (!m_bound)
        m_system.UnloadModule();
    return m_bound;
}

// ---- Open, create, close -------------------------------------------------------------------------------

void PhonebookDB::ResetCurrentHandle()
{
    m_currentHandle.file = reinterpret_cast<void*>(kClosedFile);
    m_currentHandle.signature = 0;
    m_currentHandle.word4 = 0;
    m_currentHandle.fieldCount = 0;
}

void PhonebookDB::ResetOldHandle()
{
    m_oldHandle.file = -1;
    m_oldHandle.signature = 0;
    m_oldHandle.word4 = 0;
    m_oldHandle.fieldCount = 0;
}

bool PhonebookDB::Open(const CPString& path, int attempt, bool readOnly)
{
    if (path.IsEmpty() || !BindStoreLibrary() || attempt > 2)
        return FailOpen(path);

    if (m_oldHandle.file != -1 || reinterpret_cast<intptr_t>(m_currentHandle.file) != kClosedFile)
        Close();

    m_path = path;
    m_readOnly = readOnly;
    int32_t code = 0;

    if (m_currentFormat && m_currentTableComplete)
    {
        auto open = m_currentTable->As<WPbOpenPhonebookFn>(StoreFunctionTable::OpenPhonebook);
        open(&m_currentHandle, path, readOnly ? 1 : 0, &code);
        if (code != 0)
        {
            code = 0;
            open(&m_currentHandle, path, 1, &code);
            if (code != 0)
                return FailOpen(path);
            m_readOnly = true;
        }
        const bool good = m_currentHandle.signature == PB_SIGNATURE_CURRENT;
        m_currentFormat = m_currentHandle.formatFlag != 0;
        if (m_currentFormat)
            return good ? true : FailOpen(path);

        // An old-format book: hand it to the old format's open.
        if (reinterpret_cast<intptr_t>(m_currentHandle.file) != kClosedFile)
            CloseHandle(m_currentHandle.file);
        ResetCurrentHandle();
        if (!m_oldTableComplete)
            return FailOpen(path);
        return Open(path, attempt + 1, readOnly);
    }

    if (m_oldTableComplete)
    {
        auto open = m_oldTable->As<PbOpenPhonebookFn>(StoreFunctionTable::OpenPhonebook);
        const std::vector<char> ansiPath = ToAnsi(path);
        open(&m_oldHandle, ansiPath.data(), readOnly ? 1 : 0, &code);
        if (code != 0)
        {
            code = 0;
            open(&m_oldHandle, ansiPath.data(), 1, &code);
            if (code != 0)
                return FailOpen(path);
            m_readOnly = true;
        }
        const bool good = m_oldHandle.signature == PB_SIGNATURE_OLD;
        if (m_oldHandle.formatFlag == 0)
        {
            m_currentFormat = false;
            return good ? true : FailOpen(path);
        }

        // A current-format book: hand it to the current format's open.
        m_currentFormat = true;
        if (m_oldHandle.file != -1)
            _lclose(static_cast<HFILE>(m_oldHandle.file));
        ResetOldHandle();
        if (!m_currentTableComplete)
            return FailOpen(path);
        return Open(path, attempt + 1, readOnly);
    }

    return FailOpen(path);
}

bool PhonebookDB::FailOpen(const CPString& path)
{
    // Whatever a half-done open left behind is closed, so that no book stays open.
    if (m_oldHandle.file != -1)
        _lclose(static_cast<HFILE>(m_oldHandle.file));
    if (reinterpret_cast<intptr_t>(m_currentHandle.file) != kClosedFile && m_currentHandle.file != nullptr)
        CloseHandle(m_currentHandle.file);
    const CPString shownPath(path);
    m_path.Empty();
    m_readOnly = true;
    ResetOldHandle();
    ResetCurrentHandle();
    ShowStoreMessage(LoadText(TextId::OpenFailedTitle), FormatText(TextId::OpenFailedMessage, shownPath.GetString()));
    return false;
}

bool PhonebookDB::Create(const CPString& path)
{
    if (path.IsEmpty() || !BindStoreLibrary() || !m_currentTableComplete)
        return false;
    Close();
    m_path = path;
    m_currentFormat = true;
    m_readOnly = false;
    m_currentHandle.signature = 0;
    m_currentHandle.word4 = 0;
    m_currentHandle.word6 = 0;
    m_currentHandle.fieldCount = 0;
    m_currentHandle.word320 = 0;
    m_currentHandle.qword328 = 0;
    m_currentHandle.word336 = 0;
    m_currentHandle.file = nullptr;

    int32_t code = 0;
    m_currentTable->As<WPbCreatePhonebookFn>(StoreFunctionTable::CreatePhonebook)(&m_currentHandle, path, &code);
    if (code == 0 && m_currentHandle.signature == PB_SIGNATURE_CURRENT)
        return true;

    if (m_currentHandle.file != nullptr && reinterpret_cast<intptr_t>(m_currentHandle.file) != kClosedFile)
        CloseHandle(m_currentHandle.file);
    ResetCurrentHandle();
    return false;
}

void PhonebookDB::Close()
{
    if (m_oldHandle.file != -1)
    {
        _lclose(static_cast<HFILE>(m_oldHandle.file));
        ResetOldHandle();
    }
    if (reinterpret_cast<intptr_t>(m_currentHandle.file) != kClosedFile)
    {
        if (m_currentHandle.file != nullptr)
            CloseHandle(m_currentHandle.file);
        ResetCurrentHandle();
    }
    if (m_oldWork)
        m_oldWork->Clear();
}

bool PhonebookDB::HasOpenFile() const
{
    if (m_currentFormat)
        return reinterpret_cast<intptr_t>(m_currentHandle.file) != kClosedFile;
    return m_oldHandle.file != -1;
}

bool PhonebookDB::IsOpen() const
{
    return !m_path.IsEmpty() && HasOpenFile();
}

INT_PTR PhonebookDB::ShowStoreMessage(const CPString& title, const CPString& text)
{
    m_messageTitle = title;
    m_messageText = text;
    m_messageButton = LoadText(TextId::MessageButton);
    return ShowMessageDialog(m_ownerWindow, m_messageTitle, m_messageText, m_messageButton, m_rightToLeft);
}

// ---- State ---------------------------------------------------------------------------------------------

int PhonebookDB::GetFieldCount() const
{
    return m_currentFormat ? m_currentHandle.fieldCount : m_oldHandle.fieldCount;
}

void* PhonebookDB::GetHandle()
{
    return m_currentFormat ? static_cast<void*>(&m_currentHandle) : static_cast<void*>(&m_oldHandle);
}

const StoreFunctionTable* PhonebookDB::GetFunctionTable() const
{
    return m_currentFormat ? m_currentTable.get() : m_oldTable.get();
}

int PhonebookDB::CallAddToGroup(WORD groupId, WORD entryId)
{
    if (!BindStoreLibrary() || !GetFunctionTable())
        return kCodeNotBound;
    int32_t code = 0;
    if (m_currentFormat)
        m_currentTable->As<WPbAddToGroupFn>(StoreFunctionTable::AddToGroup)(&m_currentHandle, groupId, entryId, &code);
    else
        m_oldTable->As<PbAddToGroupFn>(StoreFunctionTable::AddToGroup)(&m_oldHandle, groupId, entryId, &code);
    return code;
}

int PhonebookDB::CallRemoveFromGroup(WORD groupId, WORD entryId)
{
    if (!BindStoreLibrary() || !GetFunctionTable())
        return kCodeNotBound;
    int32_t code = 0;
    if (m_currentFormat)
        m_currentTable->As<WPbRemoveFromGroupFn>(StoreFunctionTable::RemoveFromGroup)(&m_currentHandle, groupId,
                                                                                     entryId, &code);
    else
        m_oldTable->As<PbRemoveFromGroupFn>(StoreFunctionTable::RemoveFromGroup)(&m_oldHandle, groupId, entryId,
                                                                                &code);
    return code;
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

void PhonebookDB::AppendEntry(RecordList& list, const PbeBuffer& pbe) const
{
    SharedPtr<PhonebookEntry> record = SharedPtr<PhonebookEntry>::MakeNew();
    if (!record)
        return;
    record->id = static_cast<int16_t>(pbe.GetId());
    if (pbe.GetKind() == PB_KIND_ENTRY)
    {
        record->SetName(pbe.GetName());
        record->SetFaxNumber(pbe.GetFaxNumber());
        record->SetOrganization(pbe.GetExtra(PB_EXTRA_ORGANISATION));
        record->SetPhoneNumber(pbe.GetExtra(PB_EXTRA_PHONE));
        record->SetEmailAddress(pbe.GetExtra(PB_EXTRA_EMAIL));
        record->mailbox = ParseMailbox(pbe.GetExtra(PB_EXTRA_MAILBOX));
        record->typeCode = PhonebookEntry::kEntryType;
    }
    else
    {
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
    if (record.mailbox != 0)
    {
        mailbox.Format(L"%03d", record.mailbox);
        mailbox = mailbox.Left(3);
        if (!pbe.IsCurrentFormat())
        {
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
    do
    {
        pbe->Clear();
        int32_t filled;
        if (m_currentFormat)
            filled = m_currentTable->As<WPbFindFirstOrNext2Fn>(StoreFunctionTable::FindFirstOrNext2)(
                &m_currentHandle, static_cast<PbeCurrent*>(pbe->Get()), keys, &cursor, &done);
        else
            filled = m_oldTable->As<PbFindFirstOrNext2Fn>(StoreFunctionTable::FindFirstOrNext2)(
                &m_oldHandle, static_cast<PbeOld*>(pbe->Get()), keys, &cursor, &done);
        if (filled != 0 && (pbe->GetKind() == PB_KIND_ENTRY || includeGroups))
        {
            AppendEntry(list, *pbe);
            more = list.size() <= static_cast<size_t>(kMaxRecords);
        }
    } while (done == 0 && more);
}

int PhonebookDB::GetEntry(PbeBuffer& pbe, const CPString& name, const CPString& faxNumber, WORD id)
{
    if (!BindStoreLibrary() || !GetFunctionTable() || pbe.IsCurrentFormat() != m_currentFormat)
        return kCodeNotBound;
    int32_t code = 0;
    if (m_currentFormat)
    {
        m_currentTable->As<WPbGetEntryFn>(StoreFunctionTable::GetEntry)(
            &m_currentHandle, static_cast<PbeCurrent*>(pbe.Get()), name, faxNumber, id, &code);
    }
    else
    {
        const std::vector<char> ansiName = ToAnsi(name);
        const std::vector<char> ansiFax = ToAnsi(faxNumber);
        m_oldTable->As<PbGetEntryFn>(StoreFunctionTable::GetEntry)(
            &m_oldHandle, static_cast<PbeOld*>(pbe.Get()), ansiName.data(), ansiFax.data(), id, &code);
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
    if (!BindStoreLibrary() || !work || work->GetMemberCount() == 0)
        return;
    std::unique_ptr<PbeBuffer> pbe = CreatePbe();
    if (!pbe)
        return;
    const int count = work->GetMemberCount();
    for (int i = 0; i < count; ++i)
    {
        pbe->Clear();
        if (GetEntry(*pbe, CPString(), CPString(), work->GetMember(i)) == kCodeOk && pbe->GetKind() == PB_KIND_ENTRY)
            AppendEntry(list, *pbe);
    }
}

// ---- Search --------------------------------------------------------------------------------------------

void PhonebookDB::SetSearchText(const CPString& text)
{
    SearchKeyList& keys = m_currentFormat ? m_currentKeys : m_oldKeys;
    keys.clear();
    for (const CPString& key : SearchKey::SplitSearchText(text))
    {
        SearchKey* block = m_currentFormat ? SearchKey::NewWide(key) : SearchKey::NewNarrow(key);
        if (block)
            keys.emplace_back(block);
    }
    keys.push_back(SharedPtr<SearchKey>::MakeNullBlock());
}

// ---- Editing -------------------------------------------------------------------------------------------

int PhonebookDB::MessageBoxWarning(HWND owner, const CPString& title, const CPString& text, UINT buttons)
{
    // A right-to-left language's message reads right to left, aligned to the right.
    const UINT reading = TextResourceLoader::IsRightToLeftLanguage() ? MB_RTLREADING | MB_RIGHT : 0;
    return MessageBoxW(owner, text, title, buttons | MB_ICONWARNING | reading);
}

void PhonebookDB::ShowDuplicateMessage(const PbeBuffer& pbe, UINT titleId, bool messageDialog)
{
    const CPString title = LoadText(titleId);
    const CPString name = pbe.GetName();
    const CPString text = pbe.GetKind() == PB_KIND_GROUP
                              ? FormatText(TextId::DuplicateGroupMessage, name.GetString())
                              : FormatText(TextId::DuplicateEntryMessage, name.GetString(), pbe.GetFaxNumber().GetString());
    if (messageDialog)
    {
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
    return converted;
}

int PhonebookDB::AddEntry(PbeBuffer& pbe, bool showMessages)
{
    if (!BindStoreLibrary() || !GetFunctionTable())
        return kCodeNotBound;
    if (pbe.IsCurrentFormat() != m_currentFormat)
    {
        std::unique_ptr<PbeBuffer> converted = ToFormatInUse(pbe);
        if (!converted)
            return kCodeNotBound;
        const int code = AddEntry(*converted, showMessages);
        if (code == kCodeOk)
            pbe.SetId(converted->GetId());
        return code;
    }
    int32_t code = 0;
    if (m_currentFormat)
        m_currentTable->As<WPbAddEntryFn>(StoreFunctionTable::AddEntry)(
            &m_currentHandle, static_cast<PbeCurrent*>(pbe.Get()), &code);
    else
        m_oldTable->As<PbAddEntryFn>(StoreFunctionTable::AddEntry)(&m_oldHandle, static_cast<PbeOld*>(pbe.Get()),
                                                                   &code);
    if (showMessages)
    {
        if (code == kCodeDuplicate)
        {
            const UINT title = pbe.GetKind() == PB_KIND_GROUP ? TextId::DuplicateGroupTitle
                               : m_currentFormat              ? TextId::DuplicateEntryTitle
                                                              : TextId::DuplicateEntryOldFormatTitle;
            ShowDuplicateMessage(pbe, title, true);
        }
        else if (code == kCodeFull)
        {
            ShowStoreMessage(LoadText(TextId::BookFullTitle), FormatText(TextId::BookFullMessage, kMaxRecords));
        }
    }
    return code;
}

void PhonebookDB::ModifyEntry(WORD id, PbeBuffer& pbe, int& code)
{
    if (!BindStoreLibrary() || !GetFunctionTable() || pbe.IsCurrentFormat() != m_currentFormat)
    {
        code = kCodeNotBound;
        return;
    }
    int32_t storeCode = 0;
    if (m_currentFormat)
        m_currentTable->As<WPbModifyEntryFn>(StoreFunctionTable::ModifyEntry)(
            &m_currentHandle, id, static_cast<PbeCurrent*>(pbe.Get()), &storeCode);
    else
        m_oldTable->As<PbModifyEntryFn>(StoreFunctionTable::ModifyEntry)(&m_oldHandle, id,
                                                                         static_cast<PbeOld*>(pbe.Get()), &storeCode);
    code = storeCode;
    if (code == kCodeDuplicate)
        ShowDuplicateMessage(pbe, pbe.GetKind() == PB_KIND_GROUP ? TextId::DuplicateGroupTitle
                                                                 : TextId::DuplicateEntryTitle,
                             false);
}

int PhonebookDB::RemoveEntry(WORD id)
{
    if (!BindStoreLibrary() || !GetFunctionTable())
        return kCodeNotBound;
    int32_t code = 0;
    if (m_currentFormat)
        m_currentTable->As<WPbRemoveEntryFn>(StoreFunctionTable::RemoveEntry)(&m_currentHandle, id, &code);
    else
        m_oldTable->As<PbRemoveEntryFn>(StoreFunctionTable::RemoveEntry)(&m_oldHandle, id, &code);
    return code;
}

void PhonebookDB::RemoveEntries(RecordList& records, RemovalResultList& results)
{
    if (!records.empty() && BindStoreLibrary() && GetFunctionTable())
    {
        const UINT confirmStyle = MB_OKCANCEL | MB_DEFBUTTON2;
        bool stopped = false;
        const bool several = records.size() > 1;
        if (several)
        {
            CPString text = FormatText(TextId::RemoveSeveralConfirm, static_cast<int>(records.size()));
            MessageBeep(MB_ICONWARNING);
            if (MessageBoxWarning(m_currentFormat ? m_ownerWindow : nullptr, LoadText(TextId::RemoveSeveralTitle),
                                  text, confirmStyle) != IDOK)
                stopped = true;
        }
        std::unique_ptr<PbeBuffer> pbe = stopped ? nullptr : CreatePbe();
        if (pbe)
        {
            WaitCursor wait;
            for (size_t i = 0; i < records.size() && !stopped; ++i)
            {
                const PhonebookEntry* record = records[i].Get();
                if (!record)
                    continue;
                pbe->Clear();
                const CPString name = FieldText(record->name, PhonebookEntry::kNameSize);
                const CPString faxNumber = FieldText(record->faxNumber, PhonebookEntry::kFaxSize);
                if (GetEntry(*pbe, name, faxNumber, static_cast<WORD>(record->id & 0xFFFF)) != kCodeOk)
                    continue;
                if (!several)
                {
                    CPString text;
                    if (pbe->GetKind() == PB_KIND_GROUP)
                    {
                        CPString groupName = name;
                        const int open = groupName.Find(L'[');
                        if (open >= 0)
                            groupName = groupName.Mid(open + 1);
                        const int close = groupName.Find(L']');
                        if (close >= 0)
                            groupName = groupName.Left(close);
                        text = FormatText(TextId::RemoveGroupConfirm, groupName.GetString());
                    }
                    else
                    {
                        text = FormatText(TextId::RemoveEntryConfirm, name.GetString(), faxNumber.GetString());
                    }
                    MessageBeep(MB_ICONWARNING);
                    if (MessageBoxWarning(m_ownerWindow, LoadText(TextId::RemoveOneTitle), text, confirmStyle) != IDOK)
                    {
                        stopped = true;
                        break;
                    }
                }
                if (RemoveEntry(pbe->GetId()) == kCodeOk && i < results.size())
                    results[i].removed = true;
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

    if (!name.IsEmpty())
    {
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
    for (int attempt = 0; attempt < kMaxGeneratedGroupAttempts && code == kCodeDuplicate; ++attempt)
    {
        CPString generated;
        generated.Format(L"%s%u", base.GetString(), static_cast<unsigned>(rand()));
        work->Clear();
        work->SetKind(PB_KIND_GROUP);
        work->SetName(generated, nameLimit);
        code = AddEntry(*work, false);
    }
    if (code == kCodeOk)
    {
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
    if (m_currentFormat)
        m_currentTable->As<WPbModifyEntryFn>(StoreFunctionTable::ModifyEntry)(
            &m_currentHandle, work->GetId(), static_cast<PbeCurrent*>(work->Get()), &code);
    else
        m_oldTable->As<PbModifyEntryFn>(StoreFunctionTable::ModifyEntry)(&m_oldHandle, work->GetId(),
                                                                         static_cast<PbeOld*>(work->Get()), &code);
    if (code == kCodeDuplicate)
    {
        MessageBeep(MB_ICONWARNING);
        MessageBoxWarning(m_ownerWindow, LoadText(TextId::DuplicateGroupTitle),
                          FormatText(TextId::DuplicateGroupMessage, bare.GetString()), MB_OK);
        return false;
    }
    return true;
}

bool PhonebookDB::AddMemberByName(WORD groupId, const CPString& name, const CPString& faxNumber)
{
    if (name.IsEmpty() || faxNumber.IsEmpty())
        return false;
    bool added = false;
    if (std::unique_ptr<PbeBuffer> pbe = CreatePbe())
    {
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
    for (const SharedPtr<PhonebookEntry>& record : list)
    {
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

// ---- Conversion ----------------------------------------------------------------------------------------

bool PhonebookDB::ConvertToCurrentFormat()
{
    const CPString sourcePath = m_path;
    if (sourcePath.IsEmpty())
        return false;

    m_currentFormat = true;
    const bool opened = Open(sourcePath, 0, false);
    const bool convertible = opened && !m_readOnly && !m_currentFormat;
    Close();
    if (!convertible)
        return false;

    const int dot = sourcePath.ReverseFind(L'.');
    const CPString target = (dot >= 0 ? sourcePath.Left(dot + 1) : CPString()) + L"xpb";
    m_path = target;

    // An old-format book whose name already ends in "xpb" would be its own target: replacing it would
    // destroy the book being converted.
    if (target.CompareNoCase(sourcePath) == 0)
        return false;

    if (OperatingSystem::FileExists(target))
    {
        const CPString title = LoadText(TextId::ConvertTitle);
        const DWORD attributes = GetFileAttributesW(target);
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
        {
            MessageBoxW(nullptr, LoadText(TextId::TargetReadOnly), title, MB_OK);
            return false;
        }
        if (MessageBoxW(nullptr, LoadText(TextId::OverwriteConfirm), title, MB_OKCANCEL) != IDOK)
            return false;
        if (!DeleteFileW(target))
            return false;
    }

    bool result = false;
    bool created = false;
    {
        PhonebookDB source;
        source.SetOwnerWindow(m_ownerWindow);
        if (m_libraryPathGiven)
            source.SetStoreLibraryPath(m_libraryPath);
        source.SetCurrentFormat(true);
        source.FindStoreLibrary();
        if (source.Open(sourcePath, 0, true))
        {
            RecordList records;
            source.SetSearchText(CPString());
            source.Enumerate(records, true);

            created = Create(target);
            if (created)
            {
                result = true;
                std::unique_ptr<PbeBuffer> pbe = CreatePbe();
                if (!pbe)
                    result = false;
                for (size_t i = 0; result && i < records.size(); ++i)
                {
                    const PhonebookEntry* record = records[i].Get();
                    if (!record)
                        continue;
                    pbe->Clear();
                    EntryToPbe(*pbe, *record);
                    if (pbe->GetKind() == PB_KIND_ENTRY)
                    {
                        result = AddEntry(*pbe, false) == kCodeOk;
                        continue;
                    }
                    result = source.LoadGroup(static_cast<WORD>(record->id & 0xFFFF));
                    if (!result)
                        continue;
                    // The name as the old book holds it (the loaded group), not the record's bracketed
                    // copy: that one is cut to the name field, so a 31-character name would lose its last
                    // character, and two names differing only there would collide as duplicates.
                    const CPString groupName = source.GetWorkEntry()->GetName();
                    RecordList members;
                    source.GetGroupMembers(members);
                    result = AddGroup(groupName, nullptr, false);
                    if (result && !members.empty() && GetWorkEntry())
                        result = AddGroupMembers(GetWorkEntry()->GetId(), members);
                }
            }
            source.Close();
        }
    }
    Close();

    // A book that was only partly filled must not stay beside the old one: the user would take it for a
    // complete conversion, and opening the old book would never offer the conversion again.
    if (!result && (created || OperatingSystem::FileExists(target)))
        DeleteFileW(target);
    return result;
}
