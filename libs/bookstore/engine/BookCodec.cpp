#include "BookCodec.h"

#include <array>
#include <cstring>

namespace pbk {
namespace {

constexpr std::uint8_t kMagicCurrent[8] = {0x89, 'X', 'P', 'B', '\r', '\n', 0x1A, '\n'};
constexpr std::uint8_t kMagicOld[8] = {0x89, 'O', 'P', 'B', '\r', '\n', 0x1A, '\n'};
constexpr std::uint8_t kSlotMagic[4] = {'S', 'L', 'O', 'T'};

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
std::uint16_t Get16(const std::uint8_t* p) { return std::uint16_t(p[0] | (p[1] << 8)); }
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
class Reader {
public:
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
    bool AtEnd() const { return m_p == m_end; }

private:
    const std::uint8_t* m_p;
    const std::uint8_t* m_end;
};

} // namespace

std::uint32_t Crc32(const void* data, std::size_t len)
{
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
    std::uint32_t crc = 0xFFFFFFFFu;
    const auto* p = static_cast<const std::uint8_t*>(data);
    for (std::size_t i = 0; i < len; ++i)
        crc = table[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

HeaderKind ClassifyHeader(const std::uint8_t* header, std::size_t len)
{
    if (len < kHeaderSize)
        return HeaderKind::NotABook;
    HeaderKind kind;
    if (std::memcmp(header, kMagicCurrent, 8) == 0)
        kind = HeaderKind::Current;
    else if (std::memcmp(header, kMagicOld, 8) == 0)
        kind = HeaderKind::Old;
    else
        return HeaderKind::NotABook;
    // The version stays at offset 8 in every version, so a newer book is told apart even when the
    // rest of its header has changed.
    if (Get16(header + 8) > kFormatVersion)
        return HeaderKind::Newer;
    if (Get16(header + 8) == 0 || Crc32(header, 60) != Get32(header + 60))
        return HeaderKind::NotABook;
    const std::uint16_t unitSize = Get16(header + 10);
    if (unitSize != (kind == HeaderKind::Current ? 2 : 1) || Get32(header + 12) != kHeaderSize)
        return HeaderKind::NotABook;
    return kind;
}

std::vector<std::uint8_t> MakeHeader(Format format)
{
    std::vector<std::uint8_t> h(kHeaderSize, 0);
    std::memcpy(h.data(), format == Format::Current ? kMagicCurrent : kMagicOld, 8);
    Put16(&h[8], kFormatVersion);
    Put16(&h[10], format == Format::Current ? 2 : 1);
    Put32(&h[12], kHeaderSize);
    Put32(&h[60], Crc32(h.data(), 60));
    return h;
}

Slot DecodeSlot(const std::uint8_t* b)
{
    Slot s;
    if (std::memcmp(b, kSlotMagic, 4) != 0 || Crc32(b, 60) != Get32(b + 60))
        return s;
    s.generation = Get64(b + 8);
    s.dataOffset = Get64(b + 16);
    s.dataLength = Get32(b + 24);
    s.dataCrc = Get32(b + 28);
    s.recordCount = Get32(b + 32);
    s.valid = s.generation != 0 && s.dataOffset >= kHeaderSize && s.dataLength <= kMaxPayload &&
              s.dataOffset <= (std::uint64_t(1) << 40);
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
    Put32(b + 60, Crc32(b, 60));
}

std::vector<std::uint8_t> EncodePayload(const Book& book)
{
    const std::size_t unit = book.format == Format::Current ? 2 : 1;
    std::vector<std::uint8_t> out;
    out.reserve(4 + book.records.size() * 96);
    auto u8 = [&out](std::uint8_t v) { out.push_back(v); };
    auto u16 = [&out](std::uint16_t v) {
        out.push_back(std::uint8_t(v));
        out.push_back(std::uint8_t(v >> 8));
    };
    auto text = [&](const Text& t) {
        u8(std::uint8_t(t.size()));
        for (char16_t c : t) {
            if (unit == 2)
                u16(std::uint16_t(c));
            else
                u8(std::uint8_t(c));
        }
    };
    u16(book.nextId);
    u16(std::uint16_t(book.records.size()));
    for (const auto& r : book.records) {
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
    return out;
}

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
    if (count > kMaxRecords) {
        if (why)
            *why = "more than 1000 records";
        return false;
    }
    b.records.resize(count);
    for (auto& r : b.records) {
        std::uint8_t n = 0;
        bool ok = rd.U16(&r.id) && rd.U8(&r.kind);
        Text* texts[7] = {&r.name, &r.fax, &r.extra[0], &r.extra[1], &r.extra[2], &r.extra[3], &r.extra[4]};
        for (Text* t : texts)
            ok = ok && rd.U8(&n) && rd.Units(n, unit, t);
        std::uint16_t members = 0;
        ok = ok && rd.U16(&members) && members <= kMaxMembers;
        if (ok) {
            r.members.resize(members);
            for (auto& m : r.members)
                ok = ok && rd.U16(&m);
        }
        if (!ok) {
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

} // namespace pbk
