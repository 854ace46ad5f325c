#pragma once
#include <windows.h>
#include <functional>
#include <string>
#include "CPString.h"
#include "DelimitedTextOptions.h"

// The six texts of one entry read from a record, in the order the view model takes them.
struct ImportedEntry
{
    CPString name;
    CPString faxNumber;
    CPString organization;
    CPString phoneNumber;
    CPString emailAddress;
    CPString mailbox;
};

// Reads a delimited text file record by record and hands each valid record to an add function, keeping
// the import counters. Knows no window: the import/export dialog supplies the add function (the view
// model's AddNewEntry) and shows the summary.
//
// A record is rejected (counted, and the import goes on) when its values end before a name or fax value
// was found (a blank record, for example), when it is longer than the reader takes, when its fax number is
// empty or has a character outside the fax set, when its mailbox has a character outside the mailbox set,
// or when its name holds "[", "]" or "|" (such a name would make a row that reads as a group). Values
// longer than the book holds are cut by the view model when the entry is made.
class DelimitedTextImport
{
public:
    // The add function's codes: 0 added, 16 the book is full, 18 already in the book; any other code
    // (1 for a blank name) is only not added.
    using AddFunction = std::function<int(const ImportedEntry&)>;
    static constexpr int kAdded = 0;
    static constexpr int kFull = 16;
    static constexpr int kDuplicate = 18;

    DelimitedTextImport(const DelimitedTextOptions& options, const CPString& faxCharacters,
                        const CPString& mailboxCharacters);

    // Splits record into the chosen fields' values (trimmed; hyphens removed from the fax number; the name
    // made of first and last name when it is empty) and checks them. False when the record is rejected.
    bool ParseRecord(const std::wstring& record, ImportedEntry& entry) const;

    // Imports the file at path. False only when it cannot be opened (GetLastError() tells why); true
    // otherwise, whatever was imported. Once the book is full the rest of the file is only counted.
    bool Run(const CPString& path, const AddFunction& add);

    const ImportCounters& GetCounters() const { return m_counters; }

    // The summary shown after an import whose processed count differs from its added count: the texts
    // 985, 1791 / 877, 1282, 4324 / 3269 as the counts ask, then the sentence of an early stop and of a
    // file that could not be read to its end, each part after two line feeds.
    static CPString BuildSummary(const ImportCounters& counters);
    static bool NeedsSummary(const ImportCounters& counters)
    {
        return counters.processed != counters.added || counters.stoppedEarly || counters.readFailed;
    }

private:
    // The next value of rest; false when its end is not found. rest continues after the value.
    bool TakeValue(std::wstring& rest, std::wstring& value, bool isLast) const;
    bool AllIn(const CPString& text, const CPString& allowed) const;

    DelimitedTextOptions m_options;
    std::wstring m_fieldDelimiter;
    CPString m_faxCharacters;
    CPString m_mailboxCharacters;
    ImportCounters m_counters;
};
