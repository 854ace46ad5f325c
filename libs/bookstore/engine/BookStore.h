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

// Writes a new, empty book of the format into an empty file and makes it durable.
int CreateBook(IBookFile& file, Format format);

// What kind of file this is, from its header alone (under a shared lock).
int ProbeBook(IBookFile& file, HeaderKind* kind);

// A report of everything found in a file, for the verify tool.
struct BookReport {
    HeaderKind kind = HeaderKind::NotABook;
    Slot slots[2];
    bool slotDataSound[2] = {false, false};
    std::string slotProblem[2];
    int usedSlot = -1;                       // the newest commit when it is sound, else -1 (book refused)
    bool newestDamaged = false;              // the newest commit is damaged but the one before is sound
};
BookReport InspectBook(IBookFile& file);

// The cache and commit logic of one open book. Not thread-safe: one caller at a time.
class BookSession {
public:
    BookSession(Format format, AnsiToWideFn ansiToWide);

    Format GetFormat() const { return m_format; }

    // The newest committed state. Takes the shared lock for the call.
    int Read(IBookFile& file, std::shared_ptr<const Snapshot>* out);

    // Applies change to the newest state and commits it; nothing is written unless change returns kOk.
    // The cached state is changed in place when no one else holds it (a failed call forgets it, so
    // the next call reads the book again), else a copy is. Takes the exclusive lock for the call.
    // *after (optional) is the committed state.
    int Change(IBookFile& file, const std::function<int(Book&)>& change,
               std::shared_ptr<const Snapshot>* after = nullptr);

    // Forgets the cached state.
    void Forget() { m_cached.reset(); }

private:
    int LoadLocked(IBookFile& file, std::shared_ptr<const Snapshot>* out, std::uint64_t* highestGeneration);

    Format m_format;
    AnsiToWideFn m_ansiToWide;
    std::shared_ptr<Snapshot> m_cached;
};

} // namespace pbk
