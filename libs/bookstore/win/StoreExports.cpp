// The entry points of p2fpd02.dll (the 22 of the editor's table, the 6 batch calls, close, copy and
// the generation). Each one
// checks its arguments, finds (or rebuilds) the cached state of the book behind the caller's handle
// record, and hands the work to the format engine.
//
// The caller's handle record keeps, in bytes that belong to the store, a small state block (read-only
// flag, format of the file, number of the cache session). There is no close entry point: sessions
// are only caches, kept for the most recently used handles and rebuilt from the file when missing.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>
#include <functional>
#include <vector>

#include "Book.h"
#include "BookStore.h"
#include "PbStoreLayout.h"
#include "TempBookFile.h"
#include "Win32BookFile.h"

// C linkage exports these names without C++ mangling, so they cannot be overloaded. That is why
// each operation is exported under a separate name for each format.
#define PB_EXPORT extern "C" __declspec(dllexport)

using pbk::Book;
using pbk::Format;
using pbk::Record;
using pbk::Snapshot;
using pbk::Text;

// The codes of the binary interface are the engine's.
static_assert(int(PB_OK) == int(pbk::kOk));
// Engine codes leave through Finish as plain integers with no translation step. If a value
// differed between the two sets, callers would see a different error, so a mismatch has to stop
// the build.
static_assert(int(PB_E_ARGUMENT) == int(pbk::kArgument));
static_assert(int(PB_E_NOT_FOUND) == int(pbk::kNotFound));
static_assert(int(PB_E_OPEN) == int(pbk::kOpen));
static_assert(int(PB_E_READ_ONLY) == int(pbk::kReadOnly));
static_assert(int(PB_E_NOT_A_BOOK) == int(pbk::kNotABook));
static_assert(int(PB_E_NEWER_VERSION) == int(pbk::kNewerVersion));
static_assert(int(PB_E_IO) == int(pbk::kIo));
static_assert(int(PB_E_LOCK) == int(pbk::kLockFailed));
static_assert(int(PB_E_FULL) == int(pbk::kFull));
static_assert(int(PB_E_DUPLICATE) == int(pbk::kDuplicate));
static_assert(int(PB_E_NOT_AN_ENTRY) == int(pbk::kNotAnEntry));
static_assert(int(PB_E_NOT_A_GROUP) == int(pbk::kNotAGroup));
static_assert(int(PB_E_ALREADY_MEMBER) == int(pbk::kAlreadyMember));
static_assert(int(PB_E_NOT_MEMBER) == int(pbk::kNotMember));

namespace {

using pbwin::CreateTemp;
using pbwin::Delete;
using pbwin::LongForm;

// ---- unaligned access to caller memory ------------------------------------------------------------

template <class T>
T LoadAt(const void* base, std::size_t offset)
{
    T v;
    // Copying bytes lets the offset be unaligned, which a cast and dereference would not allow. T
    // must be trivially copyable, and base must be checked for null by the caller.
    std::memcpy(&v, static_cast<const unsigned char*>(base) + offset, sizeof v);
    return v;
}
// The counterpart of LoadAt. T is often spelled out at the call, because it alone decides how many
// bytes of the caller's record are overwritten.
template <class T>
void StoreAt(void* base, std::size_t offset, T v)
{
    std::memcpy(static_cast<unsigned char*>(base) + offset, &v, sizeof v);
}

// ---- the two formats -----------------------------------------------------------------------------

struct CurrentFormat
{
    using Handle = PbeHandleCurrent;
    using Pbe = PbeCurrent;
    using Char = wchar_t;
    using KeyBlock = SearchKeyCurrent;
    // Everything that differs between the two formats is gathered in these two traits types, so
    // each operation below is written once as a template over F. A member added here is needed in
    // OldFormat too.
    static constexpr Format kFormat = Format::Current;
    static constexpr std::uint16_t kSignature = PB_SIGNATURE_CURRENT;
    // Offsets are taken from the declared layouts but used through LoadAt and StoreAt, so the
    // records themselves may lie at any address.
    static constexpr std::size_t kFaxOffset = offsetof(PbeCurrent, fax);
    static constexpr std::size_t kExtraOffset = offsetof(PbeCurrent, extra);
    static constexpr std::size_t kMembersOffset = offsetof(PbeCurrent, members);
    static constexpr std::size_t kFileOffset = offsetof(PbeHandleCurrent, file);
    static constexpr std::size_t kFlagOffset = offsetof(PbeHandleCurrent, formatFlag);

    static HANDLE GetFile(const Handle* h) { return LoadAt<HANDLE>(h, kFileOffset); }
    static void SetFile(Handle* h, HANDLE f) { StoreAt<HANDLE>(h, kFileOffset, f); }
};

// The same set of names as CurrentFormat, for records whose texts are char and whose file handle
// is stored in 32 bits.
struct OldFormat
{
    using Handle = PbeHandleOld;
    using Pbe = PbeOld;
    using Char = char;
    using KeyBlock = SearchKeyOld;
    static constexpr Format kFormat = Format::Old;
    static constexpr std::uint16_t kSignature = PB_SIGNATURE_OLD;
    static constexpr std::size_t kFaxOffset = offsetof(PbeOld, fax);
    static constexpr std::size_t kExtraOffset = offsetof(PbeOld, extra);
    static constexpr std::size_t kMembersOffset = offsetof(PbeOld, members);
    static constexpr std::size_t kFileOffset = offsetof(PbeHandleOld, file);
    static constexpr std::size_t kFlagOffset = offsetof(PbeHandleOld, formatFlag);

    // LongToHandle sign-extends, so a stored -1 comes back as INVALID_HANDLE_VALUE in a 64-bit
    // process too, and IsOpenHandle recognises it.
    static HANDLE GetFile(const Handle* h) { return LongToHandle(LoadAt<std::int32_t>(h, kFileOffset)); }
    // Only the low 32 bits are kept. This works because Windows handles have no more than 32
    // significant bits, even in 64-bit processes.
    static void SetFile(Handle* h, HANDLE f) { StoreAt<std::int32_t>(h, kFileOffset, HandleToLong(f)); }
};

// ---- state kept in the store's bytes of the handle record ------------------------------------------

constexpr std::size_t kStateOffset = 16;
// Tells a record filled by OpenImpl from one holding other bytes. ResetHandle stores zero here, so
// a reset record cannot pass the check in Resolve.
constexpr std::uint32_t kStateMagic = 0x31534250;  // "PBS1"
enum : std::uint32_t
{
    // Kept in the record rather than in the session, so the open mode survives when the session is
    // dropped and rebuilt.
    kStateReadOnly = 1,
    // Set only when the book has the format of the entry point that opened it. Without it the
    // handle is open, but Resolve answers kNotABook to every operation that goes through it.
    kStateOwnFormat = 2
};

// Copied to and from the record as raw bytes, so the order and sizes of the fields are part of the
// record's layout: 4 + 4 + 8 = 16 bytes.
struct HandleState
{
    std::uint32_t magic;
    std::uint32_t flags;
    // A key into g_sessions. It may name a session that is already gone, and Resolve then stores a
    // new number. Zero names no session, since numbering starts at 1.
    std::uint64_t session;
};
// The state block fills bytes 16 to 31 of the record. It must end before the file handle, or
// storing the state would overwrite the handle.
static_assert(kStateOffset + sizeof(HandleState) <= offsetof(PbeHandleOld, file));

// ---- text conversion -------------------------------------------------------------------------------

std::u16string AnsiToWide(const Text& bytes)
{
    // MultiByteToWideChar rejects a length of zero, so an empty text has to be answered here.
    if (bytes.empty())
        return {};
    std::string narrow(bytes.size(), '\0');
    // Each unit of an old-format text carries one byte of the ANSI code page. The mask drops
    // anything above that byte.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        narrow[i] = char(bytes[i] & 0xFF);
    // The first call only measures. A multibyte code page can turn two bytes into one unit, so the
    // result may be shorter than the input.
    const int n = MultiByteToWideChar(CP_ACP, 0, narrow.data(), int(narrow.size()), nullptr, 0);
    if (n <= 0)
        return pbk::Latin1ToWide(bytes);
    std::wstring wide(std::size_t(n), L'\0');
    MultiByteToWideChar(CP_ACP, 0, narrow.data(), int(narrow.size()), wide.data(), n);
    // wchar_t is 16 bits wide on Windows, so each unit is carried over unchanged, surrogate pairs
    // included.
    return std::u16string(wide.begin(), wide.end());
}

// Reads a text of at most maxUnits units (fewer when a terminator comes first) from caller memory.
template <class Char>
Text ReadText(const void* p, std::size_t maxUnits)
{
    Text t;
    if (!p)
        return t;
    // The bound comes first, so a caller's field without a terminator is read for maxUnits units
    // and no further.
    for (std::size_t i = 0; i < maxUnits; ++i) {
        const Char c = LoadAt<Char>(p, i * sizeof(Char));
        if (c == 0)
            break;
        // Going through the unsigned type prevents sign extension. As a signed char the byte 0xE4
        // is -28 and would widen to 0xFFE4; this way it becomes 0x00E4, which AnsiToWide expects.
        t += char16_t(static_cast<std::make_unsigned_t<Char>>(c));
    }
    return t;
}

// Writes a text into a field of fieldUnits units, zero-filling the rest.
template <class Char>
void WriteText(void* p, std::size_t fieldUnits, const Text& t)
{
    for (std::size_t i = 0; i < fieldUnits; ++i) {
        // The last unit is always zero, so a text that is too long is cut. With fieldUnits 4,
        // "abcd" is written as a, b, c, 0. The units after a short text are cleared too, so
        // nothing of an earlier record stays in the buffer.
        const Char c = i < t.size() && i + 1 < fieldUnits ? Char(t[i]) : Char(0);
        StoreAt<Char>(p, i * sizeof(Char), c);
    }
}

// Takes only kind, name, fax and the extra fields from the caller. The id and the members in the
// caller's record are ignored: ids are passed or assigned separately, and membership changes
// through AddMember and RemoveMember.
template <class F>
Record ReadPbe(const typename F::Pbe* pbe)
{
    using Char = typename F::Char;
    Record r;
    r.kind = LoadAt<std::uint8_t>(pbe, 6);
    // One unit less than the field holds, so that WriteText can return the same text in full with
    // its terminator.
    r.name = ReadText<Char>(reinterpret_cast<const unsigned char*>(pbe) + 8, PB_NAME_CHARS - 1);
    r.fax = ReadText<Char>(reinterpret_cast<const unsigned char*>(pbe) + F::kFaxOffset, PB_FAX_CHARS - 1);
    // This is a pointer to an array of PB_FIELD_COUNT text pointers. If it is null, the extra
    // fields keep their initial value; if a single entry is null, ReadText yields an empty text
    // for that field.
    const auto extra = LoadAt<const void*>(pbe, F::kExtraOffset);
    if (extra) {
        for (int i = 0; i < PB_FIELD_COUNT; ++i)
            r.extra[i] = ReadText<Char>(LoadAt<const void*>(extra, i * sizeof(void*)), PB_EXTRA_CHARS - 1);
    }
    return r;
}

// Fills buffers the caller supplied and allocates nothing. The optional parts, the extra fields
// and the member list, are written only where the caller's record has a pointer for them.
template <class F>
void WritePbe(typename F::Pbe* pbe, const Record& r)
{
    using Char = typename F::Char;
    StoreAt<std::uint16_t>(pbe, 0, r.id);
    // This is the full member count of the record, written even when the caller gave no member
    // buffer.
    StoreAt<std::uint16_t>(pbe, 2, std::uint16_t(r.members.size()));
    StoreAt<std::uint8_t>(pbe, 6, r.kind);
    WriteText<Char>(reinterpret_cast<unsigned char*>(pbe) + 8, PB_NAME_CHARS, r.name);
    WriteText<Char>(reinterpret_cast<unsigned char*>(pbe) + F::kFaxOffset, PB_FAX_CHARS, r.fax);
    const auto extra = LoadAt<void*>(pbe, F::kExtraOffset);
    if (extra) {
        for (int i = 0; i < PB_FIELD_COUNT; ++i) {
            // A null entry means the caller does not want that field; the others are still
            // written.
            if (void* field = LoadAt<void*>(extra, i * sizeof(void*)))
                WriteText<Char>(field, PB_EXTRA_CHARS, r.extra[i]);
        }
    }
    if (auto members = LoadAt<void*>(pbe, F::kMembersOffset)) {
        // Copying stops at PB_MAX_MEMBERS ids of two bytes each, so a caller's buffer must have
        // room for that many.
        for (std::size_t i = 0; i < r.members.size() && i < std::size_t(PB_MAX_MEMBERS); ++i)
            StoreAt<std::uint16_t>(members, i * 2, r.members[i]);
    }
}

// Collects the search texts from a null-terminated array of block pointers, where the first
// pointer in each block leads to the text. A null array gives no keys.
template <class F>
std::vector<Text> ReadKeys(PbSearchKeys keys)
{
    std::vector<Text> out;
    if (!keys)
        return out;
    // The bound stops the walk when the array lacks its null end.
    for (std::size_t i = 0; i < 256; ++i) {
        const void* block = LoadAt<const void*>(keys, i * sizeof(void*));
        if (!block)
            break;
        // A block without a text ends the whole list, so blocks after it are not looked at.
        const void* object = LoadAt<const void*>(block, 0);
        if (!object)
            break;
        out.push_back(ReadText<typename F::Char>(object, PB_KEY_CHARS - 1));
    }
    return out;
}

// ---- sessions --------------------------------------------------------------------------------------

struct Session
{
    // Holds the cached book and any open batch. It does not own a file: its calls get a
    // Win32BookFile made from the handle each time.
    std::unique_ptr<pbk::BookSession> engine;
    // Not closed when the session is erased, because the caller's handle record still refers to
    // it. Resolve compares it with the record to notice a session that belongs to another file.
    HANDLE file = INVALID_HANDLE_VALUE;
    Format format = Format::Current;
    std::shared_ptr<const Snapshot> enumeration;  // state an enumeration started on (cursor 0xFFFF)
    // A value of g_clock, not a time. NewSession evicts the session with the smallest one.
    std::uint64_t lastUse = 0;
};

constexpr std::size_t kMaxSessions = 64;
std::mutex g_mutex;  // one call at a time per process: sessions and engines are not thread-safe
// A map keeps references to its other elements valid when one is added or erased, so the Session
// pointers handed out by Resolve hold for the length of a call.
std::map<std::uint64_t, Session> g_sessions;
// Numbers are not reused, so a stale number in a record finds nothing instead of a newer session.
std::uint64_t g_nextSession = 1;
std::uint64_t g_clock = 0;

// Adds a session and returns its number through id. It may evict another session first, so
// iterators into g_sessions taken before the call must be looked up again.
Session& NewSession(HANDLE file, Format format, std::uint64_t* id)
{
    if (g_sessions.size() >= kMaxSessions) {
        // The least recently used session goes; one in a batch (it holds the book's lock) only when
        // every session is in one, and then its batch is cancelled.
        auto oldest = g_sessions.end();
        // The first pass looks only at sessions outside a batch, and the second at all of them.
        // The second runs only if the first found nothing, and it must find one because the map is
        // full by then.
        for (int pass = 0; pass < 2 && oldest == g_sessions.end(); ++pass) {
            for (auto it = g_sessions.begin(); it != g_sessions.end(); ++it) {
                if ((pass == 1 || !it->second.engine->InBatch()) &&
                    (oldest == g_sessions.end() || it->second.lastUse < oldest->second.lastUse))
                    oldest = it;
            }
        }
        // The batch has to be cancelled through its file before the engine goes. If its owner
        // later calls commit, Resolve builds a new session that is not in a batch, and BatchImpl
        // returns kArgument.
        if (oldest->second.engine->InBatch()) {
            Win32BookFile bf(oldest->second.file);
            oldest->second.engine->CancelBatch(bf);
        }
        g_sessions.erase(oldest);
    }
    *id = g_nextSession++;
    Session& s = g_sessions[*id];
    s.engine = std::make_unique<pbk::BookSession>(format, &AnsiToWide);
    s.file = file;
    s.format = format;
    s.lastUse = ++g_clock;
    return s;
}

// Stores the result where the caller asked for it and returns it as well, so both ways of reading
// it agree. The code pointer is optional and need not be aligned.
std::int32_t Finish(std::int32_t* code, int rc)
{
    if (code)
        StoreAt<std::int32_t>(code, 0, rc);
    return rc;
}

// Both values are tested because a zeroed record reads as null while a reset one reads as
// INVALID_HANDLE_VALUE.
bool IsOpenHandle(HANDLE f)
{
    return f != INVALID_HANDLE_VALUE && f != nullptr;
}

// A handle record the store filled, open on a book of its own format. On success *session is the
// cache of that book (created when missing) and *readOnly tells whether it was opened read-only.
template <class F>
int Resolve(typename F::Handle* h, Session** session, bool* readOnly)
{
    if (!h)
        return pbk::kArgument;
    const HANDLE file = F::GetFile(h);
    HandleState st = LoadAt<HandleState>(h, kStateOffset);
    // The signature, the field count, an open file and the state mark must all be right. A record
    // of the other format fails on its signature, before a session is touched.
    if (LoadAt<std::uint16_t>(h, 0) != F::kSignature || LoadAt<std::uint16_t>(h, 8) != PB_FIELD_COUNT ||
        !IsOpenHandle(file) || st.magic != kStateMagic)
        return pbk::kArgument;
    // The open succeeded on a book of the other format, so the record is well formed but there is
    // nothing this format's operations can work on.
    if (!(st.flags & kStateOwnFormat))
        return pbk::kNotABook;
    auto it = g_sessions.find(st.session);
    // A number alone is not enough. The file and format must match too, or the record would be
    // served from the cache of a different book.
    if (it == g_sessions.end() || it->second.file != file || it->second.format != F::kFormat) {
        NewSession(file, F::kFormat, &st.session);
        // The new number goes back into the caller's record. Otherwise each later call would miss
        // again and build another session, losing the enumeration and batch state in between.
        StoreAt<HandleState>(h, kStateOffset, st);
        // Looked up again because the earlier iterator was the end or pointed at a session that
        // does not fit.
        it = g_sessions.find(st.session);
    }
    it->second.lastUse = ++g_clock;
    *session = &it->second;
    *readOnly = (st.flags & kStateReadOnly) != 0;
    return pbk::kOk;
}

// ---- platform calls per character type -------------------------------------------------------------

DWORD Attributes(const wchar_t* p)
{
    // Overloads on the character type let the templates below pick the wide or ANSI call without a
    // branch on the format.
    return GetFileAttributesW(p);
}
DWORD Attributes(const char* p)
{
    return GetFileAttributesA(p);
}
BOOL SetAttributes(const wchar_t* p, DWORD a)
{
    // FILE_ATTRIBUTE_NORMAL is how Windows expresses "no attributes", so it stands in when masking
    // has left no bit set.
    return SetFileAttributesW(p, a == 0 ? FILE_ATTRIBUTE_NORMAL : a);
}
BOOL SetAttributes(const char* p, DWORD a)
{
    return SetFileAttributesA(p, a == 0 ? FILE_ATTRIBUTE_NORMAL : a);
}
BOOL Move(const wchar_t* a, const wchar_t* b)
{
    // Write-through makes the call return only once the move has reached the disk. Copying across
    // volumes is not allowed here, so such a move fails instead of turning into a slow,
    // interruptible copy.
    return MoveFileExW(a, b, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
}
BOOL Move(const char* a, const char* b)
{
    return MoveFileExA(a, b, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
}
// Current-format books are opened with CreateFileW; old-format books through an HFILE (_lopen).
HANDLE OpenBookFile(const wchar_t* p, bool readOnly)
{
    // Others may read and write while the book is open, but sharing for deletion is not granted,
    // so the file cannot be replaced under an open handle.
    return CreateFileW(p, readOnly ? GENERIC_READ : GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                       nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}
HANDLE OpenBookFile(const char* p, bool readOnly)
{
    const HFILE f = _lopen(p, (readOnly ? OF_READ : OF_READWRITE) | OF_SHARE_DENY_NONE);
    // HFILE_ERROR is translated so that callers can use the same IsOpenHandle test for both
    // formats.
    return f == HFILE_ERROR ? INVALID_HANDLE_VALUE : LongToHandle(f);
}

// Counts units up to max. A result equal to max means no terminator was found, and callers reject
// such a path. Their limit is 260 * 128 = 33280 units.
template <class Char>
std::size_t Length(const Char* p, std::size_t max)
{
    std::size_t n = 0;
    while (n < max && p[n])
        ++n;
    return n;
}

// For a write open, errors that point to missing write access or to a conflict with another user
// become kReadOnly. For a read-only open the same errors are a plain kOpen, as asking for less
// access is no longer possible.
int OpenErrorCode(DWORD err, bool readOnly)
{
    if (!readOnly && (err == ERROR_ACCESS_DENIED || err == ERROR_SHARING_VIOLATION || err == ERROR_WRITE_PROTECT ||
                      err == ERROR_LOCK_VIOLATION))
        return pbk::kReadOnly;
    return pbk::kOpen;
}

// Every kind except Current maps to Old, so callers must first make sure that the kind is one of
// the two.
pbk::Format FormatOf(pbk::HeaderKind kind)
{
    return kind == pbk::HeaderKind::Current ? Format::Current : Format::Old;
}

// A book of the packed layout, whose header and both slots share one sector that a single torn write
// can destroy, is rewritten in the sector layout when it is opened for writing: its newest state is
// written into a new file beside it, which then replaces it (keeping its attributes). Only when no one
// else has the book open: it is read here without sharing, and the replacement fails while anyone has
// it open. Otherwise, and on any failure, the book stays as it is (and keeps working in its layout).
template <class Char>
void MoveToSectorLayout(const Char* path)
{
    const std::basic_string<Char> target = LongForm(std::basic_string<Char>(path));
    const DWORD attrs = Attributes(path);
    // Exclusive access keeps other programs from committing while the copy is made. A failure
    // simply means the book stays in its layout.
    const HANDLE alone = pbwin::OpenAlone(target.c_str());
    if (!IsOpenHandle(alone))
        return;
    std::basic_string<Char> temp;
    // Starts as a failure, so that any path that skips the copy also skips the replacement further
    // down.
    int rc = pbk::kIo;
    {
        Win32BookFile book(alone);
        pbk::HeaderKind kind = pbk::HeaderKind::NotABook;
        const pbk::Layout* layout = nullptr;
        // The order of the tests matters: layout is followed only after the probe succeeded with
        // one of the two known kinds. A headerCopy of 0 marks the packed layout, so a book already
        // moved is left alone.
        if (GetFileType(alone) == FILE_TYPE_DISK && pbk::ProbeBook(book, &kind, &layout) == pbk::kOk &&
            (kind == pbk::HeaderKind::Current || kind == pbk::HeaderKind::Old) && layout->headerCopy == 0) {
            const HANDLE t = CreateTemp(path, &temp);
            if (IsOpenHandle(t)) {
                {
                    Win32BookFile copy(t);
                    rc = pbk::CopyBook(book, copy, FormatOf(kind), &AnsiToWide);
                }
                // The new file is closed before it is renamed or deleted, since either could fail
                // on an open handle.
                CloseHandle(t);
                if (rc != pbk::kOk)
                    Delete(temp.c_str());
            }
        }
    }
    // The exclusive handle must go before the move, because replacing a file that is still open
    // fails. Another program may open the book in this gap, in which case the move fails and the
    // temporary file is removed.
    CloseHandle(alone);
    if (rc != pbk::kOk)
        return;
    // Only the hidden, system and archive bits are carried over; other attributes of the old file
    // are not set on the new one.
    if (attrs != INVALID_FILE_ATTRIBUTES)
        SetAttributes(temp.c_str(), attrs & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE));
    if (!Move(temp.c_str(), target.c_str()))
        Delete(temp.c_str());
}

// A consistent copy of the book at source (either format) as a new book at target, replacing a file
// there: the book is read under its lock (never half way through another program's commit), written
// in full beside target under a temporary name and moved over it.
int RecoverImpl(const wchar_t* source, const wchar_t* target, std::int32_t* records)
{
    // Without a target the recovery is only tried: nothing is written.
    const bool write = target != nullptr;
    // Both paths need at least one unit and a terminator within the limit. A null target is
    // allowed and selects the trial run.
    if (!source || Length(source, MAX_PATH * 128) == 0 || Length(source, MAX_PATH * 128) >= MAX_PATH * 128 ||
        (write && (Length(target, MAX_PATH * 128) == 0 || Length(target, MAX_PATH * 128) >= MAX_PATH * 128)))
        return pbk::kArgument;
    const std::wstring longTarget = write ? LongForm(std::wstring(target)) : std::wstring();
    // A recovery writes only a new file: nothing that stands at target is replaced.
    if (write && GetFileAttributesW(longTarget.c_str()) != INVALID_FILE_ATTRIBUTES) {
        SetLastError(ERROR_FILE_EXISTS);
        return pbk::kOpen;
    }
    // The damaged file is opened for reading only, so a recovery cannot change it, whatever the
    // result.
    const HANDLE file = OpenBookFile(LongForm(std::wstring(source)).c_str(), true);
    if (!IsOpenHandle(file))
        return OpenErrorCode(GetLastError(), true);
    DWORD err = ERROR_SUCCESS;
    int rc = pbk::kOpen;
    std::wstring temp;
    pbk::Book book;
    if (GetFileType(file) == FILE_TYPE_DISK) {
        Win32BookFile damaged(file);
        // The recovered state is held in memory in full before a target file is created, so an
        // unrecoverable source leaves no temporary file.
        rc = pbk::RecoverableState(damaged, &AnsiToWide, &book);
        if (rc == pbk::kOk && write) {
            const HANDLE t = CreateTemp(target, &temp);
            if (!IsOpenHandle(t)) {
                err = GetLastError();
                rc = OpenErrorCode(err, false);
            } else {
                {
                    Win32BookFile copy(t);
                    rc = pbk::CreateBook(copy, book);
                    // Taken at once, because closing the files below may replace the thread's last
                    // error.
                    err = GetLastError();
                }
                CloseHandle(t);
            }
        }
    }
    CloseHandle(file);
    // The target is checked again because it may have appeared while the copy was written. The
    // move also lacks MOVEFILE_REPLACE_EXISTING, so a file created after this check makes it fail
    // rather than be overwritten.
    if (rc == pbk::kOk && write &&
        (GetFileAttributesW(longTarget.c_str()) != INVALID_FILE_ATTRIBUTES ||
         !MoveFileExW(temp.c_str(), longTarget.c_str(), MOVEFILE_WRITE_THROUGH))) {
        err = GetLastError();
        rc = pbk::kOpen;
    }
    // An empty name means that no temporary file was made, for instance in a trial run or when the
    // source was refused.
    if (rc != pbk::kOk && !temp.empty())
        Delete(temp.c_str());
    // Reported for a trial run too, so a caller can learn how many records would be recovered
    // before choosing a target.
    if (rc == pbk::kOk && records)
        *records = static_cast<std::int32_t>(book.records.size());
    // A damaged source is reported as such regardless of err. Other failures use the saved system
    // error, or ERROR_WRITE_FAULT when none was recorded.
    SetLastError(rc == pbk::kOk         ? ERROR_SUCCESS
                 : rc == pbk::kNotABook ? ERROR_FILE_CORRUPT
                 : err != ERROR_SUCCESS ? err
                                        : ERROR_WRITE_FAULT);
    return rc;
}

// Copies through a temporary file for the target. Unlike RecoverImpl it needs a sound source,
// keeps the source's format, and replaces a file already at the target.
int CopyImpl(const wchar_t* source, const wchar_t* target)
{
    if (!source || !target || Length(source, MAX_PATH * 128) == 0 || Length(target, MAX_PATH * 128) == 0 ||
        Length(source, MAX_PATH * 128) >= MAX_PATH * 128 || Length(target, MAX_PATH * 128) >= MAX_PATH * 128)
        return pbk::kArgument;
    const HANDLE file = OpenBookFile(LongForm(source).c_str(), true);
    if (!IsOpenHandle(file))
        return OpenErrorCode(GetLastError(), true);
    DWORD err = ERROR_SUCCESS;
    int rc = pbk::kOpen;
    std::wstring temp;
    if (GetFileType(file) == FILE_TYPE_DISK) {
        Win32BookFile book(file);
        pbk::HeaderKind kind = pbk::HeaderKind::NotABook;
        rc = pbk::ProbeBook(book, &kind);
        // FormatOf would treat these other kinds as Old, so they are turned into errors before the
        // copy starts.
        if (rc == pbk::kOk && kind != pbk::HeaderKind::Current && kind != pbk::HeaderKind::Old)
            rc = kind == pbk::HeaderKind::Newer ? pbk::kNewerVersion : pbk::kNotABook;
        if (rc == pbk::kOk) {
            const HANDLE t = CreateTemp(target, &temp);
            if (!IsOpenHandle(t)) {
                err = GetLastError();
                rc = OpenErrorCode(err, false);
            } else {
                {
                    Win32BookFile copy(t);
                    rc = pbk::CopyBook(book, copy, FormatOf(kind), &AnsiToWide);
                    // Saved before the handles are closed. It can hold a leftover value after a
                    // success too, which is why the switch below clears it for kOk.
                    err = GetLastError();
                }
                CloseHandle(t);
            }
        }
    }
    // The source is closed before the move; otherwise the replacement would fail when the target
    // is the source file itself.
    CloseHandle(file);
    if (rc == pbk::kOk && !Move(temp.c_str(), LongForm(target).c_str())) {
        err = GetLastError();
        rc = OpenErrorCode(err, false);
    }
    if (rc != pbk::kOk && !temp.empty())
        Delete(temp.c_str());
    // The system's reason for the failure, for the caller's message.
    switch (rc) {
    case pbk::kOk:
        err = ERROR_SUCCESS;
        break;
    case pbk::kLockFailed:
        err = ERROR_LOCK_VIOLATION;
        break;
    case pbk::kNotABook:
        err = ERROR_FILE_CORRUPT;
        break;
    case pbk::kNewerVersion:
        err = ERROR_NOT_SUPPORTED;
        break;
    default:
        // Some failures set no system error, for example a source that is not a disk file: rc is
        // still kOpen and err is still zero, so ERROR_INVALID_HANDLE is reported.
        if (err == ERROR_SUCCESS)
            err = rc == pbk::kOpen ? ERROR_INVALID_HANDLE : ERROR_WRITE_FAULT;
        break;
    }
    SetLastError(err);
    return rc;
}

// ---- the entry points, once per format ---------------------------------------------------------------

template <class F>
void ResetHandle(typename F::Handle* h)
{
    // Clearing the signature, field count, file and state leaves a record that Resolve and
    // CloseImpl both refuse. A file handle already in the record is overwritten without being
    // closed, so an open record must be closed before it is reused.
    StoreAt<std::uint16_t>(h, 0, 0);
    StoreAt<std::uint16_t>(h, 8, 0);
    F::SetFile(h, INVALID_HANDLE_VALUE);
    StoreAt<std::int32_t>(h, F::kFlagOffset, 0);
    StoreAt<HandleState>(h, kStateOffset, HandleState{});
}

template <class F>
int OpenImpl(typename F::Handle* h, const typename F::Char* path, bool readOnly)
{
    if (!h)
        return pbk::kArgument;
    // Done before any other check, so that a failed open leaves a closed record and not leftover
    // bytes.
    ResetHandle<F>(h);
    if (!path || Length(path, MAX_PATH * 128) == 0 || Length(path, MAX_PATH * 128) >= MAX_PATH * 128)
        return pbk::kArgument;
    const DWORD attrs = Attributes(path);
    if (attrs == INVALID_FILE_ATTRIBUTES)
        return pbk::kOpen;
    if (attrs & FILE_ATTRIBUTE_DIRECTORY)
        return pbk::kOpen;
    // Checked here because not every file system refuses a write open of a read-only file.
    if (!readOnly && (attrs & FILE_ATTRIBUTE_READONLY))
        return pbk::kReadOnly;
    HANDLE file = OpenBookFile(path, readOnly);
    if (!IsOpenHandle(file))
        return OpenErrorCode(GetLastError(), readOnly);
    // Only a disk file can be a book: a pipe or a device would block the first read (or answer
    // anything), so it is refused before anything is read.
    if (GetFileType(file) != FILE_TYPE_DISK) {
        CloseHandle(file);
        return pbk::kOpen;
    }

    pbk::HeaderKind kind = pbk::HeaderKind::NotABook;
    const pbk::Layout* layout = nullptr;
    int rc;
    {
        // The probe works on the handle already opened, so the file examined here is the one that
        // will be kept if no conversion is needed.
        Win32BookFile probe(file);
        rc = pbk::ProbeBook(probe, &kind, &layout);
    }
    if (!readOnly && rc == pbk::kOk && (kind == pbk::HeaderKind::Current || kind == pbk::HeaderKind::Old) &&
        layout->headerCopy == 0) {
        // Our own handle has to be closed first, because MoveToSectorLayout opens the book without
        // sharing and would fail against it.
        CloseHandle(file);
        MoveToSectorLayout(path);
        file = OpenBookFile(path, readOnly);
        if (!IsOpenHandle(file))
            return OpenErrorCode(GetLastError(), readOnly);
        Win32BookFile probe(file);
        // Probed again because the path may now lead to the rewritten file. If the move did not
        // happen, this finds the packed book as before and the open carries on with it.
        rc = pbk::ProbeBook(probe, &kind);
    }
    Win32BookFile bf(file);
    const pbk::HeaderKind own = F::kFormat == Format::Current ? pbk::HeaderKind::Current : pbk::HeaderKind::Old;
    const pbk::HeaderKind other = F::kFormat == Format::Current ? pbk::HeaderKind::Old : pbk::HeaderKind::Current;
    // The session number stays 0 unless NewSession fills it in below.
    HandleState st{kStateMagic, readOnly ? std::uint32_t(kStateReadOnly) : 0u, 0};
    if (rc == pbk::kOk && kind == own) {
        Session& s = NewSession(file, F::kFormat, &st.session);
        std::shared_ptr<const Snapshot> snap;
        // A full read now means that a damaged book is refused at open and not at the first
        // lookup. It also leaves the result in the session's cache.
        rc = s.engine->Read(bf, &snap);
        // The number was never given to the caller, so nothing else could use or remove this
        // session.
        if (rc != pbk::kOk)
            g_sessions.erase(st.session);
        st.flags |= kStateOwnFormat;
    } else if (rc == pbk::kOk && kind == other) {
        // Reported through the format flag, but only for a sound book of the other format.
        const Format otherFormat = F::kFormat == Format::Current ? Format::Old : Format::Current;
        // A throwaway session only checks the book and is not kept. The open then succeeds without
        // kStateOwnFormat: an old-format open of a current book returns kOk with the format flag
        // 1, and later operations get kNotABook.
        pbk::BookSession check(otherFormat, &AnsiToWide);
        std::shared_ptr<const Snapshot> snap;
        rc = check.Read(bf, &snap);
    } else if (rc == pbk::kOk) {
        rc = kind == pbk::HeaderKind::Newer ? pbk::kNewerVersion : pbk::kNotABook;
    }
    if (rc != pbk::kOk) {
        CloseHandle(file);
        return rc;
    }
    // The record is filled only after everything has succeeded. From here on the file belongs to
    // the record and is closed by CloseImpl.
    StoreAt<std::uint16_t>(h, 0, F::kSignature);
    StoreAt<std::uint16_t>(h, 8, PB_FIELD_COUNT);
    F::SetFile(h, file);
    // Describes the file, not the entry point used: 1 for a current-format book and 0 for an
    // old-format one.
    StoreAt<std::int32_t>(h, F::kFlagOffset, kind == pbk::HeaderKind::Current ? 1 : 0);
    StoreAt<HandleState>(h, kStateOffset, st);
    return pbk::kOk;
}

// A new empty book is written in full beside the target and then moved over it, so that a crash never
// leaves a half-written book under the target's name.
template <class F>
int CreateImpl(typename F::Handle* h, const typename F::Char* path)
{
    if (!h)
        return pbk::kArgument;
    ResetHandle<F>(h);
    if (!path || Length(path, MAX_PATH * 128) == 0 || Length(path, MAX_PATH * 128) >= MAX_PATH * 128)
        return pbk::kArgument;
    const DWORD attrs = Attributes(path);
    // A missing file is the normal case here. An existing file is replaced by the move below,
    // unless it is a directory or read-only.
    if (attrs != INVALID_FILE_ATTRIBUTES) {
        if (attrs & FILE_ATTRIBUTE_DIRECTORY)
            return pbk::kOpen;
        if (attrs & FILE_ATTRIBUTE_READONLY)
            return pbk::kReadOnly;
    }
    std::basic_string<typename F::Char> temp;
    const HANDLE t = CreateTemp(path, &temp);
    if (!IsOpenHandle(t))
        return OpenErrorCode(GetLastError(), false);
    int rc;
    {
        Win32BookFile tf(t);
        rc = pbk::CreateBook(tf, F::kFormat);
    }
    CloseHandle(t);
    // The temporary file must be closed by now, and its name is given up by the move. If the move
    // fails, the old file at the target is still there.
    if (rc == pbk::kOk && !Move(temp.c_str(), LongForm(std::basic_string<typename F::Char>(path)).c_str()))
        rc = OpenErrorCode(GetLastError(), false);
    if (rc != pbk::kOk) {
        Delete(temp.c_str());
        return rc;
    }
    // The new book is opened like any other, so the caller gets a writable handle and a session
    // filled by a real read of the file.
    return OpenImpl<F>(h, path, false);
}

// Returns 1 with the next matching record, or 0 at the end or on failure. Matching starts at the
// cursor's position in the sorted order, and the keys are read afresh on each call, so the caller
// must pass the same keys throughout.
template <class F>
std::int32_t FindNextImpl(typename F::Handle* h, typename F::Pbe* pbe, PbSearchKeys keys, std::uint16_t* cursor,
                          std::int32_t* done)
{
    // done: 0 while records may follow, PB_FIND_END after the last, -(code) when the call failed (the
    // book could not be read: in use, read error, damaged; or a bad argument). Both ends return 0.
    auto finish = [done](std::int32_t d, std::int32_t result) {
        if (done)
            StoreAt<std::int32_t>(done, 0, d);
        return result;
    };
    // Negating the code keeps failures apart from the 0 of a found record. The cursor is not
    // changed, so the caller can repeat the call.
    auto fail = [&](int code) { return finish(-std::int32_t(code), 0); };
    if (!cursor || !pbe)
        return fail(pbk::kArgument);
    Session* s = nullptr;
    bool readOnly = false;
    const int resolved = Resolve<F>(h, &s, &readOnly);
    if (resolved != pbk::kOk)
        return fail(resolved);
    const std::uint16_t c = LoadAt<std::uint16_t>(cursor, 0);
    // One enumeration works on the state validated at its first call, as a database cursor does.
    if (c == PB_CURSOR_FIRST || !s->enumeration) {
        Win32BookFile bf(F::GetFile(h));
        std::shared_ptr<const Snapshot> snap;
        const int rc = s->engine->Read(bf, &snap);
        if (rc != pbk::kOk) {
            // An older enumeration must not live on after a failed restart, or the next call would
            // continue on outdated records.
            s->enumeration.reset();
            return fail(rc);
        }
        s->enumeration = snap;
    }
    const Snapshot& snap = *s->enumeration;
    // When the session was dropped in the middle of an enumeration, the state is read again above
    // and the search goes on at the same position, c, in the newly read order.
    const std::size_t start = c == PB_CURSOR_FIRST ? 0 : c;
    const pbk::SearchKeys k = pbk::MakeSearchKeys(ReadKeys<F>(keys), F::kFormat, &AnsiToWide);
    for (std::size_t i = start; i < snap.order.size(); ++i) {
        if (pbk::Matches(snap, snap.order[i], k)) {
            WritePbe<F>(pbe, snap.book.records[std::size_t(snap.order[i])]);
            // The cursor holds the position after the match. A match at index 4 stores 5, and the
            // next call starts looking there.
            StoreAt<std::uint16_t>(cursor, 0, std::uint16_t(i + 1));
            return finish(0, 1);
        }
    }
    // This must come before the reset below, because snap refers to the state that the reset may
    // free.
    StoreAt<std::uint16_t>(cursor, 0, std::uint16_t(snap.order.size()));
    // The enumeration is over: let go of its state, so that the next change need not copy it.
    s->enumeration.reset();
    return finish(PB_FIND_END, 0);
}

// Looks a record up by id, or by name and fax together when id is PB_ID_NONE. With a real id the
// two texts are not read, so they may be null.
template <class F>
int GetEntryImpl(typename F::Handle* h, typename F::Pbe* pbe, const typename F::Char* name, const typename F::Char* fax,
                 std::uint16_t id)
{
    Session* s = nullptr;
    bool readOnly = false;
    int rc = Resolve<F>(h, &s, &readOnly);
    if (rc != pbk::kOk)
        return rc;
    if (!pbe)
        return pbk::kArgument;
    Win32BookFile bf(F::GetFile(h));
    std::shared_ptr<const Snapshot> snap;
    rc = s->engine->Read(bf, &snap);
    if (rc != pbk::kOk)
        return rc;
    int index = -1;
    if (id != PB_ID_NONE) {
        auto it = snap->byId.find(id);
        if (it != snap->byId.end())
            index = it->second;
    } else {
        // A null name or fax reads as an empty text and takes part in the key as such.
        const Text n = ReadText<typename F::Char>(name, PB_NAME_CHARS - 1);
        const Text f = ReadText<typename F::Char>(fax, PB_FAX_CHARS - 1);
        const auto& byNameFax = snap->NameFaxIndex();
        // The key is built with the book's format and the ANSI conversion, so it must come from
        // NameFaxKey as the index expects; comparing the raw texts would not be equivalent.
        auto it = byNameFax.find(pbk::NameFaxKey(n, f, F::kFormat, &AnsiToWide));
        if (it != byNameFax.end())
            index = it->second;
    }
    if (index < 0)
        return pbk::kNotFound;
    WritePbe<F>(pbe, snap->book.records[std::size_t(index)]);
    return pbk::kOk;
}

// Runs one change of the book behind the handle.
template <class F>
int ChangeImpl(typename F::Handle* h, const std::function<int(Book&)>& change)
{
    Session* s = nullptr;
    bool readOnly = false;
    int rc = Resolve<F>(h, &s, &readOnly);
    if (rc != pbk::kOk)
        return rc;
    // Refused before the engine is called, so the change function does not run for a read-only
    // handle.
    if (readOnly)
        return pbk::kReadOnly;
    Win32BookFile bf(F::GetFile(h));
    return s->engine->Change(bf, change);
}

// Adds the caller's record and reports its new id in the first two bytes of that same record.
template <class F>
int AddEntryImpl(typename F::Handle* h, typename F::Pbe* pbe)
{
    if (!pbe)
        return pbk::kArgument;
    const Record rec = ReadPbe<F>(pbe);
    std::uint16_t newId = 0;
    const int rc = ChangeImpl<F>(h, [&](Book& b) { return pbk::AddRecord(b, rec, &AnsiToWide, &newId); });
    // The id is stored only when the whole change succeeded, so a failed call leaves the caller's
    // record as it was.
    if (rc == pbk::kOk)
        StoreAt<std::uint16_t>(pbe, 0, newId);
    return rc;
}

// The id parameter selects the record to change. The id inside the caller's record is not
// consulted, because ReadPbe does not read it.
template <class F>
int ModifyEntryImpl(typename F::Handle* h, std::uint16_t id, typename F::Pbe* pbe)
{
    if (!pbe)
        return pbk::kArgument;
    const Record rec = ReadPbe<F>(pbe);
    return ChangeImpl<F>(h, [&](Book& b) { return pbk::ModifyRecord(b, id, rec, &AnsiToWide); });
}

// A batch of changes committed at once (BeginChanges, CommitChanges, CancelChanges).
enum class BatchStep
{
    Begin,
    Commit,
    Cancel
};
// Batches do not nest: a second Begin returns kArgument, as do Commit and Cancel without an open
// batch. The batch belongs to the session, so it ends if the session is evicted.
template <class F>
int BatchImpl(typename F::Handle* h, BatchStep step)
{
    Session* s = nullptr;
    bool readOnly = false;
    int rc = Resolve<F>(h, &s, &readOnly);
    if (rc != pbk::kOk)
        return rc;
    Win32BookFile bf(F::GetFile(h));
    switch (step) {
    case BatchStep::Begin:
        // Only Begin tests for read-only, since the other two steps demand a batch that is already
        // open.
        if (readOnly)
            return pbk::kReadOnly;
        return s->engine->InBatch() ? pbk::kArgument : s->engine->BeginBatch(bf);
    case BatchStep::Commit:
        return s->engine->InBatch() ? s->engine->CommitBatch(bf) : pbk::kArgument;
    case BatchStep::Cancel:
        if (!s->engine->InBatch())
            return pbk::kArgument;
        s->engine->CancelBatch(bf);
        return pbk::kOk;
    }
    return pbk::kArgument;
}

// The generation of the newest commit of the book behind the handle, read from its header alone.
template <class F>
int GenerationImpl(typename F::Handle* h, std::uint64_t* generation)
{
    if (!generation)
        return pbk::kArgument;
    Session* s = nullptr;
    bool readOnly = false;
    const int rc = Resolve<F>(h, &s, &readOnly);
    if (rc != pbk::kOk)
        return rc;
    Win32BookFile bf(F::GetFile(h));
    std::uint64_t g = 0;
    // The value is read into a local first, so the caller's variable changes only on success and
    // may be unaligned.
    const int code = s->engine->Generation(bf, &g);
    if (code == pbk::kOk)
        StoreAt<std::uint64_t>(generation, 0, g);
    return code;
}

// Closes a book the store opened: what the store keeps for it (its session and cached book; a batch still
// open is cancelled) goes first, then its file. The handle record is left closed.
template <class F>
int CloseImpl(typename F::Handle* h)
{
    if (!h)
        return pbk::kArgument;
    // Only the file handle is required here. A record whose session was evicted, or whose book has
    // the other format, must still be closable.
    const HANDLE file = F::GetFile(h);
    if (!IsOpenHandle(file))
        return pbk::kArgument;
    const HandleState st = LoadAt<HandleState>(h, kStateOffset);
    if (st.magic == kStateMagic) {
        auto it = g_sessions.find(st.session);
        // The file is compared so that a stale number cannot remove the session of another book.
        if (it != g_sessions.end() && it->second.file == file) {
            // The batch is cancelled while the file is still open, because CancelBatch works
            // through it.
            if (it->second.engine->InBatch()) {
                Win32BookFile bf(file);
                it->second.engine->CancelBatch(bf);
            }
            g_sessions.erase(it);
        }
    }
    // Done before closing, so the record counts as closed even when CloseHandle fails. A second
    // close then returns kArgument, and Resolve rejects the record because its file is no longer
    // open.
    F::SetFile(h, INVALID_HANDLE_VALUE);
    return CloseHandle(file) ? pbk::kOk : pbk::kIo;
}

// Every entry point runs under the process lock, and no exception leaves the library.
template <class Fn>
int Guarded(Fn fn)
{
    // The lock is taken inside the try block because locking can throw as well. An exception, such
    // as one from a failed allocation, would otherwise cross the C interface into the caller.
    try {
        std::lock_guard<std::mutex> lock(g_mutex);
        return fn();
    } catch (...) {
        return pbk::kIo;
    }
}

}  // namespace

// ---- current format --------------------------------------------------------------------------------

PB_EXPORT std::int32_t PB_STORE_CALL WPbCreatePhonebook(PbeHandleCurrent* h, const wchar_t* path, std::int32_t* code)
{
    return Finish(code, Guarded([&] { return CreateImpl<CurrentFormat>(h, path); }));
}
PB_EXPORT std::int32_t PB_STORE_CALL WPbOpenPhonebook(PbeHandleCurrent* h, const wchar_t* path, std::int32_t readOnly,
                                                      std::int32_t* code)
{
    return Finish(code, Guarded([&] { return OpenImpl<CurrentFormat>(h, path, readOnly != 0); }));
}
// Nothing to release: WritePbe only writes into buffers that belong to the caller.
PB_EXPORT void PB_STORE_CALL WPbFreePBE(PbeHandleCurrent*, PbeCurrent*) {}
PB_EXPORT std::int32_t PB_STORE_CALL WPbFindFirstOrNext2(PbeHandleCurrent* h, PbeCurrent* pbe, PbSearchKeys keys,
                                                         std::uint16_t* cursor, std::int32_t* done)
{
    return Guarded([&] { return FindNextImpl<CurrentFormat>(h, pbe, keys, cursor, done); });
}
PB_EXPORT std::int32_t PB_STORE_CALL WPbFindFirstOrNext(PbeHandleCurrent* h, PbeCurrent* pbe, PbSearchKeys keys,
                                                        std::uint16_t* cursor)
{
    // Without a done pointer the caller cannot tell the end of the book from a failure, as both
    // return 0. WPbFindFirstOrNext2 reports the difference.
    return Guarded([&] { return FindNextImpl<CurrentFormat>(h, pbe, keys, cursor, nullptr); });
}
PB_EXPORT std::int32_t PB_STORE_CALL WPbAddEntry(PbeHandleCurrent* h, PbeCurrent* pbe, std::int32_t* code)
{
    return Finish(code, Guarded([&] { return AddEntryImpl<CurrentFormat>(h, pbe); }));
}
PB_EXPORT std::int32_t PB_STORE_CALL WPbGetEntry(PbeHandleCurrent* h, PbeCurrent* pbe, const wchar_t* name,
                                                 const wchar_t* fax, std::uint16_t id, std::int32_t* code)
{
    return Finish(code, Guarded([&] { return GetEntryImpl<CurrentFormat>(h, pbe, name, fax, id); }));
}
PB_EXPORT std::int32_t PB_STORE_CALL WPbAddToGroup(PbeHandleCurrent* h, std::uint16_t group, std::uint16_t entry,
                                                   std::int32_t* code)
{
    return Finish(code, Guarded([&] {
                      // Both ids are passed on unchecked; whether they name a group and an entry
                      // is decided by the engine inside the change, against the book's state at
                      // that moment.
                      return ChangeImpl<CurrentFormat>(h, [&](Book& b) { return pbk::AddMember(b, group, entry); });
                  }));
}
PB_EXPORT std::int32_t PB_STORE_CALL WPbModifyEntry(PbeHandleCurrent* h, std::uint16_t id, PbeCurrent* pbe,
                                                    std::int32_t* code)
{
    return Finish(code, Guarded([&] { return ModifyEntryImpl<CurrentFormat>(h, id, pbe); }));
}
PB_EXPORT std::int32_t PB_STORE_CALL WPbRemoveEntry(PbeHandleCurrent* h, std::uint16_t id, std::int32_t* code)
{
    return Finish(
        code, Guarded([&] { return ChangeImpl<CurrentFormat>(h, [&](Book& b) { return pbk::RemoveRecord(b, id); }); }));
}
PB_EXPORT std::int32_t PB_STORE_CALL WPbRemoveFromGroup(PbeHandleCurrent* h, std::uint16_t group, std::uint16_t entry,
                                                        std::int32_t* code)
{
    return Finish(code, Guarded([&] {
                      return ChangeImpl<CurrentFormat>(h, [&](Book& b) { return pbk::RemoveMember(b, group, entry); });
                  }));
}

PB_EXPORT std::int32_t PB_STORE_CALL WPbClosePhonebook(PbeHandleCurrent* h, std::int32_t* code)
{
    return Finish(code, Guarded([&] { return CloseImpl<CurrentFormat>(h); }));
}

PB_EXPORT std::int32_t PB_STORE_CALL WPbGetGeneration(PbeHandleCurrent* h, std::uint64_t* generation,
                                                      std::int32_t* code)
{
    return Finish(code, Guarded([&] { return GenerationImpl<CurrentFormat>(h, generation); }));
}

PB_EXPORT std::int32_t PB_STORE_CALL WPbCopyPhonebook(const wchar_t* source, const wchar_t* target, std::int32_t* code)
{
    // The last error is the caller's to read: Finish and the process lock must not change it.
    DWORD err = ERROR_SUCCESS;
    const int rc = Guarded([&] {
        const int r = CopyImpl(source, target);
        // Read while the process lock is still held, directly after the copy, since releasing the
        // lock may change the value.
        err = GetLastError();
        return r;
    });
    Finish(code, rc);
    // If an exception ended the copy, err is still ERROR_SUCCESS while rc is kIo, and the caller
    // sees ERROR_WRITE_FAULT instead of a failure with no reason.
    SetLastError(rc == pbk::kOk ? ERROR_SUCCESS : (err != ERROR_SUCCESS ? err : ERROR_WRITE_FAULT));
    return rc;
}

PB_EXPORT std::int32_t PB_STORE_CALL WPbRecoverPhonebook(const wchar_t* source, const wchar_t* target,
                                                         std::int32_t* records, std::int32_t* code)
{
    DWORD err = ERROR_SUCCESS;
    const int rc = Guarded([&] {
        // A null target makes this a trial run that writes no file. The last error is saved and
        // restored in the same way as for WPbCopyPhonebook.
        const int r = RecoverImpl(source, target, records);
        err = GetLastError();
        return r;
    });
    Finish(code, rc);
    SetLastError(rc == pbk::kOk ? ERROR_SUCCESS : (err != ERROR_SUCCESS ? err : ERROR_WRITE_FAULT));
    return rc;
}

PB_EXPORT std::int32_t PB_STORE_CALL WPbBeginChanges(PbeHandleCurrent* h, std::int32_t* code)
{
    return Finish(code, Guarded([&] { return BatchImpl<CurrentFormat>(h, BatchStep::Begin); }));
}
PB_EXPORT std::int32_t PB_STORE_CALL WPbCommitChanges(PbeHandleCurrent* h, std::int32_t* code)
{
    // If the session was evicted since WPbBeginChanges, its batch has already been cancelled and
    // this returns kArgument; the changes then have to be made again.
    return Finish(code, Guarded([&] { return BatchImpl<CurrentFormat>(h, BatchStep::Commit); }));
}
PB_EXPORT std::int32_t PB_STORE_CALL WPbCancelChanges(PbeHandleCurrent* h, std::int32_t* code)
{
    return Finish(code, Guarded([&] { return BatchImpl<CurrentFormat>(h, BatchStep::Cancel); }));
}

// ---- old format ------------------------------------------------------------------------------------

PB_EXPORT std::int32_t PB_STORE_CALL PbCreatePhonebook(PbeHandleOld* h, const char* path, std::int32_t* code)
{
    // The old-format functions differ from those above only in the traits type, so a change to one
    // of the templates affects both families.
    return Finish(code, Guarded([&] { return CreateImpl<OldFormat>(h, path); }));
}
PB_EXPORT std::int32_t PB_STORE_CALL PbOpenPhonebook(PbeHandleOld* h, const char* path, std::int32_t readOnly,
                                                     std::int32_t* code)
{
    return Finish(code, Guarded([&] { return OpenImpl<OldFormat>(h, path, readOnly != 0); }));
}
// Does nothing, for the same reason as WPbFreePBE.
PB_EXPORT void PB_STORE_CALL PbFreePBE(PbeHandleOld*, PbeOld*) {}
PB_EXPORT std::int32_t PB_STORE_CALL PbFindFirstOrNext2(PbeHandleOld* h, PbeOld* pbe, PbSearchKeys keys,
                                                        std::uint16_t* cursor, std::int32_t* done)
{
    return Guarded([&] { return FindNextImpl<OldFormat>(h, pbe, keys, cursor, done); });
}
PB_EXPORT std::int32_t PB_STORE_CALL PbFindFirstOrNext(PbeHandleOld* h, PbeOld* pbe, PbSearchKeys keys,
                                                       std::uint16_t* cursor)
{
    return Guarded([&] { return FindNextImpl<OldFormat>(h, pbe, keys, cursor, nullptr); });
}
PB_EXPORT std::int32_t PB_STORE_CALL PbAddEntry(PbeHandleOld* h, PbeOld* pbe, std::int32_t* code)
{
    return Finish(code, Guarded([&] { return AddEntryImpl<OldFormat>(h, pbe); }));
}
PB_EXPORT std::int32_t PB_STORE_CALL PbGetEntry(PbeHandleOld* h, PbeOld* pbe, const char* name, const char* fax,
                                                std::uint16_t id, std::int32_t* code)
{
    // The texts are bytes in the ANSI code page; GetEntryImpl hands the engine AnsiToWide to
    // convert them when it builds the key.
    return Finish(code, Guarded([&] { return GetEntryImpl<OldFormat>(h, pbe, name, fax, id); }));
}
PB_EXPORT std::int32_t PB_STORE_CALL PbAddToGroup(PbeHandleOld* h, std::uint16_t group, std::uint16_t entry,
                                                  std::int32_t* code)
{
    return Finish(code, Guarded([&] {
                      return ChangeImpl<OldFormat>(h, [&](Book& b) { return pbk::AddMember(b, group, entry); });
                  }));
}
PB_EXPORT std::int32_t PB_STORE_CALL PbModifyEntry(PbeHandleOld* h, std::uint16_t id, PbeOld* pbe, std::int32_t* code)
{
    return Finish(code, Guarded([&] { return ModifyEntryImpl<OldFormat>(h, id, pbe); }));
}
PB_EXPORT std::int32_t PB_STORE_CALL PbRemoveEntry(PbeHandleOld* h, std::uint16_t id, std::int32_t* code)
{
    return Finish(code,
                  Guarded([&] { return ChangeImpl<OldFormat>(h, [&](Book& b) { return pbk::RemoveRecord(b, id); }); }));
}
PB_EXPORT std::int32_t PB_STORE_CALL PbRemoveFromGroup(PbeHandleOld* h, std::uint16_t group, std::uint16_t entry,
                                                       std::int32_t* code)
{
    return Finish(code, Guarded([&] {
                      return ChangeImpl<OldFormat>(h, [&](Book& b) { return pbk::RemoveMember(b, group, entry); });
                  }));
}
PB_EXPORT std::int32_t PB_STORE_CALL PbClosePhonebook(PbeHandleOld* h, std::int32_t* code)
{
    // Every record filled by PbOpenPhonebook or PbCreatePhonebook needs this call to release its
    // file, since evicting a session does not close the handle.
    return Finish(code, Guarded([&] { return CloseImpl<OldFormat>(h); }));
}

PB_EXPORT std::int32_t PB_STORE_CALL PbGetGeneration(PbeHandleOld* h, std::uint64_t* generation, std::int32_t* code)
{
    return Finish(code, Guarded([&] { return GenerationImpl<OldFormat>(h, generation); }));
}

PB_EXPORT std::int32_t PB_STORE_CALL PbBeginChanges(PbeHandleOld* h, std::int32_t* code)
{
    return Finish(code, Guarded([&] { return BatchImpl<OldFormat>(h, BatchStep::Begin); }));
}
PB_EXPORT std::int32_t PB_STORE_CALL PbCommitChanges(PbeHandleOld* h, std::int32_t* code)
{
    return Finish(code, Guarded([&] { return BatchImpl<OldFormat>(h, BatchStep::Commit); }));
}
PB_EXPORT std::int32_t PB_STORE_CALL PbCancelChanges(PbeHandleOld* h, std::int32_t* code)
{
    return Finish(code, Guarded([&] { return BatchImpl<OldFormat>(h, BatchStep::Cancel); }));
}
