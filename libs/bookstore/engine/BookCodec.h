#pragma once
// The on-disk layout of both book formats (described in FORMAT.md): file header, the two commit
// slots and the payload that holds the records.
#include <cstdint>
#include <string>
#include <vector>

#include "Book.h"

namespace pbk {

constexpr std::uint32_t kHeaderBytes = 64;  // signature, version, sizes, checksum
constexpr std::uint32_t kSlotSize = 64;
constexpr std::uint32_t kMaxPayload = 8u << 20;  // far above the largest book the limits allow
// Generations above this are never written (one change per microsecond would need 8 years to reach
// it); a slot that claims one is unsound, so a generation can never wrap round to 0.
constexpr std::uint64_t kMaxGeneration = std::uint64_t(1) << 48;

// Where the parts of a book lie, per layout version.
//   version 1: header and both slots share the first 256 bytes; the data area follows directly.
//   version 2: the header, each slot and a copy of the header have a 4 KiB block of their own, and
//              every write of a change starts on a 512-byte sector that holds nothing in use, so no
//              single torn or lost sector can reach the header, the other slot or a commit in use.
struct Layout
{
    std::uint16_t version;
    std::uint32_t slotOffset[2];
    std::uint32_t headerCopy;  // offset of the header's copy; 0 when there is none
    std::uint32_t dataStart;   // first byte of the data area
    std::uint32_t sector;      // log entries start and end on multiples of this (1: packed)
};
inline constexpr Layout kLayout1{1, {64, 128}, 0, 256, 1};
inline constexpr Layout kLayout2{2, {4096, 8192}, 12288, 16384, 512};
inline constexpr const Layout& kNewLayout = kLayout2;  // the layout of books this version creates
constexpr std::uint16_t kFormatVersion = 2;            // the highest version this version reads
const Layout* LayoutOfVersion(std::uint16_t version);

// Where the log of a commit whose record list starts at dataOffset and is dataLength long begins.
inline std::uint64_t LogStart(const Layout& layout, std::uint64_t dataOffset, std::uint32_t dataLength)
{
    const std::uint64_t end = dataOffset + dataLength;
    return (end + layout.sector - 1) / layout.sector * layout.sector;
}

// CRC-32 as zlib computes it; seed continues an earlier result: Crc32(b, Crc32(a)) is the CRC of a+b.
std::uint32_t Crc32(const void* data, std::size_t len, std::uint32_t seed = 0);

// What the first bytes of a file say.
enum class HeaderKind
{
    Current,
    Old,
    Newer,
    NotABook
};

// Classifies a file header (its first kHeaderBytes bytes, or fewer for a short file); *layout (optional)
// receives the layout of a book this version reads.
HeaderKind ClassifyHeader(const std::uint8_t* header, std::size_t len, const Layout** layout = nullptr);

// True when a header has a book's signature and a version above this one's, sound or not: a reader
// that finds neither it nor its copy sound reports such a file as newer rather than as damaged.
bool ClaimsNewerVersion(const std::uint8_t* header, std::size_t len);

// The header (kHeaderBytes) of a new book of the format in the layout.
std::vector<std::uint8_t> MakeHeader(Format format, const Layout& layout = kNewLayout);

struct Slot
{
    bool valid = false;  // the slot's own checksum holds
    std::uint64_t generation = 0;
    std::uint64_t dataOffset = 0;
    std::uint32_t dataLength = 0;
    std::uint32_t dataCrc = 0;
    std::uint32_t recordCount = 0;
    std::uint32_t logLength = 0;  // changes written after the records since they were written
    std::uint32_t logCrc = 0;
};
inline bool SameCommit(const Slot& a, const Slot& b)
{
    return a.generation == b.generation && a.dataOffset == b.dataOffset && a.dataLength == b.dataLength &&
           a.dataCrc == b.dataCrc && a.logLength == b.logLength && a.logCrc == b.logCrc;
}
// A slot whose magic or checksum fails, or whose fields cannot be those of a commit, is not valid.
// lenient decodes the fields even so (for reports and recovery; never for reading a book).
Slot DecodeSlot(const std::uint8_t* bytes, const Layout& layout, bool lenient = false);
void EncodeSlot(const Slot& slot, std::uint8_t* bytes);

// Payload: the records of a book. Decode returns false (and why) for anything a writer of this
// version would not have written.
std::vector<std::uint8_t> EncodePayload(const Book& book);
bool DecodePayload(const std::uint8_t* data, std::size_t len, Format format, Book* book, std::string* why);

// The records of a book as the record list stores them, and the record list (payload) made of them.
EncodedRecords EncodeRecords(const Book& book);
std::vector<std::uint8_t> PayloadOf(std::uint16_t nextId, const EncodedRecords& records);

// The log: a change written as the records it adds or replaces and the identifiers it removes.
struct ChangeShape
{
    std::size_t removed = 0;   // records removed
    bool kindChanged = false;  // a record that stayed is now of another kind
};
// Compares after with the state that before encodes (whose records are compared byte for byte, so
// any difference is found) and writes the change as one log entry into *out; *afterRecords receives
// the records of after as stored, built from the unchanged ones of before. False when the change
// cannot be written so (the records changed their order); *afterRecords is then left empty.
// ApplyLog applies every change of a log and then checks every rule of a book.
bool EncodeChange(const EncodedRecords& before, const Book& after, std::vector<std::uint8_t>* out,
                  EncodedRecords* afterRecords, ChangeShape* shape);
// Each logged change is padded with zeros to a multiple of sector bytes.
bool ApplyLog(Book* book, const std::uint8_t* data, std::size_t len, std::size_t sector, std::string* why);
// Pads a logged change with zeros to a multiple of sector bytes.
void PadLogEntry(std::vector<std::uint8_t>* entry, std::size_t sector);

// In the sector layout every write of a change fills whole blocks of kBlock bytes that hold nothing in
// use, so that a drive that writes 4 KiB at a time cannot reach the commit in use while it writes one.
// A log is therefore continued up to the next block boundary with empty changes (each one sector: it
// removes and adds nothing and keeps nextId), which every reader of the layout applies as no change.
constexpr std::uint32_t kBlock = 4096;
// Appends empty changes to *log (whose size is a multiple of sector) until its end, at logStart + its
// size in the file, lies on a block boundary.
void PadLogToBlock(std::vector<std::uint8_t>* log, std::uint64_t logStart, std::size_t sector, std::uint16_t nextId);
// The record list payload as written at a block boundary in a layout of sector bytes: the list, the
// zeros up to its log's start and a log of empty changes up to the next block boundary. *logLength
// and *logCrc receive the log's length and CRC (0 and the empty CRC in the packed layout).
std::vector<std::uint8_t> BlockAlignedList(const std::vector<std::uint8_t>& payload, std::size_t sector,
                                           std::uint16_t nextId, std::uint32_t* logLength, std::uint32_t* logCrc);

}  // namespace pbk
