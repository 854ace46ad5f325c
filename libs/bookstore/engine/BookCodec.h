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

std::uint32_t Crc32(const void* data, std::size_t len);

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
};
Slot DecodeSlot(const std::uint8_t* bytes);
void EncodeSlot(const Slot& slot, std::uint8_t* bytes);

// Payload: the records of a book. Decode returns false (and why) for anything a writer of this
// version would not have written.
std::vector<std::uint8_t> EncodePayload(const Book& book);
bool DecodePayload(const std::uint8_t* data, std::size_t len, Format format, Book* book, std::string* why);

} // namespace pbk
