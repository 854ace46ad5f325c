/*
 * Turns a Book into the bytes of its stored form and back: a checksummed header, checksummed slots
 * that say where a record list and its log lie, the record list itself, and a log of changes to
 * it. For reading, ClassifyHeader picks the layout, DecodeSlot the position, DecodePayload
 * rebuilds the book and ApplyLog replays the changes on top of it. For writing, EncodeRecords
 * keeps an image of the records, and EncodeChange compares a changed book with that image to emit
 * just the difference. EncodeRecord, DecodeRecord and SameAsEncoded share one record layout and
 * have to change together.
 */
#include "BookCodec.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

namespace pbk {
namespace {

// The two magics differ only in the second byte, which tells the formats apart. The CR LF pair and
// the lone LF make the comparison fail on a file whose line ends were translated in transfer.
constexpr std::uint8_t kMagicCurrent[8] = {0x89, 'X', 'P', 'B', '\r', '\n', 0x1A, '\n'};
constexpr std::uint8_t kMagicOld[8] = {0x89, 'O', 'P', 'B', '\r', '\n', 0x1A, '\n'};
constexpr std::uint8_t kSlotMagic[4] = {'S', 'L', 'O', 'T'};

// The Put and Get helpers work byte by byte, least significant first, so the stored form depends
// neither on the byte order nor on the alignment rules of the machine: 0x1234 is stored as 34 12.
void Put16(std::uint8_t* p, std::uint16_t v)
{
    p[0] = std::uint8_t(v);
    p[1] = std::uint8_t(v >> 8);
}
void Put32(std::uint8_t* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = std::uint8_t(v >> (8 * i));
}
void Put64(std::uint8_t* p, std::uint64_t v)
{
    for (int i = 0; i < 8; ++i)
        p[i] = std::uint8_t(v >> (8 * i));
}
std::uint16_t Get16(const std::uint8_t* p)
{
    return std::uint16_t(p[0] | (p[1] << 8));
}
std::uint32_t Get32(const std::uint8_t* p)
{
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | p[i];
    return v;
}
std::uint64_t Get64(const std::uint8_t* p)
{
    std::uint64_t v = 0;
    for (int i = 7; i >= 0; --i)
        v = (v << 8) | p[i];
    return v;
}

// Bounds-checked reader of a payload.
class Reader
{
public:
    // The bytes are borrowed and must outlive the reader. A read that finds too few bytes returns
    // false and leaves both the position and the output as they were.
    Reader(const std::uint8_t* data, std::size_t len) : m_p(data), m_end(data + len) {}
    bool U8(std::uint8_t* v)
    {
        if (m_end - m_p < 1)
            return false;
        *v = *m_p++;
        return true;
    }
    bool U16(std::uint16_t* v)
    {
        if (m_end - m_p < 2)
            return false;
        *v = Get16(m_p);
        m_p += 2;
        return true;
    }
    // The length test comes before the resize, so a text that is cut short allocates nothing.
    // Callers take count from a single byte and unitSize is 1 or 2, so the product cannot
    // overflow. One-byte units are widened with a zero high byte.
    bool Units(std::size_t count, std::size_t unitSize, Text* out)
    {
        if (std::size_t(m_end - m_p) < count * unitSize)
            return false;
        out->resize(count);
        for (std::size_t i = 0; i < count; ++i) {
            (*out)[i] = unitSize == 2 ? char16_t(Get16(m_p)) : char16_t(*m_p);
            m_p += unitSize;
        }
        return true;
    }
    bool U32(std::uint32_t* v)
    {
        if (m_end - m_p < 4)
            return false;
        *v = Get32(m_p);
        m_p += 4;
        return true;
    }
    std::size_t Remaining() const { return std::size_t(m_end - m_p); }
    const std::uint8_t* Here() const { return m_p; }
    // Not bounds-checked, unlike the reads: compare n with Remaining() first, as ApplyLog does.
    void Skip(std::size_t n) { m_p += n; }
    bool AtEnd() const { return m_p == m_end; }

private:
    const std::uint8_t* m_p;
    const std::uint8_t* m_end;
};

}  // namespace

std::uint32_t Crc32(const void* data, std::size_t len, std::uint32_t seed)
{
    // Table of the reflected CRC-32 polynomial, one entry per byte value, built once on the first
    // call.
    static const auto table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    // The seed is inverted on the way in and the result on the way out, so the checksum of one
    // piece can be the seed for the next and gives the checksum of both joined. With no bytes the
    // seed comes back unchanged, and data is never read.
    std::uint32_t crc = seed ^ 0xFFFFFFFFu;
    const auto* p = static_cast<const std::uint8_t*>(data);
    for (std::size_t i = 0; i < len; ++i)
        crc = table[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

const Layout* LayoutOfVersion(std::uint16_t version)
{
    switch (version) {
    case 1:
        return &kLayout1;
    case 2:
        return &kLayout2;
    default:
        return nullptr;
    }
}

// *layoutOut is written only when the result is Current or Old, and the pointer may be null. The
// checksum at offset 60 covers the 60 bytes before it.
HeaderKind ClassifyHeader(const std::uint8_t* header, std::size_t len, const Layout** layoutOut)
{
    if (len < kHeaderBytes)
        return HeaderKind::NotABook;
    HeaderKind kind;
    if (std::memcmp(header, kMagicCurrent, 8) == 0)
        kind = HeaderKind::Current;
    else if (std::memcmp(header, kMagicOld, 8) == 0)
        kind = HeaderKind::Old;
    else
        return HeaderKind::NotABook;
    // The version stays at offset 8 in every version, so a newer book is told apart even when the
    // rest of its header has changed; but a header whose checksum fails is damaged, whatever its
    // version field says (the reader then tries the copy; see ClaimsNewerVersion).
    if (Get16(header + 8) > kFormatVersion)
        return Crc32(header, 60) == Get32(header + 60) ? HeaderKind::Newer : HeaderKind::NotABook;
    const Layout* layout = LayoutOfVersion(Get16(header + 8));
    if (!layout || Crc32(header, 60) != Get32(header + 60))
        return HeaderKind::NotABook;
    // The unit size repeats what the magic says (2 for current, 1 for old), and the data start
    // repeats what the version implies. A header that contradicts itself is refused even though
    // its checksum holds.
    const std::uint16_t unitSize = Get16(header + 10);
    if (unitSize != (kind == HeaderKind::Current ? 2 : 1) || Get32(header + 12) != layout->dataStart)
        return HeaderKind::NotABook;
    if (layoutOut)
        *layoutOut = layout;
    return kind;
}

// Needs only the first ten bytes and ignores the checksum, so it can be true for a header that
// ClassifyHeader reports as NotABook.
bool ClaimsNewerVersion(const std::uint8_t* header, std::size_t len)
{
    return len >= 10 && (std::memcmp(header, kMagicCurrent, 8) == 0 || std::memcmp(header, kMagicOld, 8) == 0) &&
           Get16(header + 8) > kFormatVersion;
}

std::vector<std::uint8_t> MakeHeader(Format format, const Layout& layout)
{
    std::vector<std::uint8_t> h(kHeaderBytes, 0);
    std::memcpy(h.data(), format == Format::Current ? kMagicCurrent : kMagicOld, 8);
    Put16(&h[8], layout.version);
    Put16(&h[10], format == Format::Current ? 2 : 1);
    Put32(&h[12], layout.dataStart);
    // Goes last, because it covers all the fields above as well as the bytes from 16 to 59 that
    // stay zero.
    Put32(&h[60], Crc32(h.data(), 60));
    return h;
}

// A strict read returns a default Slot as soon as the magic or the checksum fails. A lenient read
// skips those two tests, but the range checks below still decide whether the slot is valid.
Slot DecodeSlot(const std::uint8_t* b, const Layout& layout, bool lenient)
{
    Slot s;
    if (!lenient && (std::memcmp(b, kSlotMagic, 4) != 0 || Crc32(b, 60) != Get32(b + 60)))
        return s;
    s.generation = Get64(b + 8);
    s.dataOffset = Get64(b + 16);
    s.dataLength = Get32(b + 24);
    s.dataCrc = Get32(b + 28);
    s.recordCount = Get32(b + 32);
    s.logLength = Get32(b + 36);
    s.logCrc = Get32(b + 40);
    const bool aligned = layout.sector == 1 || s.dataOffset % 4096 == 0;
    // Generation 0 marks a slot that holds no state. The cap of 2^40 on the offset leaves room to
    // add the 32-bit lengths in 64 bits without overflow, and a log is made of whole sectors.
    s.valid = s.logLength <= kMaxPayload && s.generation != 0 && s.generation <= kMaxGeneration &&
              s.dataOffset >= layout.dataStart && aligned && s.dataLength <= kMaxPayload &&
              s.dataOffset <= (std::uint64_t(1) << 40) && s.logLength % layout.sector == 0;
    return s;
}

void EncodeSlot(const Slot& s, std::uint8_t* b)
{
    std::memset(b, 0, kSlotSize);
    std::memcpy(b, kSlotMagic, 4);
    Put64(b + 8, s.generation);
    Put64(b + 16, s.dataOffset);
    Put32(b + 24, s.dataLength);
    Put32(b + 28, s.dataCrc);
    Put32(b + 32, s.recordCount);
    Put32(b + 36, s.logLength);
    Put32(b + 40, s.logCrc);
    Put32(b + 60, Crc32(b, 60));
}

namespace {

// Layout: identifier (2 bytes), kind (1), seven texts each led by a one-byte length in units,
// member count (2), members (2 each). An entry with the name "Al" and nothing else takes 3 + 5 + 6
// + 2 = 16 bytes in the current format and 14 in the old. The length byte can count to 255, so
// texts must already be within the field limits.
void EncodeRecord(std::vector<std::uint8_t>& out, const Record& r, Format format)
{
    const bool wide = format == Format::Current;
    auto u8 = [&out](std::uint8_t v) { out.push_back(v); };
    auto u16 = [&out](std::uint16_t v) {
        out.push_back(std::uint8_t(v));
        out.push_back(std::uint8_t(v >> 8));
    };
    auto text = [&](const Text& t) {
        u8(std::uint8_t(t.size()));
        for (char16_t c : t) {
            if (wide)
                u16(std::uint16_t(c));
            else
                u8(std::uint8_t(c));
        }
    };
    u16(r.id);
    u8(r.kind);
    text(r.name);
    text(r.fax);
    for (const auto& e : r.extra)
        text(e);
    u16(std::uint16_t(r.members.size()));
    for (auto m : r.members)
        u16(m);
}

// After the first failed read the chain of ok skips the rest, and *r is left partly filled, to be
// thrown away. The member count is capped before the resize. Field lengths and member identifiers
// are not judged here; both callers leave that to ValidateBook.
bool DecodeRecord(Reader& rd, std::size_t unit, Record* r)
{
    std::uint8_t n = 0;
    bool ok = rd.U16(&r->id) && rd.U8(&r->kind);
    Text* texts[7] = {&r->name, &r->fax, &r->extra[0], &r->extra[1], &r->extra[2], &r->extra[3], &r->extra[4]};
    for (Text* t : texts)
        ok = ok && rd.U8(&n) && rd.Units(n, unit, t);
    std::uint16_t members = 0;
    ok = ok && rd.U16(&members) && members <= kMaxMembers;
    if (ok) {
        r->members.resize(members);
        for (auto& m : r->members)
            ok = ok && rd.U16(&m);
    }
    return ok;
}

// True when the bytes [p, p + len) are exactly what EncodeRecord writes for r.
bool SameAsEncoded(const Record& r, const std::uint8_t* p, std::size_t len, Format format)
{
    const std::uint8_t* const end = p + len;
    if (len < 3 || Get16(p) != r.id || p[2] != r.kind)
        return false;
    p += 3;
    const std::size_t unit = format == Format::Current ? 2 : 1;
    const Text* texts[7] = {&r.name, &r.fax, &r.extra[0], &r.extra[1], &r.extra[2], &r.extra[3], &r.extra[4]};
    for (const Text* t : texts) {
        const std::size_t n = t->size();
        if (end - p < 1 || *p != n || std::size_t(end - p - 1) < n * unit)
            return false;
        ++p;
        for (std::size_t i = 0; i < n; ++i, p += unit) {
            if ((unit == 2 ? char16_t(Get16(p)) : char16_t(*p)) != (*t)[i])
                return false;
        }
    }
    // The rest must be exactly the member list, so a span with bytes left over counts as
    // different.
    if (end - p < 2 || Get16(p) != r.members.size() || std::size_t(end - p - 2) != 2 * r.members.size())
        return false;
    p += 2;
    for (std::size_t i = 0; i < r.members.size(); ++i, p += 2) {
        if (Get16(p) != r.members[i])
            return false;
    }
    return true;
}

}  // namespace

// start already holds 0, and each record adds its end offset: records of 16 and 14 bytes give 0,
// 16, 30. The 96 bytes per record are only a guess to spare reallocations.
EncodedRecords EncodeRecords(const Book& book)
{
    EncodedRecords out;
    out.bytes.reserve(book.records.size() * 96);
    out.start.reserve(book.records.size() + 1);
    for (const auto& r : book.records) {
        EncodeRecord(out.bytes, r, book.format);
        out.start.push_back(std::uint32_t(out.bytes.size()));
    }
    return out;
}

std::vector<std::uint8_t> PayloadOf(std::uint16_t nextId, const EncodedRecords& records)
{
    std::vector<std::uint8_t> out(4 + records.bytes.size());
    Put16(out.data(), nextId);
    Put16(out.data() + 2, std::uint16_t(records.Count()));
    std::copy(records.bytes.begin(), records.bytes.end(), out.begin() + 4);
    return out;
}

std::vector<std::uint8_t> EncodePayload(const Book& book)
{
    return PayloadOf(book.nextId, EncodeRecords(book));
}

// Describes the step from before to after as removals plus whole records to replace or append, and
// builds the new image on the way. With identifiers 1, 2, 3 before and 1, 3 (edited), 4 after, the
// bytes of 1 are copied, 2 is removed, and 3 and 4 are written out. Returns false when the order
// rules this out; *afterRecords is then empty and *out untouched. before and *afterRecords must be
// different objects, since the image is cleared before the old one is read.
bool EncodeChange(const EncodedRecords& before, const Book& after, std::vector<std::uint8_t>* out,
                  EncodedRecords* afterRecords, ChangeShape* shape)
{
    // The records that stay keep their order and new ones come after them: walk both lists together.
    *shape = ChangeShape();
    EncodedRecords& image = *afterRecords;
    image = EncodedRecords();
    image.bytes.reserve(before.bytes.size() + 1024);
    image.start.reserve(after.records.size() + 1);
    auto idAt = [&before](std::size_t k) { return Get16(before.bytes.data() + before.start[k]); };
    std::vector<bool> inBefore(0x10000), inAfter(0x10000);
    for (std::size_t k = 0; k < before.Count(); ++k)
        inBefore[idAt(k)] = true;
    for (const auto& r : after.records)
        inAfter[r.id] = true;
    std::vector<std::uint16_t> removed;
    std::vector<const Record*> upserts;
    std::size_t j = 0;
    auto fail = [&image] {
        image = EncodedRecords();
        return false;
    };
    for (std::size_t k = 0; k < before.Count(); ++k) {
        const std::uint16_t id = idAt(k);
        if (!inAfter[id]) {
            removed.push_back(id);
            continue;
        }
        // A surviving record must be the next one in the new list. Going from 1, 2 to 2, 1 fails
        // here, because a logged change cannot express a new order.
        if (j >= after.records.size() || after.records[j].id != id)
            return fail();
        const std::uint8_t* span = before.bytes.data() + before.start[k];
        const std::size_t spanLength = before.start[k + 1] - before.start[k];
        const Record& r = after.records[j];
        if (SameAsEncoded(r, span, spanLength, after.format)) {
            image.bytes.insert(image.bytes.end(), span, span + spanLength);
        } else {
            if (r.kind != span[2])
                shape->kindChanged = true;
            upserts.push_back(&r);
            EncodeRecord(image.bytes, r, after.format);
        }
        image.start.push_back(std::uint32_t(image.bytes.size()));
        ++j;
    }
    // Survivors are all matched by now, so what is left must be new. An old identifier at this
    // point is a repeat, as in 1, 1 after 1.
    for (; j < after.records.size(); ++j) {
        if (inBefore[after.records[j].id])
            return fail();
        upserts.push_back(&after.records[j]);
        EncodeRecord(image.bytes, after.records[j], after.format);
        image.start.push_back(std::uint32_t(image.bytes.size()));
    }
    shape->removed = removed.size();
    std::vector<std::uint8_t>& body = *out;
    body.assign(4, 0);
    auto u16 = [&body](std::uint16_t v) {
        body.push_back(std::uint8_t(v));
        body.push_back(std::uint8_t(v >> 8));
    };
    u16(after.nextId);
    u16(std::uint16_t(removed.size()));
    for (auto id : removed)
        u16(id);
    u16(std::uint16_t(upserts.size()));
    for (const Record* r : upserts)
        EncodeRecord(body, *r, after.format);
    // The length does not count its own four bytes. A change that only removes one record has a
    // body of 8 bytes (next identifier, count, identifier, count) and takes 12 before padding.
    Put32(body.data(), std::uint32_t(body.size() - 4));
    return true;
}

// Rounds up to whole sectors: 12 bytes become 512 with 512-byte sectors, while an exact multiple
// stays as it is. ApplyLog expects these bytes to be zero.
void PadLogEntry(std::vector<std::uint8_t>* entry, std::size_t sector)
{
    entry->resize((entry->size() + sector - 1) / sector * sector, 0);
}

// Fills the log up to a block boundary with empty changes, one per sector. Plain zeros would not
// do, as ApplyLog would read them as a change of length 0 and fail. Each filler carries nextId
// because replaying a change overwrites the book's value. The loop ends only if logStart and the
// log are whole sectors.
void PadLogToBlock(std::vector<std::uint8_t>* log, std::uint64_t logStart, std::size_t sector, std::uint16_t nextId)
{
    if (sector <= 1)
        return;
    while ((logStart + log->size()) % kBlock != 0) {
        const std::size_t at = log->size();
        log->resize(at + sector, 0);
        Put32(log->data() + at, 6);  // nextId, no removals, no records
        Put16(log->data() + at + 4, nextId);
    }
}

std::vector<std::uint8_t> BlockAlignedList(const std::vector<std::uint8_t>& payload, std::size_t sector,
                                           std::uint16_t nextId, std::uint32_t* logLength, std::uint32_t* logCrc)
{
    std::vector<std::uint8_t> out = payload;
    *logLength = 0;
    *logCrc = Crc32(nullptr, 0);
    if (sector <= 1)
        return out;
    // With 512-byte sectors a payload of 700 bytes puts the log at 1024. The zeros in between
    // belong neither to the payload nor to the log, so logLength and logCrc leave them out.
    // Positions count from the first byte of the list.
    const std::size_t logStart = (payload.size() + sector - 1) / sector * sector;
    out.resize(logStart, 0);
    std::vector<std::uint8_t> log;
    PadLogToBlock(&log, logStart, sector, nextId);
    out.insert(out.end(), log.begin(), log.end());
    *logLength = std::uint32_t(log.size());
    *logCrc = Crc32(log.data(), log.size());
    return out;
}

// Changes the book in place, so after a failure it may hold part of the log and must be discarded.
// An empty log only validates the book.
bool ApplyLog(Book* book, const std::uint8_t* data, std::size_t len, std::size_t sector, std::string* why)
{
    const std::size_t unit = book->format == Format::Current ? 2 : 1;
    auto fail = [why](const char* text) {
        if (why)
            *why = text;
        return false;
    };
    Reader all(data, len);
    while (!all.AtEnd()) {
        std::uint32_t bodyLength = 0;
        if (!all.U32(&bodyLength) || bodyLength > all.Remaining())
            return fail("a logged change is cut short");
        // This reader ends with the body, so a wrong count inside one change cannot run into the
        // next.
        Reader rd(all.Here(), bodyLength);
        all.Skip(bodyLength);
        // The zeros that pad the change to whole sectors.
        const std::size_t padded = (std::size_t(bodyLength) + 4 + sector - 1) / sector * sector;
        // For a body of 8 bytes and 512-byte sectors, padded is 512 and pad is 500. The sector
        // size must be the one the log was written with.
        const std::size_t pad = padded - bodyLength - 4;
        if (pad > all.Remaining())
            return fail("a logged change is cut short");
        for (std::size_t i = 0; i < pad; ++i) {
            if (all.Here()[i] != 0)
                return fail("bytes follow a logged change");
        }
        all.Skip(pad);
        std::uint16_t nextId = 0, removeCount = 0, upsertCount = 0;
        if (!rd.U16(&nextId) || !rd.U16(&removeCount) || removeCount > kMaxRecords)
            return fail("a logged change is cut short");
        // Removals come before additions, so a full book can lose one record and gain another in
        // the same change. Erasing keeps the order of the others.
        for (std::uint16_t i = 0; i < removeCount; ++i) {
            std::uint16_t id = 0;
            if (!rd.U16(&id))
                return fail("a logged change is cut short");
            auto it =
                std::find_if(book->records.begin(), book->records.end(), [id](const Record& r) { return r.id == id; });
            if (it == book->records.end())
                return fail("a logged change removes a record that does not exist");
            book->records.erase(it);
        }
        if (!rd.U16(&upsertCount) || upsertCount > kMaxRecords)
            return fail("a logged change is cut short");
        for (std::uint16_t i = 0; i < upsertCount; ++i) {
            Record r;
            if (!DecodeRecord(rd, unit, &r))
                return fail("a logged change is cut short");
            auto it = std::find_if(book->records.begin(), book->records.end(),
                                   [&r](const Record& x) { return x.id == r.id; });
            // A known identifier is replaced where it stands and a new one goes to the end, which
            // gives the same order as the image built by EncodeChange.
            if (it != book->records.end()) {
                *it = std::move(r);
            } else {
                if (book->records.size() >= std::size_t(kMaxRecords))
                    return fail("a logged change adds a record beyond 1000");
                book->records.push_back(std::move(r));
            }
        }
        if (!rd.AtEnd())
            return fail("bytes follow a logged change");
        book->nextId = nextId;
    }
    // The rules are checked once, on the final state; the states between logged changes are not
    // validated.
    return ValidateBook(*book, why);
}

// Decodes into a local book and moves it out only after the last check, so *book keeps its old
// content on failure, unlike in ApplyLog.
bool DecodePayload(const std::uint8_t* data, std::size_t len, Format format, Book* book, std::string* why)
{
    const std::size_t unit = format == Format::Current ? 2 : 1;
    Reader rd(data, len);
    Book b;
    b.format = format;
    std::uint16_t count = 0;
    if (!rd.U16(&b.nextId) || !rd.U16(&count)) {
        if (why)
            *why = "the record list is cut short";
        return false;
    }
    // Tested before the resize, so a damaged count cannot allocate up to 65535 records.
    if (count > kMaxRecords) {
        if (why)
            *why = "more than 1000 records";
        return false;
    }
    b.records.resize(count);
    for (auto& r : b.records) {
        if (!DecodeRecord(rd, unit, &r)) {
            if (why)
                *why = "a record is cut short";
            return false;
        }
    }
    if (!rd.AtEnd()) {
        if (why)
            *why = "bytes follow the last record";
        return false;
    }
    if (!ValidateBook(b, why))
        return false;
    *book = std::move(b);
    return true;
}

}  // namespace pbk
