#pragma once
#include <windows.h>
#include <functional>
#include <string>
#include <vector>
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

// A record the import did not take: where it stands in the file, why, and its text as read.
struct RejectedRecord
{
    uint32_t line = 0;
    RejectReason reason = RejectReason::Blank;
    std::wstring text;
};

// Reads a delimited text file record by record and hands each valid record to an add function, keeping
// the import counters and the rejected records. Knows no window: the import/export dialog supplies the add
// function (the view model's AddNewEntry) and shows the summary.
//
// A record is rejected (counted by reason, and the import goes on) when it is blank, longer than the reader
// takes, has no name, has an empty fax number or one with a character outside the fax set, has a mailbox
// that is not a number or longer than a mailbox holds, or has a name with "[", "]" or "|" (such a name would
// make a row that reads as a group). Values longer than the book holds are cut by the view model when the
// entry is made.
class DelimitedTextImport
{
public:
    // The add function's codes: 0 added, 16 the book is full, 18 already in the book; any other code is
    // only not added.
    using AddFunction = std::function<int(const ImportedEntry&)>;
    static constexpr int kAdded = 0;
    static constexpr int kFull = 16;
    static constexpr int kDuplicate = 18;
    // The most digits a mailbox holds (as the entry editor takes them).
    static constexpr int kMailboxDigits = 3;

    DelimitedTextImport(const DelimitedTextOptions& options, const CPString& faxCharacters,
                        const CPString& mailboxCharacters);

    // Splits a record into its values: a value that starts with a quotation mark runs to the next quotation
    // mark that is not doubled ("" inside stands for one), and whatever follows it up to the next field
    // delimiter is kept with it; any other value runs to the next field delimiter.
    static std::vector<std::wstring> SplitValues(const std::wstring& record, const std::wstring& fieldDelimiter);

    // A fax number as people write it, made the way the editor stores it: hyphens, dashes, slashes and full
    // stops between digits left out, non-breaking spaces made spaces, and "(0)" after an international
    // prefix left out ("+49 (0)30/555-1234" becomes "+49 30 5551234").
    static CPString NormaliseFaxNumber(const CPString& number);

    // Which field a column title names (English, German and Hebrew titles, and those that common mail
    // programs, contact services and spreadsheet templates write); false for any other text.
    static bool FieldOfTitle(const std::wstring& title, ExchangeField& field);
    // The columns of a first record that names them: each field found with its column, in column order (a
    // field named twice keeps its first column). Empty unless at least two columns are named and one of
    // them is a name or the fax number.
    static std::vector<std::pair<ExchangeField, int>> MapHeader(const std::vector<std::wstring>& values);

    // What the start of a file shows before it is imported: the field delimiter it seems to use, the columns
    // its first record names, and its first records split into values (without a header row).
    struct FileLook
    {
        CPString fieldDelimiter;  // ",", ";" or "\t": the most frequent outside quotation marks in the first
                                  // record; empty when none of them is in it
        std::vector<std::pair<ExchangeField, int>> header;  // as MapHeader gives it
        std::vector<std::vector<std::wstring>> rows;        // at most maxRows records
        bool readAsAnsi = false;
    };
    // Looks at the start of the file at path with options' record delimiter and encoding; the field
    // delimiter it proposes (or options' when it proposes none, or when proposeDelimiter is false) splits
    // the rows. False when it cannot be opened.
    static bool Examine(const CPString& path, const DelimitedTextOptions& options, size_t maxRows, FileLook& look,
                        bool proposeDelimiter = true);

    // One record as the import would take it: the entry it makes, or why it would be rejected.
    struct PreviewRow
    {
        uint32_t line = 0;  // where the record starts in the file, from 1
        ImportedEntry entry;
        bool accepted = false;
        RejectReason reason = RejectReason::Blank;  // when not accepted
    };
    // The first maxRows records of the file at path (contact cards for a card file) as Run or RunVCard would
    // take them, the header row left out; nothing is added anywhere. False when it cannot be opened.
    bool Preview(const CPString& path, size_t maxRows, std::vector<PreviewRow>& rows) const;

    // Splits record into the chosen fields' values (trimmed; the fax number normalised; the name made of
    // first and last name when it is empty) and checks them. False, with the reason, when it is rejected.
    bool ParseRecord(const std::wstring& record, ImportedEntry& entry, RejectReason& reason) const;

    // Imports the file at path. False only when it cannot be opened (GetLastError() tells why); true
    // otherwise, whatever was imported. A first record that names the columns is skipped; when the options
    // name no columns, the fields are then read from the columns it names. Once the book is full the rest of
    // the file is only counted.
    bool Run(const CPString& path, const AddFunction& add);

    // Imports the cards of a contact card file (vCard) at path, counted and checked as records are; a card's
    // line is that of its BEGIN line, and a card without a fax number is rejected for it. False only when the
    // file cannot be read (GetLastError() tells why).
    bool RunVCard(const CPString& path, const AddFunction& add);

    const ImportCounters& GetCounters() const { return m_counters; }
    const std::vector<RejectedRecord>& GetRejected() const { return m_rejected; }
    // The first record when it named the columns, as read; empty otherwise.
    const std::wstring& GetHeaderRecord() const { return m_headerRecord; }

    // Writes the header record (when there was one) and the rejected records as read, one per line, into
    // a new UTF-8 file (with a byte order mark) at path, so that they can be mended and imported again with
    // the same choices. False when it cannot be written whole (GetLastError() tells why).
    bool SaveRejected(const CPString& path) const;
    // A free name beside source for the rejected records: "<name>.not-imported" with source's extension (".csv"
    // when it has none), or with " (2)" and on before it.
    static CPString RejectedFileName(const CPString& source);

    // The summary shown after an import that did not add every record: how many records were added and how
    // many not (those left unread once the book was full included), then how many of those were rejected
    // (one line per reason with its line numbers), already in the book, and not added because the book is
    // full, then the sentences of a file that could not be read to its end, of a file read in the ANSI code
    // page, and where the rejected records were saved (when savedTo is not empty), each part after two line
    // feeds.
    static CPString BuildSummary(const ImportCounters& counters, const std::vector<RejectedRecord>& rejected = {},
                                 const CPString& savedTo = CPString());
    static bool NeedsSummary(const ImportCounters& counters)
    {
        return counters.processed != counters.added || counters.stoppedEarly || counters.readFailed ||
               counters.readAsAnsi;
    }

private:
    bool AllIn(const CPString& text, const CPString& allowed) const;
    // Checks an entry whose fax number is normalised; false, with the reason, when it cannot be added.
    bool CheckEntry(const ImportedEntry& entry, RejectReason& reason) const;
    // Hands a checked entry to add and counts the answer.
    void Add(const ImportedEntry& entry, const AddFunction& add);
    void Reject(uint32_t line, RejectReason reason, const std::wstring& record);

    DelimitedTextOptions m_options;
    std::wstring m_fieldDelimiter;
    CPString m_faxCharacters;
    CPString m_mailboxCharacters;
    ImportCounters m_counters;
    std::vector<RejectedRecord> m_rejected;
    std::wstring m_headerRecord;
    bool m_cards = false;  // the last run read contact cards: the rejected ones are saved as cards
};
