// The delimited-text reader and writer without windows: small files imported into real books through
// the view model (counters and book contents), files written from a book, and files exchanged with
// Python's csv module.
#include <windows.h>
#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include "DelimitedTextImport.h"
#include "DelimitedTextReader.h"
#include "DelimitedTextWriter.h"
#include "ExchangeTestSupport.h"
#include "ModelTestSupport.h"
#include "TextIds.h"

using namespace modeltest;
using namespace exchangetest;
using F = ExchangeField;

// Lets a failed check print the tallies after its message. The flags and the counts by reason are
// not printed, so tests that depend on them check them one by one.
std::ostream& operator<<(std::ostream& out, const ImportCounters& c)
{
    return out << "processed " << c.processed << ", added " << c.added << ", rejected " << c.rejected << ", duplicates "
               << c.duplicates << ", full " << c.full << ", not read " << c.notRead;
}

namespace {

// The order here is the order of columns in a file without a header row, and it matches the order
// of the parts in the "name|fax|..." strings that the book contents are compared with.
const std::vector<F> kAllSix = {F::Name, F::FaxNumber, F::Organization, F::PhoneNumber, F::EmailAddress, F::Mailbox};
const std::vector<F> kNameFax = {F::Name, F::FaxNumber};

// The defaults are CR LF, comma and UTF-8, so a test names only what differs. The header row and
// byte order mark settings are not touched here. A test that wants them on sets them on the
// returned object.
DelimitedTextOptions Options(std::vector<F> fields, const wchar_t* record = L"\r\n", const wchar_t* field = L",",
                             bool utf8 = true)
{
    DelimitedTextOptions options;
    options.fields = std::move(fields);
    options.recordDelimiter = record;
    options.fieldDelimiter = field;
    options.utf8 = utf8;
    return options;
}

// The expected tallies. The number of unread records is not among them, so the test with a full
// book checks that separately.
struct Counts
{
    uint32_t processed, added, rejected, duplicates, full;
};

// The two sides have different types and the expected Counts stands on the left. Tests therefore
// put the comparison in EXPECT_TRUE and stream the counters after it, as a bare "false" would not
// show which tally is off.
bool operator==(const Counts& a, const ImportCounters& b)
{
    return a.processed == b.processed && a.added == b.added && a.rejected == b.rejected &&
           a.duplicates == b.duplicates && a.full == b.full;
}

// One file, the options to read it with, and what the book holds afterwards (each entry as
// "name|fax|organisation|phone|e-mail|mailbox", sorted).
struct ImportCase
{
    const char* title;
    // A std::string and not a C string, because the UTF-16 cases contain zero bytes.
    std::string bytes;
    DelimitedTextOptions options;
    // In each row processed is the sum of the other four. A header row is not counted: "Name,Fax
    // number" followed by one person gives processed 1.
    Counts counts;
    // Must be listed in sorted order, as the comparison is of whole vectors. Parts that are empty
    // still keep their bars, so a person with only name and fax number ends in four of them.
    std::vector<std::wstring> entries;
};

// The table behind SmallFilesGiveTheirCountersAndEntries; a new rule for reading needs only a new
// row. Some rows fix details that are easy to upset: "+49 (0)30 555.12" becomes "+49 30 55512",
// but "(0)30 1" stays as it is because no country code precedes the zero. With a comma as both
// delimiters, "Anna,1,Bob,2," is two records, because a record ends once its two chosen fields are
// read.
std::vector<ImportCase> ImportCases()
{
    // Long enough to show the cut: of these 5000 characters the book keeps 59, and the record
    // still counts as added. Bob's record after it shows that reading resumes at the right place.
    const std::string longOrganisation(5000, 'o');
    // Past the length at which a record is still accepted, so unlike the 5000 characters above it
    // makes the record rejected and not shortened.
    const std::string tooLong(40000, 'x');
    // Several literals are split in two on purpose. A \x escape takes in every hex digit after it,
    // so "gesch\xE4ftlich" in one piece would read "\xE4f" as one character. Octal escapes stop
    // after three digits, so ",\0001" is a comma, a zero byte and the digit 1. Strings with zero
    // bytes pass their length, such as 16 for eight UTF-16 units, since otherwise the string would
    // end at the first zero. Change the length together with the text.
    return {
        {"empty file", "", Options(kAllSix), {0, 0, 0, 0, 0}, {}},
        {"all six fields, CR LF",
         "Anna,030 1234,Acme,030 999,anna@example.com,007\r\nBob,040 55,,,,\r\n",
         Options(kAllSix),
         {2, 2, 0, 0, 0},
         {L"Anna|030 1234|Acme|030 999|anna@example.com|007", L"Bob|040 55||||"}},
        {"last record without its delimiter",
         "Anna,1\r\nBob,2",
         Options(kNameFax),
         {2, 2, 0, 0, 0},
         {L"Anna|1||||", L"Bob|2||||"}},
        {"a header row is not a record",
         "Name,Fax number\r\nAnna,1\r\n",
         Options(kNameFax),
         {1, 1, 0, 0, 0},
         {L"Anna|1||||"}},
        {"a header row decides which column is which, other columns are left out",
         "Last Name,Address,First Name,E-mail Address,Business Fax,Company\r\n"
         "Berg,\"Main St 1\r\nBerlin\",Anna,anna@example.com,030/555-1234,Acme\r\n",
         Options(kAllSix),
         {1, 1, 0, 0, 0},
         {L"Anna Berg|0305551234|Acme||anna@example.com|"}},
        {"German spreadsheet: semicolons, code page 1252, a header row, the UTF-8 box on",
         "Vorname;Nachname;Firma;Fax gesch\xE4"
         "ftlich;Telefon gesch\xE4"
         "ftlich\r\n"
         "J\xFCrgen;M\xFCller;B\xE4"
         "ckerei Stra\xDF"
         "e;+49 (0)30 555 12;030 1\r\n",
         Options(kAllSix, L"\r\n", L";"),
         {1, 1, 0, 0, 0},
         {L"J\u00FCrgen M\u00FCller|+49 30 555 12|B\u00E4ckerei Stra\u00DFe|030 1||"}},
        {"line feeds alone end records with CR LF chosen",
         "Anna,1\nBob,2\n",
         Options(kNameFax),
         {2, 2, 0, 0, 0},
         {L"Anna|1||||", L"Bob|2||||"}},
        {"carriage returns alone end records with CR LF chosen",
         "Anna,1\rBob,2",
         Options(kNameFax),
         {2, 2, 0, 0, 0},
         {L"Anna|1||||", L"Bob|2||||"}},
        {"a quoted value holds delimiters, line ends and doubled quotation marks",
         "\"Berg,\r\nAnna \"\"A\"\"\",1,\"Acme\nBerlin\"\r\nBob,2,x\r\n",
         Options({F::Name, F::FaxNumber, F::Organization}),
         {2, 2, 0, 0, 0},
         {L"Berg, Anna \"A\"|1|Acme Berlin|||", L"Bob|2|x|||"}},
        {"numbers as people write them",
         "A,030/555-1234\r\nB,+49 (0)30 555.12\r\nC,030\xC2\xA0"
         "555\xE2\x80\x93"
         "12\r\nD,(0)30 1\r\n",
         Options(kNameFax),
         {4, 4, 0, 0, 0},
         {L"A|0305551234||||", L"B|+49 30 55512||||", L"C|030 55512||||", L"D|(0)30 1||||"}},
        {"a mailbox that does not fit is refused, not cut",
         "Anna,1,1234\r\nBob,2,123\r\n",
         Options({F::Name, F::FaxNumber, F::Mailbox}),
         {2, 1, 1, 0, 0},
         {L"Bob|2||||123"}},
        {"UTF-16 big-endian with its mark",
         std::string("\xFE\xFF\0A\0n\0n\0a\0,\0\x31\0\r\0\n", 18),
         Options(kNameFax),
         {1, 1, 0, 0, 0},
         {L"Anna|1||||"}},
        {"UTF-16 big-endian without a mark",
         std::string("\0B\0o\0b\0,\0\x32\0\n", 12),
         Options(kNameFax),
         {1, 1, 0, 0, 0},
         {L"Bob|2||||"}},
        {"a blank line in the middle is rejected and the import goes on",
         "Anna,1\r\n\r\nBob,2\r\n",
         Options(kNameFax),
         {3, 2, 1, 0, 0},
         {L"Anna|1||||", L"Bob|2||||"}},
        {"a blank line at the end is rejected", "Anna,1\r\n\r\n", Options(kNameFax), {2, 1, 1, 0, 0}, {L"Anna|1||||"}},
        {"equal record and field delimiters",
         "Anna,1,Bob,2,",
         Options(kNameFax, L",", L","),
         {2, 2, 0, 0, 0},
         {L"Anna|1||||", L"Bob|2||||"}},
        {"CR alone", "Anna,1\rBob,2\r", Options(kNameFax, L"\r"), {2, 2, 0, 0, 0}, {L"Anna|1||||", L"Bob|2||||"}},
        {"form feed", "Anna,1\fBob,2\f", Options(kNameFax, L"\f"), {2, 2, 0, 0, 0}, {L"Anna|1||||", L"Bob|2||||"}},
        {"custom delimiters of several characters",
         "Anna||1;;Bob||2;;",
         Options(kNameFax, L";;", L"||"),
         {2, 2, 0, 0, 0},
         {L"Anna|1||||", L"Bob|2||||"}},
        {"tab between fields",
         "Anna\t1\tAcme\r\n",
         Options({F::Name, F::FaxNumber, F::Organization}, L"\r\n", L"\t"),
         {1, 1, 0, 0, 0},
         {L"Anna|1|Acme|||"}},
        {"quoted values keep their delimiters and lose their quotes",
         "\"Smith, Anna\",1,\"Acme, Inc.\"\r\n",
         Options({F::Name, F::FaxNumber, F::Organization}),
         {1, 1, 0, 0, 0},
         {L"Smith, Anna|1|Acme, Inc.|||"}},
        {"doubled quotation marks inside a quoted value",
         "\"Say \"\"Hi\"\"\",1\r\n",
         Options(kNameFax),
         {1, 1, 0, 0, 0},
         {L"Say \"Hi\"|1||||"}},
        {"quotation marks inside an unquoted value stay",
         "Bob \"B\" Jones,1\r\n",
         Options(kNameFax),
         {1, 1, 0, 0, 0},
         {L"Bob \"B\" Jones|1||||"}},
        {"a quotation mark that never closes", "\"Anna,1\r\n", Options(kNameFax), {1, 0, 1, 0, 0}, {}},
        {"values are trimmed, hyphens leave the fax number",
         "  Anna  , 030-12-34 \r\n",
         Options(kNameFax),
         {1, 1, 0, 0, 0},
         {L"Anna|0301234||||"}},
        {"first and last name make the name",
         "Anna,Berg,1\r\n",
         Options({F::FirstName, F::LastName, F::FaxNumber}),
         {1, 1, 0, 0, 0},
         {L"Anna Berg|1||||"}},
        {"a name wins over first and last name",
         "Boss,Anna,Berg,1\r\n",
         Options({F::Name, F::FirstName, F::LastName, F::FaxNumber}),
         {1, 1, 0, 0, 0},
         {L"Boss|1||||"}},
        {"no name at all is rejected",
         ",,1,\r\n",
         Options({F::FirstName, F::LastName, F::FaxNumber, F::Organization}),
         {1, 0, 1, 0, 0},
         {}},
        {"an empty fax number or one with letters is rejected",
         "Anna,\r\nBob,12ab\r\nCarl,3\r\n",
         Options({F::Name, F::FaxNumber, F::Organization}),
         {3, 1, 2, 0, 0},
         {L"Carl|3||||"}},
        {"a mailbox with letters is rejected",
         "Anna,1,x1\r\nBob,2,12\r\n",
         Options({F::Name, F::FaxNumber, F::Mailbox}),
         {2, 1, 1, 0, 0},
         {L"Bob|2||||12"}},
        {"names that read as groups are rejected",
         "[Team],1\r\nA]b,2\r\nA|b,3\r\nPlain,4\r\n",
         Options(kNameFax),
         {4, 1, 3, 0, 0},
         {L"Plain|4||||"}},
        {"the same entry twice is a duplicate",
         "Anna,1\r\nanna,1\r\n",
         Options(kNameFax),
         {2, 1, 0, 1, 0},
         {L"Anna|1||||"}},
        {"a byte order mark is skipped",
         "\xEF\xBB\xBF\"Berg, Anna\",1\r\n",
         Options(kNameFax),
         {1, 1, 0, 0, 0},
         {L"Berg, Anna|1||||"}},
        {"a long record is read to its end and cut to what the book holds",
         "Anna,1," + longOrganisation + "\r\nBob,2,Small\r\n",
         Options({F::Name, F::FaxNumber, F::Organization}),
         {2, 2, 0, 0, 0},
         {L"Anna|1|" + std::wstring(59, L'o') + L"|||", L"Bob|2|Small|||"}},
        {"a record longer than any book's is rejected, the next one read",
         "Anna,1," + tooLong + "\r\nBob,2\r\n",
         Options({F::Name, F::FaxNumber, F::Organization}),
         {2, 1, 1, 0, 0},
         {L"Bob|2||||"}},
        {"UTF-16 text is recognised",
         std::string("A\0n\0n\0a\0,\0001\0\r\0\n\0", 16),
         Options(kNameFax),
         {1, 1, 0, 0, 0},
         {L"Anna|1||||"}},
    };
}

// Adds the import step to the model fixture. A test first opens a book with MakeBook or
// MakeOldBook, then writes a file, imports it and compares BookEntries with what it expects.
class ImportTest : public ModelTest
{
protected:
    // Imports the file into the open book; the counters.
    ImportCounters Import(const std::wstring& path, const DelimitedTextOptions& options, bool* opened = nullptr)
    {
        // The importer is given no model, just the options and what the model reports for fax
        // number and mailbox. It is built anew for each call, so no tallies carry over from one
        // file to the next.
        DelimitedTextImport import(options, model->GetFaxCharacters(), model->GetMailboxCharacters());
        // The importer reaches the book through this callback alone. The result of AddNewEntry is
        // handed back unchanged, which is how the store's refusals, such as a duplicate or a full
        // book, get to the counters.
        const bool ok = import.Run(path.c_str(), [this](const ImportedEntry& e) {
            return model->AddNewEntry(e.name, e.faxNumber, e.organization, e.phoneNumber, e.emailAddress, e.mailbox,
                                      false, false);
        });
        // Optional, since many tests look just at the counters. It is written on success and on
        // failure alike, so one variable can serve several calls.
        if (opened)
            *opened = ok;
        // Returned by value because the importer ends with this call. A test that also needs the
        // rejected records has to create its own importer.
        return import.GetCounters();
    }
};

TEST_F(ImportTest, SmallFilesGiveTheirCountersAndEntries)
{
    int index = 0;
    for (const ImportCase& c : ImportCases()) {
        SCOPED_TRACE(c.title);
        // Each case has a book and a file of its own, numbered by its position, so nothing left
        // from one case can show up in the next.
        const std::wstring book = Path(L"book" + std::to_wstring(index) + L".xpb");
        const std::wstring file = Path(L"file" + std::to_wstring(index) + L".csv");
        ++index;
        MakeBook(book, {});
        WriteBytes(file, c.bytes);
        bool opened = false;
        const ImportCounters counters = Import(file, c.options, &opened);
        // Also holds for the empty file: a file with no records is opened and read, which is
        // different from a file that cannot be opened.
        EXPECT_TRUE(opened);
        EXPECT_TRUE(c.counts == counters) << counters;
        EXPECT_EQ(BookEntries(*model), c.entries);
        // The model is shared by all rows, so the book is closed before the next turn makes and
        // opens another.
        model->CloseBook();
    }
}

TEST_F(ImportTest, UnreadableFilesAreRefused)
{
    MakeBook(Path(L"book.xpb"), {});
    // Starts as true, so the first check can pass only if Import really stored a failure.
    bool opened = true;
    Import(Path(L"missing.csv"), Options(kNameFax), &opened);
    EXPECT_FALSE(opened);
    Import(Folder(), Options(kNameFax), &opened);
    EXPECT_FALSE(opened) << "a folder is not a file";
}

// A character of several bytes that a block's end cuts in two is decoded whole.
TEST_F(ImportTest, CharacterCutByTheReadBlockDecodesWhole)
{
    MakeBook(Path(L"book.xpb"), {});
    std::string bytes;
    const char* names[] = {"A", "B", "C"};
    // Taken from the reader itself, so the cut stays at the block's end if the block size is
    // changed.
    const size_t boundary = DelimitedTextReader::kBlockBytes;
    for (int i = 0; i < 3; ++i) {
        // Three records of an organisation each (cut by the book) that end one byte before the boundary.
        const size_t record = i < 2 ? 21849 : boundary - 1 - 2 * 21849;
        // The fixed parts take six bytes: name, comma, digit, comma and CR LF. With record - 6
        // letters the line is exactly "record" bytes long, and the three lines add up to 21849 +
        // 21849 + (boundary - 1 - 43698) = boundary - 1.
        bytes += std::string(names[i]) + "," + std::to_string(i + 1) + "," + std::string(record - 6, 'o') + "\r\n";
    }
    // Everything below rests on this length. A block under 43705 bytes would leave no room for the
    // third record and make its unsigned length wrap. A much larger one would make that record too
    // long to be accepted.
    ASSERT_EQ(bytes.size(), boundary - 1);
    bytes += "\xE2\x82\xAC"
             "uro,4,\r\n";  // "€uro": the euro sign's bytes straddle the boundary
    // The euro sign is E2 82 AC. E2 is the last byte of the first block, and 82 AC begin the
    // second. The file has no byte order mark, which would move everything by three bytes.
    WriteBytes(Path(L"cut.csv"), bytes);
    const ImportCounters counters = Import(Path(L"cut.csv"), Options({F::Name, F::FaxNumber, F::Organization}));
    // Three filler records and the one with the euro sign. Fewer would mean that a filler was
    // refused for its length or that the cut character spoiled its record.
    EXPECT_EQ(counters.added, 4u) << counters;
    const auto entries = BookEntries(*model);
    EXPECT_NE(std::find(entries.begin(), entries.end(), L"\u20ACuro|4||||"), entries.end());
}

TEST_F(ImportTest, BadInputNeverHarmsTheBook)
{
    // This entry is there before any bad file is read and is looked for after each one, so damage
    // to what the book already held would show.
    MakeBook(Path(L"book.xpb"), {{L"Keep", L"1", L"", L"", L"", L""}});
    // Binary noise with zero bytes, several megabytes without a delimiter, quotation marks everywhere.
    std::string noise;
    // A fixed seed gives the same bytes on each run, so a failure can be repeated.
    unsigned seed = 7;
    for (int i = 0; i < 200000; ++i) {
        // Unsigned arithmetic wraps by definition, and the generator relies on that. The next line
        // takes bits 16 to 23 because the lowest bits of such a generator repeat after a short
        // period.
        seed = seed * 1103515245 + 12345;
        noise += static_cast<char>(seed >> 16);
    }
    // 4 MB with neither a comma nor a line end, so the reader meets the end of the file before any
    // delimiter.
    const std::string huge(4 * 1024 * 1024, 'z');
    const std::string quotes = "\"\"\",\"1\r\n\",\"\",\"\r\n\"\"\"\"\r\n,\",\r\n";
    // The list holds pointers so that the large strings are not copied into it.
    for (const std::string* bytes : std::initializer_list<const std::string*>{&noise, &huge, &quotes}) {
        WriteBytes(Path(L"bad.csv"), *bytes);
        bool opened = false;
        const ImportCounters counters = Import(Path(L"bad.csv"), Options(kAllSix), &opened);
        EXPECT_TRUE(opened);
        // The exact tallies are left open, as what counts as a record in the noise is of no
        // interest. The book is not emptied between the turns either, so only the entry "Keep" is
        // looked for.
        EXPECT_GE(counters.processed, 1u);
        const auto entries = BookEntries(*model);
        EXPECT_NE(std::find(entries.begin(), entries.end(), L"Keep|1||||"), entries.end());
    }
    // Every delimiter the same character, with one field chosen twice over.
    WriteBytes(Path(L"same.csv"), ";;;;;;;;");
    // Two fields are chosen, so the eight semicolons make records of two empty values each. None
    // has a name, and so nothing may be added.
    const ImportCounters same = Import(Path(L"same.csv"), Options(kNameFax, L";", L";"));
    EXPECT_EQ(same.added, 0u) << same;
}

TEST_F(ImportTest, FullBookStopsTheImportAndTheSummarySaysSo)
{
    // 998 entries leave two free places in a book that holds 1000. The fax numbers run from 1000
    // to 1997, so no two entries are the same.
    std::vector<Entry> people;
    for (int i = 0; i < 998; ++i)
        people.push_back({L"P" + std::to_wstring(i), std::to_wstring(1000 + i), L"", L"", L"", L""});
    MakeBook(Path(L"book.xpb"), people);
    WriteBytes(Path(L"more.csv"), "N1,1\r\nN2,2\r\nN3,3\r\nN4,4\r\nN5,5\r\n");
    const ImportCounters counters = Import(Path(L"more.csv"), Options(kNameFax));
    // N1 and N2 take the last places, N3 is refused and ends the import, and N4 and N5 are never
    // offered to the book: processed is 3, not 5. The inner parentheses are needed because the
    // preprocessor would otherwise split the macro's argument at the commas inside the braces.
    EXPECT_TRUE((Counts{3, 2, 0, 0, 1} == counters)) << counters;
    EXPECT_TRUE(counters.stoppedEarly);
    EXPECT_EQ(counters.notRead, 2u);
    EXPECT_EQ(BookEntries(*model).size(), 1000u);
    EXPECT_TRUE(DelimitedTextImport::NeedsSummary(counters));
    const std::wstring summary = DelimitedTextImport::BuildSummary(counters).GetString();
    // The counts add up to the file's five records: two added, three not added because the book is full
    // (the one the store refused and the two left unread).
    EXPECT_EQ(summary,
              Format(TextId::ImportSummaryTotals, 2, 3) + L"\n\n" + Format(TextId::ImportSummaryFullCount, 3, 1000));
}

// The summary's counts are of the file's records and add up; a part is left out when its count is zero.
TEST_F(ImportTest, SummaryCountsAddUp)
{
    struct Case
    {
        // The rows below fill these by position, so a new tally has to be added in the same place
        // in each row.
        uint32_t processed, added, rejected, duplicates, full, notRead;
        std::wstring expected;
    };
    const std::wstring sep = L"\n\n";
    // The second number in the totals line is everything not added: rejected, duplicates, full and
    // not read. In the first row that is 2 + 2 = 4, in the third 1 + 199 = 200. The line about the
    // full book gives the same 200, since it counts the unread records along with the refused one.
    const Case cases[] = {
        {5, 1, 2, 2, 0, 0,
         Format(TextId::ImportSummaryTotals, 1, 4) + sep + Format(TextId::ImportSummaryRejectedCount, 2) + sep +
             Format(TextId::ImportSummaryDuplicateCount, 2)},
        {5, 3, 2, 0, 0, 0,
         Format(TextId::ImportSummaryTotals, 3, 2) + sep + Format(TextId::ImportSummaryRejectedCount, 2)},
        // 1,200 records into an empty book: 1000 added, the 1001st refused, 199 left unread.
        {1001, 1000, 0, 0, 1, 199,
         Format(TextId::ImportSummaryTotals, 1000, 200) + sep + Format(TextId::ImportSummaryFullCount, 200, 1000)},
        // One record, rejected: no "1 of these 1".
        {1, 0, 1, 0, 0, 0,
         Format(TextId::ImportSummaryTotals, 0, 1) + sep + Format(TextId::ImportSummaryRejectedCount, 1)},
    };
    for (const Case& k : cases) {
        // The counters are filled in by hand, so the wording can be checked for combinations that
        // would otherwise need large files and books.
        ImportCounters c;
        c.processed = k.processed;
        c.added = k.added;
        c.rejected = k.rejected;
        c.duplicates = k.duplicates;
        c.full = k.full;
        c.notRead = k.notRead;
        // Kept in step with the refused count, as a real import leaves it: in the test with the
        // full book both are set together.
        c.stoppedEarly = k.full > 0;
        EXPECT_EQ(std::wstring(DelimitedTextImport::BuildSummary(c).GetString()), k.expected) << c;
    }
    ImportCounters allAdded;
    // When all records were added there is nothing to report and no summary is needed. Reading the
    // file as ANSI adds its own paragraph even then, because the user had chosen UTF-8.
    allAdded.processed = allAdded.added = 4;
    EXPECT_FALSE(DelimitedTextImport::NeedsSummary(allAdded));
    allAdded.readAsAnsi = true;
    EXPECT_EQ(std::wstring(DelimitedTextImport::BuildSummary(allAdded).GetString()),
              Format(TextId::ImportSummaryAllAdded, 4) + L"\n\n" + Text(TextId::ImportReadAsAnsi));
}

// Every rejection is counted by its reason, with the line on which its record starts (a quoted value of
// two lines counts both), and the rejected records are saved as read, with the header row, so that they
// can be mended and imported again.
TEST_F(ImportTest, RejectionsAreCountedByReasonWithTheirLines)
{
    MakeBook(Path(L"book.xpb"), {});
    WriteBytes(Path(L"mixed.csv"), "Name,Fax,Mailbox\r\n"     // line 1
                                   "\"Two\r\nlines\",1,\r\n"  // lines 2-3: added
                                   ",2,\r\n"                  // 4: no name
                                   "Carl,,\r\n"               // 5: no fax number
                                   "Dora,12ab,\r\n"           // 6: fax number not valid
                                   "   \r\n"                  // 7: blank
                                   "Emil,5,1234\r\n"          // 8: mailbox too long
                                   "Fritz,6,x\r\n"            // 9: mailbox not a number
                                   "[Team],7,\r\n");          // 10: reads as a group
    // Built here and not through the Import helper, because the rejected records and SaveRejected
    // belong to this object and are needed after the run.
    DelimitedTextImport import(Options({F::Name, F::FaxNumber, F::Mailbox}), model->GetFaxCharacters(),
                               model->GetMailboxCharacters());
    ASSERT_TRUE(import.Run(Path(L"mixed.csv").c_str(), [this](const ImportedEntry& e) {
        return model->AddNewEntry(e.name, e.faxNumber, e.organization, e.phoneNumber, e.emailAddress, e.mailbox, false,
                                  false);
    }));
    const ImportCounters& c = import.GetCounters();
    EXPECT_TRUE((Counts{8, 1, 7, 0, 0} == c)) << c;
    EXPECT_TRUE(c.headerSkipped);
    // The counts by reason are an array indexed by the value of the enumeration.
    const auto reason = [&c](RejectReason r) { return c.byReason[static_cast<size_t>(r)]; };
    EXPECT_EQ(reason(RejectReason::NoName), 1u);
    // Carl's empty number and Dora's "12ab" share this reason. Together with the other five
    // reasons at one each, that makes the seven rejected records.
    EXPECT_EQ(reason(RejectReason::FaxNumber), 2u);
    EXPECT_EQ(reason(RejectReason::Blank), 1u);
    EXPECT_EQ(reason(RejectReason::MailboxTooLong), 1u);
    EXPECT_EQ(reason(RejectReason::MailboxInvalid), 1u);
    EXPECT_EQ(reason(RejectReason::LooksLikeGroup), 1u);
    std::vector<uint32_t> lines;
    for (const RejectedRecord& r : import.GetRejected())
        lines.push_back(r.line);
    // The list begins at 4 and not 3, which shows that the line end inside the quoted value was
    // counted. The records stay in file order.
    EXPECT_EQ(lines, (std::vector<uint32_t>{4, 5, 6, 7, 8, 9, 10}));

    // The path is only text for the message here; nothing has been saved yet.
    const std::wstring summary = DelimitedTextImport::BuildSummary(c, import.GetRejected(), L"C:\\x.csv").GetString();
    EXPECT_NE(summary.find(Format(TextId::ImportReasonFaxNumber, 2, L"5, 6")), std::wstring::npos) << summary;
    // The arguments are the mailbox length of 3, the number of records and their lines. Emil's
    // mailbox 1234 is one character too long for it.
    EXPECT_NE(summary.find(Format(TextId::ImportReasonMailboxTooLong, 3, 1, L"8")), std::wstring::npos) << summary;
    EXPECT_NE(summary.find(Format(TextId::ImportRejectedSaved, L"C:\\x.csv")), std::wstring::npos);

    // The name depends on what is on the disk, so it is asked for before saving. The same question
    // at the end of the test gets a different answer, because the file exists by then.
    const CPString saved = DelimitedTextImport::RejectedFileName(Path(L"mixed.csv").c_str());
    EXPECT_STREQ(saved.GetString(), Path(L"mixed.not-imported.csv").c_str());
    ASSERT_TRUE(import.SaveRejected(saved));
    // The added record is missing and the others are unchanged, down to the three spaces of the
    // blank line. The byte order mark marks the saved file as UTF-8 for the program in which it is
    // mended.
    EXPECT_EQ(ReadBytes(saved.GetString()), "\xEF\xBB\xBFName,Fax,Mailbox\r\n,2,\r\nCarl,,\r\nDora,12ab,\r\n   \r\n"
                                            "Emil,5,1234\r\nFritz,6,x\r\n[Team],7,\r\n");
    WriteBytes(saved.GetString(), "x");
    EXPECT_STREQ(DelimitedTextImport::RejectedFileName(Path(L"mixed.csv").c_str()).GetString(),
                 Path(L"mixed (2).not-imported.csv").c_str())
        << "an earlier file of that name is kept";
}

// With the UTF-8 box on, a file that is not UTF-8 is read in the ANSI code page and the summary says so;
// no replacement character reaches the book.
TEST_F(ImportTest, NotUtf8IsReadInTheAnsiCodePage)
{
    MakeBook(Path(L"book.xpb"), {});
    WriteBytes(Path(L"ansi.csv"), "M\xFCller,1\r\nCaf\xE9,2\r\n");
    const ImportCounters counters = Import(Path(L"ansi.csv"), Options(kNameFax));
    EXPECT_EQ(counters.added, 2u) << counters;
    EXPECT_TRUE(counters.readAsAnsi);
    EXPECT_TRUE(DelimitedTextImport::NeedsSummary(counters));
    EXPECT_EQ(BookEntries(*model), (std::vector<std::wstring>{L"Caf\u00E9|2||||", L"M\u00FCller|1||||"}));
    // Valid UTF-8 after a long ASCII start, and a cut sequence at the very end: the whole file decides.
    WriteBytes(Path(L"late.csv"), std::string(100000, ' ') + "\r\nZo\xC3\xAB,3\r\nX\xC3,4\r\n");
    // The valid C3 AB of the first name does not decide the matter, nor do the 100000 spaces
    // before it. The lone C3 near the end, followed by a comma, sends the whole file to the ANSI
    // code page, so that first name is read as two ANSI characters for its last letter.
    const ImportCounters late = Import(Path(L"late.csv"), Options(kNameFax));
    EXPECT_TRUE(late.readAsAnsi);
    for (const std::wstring& entry : BookEntries(*model))
        EXPECT_EQ(entry.find(L'\uFFFD'), std::wstring::npos) << "replacement character in " << entry.size();
    // The opposite case: with the same option and valid sequences throughout, the file stays
    // UTF-8. The book still holds the earlier entries, so the new one is searched for and the
    // contents are not compared as a whole.
    WriteBytes(Path(L"utf8.csv"), "Zo\xC3\xAB,5\r\n");
    const ImportCounters utf8 = Import(Path(L"utf8.csv"), Options(kNameFax));
    EXPECT_FALSE(utf8.readAsAnsi);
    const auto entries = BookEntries(*model);
    EXPECT_NE(std::find(entries.begin(), entries.end(), L"Zo\u00EB|5||||"), entries.end());
}

// A file another program keeps open for writing (a spreadsheet that has it open) is read all the same.
TEST_F(ImportTest, FileOpenForWritingElsewhereIsRead)
{
    MakeBook(Path(L"book.xpb"), {});
    WriteBytes(Path(L"open.csv"), "Anna,1\r\n");
    // Stands in for the other program. Because this handle has write access, a second open
    // succeeds only if it shares writing too; a reader that shares just reading would get a
    // sharing violation. The handle must stay open until the import has returned.
    const HANDLE other = ::CreateFileW(Path(L"open.csv").c_str(), GENERIC_READ | GENERIC_WRITE,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(other, INVALID_HANDLE_VALUE);
    bool opened = false;
    const ImportCounters counters = Import(Path(L"open.csv"), Options(kNameFax), &opened);
    ::CloseHandle(other);
    EXPECT_TRUE(opened);
    EXPECT_EQ(counters.added, 1u) << counters;
}

// An ANSI file (code page 1252 here) into an old-format book, which keeps ANSI texts.
TEST_F(ImportTest, AnsiFileIntoOldFormatBook)
{
    MakeOldBook(Path(L"old.pb"), {});
    WriteBytes(Path(L"ansi.csv"), "M\xFCller,030 1,Caf\xE9,,,12\r\nSt\xE5hl,040 2,,,,\r\n");
    // The last argument turns UTF-8 off, so the ANSI code page is chosen here and is not a
    // fallback.
    const ImportCounters counters = Import(Path(L"ansi.csv"), Options(kAllSix, L"\r\n", L",", false));
    EXPECT_EQ(counters.added, 2u) << counters;
    // Mailbox 12 comes back from the old format as " 12", filled up to three characters, while a
    // new-format book returns "12". The inner std::wstring is needed because two plain literals
    // cannot be joined with a plus sign.
    EXPECT_EQ(BookEntries(*model), (std::vector<std::wstring>{L"M\u00FCller|030 1|Caf\u00E9|||" + std::wstring(L" 12"),
                                                              L"St\u00E5hl|040 2||||"}));
}

// ---- Writing -----------------------------------------------------------------------------------------------

TEST(DelimitedTextWriterTest, ExtensionRule)
{
    // The extensions csv, txt and vcf are kept in whatever case they were typed. Any other, such
    // as .xls, stays in the name and gets .csv after it. A trailing dot is completed and not
    // doubled, and the dot in the folder "a.b" is not taken for an extension.
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {L"C:\\a\\list", L"C:\\a\\list.csv"},         {L"C:\\a\\list.", L"C:\\a\\list.csv"},
        {L"C:\\a\\list.CSV", L"C:\\a\\list.CSV"},     {L"C:\\a\\list.TxT", L"C:\\a\\list.TxT"},
        {L"C:\\a\\list.xls", L"C:\\a\\list.xls.csv"}, {L"C:\\a.b\\list", L"C:\\a.b\\list.csv"},
        {L"C:\\a\\cards.VCF", L"C:\\a\\cards.VCF"},
    };
    for (const auto& [given, expected] : cases)
        EXPECT_STREQ(DelimitedTextWriter::WithExtension(given).GetString(), expected) << given;
}

TEST(DelimitedTextWriterTest, RecordsAreQuotedWhereNeeded)
{
    DelimitedTextWriter writer(Options(kAllSix));
    // A value is quoted if it contains a delimiter or begins with a quotation mark. Marks further
    // inside, as in Say "hi", are written as they are, because the reader leaves them alone in an
    // unquoted value. Quoting doubles them, so "Q" Ltd starts with three marks.
    EXPECT_EQ(writer.EncodeRecord({L"Smith, Anna", L"1", L"", L"Say \"hi\"", L"\"Q\" Ltd", L"7"}),
              "\"Smith, Anna\",1,,Say \"hi\",\"\"\"Q\"\" Ltd\",7\r\n");
    DelimitedTextWriter tabs(Options(kNameFax, L"\f", L"\t", false));
    EXPECT_EQ(tabs.EncodeRecord({L"M\u00FCller, A", L"1"}), "M\xFCller, A\t1\f");
    EXPECT_EQ(tabs.EncodeRecord({}), "\f") << "no field chosen: one record delimiter per entry";
}

// Built on the import fixture because an export is checked by reading the file back.
class ExportTest : public ImportTest
{};

// Export of a book, import of that file into an empty book: the same entries, in every script.
TEST_F(ExportTest, RoundTripKeepsNamesInEveryScript)
{
    // Besides the scripts, the entries hold what strains the quoting: an organisation with both a
    // comma and a quotation mark, and one that begins with a mark. Empty values in different
    // columns would show any shift between the fields.
    const std::vector<Entry> people = {
        {L"\u05D3\u05E0\u05D4 \u05DC\u05D5\u05D9", L"+972 3 555", L"\u05D7\u05D1\u05E8\u05D4, \u05D1\u05E2\"\u05DE",
         L"", L"", L"1"},
        {L"\u0395\u03BB\u03AD\u03BD\u03B7", L"+30 21 0000", L"", L"210 1", L"eleni@example.gr", L""},
        {L"\u738B\u5C0F\u660E", L"+86 10 8888", L"\u5317\u4EAC", L"", L"", L"22"},
        {L"Ren\u00E9e \u00C5str\u00F6m-\u0141\u0119ska", L"+46 8 123", L"\"Caf\u00E9\" AB", L"", L"r@example.se", L""},
    };
    MakeBook(Path(L"from.xpb"), people, {{L"Team", {L"\u738B\u5C0F\u660E"}}});
    // Read before the book is closed, as it is what the second book is compared with at the end.
    const std::vector<std::wstring> before = BookEntries(*model);
    ASSERT_TRUE(ExportBook(*model, Path(L"out.csv"), Options(kAllSix)));
    const std::string bytes = ReadBytes(Path(L"out.csv"));
    EXPECT_NE(bytes.substr(0, 3), "\xEF\xBB\xBF") << "no byte order mark";
    EXPECT_EQ(bytes.find("Team"), std::string::npos) << "groups are not exported";
    // One line feed for each person and none for a header row, which the default options do not
    // write.
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n'), 4);

    model->CloseBook();
    MakeBook(Path(L"to.xpb"), {});
    const ImportCounters counters = Import(Path(L"out.csv"), Options(kAllSix));
    EXPECT_EQ(counters.added, 4u) << counters;
    EXPECT_EQ(BookEntries(*model), std::vector<std::wstring>(before.begin(), before.end()));
}

// The file is written beside the target under one name of its own: one that an export cut short by a crash
// left behind is replaced, and none is left after a finished export.
TEST_F(ExportTest, TemporaryFileOfACutExportIsReplaced)
{
    MakeBook(Path(L"book.xpb"), {{L"Anna", L"1", L"", L"", L"", L""}});
    // The name is derived from the target alone, with no random part. That is why a leftover can
    // be found and replaced by the next export to the same file.
    const std::wstring leftover = DelimitedTextWriter::TemporaryFor(Path(L"out.csv").c_str()).GetString();
    EXPECT_EQ(leftover, Path(L"~out.csv.tmp"));
    // Much longer than the eight bytes the export writes, so old bytes left behind the new text
    // would show in the comparison.
    WriteBytes(leftover, std::string(5000, 'x'));
    ASSERT_TRUE(ExportBook(*model, Path(L"out.csv"), Options(kNameFax)));
    EXPECT_EQ(ReadBytes(Path(L"out.csv")), "Anna,1\r\n");
    EXPECT_EQ(GetFileAttributesW(leftover.c_str()), INVALID_FILE_ATTRIBUTES);
}

// The default options write a file that Python's csv module reads into the same fields, and a file that
// module writes imports.
TEST_F(ExportTest, FilesExchangeWithPythonsCsvModule)
{
    // A machine without Python reports the test as skipped and not as failed.
    if (!PythonAvailable())
        GTEST_SKIP() << "python3 cannot be started from here";
    const std::vector<Entry> people = {
        {L"Berg, Anna", L"030 1", L"Acme \"Best\"", L"", L"anna@example.com", L"7"},
        {L"\u00C9lodie", L"040 2", L"", L"", L"", L""},
    };
    MakeBook(Path(L"book.xpb"), people);
    ASSERT_TRUE(ExportBook(*model, Path(L"out.csv"), Options(kAllSix)));
    // The script opens the file with newline='' so that the csv module sees the CR LF itself. It
    // sorts the rows, so the book's order does not matter, and writes them through ascii(), so the
    // result holds only ASCII whatever the code page.
    ASSERT_EQ(RunPython(L"import csv,sys\n"
                        L"rows = list(csv.reader(open(sys.argv[1], newline='', encoding='utf-8')))\n"
                        L"open(sys.argv[2], 'w').write(ascii(sorted(rows)))\n",
                        {Path(L"out.csv"), Path(L"read.txt")}),
              0);
    const std::string read = ReadBytes(Path(L"read.txt"));
    EXPECT_EQ(read, "[['Berg, Anna', '030 1', 'Acme \"Best\"', '', 'anna@example.com', '7'], "
                    "['\\xc9lodie', '040 2', '', '', '', '']]");

    // The module quotes the first name and doubles its inner marks. The backslash before u00f6 is
    // doubled so that Python decodes it, which keeps the script itself in ASCII.
    ASSERT_EQ(RunPython(L"import csv,sys\n"
                        L"w = csv.writer(open(sys.argv[1], 'w', newline='', encoding='utf-8'))\n"
                        L"w.writerow(['Carl, \"Charly\" Dunn', '050-3', 'Firm', '', '', ''])\n"
                        L"w.writerow(['D\\u00f6rte', '060 4', '', '', 'd@example.de', '9'])\n",
                        {Path(L"python.csv")}),
              0);
    model->CloseBook();
    MakeBook(Path(L"to.xpb"), {});
    const ImportCounters counters = Import(Path(L"python.csv"), Options(kAllSix));
    EXPECT_EQ(counters.added, 2u) << counters;
    // "050-3" loses its hyphen on import, while the space in "060 4" stays.
    EXPECT_EQ(BookEntries(*model),
              (std::vector<std::wstring>{L"Carl, \"Charly\" Dunn|0503|Firm|||", L"D\u00F6rte|060 4|||d@example.de|9"}));
}

// LibreOffice Calc, run headless on the host, as a spreadsheet program no one here wrote: the CSV files it
// saves (semicolons in code page 1252, and commas in UTF-8; a header row, a cell of two lines, line feeds
// alone) import as they stand, and it reads the file the export writes for spreadsheets with every value in
// its cell. Skipped when python3 or soffice cannot be started from here.
TEST_F(ExportTest, FilesExchangeWithLibreOfficeCalc)
{
    // The short script fails its assertion when soffice is not on the path, and the exit code
    // other than 0 then skips the test.
    if (!PythonAvailable() || RunPython(L"import shutil\nassert shutil.which('soffice')\n", {}) != 0)
        GTEST_SKIP() << "soffice cannot be started from here";
    // One profile of its own, so that no other instance of the program is joined.
    const std::wstring soffice = L"import subprocess, sys, os, tempfile\n"
                                 L"profile = 'file://' + tempfile.mkdtemp(prefix='pb-lo-')\n"
                                 L"def soffice(*args):\n"
                                 L"    subprocess.run(['soffice', '-env:UserInstallation=' + profile, '--headless'] + "
                                 L"list(args), check=True, capture_output=True, timeout=170)\n";
    ASSERT_EQ(RunPython(soffice + LR"(from xml.sax.saxutils import escape
rows = [['Vorname', 'Nachname', 'Firma', 'Fax gesch\u00e4ftlich'],
        ['J\u00fcrgen', 'M\u00fcller', 'B\u00e4ckerei\nStra\u00dfe', '030/555-1234'],
        ['Zo\u00eb', '\u00c5ngstr\u00f6m', 'Caf\u00e9, Ltd', '+49 (0)40 1']]
def cell(v):
    return '<table:table-cell office:value-type="string">%s</table:table-cell>' % ''.join(
        '<text:p>%s</text:p>' % escape(x) for x in v.split('\n'))
body = ''.join('<table:table-row>%s</table:table-row>' % ''.join(cell(v) for v in r) for r in rows)
ns = ('xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
      'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" '
      'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"')
sheet = os.path.join(os.path.dirname(sys.argv[1]), 'sheet.fods')
open(sheet, 'w', encoding='utf-8').write('<?xml version="1.0" encoding="UTF-8"?><office:document %s '
    'office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.spreadsheet"><office:body>'
    '<office:spreadsheet><table:table table:name="S">%s</table:table></office:spreadsheet></office:body>'
    '</office:document>' % (ns, body))
for target, options in [(sys.argv[1], '59,34,1'), (sys.argv[2], '44,34,76')]:
    folder = tempfile.mkdtemp(prefix='pb-csv-')
    soffice('--convert-to', 'csv:Text - txt - csv (StarCalc):' + options, '--outdir', folder, sheet)
    os.replace(os.path.join(folder, 'sheet.csv'), target)
)",
                        {Path(L"semicolons.csv"), Path(L"commas.csv")}, 180000),
              0);
    // One expectation serves both files, as separator and encoding must make no difference. First
    // and last name are joined, the line break in the organisation becomes a space, and "+49 (0)40
    // 1" loses its "(0)".
    const std::vector<std::wstring> expected = {L"J\u00FCrgen M\u00FCller|0305551234|B\u00E4ckerei Stra\u00DFe|||",
                                                L"Zo\u00EB \u00C5ngstr\u00F6m|+49 40 1|Caf\u00E9, Ltd|||"};
    MakeBook(Path(L"semicolons.xpb"), {});
    // UTF-8 stays on although this file is in code page 1252, so the import has to find that out
    // for itself, as readAsAnsi confirms below.
    const ImportCounters semicolons = Import(Path(L"semicolons.csv"), Options(kAllSix, L"\r\n", L";"));
    EXPECT_TRUE((Counts{2, 2, 0, 0, 0} == semicolons)) << semicolons;
    EXPECT_TRUE(semicolons.readAsAnsi);
    EXPECT_EQ(BookEntries(*model), expected);
    model->CloseBook();
    MakeBook(Path(L"commas.xpb"), {});
    const ImportCounters commas = Import(Path(L"commas.csv"), Options(kAllSix));
    EXPECT_TRUE((Counts{2, 2, 0, 0, 0} == commas)) << commas;
    EXPECT_FALSE(commas.readAsAnsi);
    EXPECT_EQ(BookEntries(*model), expected);
    model->CloseBook();

    // The export for spreadsheets, read by the spreadsheet program.
    const std::vector<Entry> people = {
        {L"Berg, Anna", L"030 1", L"Acme \"Best\"", L"", L"anna@example.com", L"7"},
        {L"Zo\u00EB \u05D3\u05E0\u05D4 \u0395\u03BB\u03AD\u03BD\u03B7 \u738B", L"040 2", L"", L"", L"", L""},
    };
    MakeBook(Path(L"book.xpb"), people);
    // Phone number and mailbox are left out, so the 7 of the first entry must not appear among the
    // cells.
    DelimitedTextOptions options = Options({F::Name, F::FaxNumber, F::Organization, F::EmailAddress});
    // Both settings are for spreadsheets: the first row then holds the field names, and the mark
    // lets such a program recognise UTF-8.
    options.headerRow = true;
    options.byteOrderMark = true;
    ASSERT_TRUE(ExportBook(*model, Path(L"sheet.csv"), options));
    // The file format stores a run of equal cells once with a repeat count, so the script expands
    // it. The limit of 20 keeps the empty filler at the end of a row, which can stand for
    // thousands of columns, from growing the list. Empty cells at the end are then dropped,
    // leaving rows that can be compared.
    ASSERT_EQ(RunPython(soffice + LR"(import xml.etree.ElementTree as ET
folder = tempfile.mkdtemp(prefix='pb-ods-')
soffice('--infilter=CSV:44,34,76,1', '--convert-to', 'fods', '--outdir', folder, sys.argv[1])
table = 'urn:oasis:names:tc:opendocument:xmlns:table:1.0'
text = 'urn:oasis:names:tc:opendocument:xmlns:text:1.0'
rows = []
for row in ET.parse(os.path.join(folder, 'sheet.fods')).iter('{%s}table-row' % table):
    cells = []
    for c in row.findall('{%s}table-cell' % table):
        repeat = min(int(c.get('{%s}number-columns-repeated' % table, '1')), 20)
        cells += ['\n'.join(''.join(p.itertext()) for p in c.findall('{%s}p' % text))] * repeat
    while cells and cells[-1] == '':
        cells.pop()
    if cells:
        rows.append(cells)
open(sys.argv[2], 'w').write(ascii(rows))
)",
                        {Path(L"sheet.csv"), Path(L"cells.txt")}, 180000),
              0);
    // Writes a label the way Python's ascii() shows it. This works for labels of plain ASCII
    // without quotation marks or backslashes, since each character is simply narrowed and nothing
    // is escaped.
    const auto label = [](UINT id) {
        std::string ascii;
        for (wchar_t c : Text(id))
            ascii += static_cast<char>(c);
        return "'" + ascii + "'";
    };
    // The rows are not sorted here, so the header must come first and the entries in the order of
    // the export. The second person has two cells only, as the empty organisation and e-mail
    // address were dropped from the end of the row.
    EXPECT_EQ(ReadBytes(Path(L"cells.txt")),
              "[[" + label(TextId::FieldName) + ", " + label(TextId::FieldFaxNumber) + ", " +
                  label(TextId::FieldOrganisation) + ", " + label(TextId::FieldEmailAddress) +
                  "], ['Berg, Anna', '030 1', 'Acme \"Best\"', 'anna@example.com'], "
                  "['Zo\\xeb \\u05d3\\u05e0\\u05d4 \\u0395\\u03bb\\u03ad\\u03bd\\u03b7 \\u738b', '040 2']]");
}

}  // namespace
