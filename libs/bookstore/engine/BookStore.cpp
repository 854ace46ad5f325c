#include "BookStore.h"

#include <algorithm>
#include <vector>

namespace pbk {
namespace {

bool ReadExact(IBookFile& file, std::uint64_t offset, void* buffer, std::size_t len)
{
    std::size_t got = 0;
    return len == 0 || (file.Read(offset, buffer, len, &got) && got == len);
}

struct HeaderRead {
    int code = kOk;
    HeaderKind kind = HeaderKind::NotABook;
    Slot slots[2];
};

HeaderRead ReadHeader(IBookFile& file)
{
    HeaderRead h;
    std::uint8_t header[kHeaderSize];
    std::size_t got = 0;
    if (!file.Read(0, header, sizeof header, &got)) {
        h.code = kIo;
        return h;
    }
    h.kind = ClassifyHeader(header, got);
    if (h.kind == HeaderKind::Current || h.kind == HeaderKind::Old) {
        h.slots[0] = DecodeSlot(header + kSlotOffset[0]);
        h.slots[1] = DecodeSlot(header + kSlotOffset[1]);
    }
    return h;
}

// Reads and decodes the records a slot names and applies its log; false (and why) when they are
// missing, fail a checksum or break a rule.
bool ReadSlotData(IBookFile& file, const Slot& slot, Format format, Book* book, std::string* why)
{
    const std::uint64_t total = std::uint64_t(slot.dataLength) + slot.logLength;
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
    if (Crc32(data.data(), slot.dataLength) != slot.dataCrc) {
        *why = "its records do not match their checksum";
        return false;
    }
    if (Crc32(data.data() + slot.dataLength, slot.logLength) != slot.logCrc) {
        *why = "its logged changes do not match their checksum";
        return false;
    }
    return DecodePayload(data.data(), slot.dataLength, format, book, why) &&
           ApplyLog(book, data.data() + slot.dataLength, slot.logLength, why);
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

} // namespace

int CreateBook(IBookFile& file, Format format)
{
    Book empty;
    empty.format = format;
    const std::vector<std::uint8_t> payload = EncodePayload(empty);
    std::vector<std::uint8_t> image = MakeHeader(format);
    Slot slot;
    slot.valid = true;
    slot.generation = 1;
    slot.dataOffset = kHeaderSize;
    slot.dataLength = std::uint32_t(payload.size());
    slot.dataCrc = Crc32(payload.data(), payload.size());
    EncodeSlot(slot, &image[kSlotOffset[0]]);
    image.insert(image.end(), payload.begin(), payload.end());
    if (!file.Truncate(0) || !file.Write(0, image.data(), image.size()) || !file.Flush())
        return kIo;
    return kOk;
}

int ProbeBook(IBookFile& file, HeaderKind* kind)
{
    BookLock lock(file, false);
    if (!lock.Locked())
        return kLockFailed;
    HeaderRead h = ReadHeader(file);
    *kind = h.kind;
    return h.code;
}

BookReport InspectBook(IBookFile& file)
{
    BookReport r;
    BookLock lock(file, false);
    HeaderRead h = ReadHeader(file);
    r.kind = h.kind;
    if (h.code != kOk || (h.kind != HeaderKind::Current && h.kind != HeaderKind::Old))
        return r;
    const Format format = h.kind == HeaderKind::Current ? Format::Current : Format::Old;
    for (int i = 0; i < 2; ++i) {
        r.slots[i] = h.slots[i];
        if (!h.slots[i].valid) {
            r.slotProblem[i] = "no sound commit";
            continue;
        }
        Book book;
        r.slotDataSound[i] = ReadSlotData(file, h.slots[i], format, &book, &r.slotProblem[i]);
    }
    const std::vector<int> c = Candidates(h.slots);
    if (!c.empty()) {
        if (r.slotDataSound[c[0]])
            r.usedSlot = c[0];
        else
            r.newestDamaged = c.size() > 1 && r.slotDataSound[c[1]];
    }
    return r;
}

BookSession::BookSession(Format format, AnsiToWideFn ansiToWide) : m_format(format), m_ansiToWide(ansiToWide) {}

int BookSession::LoadLocked(IBookFile& file, std::shared_ptr<const Snapshot>* out, std::uint64_t* highestGeneration)
{
    HeaderRead h = ReadHeader(file);
    if (h.code != kOk) {
        m_cached.reset();
        return h.code;
    }
    const HeaderKind own = m_format == Format::Current ? HeaderKind::Current : HeaderKind::Old;
    if (h.kind != own) {
        m_cached.reset();
        return h.kind == HeaderKind::Newer ? kNewerVersion : kNotABook;
    }
    *highestGeneration = std::max(h.slots[0].valid ? h.slots[0].generation : 0,
                                  h.slots[1].valid ? h.slots[1].generation : 0);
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
        if (!ReadSlotData(file, s, m_format, &snap->book, &why)) {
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
    // The cached state is still the book's when the newest sound slot names it. Checking that needs
    // no lock: a slot is written only after the records it names are durable, and one read in the
    // middle of a commit sees the slot before it (a consistent, just committed-before state) or a
    // torn slot that fails its checksum.
    if (m_cached) {
        HeaderRead h = ReadHeader(file);
        const HeaderKind own = m_format == Format::Current ? HeaderKind::Current : HeaderKind::Old;
        const std::vector<int> c = Candidates(h.slots);
        if (h.code == kOk && h.kind == own && !c.empty()) {
            const Slot& s = h.slots[c.front()];
            if (IsCommitOf(*m_cached, c.front(), s)) {
                *out = m_cached;
                return kOk;
            }
        }
    }
    BookLock lock(file, false);
    if (!lock.Locked())
        return kLockFailed;
    std::uint64_t highest = 0;
    return LoadLocked(file, out, &highest);
}

int BookSession::Change(IBookFile& file, const std::function<int(Book&)>& change,
                        std::shared_ptr<const Snapshot>* after)
{
    BookLock lock(file, true);
    if (!lock.Locked())
        return kLockFailed;
    std::shared_ptr<const Snapshot> current;
    std::uint64_t highest = 0;
    int rc = LoadLocked(file, &current, &highest);
    if (rc != kOk)
        return rc;
    // The commit in use, as the new slot must leave it untouched.
    const std::uint64_t inUseStart = current->dataOffset;
    const std::uint64_t inUseEnd = current->dataOffset + current->dataLength + current->logLength;
    const std::uint32_t inUseDataLength = current->dataLength, inUseDataCrc = current->dataCrc;
    const std::uint32_t inUseLogLength = current->logLength, inUseLogCrc = current->logCrc;
    const int inUseSlot = current->slot;
    current.reset();

    // Change the cached state itself when no one else holds it (an enumeration or a caller may keep
    // a state; theirs must not change under them), else a copy. A change in place that does not
    // commit leaves the cache dropped, so the next call reads the book again.
    std::shared_ptr<Snapshot> work = m_cached;
    const bool inPlace = m_cached.use_count() == 2; // m_cached and work
    struct DropUnlessCommitted {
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
    const bool logged = EncodeChange(work->encoded, changed, &bytes, &encoded, &shape);
    if (!logged)
        encoded = EncodeRecords(changed);
    Slot slot;
    slot.valid = true;
    slot.generation = highest + 1;
    slot.recordCount = std::uint32_t(changed.records.size());
    std::uint64_t offset = 0;
    if (logged && std::uint64_t(inUseLogLength) + bytes.size() <= inUseDataLength / 2 + 16384) {
        offset = inUseEnd;
        slot.dataOffset = inUseStart;
        slot.dataLength = inUseDataLength;
        slot.dataCrc = inUseDataCrc;
        slot.logLength = inUseLogLength + std::uint32_t(bytes.size());
        slot.logCrc = Crc32(bytes.data(), bytes.size(), inUseLogCrc);
    } else {
        bytes = PayloadOf(changed.nextId, encoded);
        if (bytes.size() > kMaxPayload)
            return kFull;
        // The new copy goes where it cannot touch the copy in use and its log: at the front of the
        // data area when it fits before them, else behind them, far enough from the front that the
        // next copy (a little larger, as a book grows) fits at the front again. So the two copies
        // take turns and the file stays about twice the size of the records.
        const std::uint64_t need = bytes.size();
        offset = kHeaderSize;
        if (offset + need > inUseStart)
            offset = (std::max(inUseEnd, kHeaderSize + need + need / 4 + 4096) + 4095) & ~std::uint64_t(4095);
        slot.dataOffset = offset;
        slot.dataLength = std::uint32_t(need);
        slot.dataCrc = Crc32(bytes.data(), bytes.size());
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
            return kIo; // nothing the slot in use names lies beyond the old end: nothing changed
    }

    std::uint8_t slotBytes[kSlotSize];
    EncodeSlot(slot, slotBytes);
    const int target = 1 - inUseSlot;
    if (!file.Write(offset, bytes.data(), bytes.size()) || !file.Flush())
        return kIo; // the slot in use is untouched: nothing changed
    if (!file.Write(kSlotOffset[target], slotBytes, sizeof slotBytes) || !file.Flush()) {
        m_cached.reset(); // the commit may or may not have reached the disk; read it back next time
        return kIo;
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

} // namespace pbk
