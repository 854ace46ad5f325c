/*
 * Opens, creates and closes a phone book in either of two file formats through function tables
 * taken from a store library, and hands out record buffers that fit the open book. An open tries
 * one format's functions, reads the format flag they return and passes the book to the other
 * format's functions when the flag says so. The flag kept in m_currentFormat then decides which
 * file record, function table and buffer shape the other methods use, so these are meaningful
 * after a successful open or create. Failed opens end in one place, which closes both files,
 * forgets the path and tells the user unless the caller offers recovery.
 */
#include "PhonebookDB.h"
#include <cstdint>
#include <vector>

#include "StoreText.h"
#include "TextIds.h"

namespace {

using storetext::FormatText;
using storetext::LoadText;

}  // namespace

StoreNotifier* g_defaultNotifier = nullptr;

// Read when an object is constructed or its notifier is set to null, so a change here does not
// reach objects that already exist. The pointer is not owned.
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
    // Open starts with the format left by the previous book, so after an old-format book this
    // reset is what makes the current format be tried first.
    m_currentFormat = true;
    return Open(path, 0, readOnly);
}

bool PhonebookDB::Open(const CPString& path, int attempt, bool readOnly)
{
    m_lastOpenDamaged = false;
    // The attempt limit stops two formats that keep handing the book to each other: attempts 0, 1
    // and 2 may run, and attempt 3 is refused.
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
        // Any failure other than a lock gets a second try as read-only. Success there sets
        // m_readOnly whatever the caller asked for, and conversion refuses such a book.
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
        // Passes the caller's readOnly and not m_readOnly, so the other format gets its own try at
        // write access even if this one fell back to read-only.
        return Open(path, attempt + 1, readOnly);
    }

    // Also reached with m_currentFormat still true when the library has no current-format table;
    // the flag is corrected below once the record has been read.
    if (OldTable()) {
        auto open = OldTable()->As<PbOpenPhonebookFn>(StoreFunctionTable::OpenPhonebook);
        // Held in a local because both open calls below use its data.
        const std::vector<char> ansiPath = path.GetAsMultiByte();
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
    // Copied first because path may refer to m_path itself, which the next line empties, and the
    // message still needs the name.
    const CPString shownPath(path);
    m_path.Empty();
    m_readOnly = true;
    // A caller that offers the recovery says so itself, for a file that has something to recover.
    int records = 0;
    // The trial recovery has an empty target, which RecoverBook passes on as null. It runs only
    // for PB_E_NOT_A_BOOK when the caller offers recovery; a result of 0 suppresses the message
    // here.
    m_lastOpenDamaged =
        code == PB_E_NOT_A_BOOK && m_recoveryOffered && RecoverBook(shownPath, CPString(), records) == 0;
    if (m_lastOpenDamaged)
        return false;
    CPString text = code == PB_E_LOCK ? FormatText(TextId::BookInUseMessage, shownPath.GetString())
                                      : FormatText(TextId::OpenFailedMessage, shownPath.GetString());
    if (code == PB_E_NOT_A_BOOK && !m_recoveryOffered) {
        text += L" ";
        text += LoadText(TextId::BookMayBeRecoverable);
    }
    ShowStoreMessage(LoadText(TextId::OpenFailedTitle), text);
    return false;
}

// Makes current-format books only. The checks come before Close, so a refusal there leaves an open
// book alone, while a later failure has already closed it. No message is shown; the conversion
// reports the failure itself.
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

// Leaves m_path and the format flag as they were, which is why IsOpen tests for an open file as
// well as a path.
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

// ---- Records -------------------------------------------------------------------------------------------

std::unique_ptr<PbeBuffer> PhonebookDB::CreatePbe() const
{
    // The buffer is sized from the open record's field count, so it must be made after the book is
    // open. Callers must handle null.
    auto pbe = std::make_unique<PbeBuffer>(m_currentFormat, GetFieldCount());
    if (!pbe->IsValid())
        return nullptr;
    pbe->Clear();
    return pbe;
}

PbeBuffer* PhonebookDB::CreateWorkEntry()
{
    // A reference to the slot, so that a new buffer replaces the kept one. One with 12 fields is
    // reused for a book with 10, but one with 8 is replaced. The slot keeps ownership, and the
    // next call clears or replaces what an earlier caller still points to.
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

// Returns the library's code, or -1 with ERROR_NOT_SUPPORTED when it cannot be bound or has no
// recovery function. It works on the given paths and leaves the open book's state alone.
int PhonebookDB::RecoverBook(const CPString& source, const CPString& target, int& records)
{
    records = 0;
    const WPbRecoverPhonebookFn recover = BindStoreLibrary() ? m_library.RecoverEntry() : nullptr;
    if (!recover) {
        ::SetLastError(ERROR_NOT_SUPPORTED);
        return -1;
    }
    std::int32_t written = 0;
    std::int32_t code = 0;
    recover(source.GetString(), target.IsEmpty() ? nullptr : target.GetString(), &written, &code);
    const DWORD error = ::GetLastError();
    records = written;
    ::SetLastError(error);
    return code;
}
