#pragma once
// The in-memory book of the format engine and the operations that change it. Pure data, no I/O.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace pbk {

enum class Format
{
    Current,
    Old
};

// Codes shared with the library's callers (the numbers are part of the library's interface).
enum Code : int
{
    kOk = 0,
    kArgument = 1,
    kNotFound = 2,
    kOpen = 3,
    kReadOnly = 4,
    kNotABook = 5,
    kNewerVersion = 6,
    kIo = 7,
    kLockFailed = 8,
    kFull = 16,
    kDuplicate = 18,
    kNotAnEntry = 20,
    kNotAGroup = 21,
    kAlreadyMember = 22,
    kNotMember = 23,
};

enum : std::uint8_t
{
    kKindEntry = 1,
    kKindGroup = 2
};

constexpr int kMaxRecords = 1000;
constexpr int kMaxMembers = 1000;
constexpr int kExtraCount = 5;
// Longest text of each field, in code units (UTF-16 units in the current format, bytes in the old).
constexpr std::size_t kNameMax = 31;
constexpr std::size_t kFaxMax = 46;
constexpr std::size_t kExtraMax = 59;

// Texts are kept as 16-bit code units: UTF-16 in the current format, one ANSI byte per unit in the old.
using Text = std::u16string;

struct Record
{
    std::uint16_t id = 0;
    std::uint8_t kind = kKindEntry;
    Text name;
    Text fax;                             // empty for a group
    std::array<Text, kExtraCount> extra;  // 0 organisation, 1 kept, 2 mailbox, 3 phone, 4 e-mail
    std::vector<std::uint16_t> members;   // groups only: identifiers of entries, no repeats
};

struct Book
{
    Format format = Format::Current;
    std::uint16_t nextId = 1;     // where the search for a free identifier starts
    std::vector<Record> records;  // in the order they were added
};

// Identifiers that never name a record.
inline bool IsReservedId(std::uint16_t id)
{
    return id == 0 || id == 255 || id == 0xFFFF;
}

// Converts old-format (ANSI) texts to UTF-16 for matching; the Windows library uses the system's
// ANSI code page, the native build windows-1252.
using AnsiToWideFn = std::u16string (*)(const Text& bytes);
std::u16string Latin1ToWide(const Text& bytes);

// The records of a book as the record list stores them, one after another: record i is
// bytes[start[i], start[i + 1]). Kept with a committed state so that a change is told apart from it,
// and written, without encoding the records it left alone.
struct EncodedRecords
{
    std::vector<std::uint8_t> bytes;
    std::vector<std::uint32_t> start{0};  // one more than there are records
    std::size_t Count() const { return start.size() - 1; }
};

// A committed state of a book with the look-up structures of the calls. The order and the identifier
// index are built with it; the name index and the folded search texts on first use, so that a change
// does not pay for them. Not thread-safe (one caller at a time, as everything in the engine).
struct Snapshot
{
    Book book;
    std::vector<int> order;                       // enumeration order: entries, then groups
    std::unordered_map<std::uint16_t, int> byId;  // identifier -> index in book.records
    AnsiToWideFn ansiToWide = nullptr;
    EncodedRecords encoded;  // book.records as stored
    // Where it came from, to tell whether the file still holds it.
    std::uint64_t generation = 0;
    std::uint64_t dataOffset = 0;
    std::uint32_t dataLength = 0;
    std::uint32_t dataCrc = 0;
    std::uint32_t logLength = 0;
    std::uint32_t logCrc = 0;
    int slot = 0;

    // Case-folded name '\0' fax -> record index: every entry, and every group under its name with an
    // empty fax number (an entry of that name and empty fax number comes first).
    const std::unordered_map<std::u16string, int>& NameFaxIndex() const;
    // Per record: folded name, organisation, e-mail address, fax and phone number, and the digits
    // alone of the fax and of the phone number.
    const std::vector<std::array<std::u16string, 7>>& SearchText() const;
    // Marks the name index and the search texts as out of date after the book was changed in place;
    // they are rebuilt on next use.
    void ForgetLookups() { m_nameIndexed = m_searchIndexed = false; }

private:
    mutable bool m_nameIndexed = false;
    mutable bool m_searchIndexed = false;
    mutable std::unordered_map<std::u16string, int> m_byNameFax;
    mutable std::vector<std::array<std::u16string, 7>> m_searchText;
};

// Builds the order and identifier index of a snapshot from its book.
void IndexSnapshot(Snapshot& snap, AnsiToWideFn ansiToWide);
// Adds records firstNew.. (appended to a book whose other records kept their identifiers, kinds and
// order) to the order and the identifier index.
void IndexAppended(Snapshot& snap, std::size_t firstNew);

// Cuts a text to the longest a field holds.
void ClampText(Text& t, std::size_t max);

// Key of the duplicate check: name and fax number, compared without regard to case.
std::u16string NameFaxKey(const Text& name, const Text& fax, Format format, AnsiToWideFn ansiToWide);

// Changes of a book; each returns a Code and leaves the book unchanged unless it returns kOk.
int AddRecord(Book& book, Record rec, AnsiToWideFn ansiToWide, std::uint16_t* newId);
int ModifyRecord(Book& book, std::uint16_t id, const Record& texts, AnsiToWideFn ansiToWide);
int RemoveRecord(Book& book, std::uint16_t id);
int AddMember(Book& book, std::uint16_t groupId, std::uint16_t entryId);
int RemoveMember(Book& book, std::uint16_t groupId, std::uint16_t entryId);

// Checks every rule a stored book keeps (limits, identifiers, membership). True when the book is sound.
bool ValidateBook(const Book& book, std::string* why);
// The duplicate rule of a stored book: no two groups of one name, no two entries of one name and fax
// number (case ignored, old-format texts read through ansiToWide). True when the book keeps it; else
// *why names the first clash and *second (optional) is the index of the later record of the pair.
bool CheckDuplicates(const Book& book, AnsiToWideFn ansiToWide, std::string* why, std::size_t* second = nullptr);

// Search keys: lower-case prefix patterns; a record is selected when every key matches. Keys made
// only of digits and number punctuation (blank, + ( ) - / .) together are also a number: an entry
// whose fax or phone number holds those digits in a row anywhere, separators left out, is selected.
struct SearchKeys
{
    std::vector<std::u16string> folded;  // folded key texts without the trailing '*'
    std::u16string digits;               // the number's digits; empty when the keys are no number
};
SearchKeys MakeSearchKeys(const std::vector<Text>& keys, Format format, AnsiToWideFn ansiToWide);
bool Matches(const Snapshot& snap, int recordIndex, const SearchKeys& keys);

}  // namespace pbk
