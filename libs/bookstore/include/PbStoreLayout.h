#pragma once
// Binary interface of the store library p2fpd02.dll, shared by the library and the editor's binding.
//
// Two formats, each with its own set of 11 entry points:
//   current format (.xpb): names WPb..., texts zero-terminated UTF-16 (wchar_t);
//   old format (.pb):      names Pb...,  texts zero-terminated bytes in the system's ANSI code page.
//
// Every record here is a plain layout whose offsets are fixed; the static_asserts below are the contract.
// All entry points use the platform's C calling convention (PB_STORE_CALL; on x64 there is only one).
// Every entry point returns its 32-bit code (0 success) and also writes it to the out-code argument
// when that pointer is not null; FindFirstOrNext(2) instead return non-zero when the PBE was filled.

#include <cstddef>
#include <cstdint>

#if defined(_WIN32)
#define PB_STORE_CALL __cdecl
#else
#define PB_STORE_CALL
#endif

static_assert(sizeof(wchar_t) == 2, "the store's wide texts are UTF-16 wchar_t (Windows)");

// ---------------------------------------------------------------------------------------------
// Sizes and limits
// ---------------------------------------------------------------------------------------------
enum : int
{
    PB_NAME_CHARS = 32,     // name field incl. terminator (31 usable)
    PB_FAX_CHARS = 47,      // fax number incl. terminator (46 usable)
    PB_EXTRA_CHARS = 60,    // every extra field incl. terminator (59 usable)
    PB_PHONE_CHARS = 47,    // extra field 3 uses only 47 of its 60 characters
    PB_FIELD_COUNT = 5,     // extra fields per PBE (the handle's field count)
    PB_MAX_RECORDS = 1000,  // entries and groups together in one book
    PB_MAX_MEMBERS = 1000,  // members of one group
    PB_KEY_CHARS = 32,      // search key block incl. terminator (31 usable)
};

// Extra field indices.
enum : int
{
    PB_EXTRA_ORGANISATION = 0,
    PB_EXTRA_RESERVED = 1,  // kept by the store as given; the editor leaves it alone
    PB_EXTRA_MAILBOX = 2,   // decimal text, at most 3 digits
    PB_EXTRA_PHONE = 3,
    PB_EXTRA_EMAIL = 4,
};

// PBE kind byte.
enum : std::uint8_t
{
    PB_KIND_ENTRY = 1,
    PB_KIND_GROUP = 2,
};

// Handle signatures after a successful open or create.
enum : std::uint16_t
{
    PB_SIGNATURE_CURRENT = 0x5347,
    PB_SIGNATURE_OLD = 0xBB1A,
};

// Value of FindFirstOrNext2's done flag after the last record (a failed call sets it to -code instead).
enum : std::int32_t
{
    PB_FIND_END = 1,
};

// Identifier values that never name a record.
enum : std::uint16_t
{
    PB_ID_NONE = 0xFFFF,       // "look up by name and fax" / "no identifier"
    PB_CURSOR_FIRST = 0xFFFF,  // cursor value that starts an enumeration
};

// Codes written to the out-code argument.
enum : std::int32_t
{
    PB_OK = 0,
    PB_E_ARGUMENT = 1,         // null/invalid argument, handle not open, field count other than 5
    PB_E_NOT_FOUND = 2,        // no such record (GetEntry, ModifyEntry, RemoveEntry, group calls)
    PB_E_OPEN = 3,             // file missing or cannot be opened/created
    PB_E_READ_ONLY = 4,        // write refused: read-only attribute, access, share mode, read-only open
    PB_E_NOT_A_BOOK = 5,       // empty, foreign or damaged file
    PB_E_NEWER_VERSION = 6,    // written by a newer version of the store
    PB_E_IO = 7,               // reading, writing or flushing failed (e.g. disk full); nothing changed
    PB_E_LOCK = 8,             // in use: another program held the book's lock past the bounded wait
                               // (about 2 s); nothing changed, the book stays open as it was opened
    PB_E_FULL = 16,            // book full (1000 records) or group full (1000 members)
    PB_E_DUPLICATE = 18,       // a group of that name, or an entry of that name and fax number, exists
    PB_E_NOT_AN_ENTRY = 20,    // AddToGroup: the member is not an entry
    PB_E_NOT_A_GROUP = 21,     // AddToGroup / RemoveFromGroup: the group is not a group
    PB_E_ALREADY_MEMBER = 22,  // AddToGroup: already a member
    PB_E_NOT_MEMBER = 23,      // RemoveFromGroup: not a member
};

// ---------------------------------------------------------------------------------------------
// PBE: one entry or group, owned by the caller
// ---------------------------------------------------------------------------------------------
struct PbeCurrent
{
    std::uint16_t id;             // 0
    std::uint16_t memberCount;    // 2
    std::uint8_t reserved4[2];    // 4
    std::uint8_t kind;            // 6: PB_KIND_ENTRY or PB_KIND_GROUP
    std::uint8_t reserved7;       // 7
    wchar_t name[PB_NAME_CHARS];  // 8
    wchar_t fax[PB_FAX_CHARS];    // 72
    std::uint8_t reserved166[2];  // 166
    wchar_t** extra;              // 168: N pointers to PB_EXTRA_CHARS-character fields
    std::uint16_t* members;       // 176: PB_MAX_MEMBERS identifiers
};

struct PbeOld
{
    std::uint16_t id;           // 0
    std::uint16_t memberCount;  // 2
    std::uint8_t reserved4[2];  // 4
    std::uint8_t kind;          // 6
    std::uint8_t reserved7;     // 7
    char name[PB_NAME_CHARS];   // 8
    char fax[PB_FAX_CHARS];     // 40
    std::uint8_t reserved87;    // 87
    char** extra;               // 88: N pointers to PB_EXTRA_CHARS-byte fields
    std::uint16_t* members;     // 96
};

static_assert(offsetof(PbeCurrent, id) == 0);
static_assert(offsetof(PbeCurrent, memberCount) == 2);
static_assert(offsetof(PbeCurrent, kind) == 6);
static_assert(offsetof(PbeCurrent, name) == 8);
static_assert(offsetof(PbeCurrent, fax) == 72);
static_assert(offsetof(PbeCurrent, extra) == 168);
static_assert(offsetof(PbeCurrent, members) == 176);
static_assert(sizeof(PbeCurrent) == 184);

static_assert(offsetof(PbeOld, id) == 0);
static_assert(offsetof(PbeOld, memberCount) == 2);
static_assert(offsetof(PbeOld, kind) == 6);
static_assert(offsetof(PbeOld, name) == 8);
static_assert(offsetof(PbeOld, fax) == 40);
static_assert(offsetof(PbeOld, extra) == 88);
static_assert(offsetof(PbeOld, members) == 96);
static_assert(sizeof(PbeOld) == 104);

// ---------------------------------------------------------------------------------------------
// PbeHandle: the handle record of an open book, embedded in the caller, filled by open/create.
// There is no close entry point: the caller closes the file handle itself (CloseHandle for the
// current format, _lclose for the old one) and sets it to -1. Bytes named storeN belong to the store.
// ---------------------------------------------------------------------------------------------
struct PbeHandleCurrent
{
    std::uint16_t signature;    // 0: PB_SIGNATURE_CURRENT after open/create
    std::uint8_t store2[2];     // 2
    std::uint16_t word4;        // 4: store's; zeroed by the caller on close
    std::uint16_t word6;        // 6: store's; zeroed by the caller before create
    std::uint16_t fieldCount;   // 8: extra-field count N (PB_FIELD_COUNT)
    std::uint8_t store10[302];  // 10
    void* file;                 // 312: Win32 HANDLE, (void*)-1 when closed
    std::uint16_t word320;      // 320: store's; zeroed before create
    std::uint8_t store322[6];   // 322
    std::uint64_t qword328;     // 328: store's; zeroed before create
    std::uint16_t word336;      // 336: store's; zeroed before create
    std::uint8_t store338[2];   // 338
    std::int32_t formatFlag;    // 340: non-zero when the open file is a current-format book
};

struct PbeHandleOld
{
    std::uint16_t signature;    // 0: PB_SIGNATURE_OLD after open/create
    std::uint8_t store2[2];     // 2
    std::uint16_t word4;        // 4: store's; zeroed by the caller on close
    std::uint8_t store6[2];     // 6
    std::uint16_t fieldCount;   // 8: extra-field count N (PB_FIELD_COUNT)
    std::uint8_t store10[150];  // 10
    std::int32_t file;          // 160: HFILE (from _lopen), -1 when closed
    std::uint8_t store164[16];  // 164
    std::int32_t formatFlag;    // 180: non-zero when the open file is a current-format book
};

static_assert(offsetof(PbeHandleCurrent, signature) == 0);
static_assert(offsetof(PbeHandleCurrent, word4) == 4);
static_assert(offsetof(PbeHandleCurrent, word6) == 6);
static_assert(offsetof(PbeHandleCurrent, fieldCount) == 8);
static_assert(offsetof(PbeHandleCurrent, file) == 312);
static_assert(offsetof(PbeHandleCurrent, word320) == 320);
static_assert(offsetof(PbeHandleCurrent, qword328) == 328);
static_assert(offsetof(PbeHandleCurrent, word336) == 336);
static_assert(offsetof(PbeHandleCurrent, formatFlag) == 340);
static_assert(sizeof(PbeHandleCurrent) == 344);

static_assert(offsetof(PbeHandleOld, signature) == 0);
static_assert(offsetof(PbeHandleOld, word4) == 4);
static_assert(offsetof(PbeHandleOld, fieldCount) == 8);
static_assert(offsetof(PbeHandleOld, file) == 160);
static_assert(offsetof(PbeHandleOld, formatFlag) == 180);
static_assert(sizeof(PbeHandleOld) == 184);

// ---------------------------------------------------------------------------------------------
// Search keys. The caller passes a pointer to the first element of an array of pointers to
// 16-byte control blocks; each block's first field points to a key block. The element whose
// control block has a null object pointer ends the list. A null array selects everything.
// ---------------------------------------------------------------------------------------------
struct PbKeyControlBlock
{
    void* object;                // 0: SearchKeyCurrent* / SearchKeyOld*, null = end marker
    std::int32_t refCount;       // 8
    std::uint8_t ownsObject;     // 12
    std::uint8_t reserved13[3];  // 13
};
static_assert(offsetof(PbKeyControlBlock, object) == 0);
static_assert(sizeof(PbKeyControlBlock) == 16);

struct SearchKeyCurrent
{
    wchar_t text[PB_KEY_CHARS];  // lower-case prefix pattern ending in '*'
};
struct SearchKeyOld
{
    char text[PB_KEY_CHARS];  // ANSI bytes
};
static_assert(sizeof(SearchKeyCurrent) == 64);
static_assert(sizeof(SearchKeyOld) == 32);

// The keys argument of FindFirstOrNext(2).
typedef PbKeyControlBlock* const* PbSearchKeys;

// ---------------------------------------------------------------------------------------------
// Entry points, slot order 0..10. Current format (wide).
// ---------------------------------------------------------------------------------------------
typedef std::int32_t(PB_STORE_CALL* WPbCreatePhonebookFn)(PbeHandleCurrent* handle, const wchar_t* path,
                                                          std::int32_t* code);
typedef std::int32_t(PB_STORE_CALL* WPbOpenPhonebookFn)(PbeHandleCurrent* handle, const wchar_t* path,
                                                        std::int32_t readOnly, std::int32_t* code);
// Kept for the table; the store allocates nothing for the caller, so it frees nothing.
typedef void(PB_STORE_CALL* WPbFreePBEFn)(PbeHandleCurrent* handle, PbeCurrent* pbe);
// FindFirstOrNext2 without the done flag (kept for the table).
typedef std::int32_t(PB_STORE_CALL* WPbFindFirstOrNextFn)(PbeHandleCurrent* handle, PbeCurrent* pbe, PbSearchKeys keys,
                                                          std::uint16_t* cursor);
// Returns non-zero when pbe holds the next selected record (*done is then 0). When it returns 0, *done
// tells why, and is never 0 (so a loop "until done != 0" always ends):
//   *done == PB_FIND_END (1): the enumeration is over, every selected record was delivered;
//   *done < 0:                the call failed and the enumeration is NOT complete; -*done is the code
//                             (PB_E_LOCK: in use past the bounded wait; PB_E_IO: a read failed;
//                             PB_E_NOT_A_BOOK: damaged; PB_E_ARGUMENT: bad handle, PBE or cursor).
//                             The cursor is left as it was; an enumeration may be started again.
// A caller that must not take an error for the end (conversion, export, copying) tests *done < 0.
// *cursor is PB_CURSOR_FIRST on the first call and is advanced by the store. The enumeration works on
// the state the book had at its first call; only that call (or one after the store dropped the state)
// reads the book and can fail.
typedef std::int32_t(PB_STORE_CALL* WPbFindFirstOrNext2Fn)(PbeHandleCurrent* handle, PbeCurrent* pbe, PbSearchKeys keys,
                                                           std::uint16_t* cursor, std::int32_t* done);
typedef std::int32_t(PB_STORE_CALL* WPbAddEntryFn)(PbeHandleCurrent* handle, PbeCurrent* pbe, std::int32_t* code);
// By identifier when id != PB_ID_NONE, else by name and fax number.
typedef std::int32_t(PB_STORE_CALL* WPbGetEntryFn)(PbeHandleCurrent* handle, PbeCurrent* pbe, const wchar_t* name,
                                                   const wchar_t* fax, std::uint16_t id, std::int32_t* code);
typedef std::int32_t(PB_STORE_CALL* WPbAddToGroupFn)(PbeHandleCurrent* handle, std::uint16_t groupId,
                                                     std::uint16_t entryId, std::int32_t* code);
typedef std::int32_t(PB_STORE_CALL* WPbModifyEntryFn)(PbeHandleCurrent* handle, std::uint16_t id, PbeCurrent* pbe,
                                                      std::int32_t* code);
typedef std::int32_t(PB_STORE_CALL* WPbRemoveEntryFn)(PbeHandleCurrent* handle, std::uint16_t id, std::int32_t* code);
typedef std::int32_t(PB_STORE_CALL* WPbRemoveFromGroupFn)(PbeHandleCurrent* handle, std::uint16_t groupId,
                                                          std::uint16_t entryId, std::int32_t* code);

// Old format (narrow): the same argument lists with PbeHandleOld, PbeOld and char texts.
typedef std::int32_t(PB_STORE_CALL* PbCreatePhonebookFn)(PbeHandleOld* handle, const char* path, std::int32_t* code);
typedef std::int32_t(PB_STORE_CALL* PbOpenPhonebookFn)(PbeHandleOld* handle, const char* path, std::int32_t readOnly,
                                                       std::int32_t* code);
typedef void(PB_STORE_CALL* PbFreePBEFn)(PbeHandleOld* handle, PbeOld* pbe);
typedef std::int32_t(PB_STORE_CALL* PbFindFirstOrNextFn)(PbeHandleOld* handle, PbeOld* pbe, PbSearchKeys keys,
                                                         std::uint16_t* cursor);
typedef std::int32_t(PB_STORE_CALL* PbFindFirstOrNext2Fn)(PbeHandleOld* handle, PbeOld* pbe, PbSearchKeys keys,
                                                          std::uint16_t* cursor, std::int32_t* done);
typedef std::int32_t(PB_STORE_CALL* PbAddEntryFn)(PbeHandleOld* handle, PbeOld* pbe, std::int32_t* code);
typedef std::int32_t(PB_STORE_CALL* PbGetEntryFn)(PbeHandleOld* handle, PbeOld* pbe, const char* name, const char* fax,
                                                  std::uint16_t id, std::int32_t* code);
typedef std::int32_t(PB_STORE_CALL* PbAddToGroupFn)(PbeHandleOld* handle, std::uint16_t groupId, std::uint16_t entryId,
                                                    std::int32_t* code);
typedef std::int32_t(PB_STORE_CALL* PbModifyEntryFn)(PbeHandleOld* handle, std::uint16_t id, PbeOld* pbe,
                                                     std::int32_t* code);
typedef std::int32_t(PB_STORE_CALL* PbRemoveEntryFn)(PbeHandleOld* handle, std::uint16_t id, std::int32_t* code);
typedef std::int32_t(PB_STORE_CALL* PbRemoveFromGroupFn)(PbeHandleOld* handle, std::uint16_t groupId,
                                                         std::uint16_t entryId, std::int32_t* code);

// Exported names in slot order, for resolving a table with GetProcAddress.
inline constexpr const char* kPbCurrentEntryNames[11] = {
    "WPbCreatePhonebook",  "WPbOpenPhonebook", "WPbFreePBE",         "WPbFindFirstOrNext",
    "WPbFindFirstOrNext2", "WPbAddEntry",      "WPbGetEntry",        "WPbAddToGroup",
    "WPbModifyEntry",      "WPbRemoveEntry",   "WPbRemoveFromGroup",
};
inline constexpr const char* kPbOldEntryNames[11] = {
    "PbCreatePhonebook", "PbOpenPhonebook", "PbFreePBE",     "PbFindFirstOrNext", "PbFindFirstOrNext2", "PbAddEntry",
    "PbGetEntry",        "PbAddToGroup",    "PbModifyEntry", "PbRemoveEntry",     "PbRemoveFromGroup",
};

// ---------------------------------------------------------------------------------------------
// Batches of changes (not in the table above; resolve them by name, they may be missing in an older
// library). BeginChanges takes the book's lock and keeps it: the changes that follow (AddEntry,
// ModifyEntry, RemoveEntry, AddToGroup, RemoveFromGroup) are checked and answered as usual but kept in
// memory, and reads (GetEntry, FindFirstOrNext2) see them; CommitChanges writes them all as one atomic
// commit and lets the lock go; CancelChanges drops them. Other programs wait for the lock meanwhile,
// so a batch should be short (one deletion, conversion or import). Codes: PB_E_ARGUMENT when a batch
// is already open (Begin) or none is (Commit, Cancel); PB_E_READ_ONLY on a read-only handle; a failed
// CommitChanges commits nothing and ends the batch.
// ---------------------------------------------------------------------------------------------
typedef std::int32_t(PB_STORE_CALL* WPbBatchFn)(PbeHandleCurrent* handle, std::int32_t* code);
typedef std::int32_t(PB_STORE_CALL* PbBatchFn)(PbeHandleOld* handle, std::int32_t* code);
inline constexpr const char* kPbCurrentBatchNames[3] = {"WPbBeginChanges", "WPbCommitChanges", "WPbCancelChanges"};
inline constexpr const char* kPbOldBatchNames[3] = {"PbBeginChanges", "PbCommitChanges", "PbCancelChanges"};

// ---------------------------------------------------------------------------------------------
// Save a copy (not in the table; resolve it by name, it may be missing in an older library).
// WPbCopyPhonebook(source, target, &code) writes a consistent copy of the book at source (either
// format; wide paths for both) as a new book at target, replacing a file there: the book is read under
// its lock, so never half way through another program's commit, and the copy is written in full under
// a temporary name beside target and moved over it (a failure leaves target as it was). The copy holds
// the same records and identifiers, in the sector layout. No handle is needed: close the book first
// or not (a batch open on it makes the copy wait and fail with PB_E_LOCK).
// Returns (and writes to *code) PB_OK; PB_E_ARGUMENT; PB_E_OPEN (source missing or not a disk file,
// target's folder missing); PB_E_READ_ONLY (target cannot be written); PB_E_NOT_A_BOOK;
// PB_E_NEWER_VERSION; PB_E_IO (e.g. disk full); PB_E_LOCK (in use past the bounded wait). On failure
// the thread's last error (GetLastError) is the system's reason, for FormatMessage:
// ERROR_LOCK_VIOLATION for PB_E_LOCK, ERROR_FILE_CORRUPT for PB_E_NOT_A_BOOK, ERROR_NOT_SUPPORTED for
// PB_E_NEWER_VERSION, else the error of the call that failed (e.g. ERROR_DISK_FULL).
// ---------------------------------------------------------------------------------------------
typedef std::int32_t(PB_STORE_CALL* WPbCopyPhonebookFn)(const wchar_t* source, const wchar_t* target,
                                                        std::int32_t* code);
inline constexpr const char* kPbCopyName = "WPbCopyPhonebook";

// ---------------------------------------------------------------------------------------------
// The book's generation (not in the table; resolve it by name, it may be missing in an older library).
// WPbGetGeneration(handle, &generation, &code) / PbGetGeneration for the old format write to *generation
// the generation of the book's newest commit: it grows by one with every commit of any program (a batch
// is one commit) and stays the same while nobody commits, whatever is read. A program that shows a book
// polls it to learn of another program's change without reading any record: the call reads only the
// book's header and its two commit slots (about 8 KiB), takes no lock and so never waits for one (a
// commit under way reads as the state before it). *generation is left as it was on failure.
// Returns (and writes to *code) PB_OK; PB_E_ARGUMENT (null generation, handle not open);
// PB_E_NOT_A_BOOK or PB_E_NEWER_VERSION (the file is no longer a book of the handle's format);
// PB_E_IO (reading failed).
// ---------------------------------------------------------------------------------------------
typedef std::int32_t(PB_STORE_CALL* WPbGetGenerationFn)(PbeHandleCurrent* handle, std::uint64_t* generation,
                                                        std::int32_t* code);
typedef std::int32_t(PB_STORE_CALL* PbGetGenerationFn)(PbeHandleOld* handle, std::uint64_t* generation,
                                                       std::int32_t* code);
inline constexpr const char* kPbCurrentGenerationName = "WPbGetGeneration";
inline constexpr const char* kPbOldGenerationName = "PbGetGeneration";
// Recovery of a damaged book (not in the table; resolve it by name, it may be missing in an older
// library). WPbRecoverPhonebook(source, target, &records, &code) reads the newest readable state of the
// file at source (one the store refuses to open: no sound commit slot, a damaged newer commit), renames
// the later record of every pair that breaks the duplicate rule (" (2)" ...), and writes it as a new book
// at target in the sector layout (under a temporary name beside it, then moved; never over a file that
// is there). source is only read. *records (optional) receives the number of records written. A null
// target only tries: the same answer, nothing written.
// Returns (and writes to *code) PB_OK; PB_E_ARGUMENT; PB_E_OPEN (source missing, target there already
// (ERROR_FILE_EXISTS) or not writable); PB_E_NOT_A_BOOK (nothing readable: ERROR_FILE_CORRUPT); PB_E_IO.
// ---------------------------------------------------------------------------------------------
typedef std::int32_t(PB_STORE_CALL* WPbRecoverPhonebookFn)(const wchar_t* source, const wchar_t* target,
                                                           std::int32_t* records, std::int32_t* code);
inline constexpr const char* kPbRecoverName = "WPbRecoverPhonebook";
