#pragma once
// The on-disk layout of both book formats (described in FORMAT.md): file header, the two commit
// slots and the payload that holds the records.
#include <cstdint>
#include <string>
#include <vector>

#include "Book.h"

namespace pbk {

constexpr std::uint32_t kHeaderSize = 256;       // fixed part before the data area
constexpr std::uint32_t kSlotOffset[2] = {64, 128};
constexpr std::uint32_t kSlotSize = 64;
constexpr std::uint16_t kFormatVersion = 1;
constexpr std::uint32_t kMaxPayload = 8u << 20;   // far above the largest book the limits allow

// CRC-32 as zlib computes it; seed continues an earlier result: Crc32(b, Crc32(a)) is the CRC of a+b.
std::uint32_t Crc32(const void* data, std::size_t len, std::uint32_t seed = 0);

// What the first bytes of a file say.
enum class HeaderKind { Current, Old, Newer, NotABook };

// Classifies a file header (the first kHeaderSize bytes, or fewer for a short file).
HeaderKind ClassifyHeader(const std::uint8_t* header, std::size_t len);

// The fixed header of a new book of the format.
std::vector<std::uint8_t> MakeHeader(Format format);

struct Slot {
    bool valid = false;                // the slot's own checksum holds
    std::uint64_t generation = 0;
    std::uint64_t dataOffset = 0;
    std::uint32_t dataLength = 0;
    std::uint32_t dataCrc = 0;
    std::uint32_t recordCount = 0;
    std::uint32_t logLength = 0;       // changes written after the records since they were written
    std::uint32_t logCrc = 0;
};
inline bool SameCommit(const Slot& a, const Slot& b)
{
    return a.generation == b.generation && a.dataOffset == b.dataOffset && a.dataLength == b.dataLength &&
           a.dataCrc == b.dataCrc && a.logLength == b.logLength && a.logCrc == b.logCrc;
}
Slot DecodeSlot(const std::uint8_t* bytes);
void EncodeSlot(const Slot& slot, std::uint8_t* bytes);

// Payload: the records of a book. Decode returns false (and why) for anything a writer of this
// version would not have written.
std::vector<std::uint8_t> EncodePayload(const Book& book);
bool DecodePayload(const std::uint8_t* data, std::size_t len, Format format, Book* book, std::string* why);

// The records of a book as the record list stores them, and the record list (payload) made of them.
EncodedRecords EncodeRecords(const Book& book);
std::vector<std::uint8_t> PayloadOf(std::uint16_t nextId, const EncodedRecords& records);

// The log: a change written as the records it adds or replaces and the identifiers it removes.
struct ChangeShape {
    std::size_t removed = 0;           // records removed
    bool kindChanged = false;          // a record that stayed is now of another kind
};
// Compares after with the state that before encodes (whose records are compared byte for byte, so
// any difference is found) and writes the change as one log entry into *out; *afterRecords receives
// the records of after as stored, built from the unchanged ones of before. False when the change
// cannot be written so (the records changed their order); *afterRecords is then left empty.
// ApplyLog applies every change of a log and then checks every rule of a book.
bool EncodeChange(const EncodedRecords& before, const Book& after, std::vector<std::uint8_t>* out,
                  EncodedRecords* afterRecords, ChangeShape* shape);
bool ApplyLog(Book* book, const std::uint8_t* data, std::size_t len, std::string* why);

} // namespace pbk
