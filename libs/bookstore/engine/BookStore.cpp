#include "BookStore.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace pbk {
namespace {

bool ReadExact(IBookFile& file, std::uint64_t offset, void* buffer, std::size_t len)
{
    std::size_t got = 0;
    return len == 0 || (file.Read(offset, buffer, len, &got) && got == len);
}

struct HeaderRead
{
    int code = kOk;
    HeaderKind kind = HeaderKind::NotABook;
    const Layout* layout = nullptr;
    bool fromCopy = false;
    Slot slots[2];
    std::uint8_t slotBytes[2][kSlotSize] = {};
    bool slotUnreadable[2] = {false, false};  // reading the slot failed; it counts as unsound
};

// Reads the header (or, when it is damaged, its copy) and both slots: one read of the file's first
// 8 KiB and a slot covers them in either layout (a read costs more than its bytes, most of all on Wine).
// When that read fails, each part is read on its own, so that one unreadable block hides nothing else.
HeaderRead ReadHeader(IBookFile& file)
{
    HeaderRead h;
    std::uint8_t head[kLayout2.slotOffset[1] + kSlotSize];
    std::size_t got = 0;
    const bool joint = file.Read(0, head, sizeof head, &got);
    bool headerRead = joint;
    if (!joint) {
        // The header, and in the packed layout both slots, lie in the first 256 bytes.
        got = 0;
        headerRead = file.Read(0, head, kLayout1.dataStart, &got);
        if (!headerRead)
            got = 0;
    }
    h.kind = headerRead ? ClassifyHeader(head, got, &h.layout) : HeaderKind::NotABook;
    if (h.kind == HeaderKind::NotABook) {
        std::uint8_t copy[kHeaderBytes];
        const Layout* layout = nullptr;
        if (ReadExact(file, kLayout2.headerCopy, copy, sizeof copy)) {
            const HeaderKind kind = ClassifyHeader(copy, sizeof copy, &layout);
            if ((kind == HeaderKind::Current || kind == HeaderKind::Old) && layout->headerCopy != 0) {
                h.kind = kind;
                h.layout = layout;
                h.fromCopy = true;
            } else if (kind == HeaderKind::Newer) {
                h.kind = kind;
            }
        }
    }
    if (h.kind == HeaderKind::NotABook && !headerRead)
        h.code = kIo;  // neither the header nor a sound copy could be read
    else if (h.kind == HeaderKind::NotABook && ClaimsNewerVersion(head, got))
        h.kind = HeaderKind::Newer;  // damaged, or of a newer version whose header this one cannot check
    if (h.kind != HeaderKind::Current && h.kind != HeaderKind::Old)
        return h;
    for (int i = 0; i < 2; ++i) {
        // A file too short for a slot leaves it zero: no commit.
        const std::size_t at = h.layout->slotOffset[i];
        if (at + kSlotSize <= got || (joint && at < got)) {
            std::memcpy(h.slotBytes[i], head + at, std::min<std::size_t>(kSlotSize, got - at));
        } else if (!joint) {
            std::size_t n = 0;
            if (!file.Read(at, h.slotBytes[i], kSlotSize, &n)) {
                std::memset(h.slotBytes[i], 0, kSlotSize);
                h.slotUnreadable[i] = true;
            }
        }
        h.slots[i] = DecodeSlot(h.slotBytes[i], *h.layout);
    }
    return h;
}

// Reads and decodes the records a slot names and applies its log; false (and why) when they are
// missing, fail a checksum or break a rule.
bool ReadSlotData(IBookFile& file, const Layout& layout, const Slot& slot, Format format, Book* book, std::string* why)
{
    if (slot.dataLength > kMaxPayload || slot.logLength > kMaxPayload || slot.dataOffset > (std::uint64_t(1) << 40)) {
        *why = "its records lie beyond the end of the file";
        return false;
    }
    const std::uint64_t logStart = LogStart(layout, slot.dataOffset, slot.dataLength);
    const std::uint64_t total = slot.logLength == 0 ? slot.dataLength : logStart - slot.dataOffset + slot.logLength;
    std::uint64_t size = 0;
    if (!file.Size(&size) || size < slot.dataOffset || size - slot.dataOffset < total) {
        *why = "its records lie beyond the end of the file";
        return false;
    }
    std::vector<std::uint8_t> data(static_cast<std::size_t>(total));
    if (!ReadExact(file, slot.dataOffset, data.data(), data.size())) {
        *why = "its records lie beyond the end of the file";
        return false;
    }
    const std::uint8_t* log =
        slot.logLength == 0 ? data.data() + data.size() : data.data() + (logStart - slot.dataOffset);
    if (Crc32(data.data(), slot.dataLength) != slot.dataCrc) {
        *why = "its records do not match their checksum";
        return false;
    }
    if (Crc32(log, slot.logLength) != slot.logCrc) {
        *why = "its logged changes do not match their checksum";
        return false;
    }
    return DecodePayload(data.data(), slot.dataLength, format, book, why) &&
           ApplyLog(book, log, slot.logLength, layout.sector, why);
}

bool IsCommitOf(const Snapshot& snap, int slotIndex, const Slot& s)
{
    return snap.slot == slotIndex && snap.generation == s.generation && snap.dataOffset == s.dataOffset &&
           snap.dataLength == s.dataLength && snap.dataCrc == s.dataCrc && snap.logLength == s.logLength &&
           snap.logCrc == s.logCrc;
}

void Describe(Snapshot& snap, const Slot& s, int slotIndex)
{
    snap.generation = s.generation;
    snap.dataOffset = s.dataOffset;
    snap.dataLength = s.dataLength;
    snap.dataCrc = s.dataCrc;
    snap.logLength = s.logLength;
    snap.logCrc = s.logCrc;
    snap.slot = slotIndex;
}

// Slot indices with a sound header, newest first.
std::vector<int> Candidates(const Slot slots[2])
{
    std::vector<int> c;
    for (int i = 0; i < 2; ++i) {
        if (slots[i].valid)
            c.push_back(i);
    }
    std::sort(c.begin(), c.end(), [slots](int a, int b) { return slots[a].generation > slots[b].generation; });
    return c;
}

// The duplicate rule as a reader checks it. Old-format texts compare through the reader's ANSI code
// page, under which two names written apart under another code page may be case variants: so an
// old-format book is not judged by it when read (every change still keeps it for the records it
// writes, under the writer's code page). Current-format texts compare alike for every reader.
bool DuplicateRuleHolds(const Book& book, AnsiToWideFn ansiToWide, std::string* why)
{
    return book.format == Format::Old || CheckDuplicates(book, ansiToWide, why);
}

HeaderKind KindOf(Format format)
{
    return format == Format::Current ? HeaderKind::Current : HeaderKind::Old;
}

}  // namespace

int CreateBook(IBookFile& file, const Book& book, const Layout& layout)
{
    const std::vector<std::uint8_t> payload = EncodePayload(book);
    if (payload.size() > kMaxPayload)
        return kFull;
    const std::vector<std::uint8_t> header = MakeHeader(book.format, layout);
    std::vector<std::uint8_t> image(layout.dataStart, 0);
    std::copy(header.begin(), header.end(), image.begin());
    if (layout.headerCopy != 0)
        std::copy(header.begin(), header.end(), image.begin() + layout.headerCopy);
    Slot slot;
    slot.valid = true;
    slot.generation = 1;
    slot.dataOffset = layout.dataStart;
    slot.dataLength = std::uint32_t(payload.size());
    slot.dataCrc = Crc32(payload.data(), payload.size());
    slot.recordCount = std::uint32_t(book.records.size());
    // Up to a block boundary, so that the first change can be logged in blocks of its own.
    const std::vector<std::uint8_t> list =
        BlockAlignedList(payload, layout.sector, book.nextId, &slot.logLength, &slot.logCrc);
    EncodeSlot(slot, &image[layout.slotOffset[0]]);
    image.insert(image.end(), list.begin(), list.end());
    if (!file.Truncate(0) || !file.Write(0, image.data(), image.size()) || !file.Flush())
        return kIo;
    return kOk;
}

int CreateBook(IBookFile& file, Format format)
{
    Book empty;
    empty.format = format;
    return CreateBook(file, empty);
}

int ProbeBook(IBookFile& file, HeaderKind* kind, const Layout** layout)
{
    BookLock lock(file, false);
    if (!lock.Locked())
        return lock.Code();
    HeaderRead h = ReadHeader(file);
    *kind = h.kind;
    if (layout)
        *layout = h.layout;
    return h.code;
}

int CopyBook(IBookFile& from, IBookFile& to, Format format, AnsiToWideFn ansiToWide, const Layout& layout)
{
    BookSession session(format, ansiToWide);
    std::shared_ptr<const Snapshot> snap;
    const int rc = session.Read(from, &snap);
    if (rc != kOk)
        return rc;
    return CreateBook(to, snap->book, layout);
}

BookReport InspectBook(IBookFile& file, AnsiToWideFn ansiToWide)
{
    BookReport r;
    BookLock lock(file, false);
    HeaderRead h = ReadHeader(file);
    r.kind = h.kind;
    r.layout = h.layout;
    r.headerFromCopy = h.fromCopy;
    if (h.code != kOk || (h.kind != HeaderKind::Current && h.kind != HeaderKind::Old))
        return r;
    const Format format = h.kind == HeaderKind::Current ? Format::Current : Format::Old;
    for (int i = 0; i < 2; ++i) {
        CommitReport& c = r.commits[i];
        c.present =
            std::any_of(std::begin(h.slotBytes[i]), std::end(h.slotBytes[i]), [](std::uint8_t b) { return b != 0; });
        c.slotSound = h.slots[i].valid;
        c.slot = c.slotSound ? h.slots[i] : DecodeSlot(h.slotBytes[i], *h.layout, true);
        if (h.slotUnreadable[i]) {
            c.present = true;
            c.problem = "its commit slot cannot be read";
            continue;
        }
        if (!c.present) {
            c.problem = "never used";
            continue;
        }
        if (!c.slotSound)
            c.problem = "its commit slot is damaged";
        std::string why;
        c.readable = ReadSlotData(file, *h.layout, c.slot, format, &c.book, &why);
        c.dataSound = c.readable && DuplicateRuleHolds(c.book, ansiToWide, &why);
        if (c.slotSound && !c.dataSound)
            c.problem = why;
        if (!c.readable)
            c.book = Book();
    }
    const std::vector<int> c = Candidates(h.slots);
    if (!c.empty() && r.commits[c[0]].dataSound)
        r.usedSlot = c[0];
    for (int i = 0; i < 2; ++i) {
        const CommitReport& d = r.commits[i];
        if (i == r.usedSlot || !d.present || d.slotSound)
            continue;
        // A damaged slot counts as newer unless its generation, as far as it can be read, is older
        // (a slot torn before its generation was written is the commit before and lost nothing).
        const bool older =
            r.usedSlot >= 0 && !h.slotUnreadable[i] && d.slot.generation < r.commits[r.usedSlot].slot.generation;
        if (!older)
            r.damagedNewer = i;
    }
    for (int i = 0; i < 2; ++i) {
        if (r.commits[i].readable && (r.best < 0 || r.commits[i].slot.generation > r.commits[r.best].slot.generation))
            r.best = i;
    }
    return r;
}

BookSession::BookSession(Format format, AnsiToWideFn ansiToWide) : m_format(format), m_ansiToWide(ansiToWide) {}

BookSession::~BookSession() = default;

int BookSession::LoadLocked(IBookFile& file, std::shared_ptr<const Snapshot>* out, std::uint64_t* highestGeneration)
{
    HeaderRead h = ReadHeader(file);
    if (h.code != kOk) {
        m_cached.reset();
        return h.code;
    }
    if (h.kind != KindOf(m_format)) {
        m_cached.reset();
        return h.kind == HeaderKind::Newer ? kNewerVersion : kNotABook;
    }
    m_layout = h.layout;
    *highestGeneration =
        std::max(h.slots[0].valid ? h.slots[0].generation : 0, h.slots[1].valid ? h.slots[1].generation : 0);
    // Only the newest commit counts: a commit is written in full and made durable before its slot
    // names it, so a newest commit whose records are unreadable means the file was damaged
    // afterwards, and the book is refused rather than shown in an older state.
    const std::vector<int> candidates = Candidates(h.slots);
    if (!candidates.empty()) {
        const int i = candidates.front();
        const Slot& s = h.slots[i];
        if (m_cached && IsCommitOf(*m_cached, i, s)) {
            *out = m_cached;
            return kOk;
        }
        auto snap = std::make_shared<Snapshot>();
        std::string why;
        if (!ReadSlotData(file, *h.layout, s, m_format, &snap->book, &why) ||
            !DuplicateRuleHolds(snap->book, m_ansiToWide, &why)) {
            m_cached.reset();
            return kNotABook;
        }
        Describe(*snap, s, i);
        IndexSnapshot(*snap, m_ansiToWide);
        snap->encoded = EncodeRecords(snap->book);
        m_cached = snap;
        *out = m_cached;
        return kOk;
    }
    m_cached.reset();
    return kNotABook;
}

int BookSession::Read(IBookFile& file, std::shared_ptr<const Snapshot>* out)
{
    if (m_batch) {
        *out = m_batch;
        return kOk;
    }
    // The cached state is still the book's when the newest sound slot names it. Checking that needs
    // no lock: a slot is written only after the records it names are durable, and one read in the
    // middle of a commit sees the slot before it (a consistent, just committed-before state) or a
    // torn slot that fails its checksum.
    if (m_cached) {
        HeaderRead h = ReadHeader(file);
        const std::vector<int> c = Candidates(h.slots);
        if (h.code == kOk && h.kind == KindOf(m_format) && !c.empty()) {
            const Slot& s = h.slots[c.front()];
            if (IsCommitOf(*m_cached, c.front(), s)) {
                *out = m_cached;
                return kOk;
            }
        }
    }
    BookLock lock(file, false);
    if (!lock.Locked())
        return lock.Code();
    std::uint64_t highest = 0;
    return LoadLocked(file, out, &highest);
}

int BookSession::Generation(IBookFile& file, std::uint64_t* generation)
{
    if (!generation)
        return kArgument;
    const HeaderRead h = ReadHeader(file);
    if (h.code != kOk)
        return h.code;
    if (h.kind != KindOf(m_format))
        return h.kind == HeaderKind::Newer ? kNewerVersion : kNotABook;
    const std::vector<int> c = Candidates(h.slots);
    if (c.empty())
        return kNotABook;
    *generation = h.slots[c.front()].generation;
    return kOk;
}

int BookSession::Change(IBookFile& file, const std::function<int(Book&)>& change,
                        std::shared_ptr<const Snapshot>* after)
{
    if (m_batch) {
        // Applied to the batch's state; a state that someone holds (an enumeration) is left as it was.
        if (m_batch.use_count() > 1) {
            auto copy = std::make_shared<Snapshot>();
            copy->book = m_batch->book;
            m_batch = std::move(copy);
        }
        const int rc = change(m_batch->book);
        if (rc != kOk)
            return rc;
        IndexSnapshot(*m_batch, m_ansiToWide);
        m_batch->ForgetLookups();
        if (after)
            *after = m_batch;
        return kOk;
    }
    BookLock lock(file, true);
    if (!lock.Locked())
        return lock.Code();
    return ChangeLocked(file, change, after);
}

int BookSession::BeginBatch(IBookFile& file)
{
    if (m_batch)
        return kArgument;
    const int lockCode = file.Lock(true);
    if (lockCode != kOk)
        return lockCode;
    std::shared_ptr<const Snapshot> current;
    std::uint64_t highest = 0;
    const int rc = LoadLocked(file, &current, &highest);
    if (rc != kOk) {
        file.Unlock();
        return rc;
    }
    m_batch = std::make_shared<Snapshot>();
    m_batch->book = current->book;
    IndexSnapshot(*m_batch, m_ansiToWide);
    return kOk;
}

int BookSession::CommitBatch(IBookFile& file)
{
    if (!m_batch)
        return kArgument;
    std::shared_ptr<Snapshot> batch = std::move(m_batch);
    m_batch.reset();
    // The lock was held since BeginBatch: no one else has committed, so the batch's state is the
    // book's state with the batch's changes.
    const int rc = ChangeLocked(
        file,
        [&](Book& b) {
            b = batch.use_count() == 1 ? std::move(batch->book) : batch->book;
            return int(kOk);
        },
        nullptr);
    file.Unlock();
    return rc;
}

void BookSession::CancelBatch(IBookFile& file)
{
    if (!m_batch)
        return;
    m_batch.reset();
    file.Unlock();
}

int BookSession::ChangeLocked(IBookFile& file, const std::function<int(Book&)>& change,
                              std::shared_ptr<const Snapshot>* after)
{
    std::shared_ptr<const Snapshot> current;
    std::uint64_t highest = 0;
    int rc = LoadLocked(file, &current, &highest);
    if (rc != kOk)
        return rc;
    // A generation is never written past the largest a reader accepts (nor wraps round to 0).
    if (highest >= kMaxGeneration)
        return kIo;
    const Layout& layout = *m_layout;
    // The commit in use, as the new slot must leave it untouched.
    const std::uint64_t inUseStart = current->dataOffset;
    const std::uint64_t inUseLogStart = LogStart(layout, current->dataOffset, current->dataLength);
    const std::uint64_t inUseEnd = inUseLogStart + current->logLength;
    const std::uint32_t inUseDataLength = current->dataLength, inUseDataCrc = current->dataCrc;
    const std::uint32_t inUseLogLength = current->logLength, inUseLogCrc = current->logCrc;
    const int inUseSlot = current->slot;
    current.reset();

    // Change the cached state itself when no one else holds it (an enumeration or a caller may keep
    // a state; theirs must not change under them), else a copy. A change in place that does not
    // commit leaves the cache dropped, so the next call reads the book again.
    std::shared_ptr<Snapshot> work = m_cached;
    const bool inPlace = m_cached.use_count() == 2;  // m_cached and work
    struct DropUnlessCommitted
    {
        std::shared_ptr<Snapshot>* cache;
        bool committed = false;
        ~DropUnlessCommitted()
        {
            if (cache && !committed)
                cache->reset();
        }
    } guard{inPlace ? &m_cached : nullptr};
    if (!inPlace) {
        auto copy = std::make_shared<Snapshot>();
        copy->book = work->book;
        copy->encoded = work->encoded;
        work = std::move(copy);
    }
    Book& changed = work->book;
    rc = change(changed);
    if (rc != kOk)
        return rc;
    // A small change is appended to the log of the records in use (it touches nothing a slot names);
    // otherwise, or once the log has grown to half the records, the records are written anew.
    std::vector<std::uint8_t> bytes;
    EncodedRecords encoded;
    ChangeShape shape;
    const std::size_t countBefore = work->encoded.Count();
    // In the sector layout a change is logged only where the log in use ends on a block boundary (as
    // every log this version writes does): its write then starts in a block of its own.
    const bool blockFree = layout.sector == 1 || inUseEnd % kBlock == 0;
    const bool logged = blockFree && EncodeChange(work->encoded, changed, &bytes, &encoded, &shape);
    if (logged) {
        PadLogEntry(&bytes, layout.sector);
        PadLogToBlock(&bytes, inUseEnd, layout.sector, changed.nextId);
    } else {
        encoded = EncodeRecords(changed);
    }
    Slot slot;
    slot.valid = true;
    slot.generation = highest + 1;
    slot.recordCount = std::uint32_t(changed.records.size());
    std::uint64_t offset = 0;
    if (logged && std::uint64_t(inUseLogLength) + bytes.size() <= inUseDataLength / 2 + 16384) {
        // Right after the log in use; in the sector layout that is a block of its own.
        offset = inUseEnd;
        slot.dataOffset = inUseStart;
        slot.dataLength = inUseDataLength;
        slot.dataCrc = inUseDataCrc;
        slot.logLength = inUseLogLength + std::uint32_t(bytes.size());
        slot.logCrc = Crc32(bytes.data(), bytes.size(), inUseLogCrc);
    } else {
        const std::vector<std::uint8_t> payload = PayloadOf(changed.nextId, encoded);
        if (payload.size() > kMaxPayload)
            return kFull;
        bytes = BlockAlignedList(payload, layout.sector, changed.nextId, &slot.logLength, &slot.logCrc);
        // The new copy goes where it cannot touch the copy in use and its log: at the front of the
        // data area when it fits before them, else behind them, far enough from the front that the
        // next copy (a little larger, as a book grows) fits at the front again. So the two copies
        // take turns and the file stays about twice the size of the records. Copies start on 4 KiB
        // and (in the sector layout) run to a block boundary, so no 4 KiB block holds bytes of both.
        const std::uint64_t need = bytes.size();
        offset = layout.dataStart;
        if (offset + need > inUseStart)
            offset = (std::max(inUseEnd, layout.dataStart + need + need / 4 + 4096) + 4095) & ~std::uint64_t(4095);
        slot.dataOffset = offset;
        slot.dataLength = std::uint32_t(payload.size());
        slot.dataCrc = Crc32(payload.data(), payload.size());
    }

    // The file grows ahead of need and shrinks only when far too large: a flush that must also record
    // a new file size costs many times one that does not.
    std::uint64_t size = 0;
    if (!file.Size(&size))
        return kIo;
    const std::uint64_t end = offset + bytes.size();
    if (end > size) {
        const std::uint64_t grown = (end + end / 4 + 65535) & ~std::uint64_t(65535);
        if (!file.Truncate(grown))
            return kIo;  // nothing the slot in use names lies beyond the old end: nothing changed
    }

    std::uint8_t slotBytes[kSlotSize];
    EncodeSlot(slot, slotBytes);
    const int target = 1 - inUseSlot;
    if (!file.Write(offset, bytes.data(), bytes.size()) || !file.Flush())
        return kIo;  // the slot in use is untouched: nothing changed
    if (!file.Write(layout.slotOffset[target], slotBytes, sizeof slotBytes) || !file.Flush()) {
        // The write or the flush failed, yet the slot may have reached the file. What readers see is
        // what happened: when the slot reads back as written, the change is committed (one more
        // flush is tried for it); otherwise the slot in use still names the state before the call.
        std::uint8_t back[kSlotSize];
        if (!ReadExact(file, layout.slotOffset[target], back, sizeof back) ||
            std::memcmp(back, slotBytes, sizeof back) != 0) {
            m_cached.reset();
            return kIo;
        }
        file.Flush();
    }

    // Give back space that neither copy uses when the book has become much smaller.
    const std::uint64_t keep = std::max(inUseEnd, end);
    if (file.Size(&size) && size > 2 * keep + (std::uint64_t(1) << 20))
        file.Truncate(keep);

    work->encoded = std::move(encoded);
    Describe(*work, slot, target);
    if (inPlace && logged && shape.removed == 0 && !shape.kindChanged && changed.records.size() >= countBefore)
        IndexAppended(*work, countBefore);
    else
        IndexSnapshot(*work, m_ansiToWide);
    work->ForgetLookups();
    m_cached = std::move(work);
    guard.committed = true;
    if (after)
        *after = m_cached;
    return kOk;
}

int RecoverableState(IBookFile& file, AnsiToWideFn ansiToWide, Book* book, BookReport* report, const RenamedFn& renamed)
{
    BookReport r = InspectBook(file, ansiToWide);
    const bool known = r.kind == HeaderKind::Current || r.kind == HeaderKind::Old;
    const int best = r.best;
    if (report)
        *report = r;
    if (!known || best < 0)
        return kNotABook;
    *book = r.commits[best].book;
    std::size_t second = 0;
    std::string why;
    while (!CheckDuplicates(*book, ansiToWide, &why, &second)) {
        Record& record = book->records[second];
        const Record before = record;
        for (int n = 2;; ++n) {
            const std::string suffix = " (" + std::to_string(n) + ")";
            Text name = before.name.substr(0, kNameMax - std::min(kNameMax, suffix.size()));
            name.append(suffix.begin(), suffix.end());
            record.name = name;
            std::size_t clash = 0;
            if (CheckDuplicates(*book, ansiToWide, nullptr, &clash) || clash != second)
                break;
        }
        if (renamed)
            renamed(before, record, why);
    }
    return kOk;
}

}  // namespace pbk
