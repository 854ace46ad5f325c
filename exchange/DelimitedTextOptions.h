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
};

// The counts of one import, all zero when it starts.
struct ImportCounters
{
    uint32_t processed = 0;  // records looked at
    uint32_t added = 0;
    uint32_t rejected = 0;      // malformed or invalid records, and records too long to read
    uint32_t duplicates = 0;    // refused by the store as already in the book
    uint32_t full = 0;          // refused because the book is full
    uint32_t notRead = 0;       // records left in the file after the import stopped early (book full)
    bool stoppedEarly = false;  // the book became full: the rest of the file was only counted
    bool readFailed = false;    // the file could not be read to its end
};
