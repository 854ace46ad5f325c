#pragma once
// Reading and changing a book file safely: every change is committed atomically (a new copy of the
// records in the unused area, made durable, then a checksummed slot header that names it), every call
// holds the file's inter-process lock, and the cached state is checked against the file each time.
#include <functional>
#include <memory>
#include <string>

#include "Book.h"
#include "BookCodec.h"
#include "BookFile.h"

namespace pbk {

// Writes a new book holding `book` (its format's) into an empty file in one commit and makes it
// durable. Books are created in the newest layout; layout exists for tests of older books.
int CreateBook(IBookFile& file, const Book& book, const Layout& layout = kNewLayout);
// Writes a new, empty book of the format.
int CreateBook(IBookFile& file, Format format);

// What kind of file this is, from its header alone (under a shared lock); *layout (optional) receives
// the layout of a book of either format.
int ProbeBook(IBookFile& file, HeaderKind* kind, const Layout** layout = nullptr);

// Writes the newest committed state of the book in `from` (of the format, read under its shared lock
// and checked as every read is) as a new book of the layout into the empty file `to`, in one commit,
// made durable. The copy holds the same records with the same identifiers.
int CopyBook(IBookFile& from, IBookFile& to, Format format, AnsiToWideFn ansiToWide, const Layout& layout = kNewLayout);

// A report of everything found in a file, for the verify and recover tools.
struct CommitReport
{
    Slot slot;               // as stored; decoded leniently when the slot is damaged
    bool present = false;    // the slot's bytes are not all zero (a never used slot is all zero)
    bool slotSound = false;  // the slot's magic, checksum and fields hold
    bool readable = false;   // the records and log it names read back and keep the rules of records
    bool dataSound = false;  // readable, and no two records break the duplicate rule
    std::string problem;     // why not, when not
    Book book;               // the state it names, when readable
};
struct BookReport
{
    HeaderKind kind = HeaderKind::NotABook;
    const Layout* layout = nullptr;
    bool headerFromCopy = false;  // the header was damaged and its copy was read
    CommitReport commits[2];
    int usedSlot = -1;      // what the store reads (the newest sound slot), or -1: refused
    int damagedNewer = -1;  // a damaged slot that may be newer than usedSlot, or -1
    int best = -1;          // the newest readable commit, or -1 (for recovery)
};
BookReport InspectBook(IBookFile& file, AnsiToWideFn ansiToWide);

// Recovery of a damaged file: the newest readable state of `file` (InspectBook's best commit, *report its
// report when given), with the later record of every pair that breaks the duplicate rule renamed (" (2)",
// " (3)" ...; renamed, when given, is told each record before and after with the reason), into *book, ready
// for CreateBook into a new file. kOk; kNotABook when the file is no book of either format or holds no
// readable commit; the read's error otherwise. The file is only read.
using RenamedFn = std::function<void(const Record& before, const Record& after, const std::string& why)>;
int RecoverableState(IBookFile& file, AnsiToWideFn ansiToWide, Book* book, BookReport* report = nullptr,
                     const RenamedFn& renamed = {});

// The cache and commit logic of one open book. Not thread-safe: one caller at a time.
class BookSession
{
public:
    BookSession(Format format, AnsiToWideFn ansiToWide);
    ~BookSession();

    Format GetFormat() const { return m_format; }

    // The newest committed state (during a batch: the batch's state). Takes the shared lock for the call.
    int Read(IBookFile& file, std::shared_ptr<const Snapshot>* out);

    // Applies change to the newest state and commits it; nothing is written unless change returns kOk.
    // The cached state is changed in place when no one else holds it (a failed call forgets it, so
    // the next call reads the book again), else a copy is. Takes the exclusive lock for the call.
    // *after (optional) is the committed state. During a batch the change is applied to the batch's
    // state and nothing is written; it must then leave the book unchanged when it fails (as every
    // operation of Book.h does).
    int Change(IBookFile& file, const std::function<int(Book&)>& change,
               std::shared_ptr<const Snapshot>* after = nullptr);

    // A batch: BeginBatch takes the exclusive lock and keeps it; the changes that follow are applied
    // in memory only; CommitBatch writes them all as one commit (atomic like any other) and lets the
    // lock go; CancelBatch drops them. A failed CommitBatch commits nothing and ends the batch.
    int BeginBatch(IBookFile& file);
    int CommitBatch(IBookFile& file);
    void CancelBatch(IBookFile& file);
    bool InBatch() const { return m_batch != nullptr; }

    // The generation of the book's newest commit (the sound slot with the highest generation): it grows
    // with every commit of any program and stays the same while nothing is committed, so a caller that
    // polls it learns of another program's change without reading any record. Reads only the header
    // and the two slots, without the lock: a slot is written after the records it names are durable,
    // and a read in the middle of a commit sees the slot before it or a torn one that fails its
    // checksum. During this session's batch it is the generation before the batch. kNotABook (or
    // kNewerVersion) when the file is no longer a book of this session's format, kIo when unreadable.
    int Generation(IBookFile& file, std::uint64_t* generation);

    // Forgets the cached state.
    void Forget() { m_cached.reset(); }

private:
    int LoadLocked(IBookFile& file, std::shared_ptr<const Snapshot>* out, std::uint64_t* highestGeneration);
    int ChangeLocked(IBookFile& file, const std::function<int(Book&)>& change, std::shared_ptr<const Snapshot>* after);

    Format m_format;
    AnsiToWideFn m_ansiToWide;
    const Layout* m_layout = &kNewLayout;  // of the book last read
    std::shared_ptr<Snapshot> m_cached;
    std::shared_ptr<Snapshot> m_batch;
};

}  // namespace pbk
