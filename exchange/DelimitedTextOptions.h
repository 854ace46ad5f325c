#pragma once
#include <windows.h>
#include <cstdint>
#include <vector>
#include "CPString.h"

// The fields a delimited-text record can carry. FirstName and LastName exist only on import, where they
// are joined into the name when the name itself is empty.
enum class ExchangeField
{
    Name,
    FirstName,
    LastName,
    FaxNumber,
    Organization,
    PhoneNumber,
    EmailAddress,
    Mailbox,
};

// What the import/export dialog hands to the reader and the writer.
struct DelimitedTextOptions
{
    CPString recordDelimiter = L"\r\n";  // 1 to 4 characters
    CPString fieldDelimiter = L",";      // 1 to 4 characters; may equal the record delimiter
    bool utf8 = true;                    // false: the system's ANSI code page
    std::vector<ExchangeField> fields;   // the chosen fields in file order
    // Import: the file column (from 0) each chosen field is read from, -1 for none; empty when the fields
    // stand in the file in their order. Set from a first record that names the columns.
    std::vector<int> columns;
    // Import: the first record names the columns and is not an entry. Export: write such a record first.
    bool headerRow = false;
    // Import: when headerRow is false, a first record that names the columns is found by itself (and then
    // decides the columns when none are given). The dialog decides this itself and turns it off.
    bool findHeaderRow = true;
    // Export: start the file with a byte order mark (UTF-8 only), so spreadsheets know its encoding.
    bool byteOrderMark = false;
};

// Why a record was not taken, in the order the import summary lists them.
enum class RejectReason
{
    Blank,           // nothing but white space
    TooLong,         // longer than any record of a phone book
    NoName,          // no name, first name or last name
    FaxNumber,       // the fax number is missing or has a character a fax number cannot hold
    MailboxInvalid,  // the mailbox is not a number
    MailboxTooLong,  // the mailbox has more digits than a mailbox holds
    LooksLikeGroup,  // the name holds "[", "]" or "|" and would read as a group
    Count
};
constexpr size_t kRejectReasonCount = static_cast<size_t>(RejectReason::Count);

// The counts of one import, all zero when it starts.
struct ImportCounters
{
    uint32_t processed = 0;  // records looked at
    uint32_t added = 0;
    uint32_t rejected = 0;       // malformed or invalid records, and records too long to read
    uint32_t duplicates = 0;     // refused by the store as already in the book
    uint32_t full = 0;           // refused because the book is full
    uint32_t notRead = 0;        // records left in the file after the import stopped early (book full)
    bool stoppedEarly = false;   // the book became full: the rest of the file was only counted
    bool readFailed = false;     // the file could not be read to its end
    bool readAsAnsi = false;     // UTF-8 was asked for, but the file is not UTF-8: read in the ANSI code page
    bool headerSkipped = false;  // the first record named the columns (not counted as processed)
    uint32_t byReason[kRejectReasonCount] = {};  // rejected, by reason
};
