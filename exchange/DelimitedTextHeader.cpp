/*
 * Looks at the start of a text file before an import: which field delimiter it seems to use, which
 * columns its first record names, and how its first rows split. Examine reads the first record,
 * counts the candidate delimiters, gives the split record to MapHeader and then reads the file
 * again from the start for sample rows. MapHeader asks FieldOfTitle about each column, which
 * reduces the title with TitleKey and compares it with a fixed table and then with the program's
 * own labels.
 */
#include "DelimitedTextImport.h"
#include <algorithm>
#include <array>
#include <cwctype>
#include <utility>
#include "DelimitedTextReader.h"
#include "TextIds.h"
#include "TextResourceLoader.h"

// The import's look at a file before it runs: the column titles a first record may hold, and the field
// delimiter a file seems to use.

namespace {

constexpr wchar_t kQuote = L'"';

// Column titles, compared without case, spaces, hyphens, underscores, full stops and colons.
struct Title
{
    // Has to be spelled as TitleKey would return it, in lower case and without the characters it
    // drops; an entry such as "E-Mail" would never match.
    const wchar_t* text;
    ExchangeField field;
};
// The first match wins, so a text listed twice, as "organisation" is, must lead to the same field
// both times. Where several titles name one field, the order of the file's columns decides, not
// the order here.
constexpr Title kTitles[] = {
    // English, and what common mail programs, contact services and spreadsheet templates write
    {L"name", ExchangeField::Name},
    {L"fullname", ExchangeField::Name},
    {L"displayname", ExchangeField::Name},
    {L"contact", ExchangeField::Name},
    {L"contactname", ExchangeField::Name},
    {L"firstname", ExchangeField::FirstName},
    {L"givenname", ExchangeField::FirstName},
    {L"forename", ExchangeField::FirstName},
    {L"lastname", ExchangeField::LastName},
    {L"surname", ExchangeField::LastName},
    {L"familyname", ExchangeField::LastName},
    {L"businessfax", ExchangeField::FaxNumber},
    {L"workfax", ExchangeField::FaxNumber},
    {L"fax", ExchangeField::FaxNumber},
    {L"faxnumber", ExchangeField::FaxNumber},
    {L"faxno", ExchangeField::FaxNumber},
    {L"telefax", ExchangeField::FaxNumber},
    {L"homefax", ExchangeField::FaxNumber},
    {L"otherfax", ExchangeField::FaxNumber},
    {L"company", ExchangeField::Organization},
    {L"companyname", ExchangeField::Organization},
    {L"organization", ExchangeField::Organization},
    {L"organisation", ExchangeField::Organization},
    {L"organization1name", ExchangeField::Organization},
    {L"businessphone", ExchangeField::PhoneNumber},
    {L"workphone", ExchangeField::PhoneNumber},
    {L"phone", ExchangeField::PhoneNumber},
    {L"phonenumber", ExchangeField::PhoneNumber},
    {L"telephone", ExchangeField::PhoneNumber},
    {L"primaryphone", ExchangeField::PhoneNumber},
    {L"companymainphone", ExchangeField::PhoneNumber},
    {L"homephone", ExchangeField::PhoneNumber},
    {L"mobilephone", ExchangeField::PhoneNumber},
    {L"email", ExchangeField::EmailAddress},
    {L"emailaddress", ExchangeField::EmailAddress},
    {L"email1", ExchangeField::EmailAddress},
    {L"primaryemail", ExchangeField::EmailAddress},
    {L"email1value", ExchangeField::EmailAddress},
    {L"mail", ExchangeField::EmailAddress},
    {L"mailbox", ExchangeField::Mailbox},
    // German
    {L"vollständigername", ExchangeField::Name},
    {L"anzeigename", ExchangeField::Name},
    {L"vorname", ExchangeField::FirstName},
    {L"nachname", ExchangeField::LastName},
    {L"familienname", ExchangeField::LastName},
    {L"faxgeschäftlich", ExchangeField::FaxNumber},
    {L"faxnummer", ExchangeField::FaxNumber},
    {L"faxprivat", ExchangeField::FaxNumber},
    {L"weiteresfax", ExchangeField::FaxNumber},
    {L"firma", ExchangeField::Organization},
    {L"unternehmen", ExchangeField::Organization},
    {L"organisation", ExchangeField::Organization},
    {L"telefongeschäftlich", ExchangeField::PhoneNumber},
    {L"telefon", ExchangeField::PhoneNumber},
    {L"telefonnummer", ExchangeField::PhoneNumber},
    {L"telefonprivat", ExchangeField::PhoneNumber},
    {L"mobiltelefon", ExchangeField::PhoneNumber},
    {L"emailadresse", ExchangeField::EmailAddress},
    {L"postfach", ExchangeField::Mailbox},
    // Hebrew
    {L"\u05E9\u05DD", ExchangeField::Name},                                                 // name
    {L"\u05E9\u05DD\u05DE\u05DC\u05D0", ExchangeField::Name},                               // full name
    {L"\u05E9\u05DD\u05E4\u05E8\u05D8\u05D9", ExchangeField::FirstName},                    // first name
    {L"\u05E9\u05DD\u05DE\u05E9\u05E4\u05D7\u05D4", ExchangeField::LastName},               // family name
    {L"\u05E4\u05E7\u05E1", ExchangeField::FaxNumber},                                      // fax
    {L"\u05DE\u05E1\u05E4\u05E8\u05E4\u05E7\u05E1", ExchangeField::FaxNumber},              // fax number
    {L"\u05E4\u05E7\u05E1\u05D1\u05E2\u05D1\u05D5\u05D3\u05D4", ExchangeField::FaxNumber},  // fax at work
    {L"\u05D7\u05D1\u05E8\u05D4", ExchangeField::Organization},                             // company
    {L"\u05D0\u05E8\u05D2\u05D5\u05DF", ExchangeField::Organization},                       // organisation
    {L"\u05D8\u05DC\u05E4\u05D5\u05DF", ExchangeField::PhoneNumber},                        // telephone
    {L"\u05D8\u05DC\u05E4\u05D5\u05DF\u05D1\u05E2\u05D1\u05D5\u05D3\u05D4", ExchangeField::PhoneNumber},  // at work
    {L"\u05D3\u05D5\u05D0\u05E8\u05D0\u05DC\u05E7\u05D8\u05E8\u05D5\u05E0\u05D9", ExchangeField::EmailAddress},
    {L"\u05D3\u05D5\u05D0\u05DC", ExchangeField::EmailAddress},  // the abbreviation, its gershayim left out
    {L"\u05D0\u05D9\u05DE\u05D9\u05D9\u05DC", ExchangeField::EmailAddress},
    {L"\u05EA\u05D9\u05D1\u05EA\u05D3\u05D5\u05D0\u05E8", ExchangeField::Mailbox},  // mailbox
};

// Reduces a title to the form the table uses: "E-Mail Address:" becomes "emailaddress" and "Fax
// No." becomes "faxno". A title made up only of dropped characters gives an empty key.
std::wstring TitleKey(const std::wstring& title)
{
    std::wstring key;
    key.reserve(title.size());
    for (wchar_t c : title) {
        // 0x00A0 is the no-break space, 0x05F4 the Hebrew gershayim, and 0xFEFF the byte order
        // mark, which can stand before the first title of a file.
        if (std::iswspace(c) || c == L'-' || c == L'_' || c == L'.' || c == L':' || c == L'"' || c == 0x00A0 ||
            c == 0x05F4 || c == 0xFEFF)
            continue;
        key += c;
    }
    if (!key.empty())
        ::CharLowerBuffW(key.data(), static_cast<DWORD>(key.size()));
    return key;
}

// FieldOfTitle casts an index of this array to ExchangeField, so the order must be that of the
// enumeration.
constexpr std::array<UINT, 8> kLabelIds = {
    TextId::FieldName,         TextId::FieldFirstName,   TextId::FieldLastName,     TextId::FieldFaxNumber,
    TextId::FieldOrganisation, TextId::FieldPhoneNumber, TextId::FieldEmailAddress, TextId::FieldMailbox,
};

}  // namespace

bool DelimitedTextImport::FieldOfTitle(const std::wstring& title, ExchangeField& field)
{
    const std::wstring key = TitleKey(title);
    // An untitled column matches nothing. Whenever the answer is false, field is left as it was.
    if (key.empty())
        return false;
    for (const Title& t : kTitles) {
        if (key == t.text) {
            field = t.field;
            return true;
        }
    }
    // The field labels of the program's own language, as its export writes them.
    for (size_t i = 0; i < kLabelIds.size(); ++i) {
        // Reached only when the table has no match, so the table decides for a title known to
        // both. The label goes through TitleKey too, as it may hold capitals, spaces or hyphens.
        const CPString label = TextResourceLoader::LoadStringW(kLabelIds[i]);
        if (!label.IsEmpty() && TitleKey(label.GetString()) == key) {
            field = static_cast<ExchangeField>(i);
            return true;
        }
    }
    return false;
}

// Pairs each recognised field with its column, counted from 0. "Name;Fax;Phone;Mobile Phone", once
// split, gives Name 0, FaxNumber 1 and PhoneNumber 2. An empty map means that the record is not
// taken for a header.
std::vector<std::pair<ExchangeField, int>> DelimitedTextImport::MapHeader(const std::vector<std::wstring>& values)
{
    std::vector<std::pair<ExchangeField, int>> map;
    bool nameOrFax = false;
    for (size_t column = 0; column < values.size(); ++column) {
        ExchangeField field{};
        if (!FieldOfTitle(values[column], field))
            continue;
        // The first column of a field wins: in the example above, "Mobile Phone" also means
        // PhoneNumber and is passed over.
        if (std::any_of(map.begin(), map.end(), [field](const auto& m) { return m.first == field; }))
            continue;
        map.emplace_back(field, static_cast<int>(column));
        nameOrFax = nameOrFax || field == ExchangeField::Name || field == ExchangeField::FirstName ||
                    field == ExchangeField::LastName || field == ExchangeField::FaxNumber;
    }
    // A single match could be a data row that happens to hold a word like "Contact".
    // "Company;Phone" fails as well: it has two fields, but neither a name nor a fax number.
    if (map.size() < 2 || !nameOrFax)
        map.clear();
    return map;
}

bool DelimitedTextImport::Examine(const CPString& path, const DelimitedTextOptions& options, size_t maxRows,
                                  FileLook& look, bool proposeDelimiter)
{
    look = FileLook{};
    // At least 1, even when no field has been chosen.
    const int fieldCount = static_cast<int>(std::max<size_t>(options.fields.size(), 1));
    std::wstring record;
    {
        // The block destroys this reader before the file is opened a second time below.
        DelimitedTextReader first(options.recordDelimiter, options.fieldDelimiter, fieldCount, options.utf8);
        if (!first.Open(path))
            return false;
        // The file could be opened but gave no first record; the answer is true, with look still
        // empty.
        if (first.Next(record) != DelimitedTextReader::Result::Record)
            return true;
        look.readAsAnsi = first.FellBackToAnsi();
    }
    // The candidates counted outside quotation marks.
    size_t commas = 0, semicolons = 0, tabs = 0;
    // A doubled quotation mark inside a value flips this twice and so changes nothing. The record
    // "Smith, John";123 counts one semicolon and no comma.
    bool quoted = false;
    for (wchar_t c : record) {
        if (c == kQuote)
            quoted = !quoted;
        else if (!quoted && c == L',')
            ++commas;
        else if (!quoted && c == L';')
            ++semicolons;
        else if (!quoted && c == L'\t')
            ++tabs;
    }
    const size_t most = std::max({commas, semicolons, tabs});
    // On a tie the tab goes before the semicolon and the semicolon before the comma: two of each
    // of the last two proposes the semicolon. With no candidate found, look.fieldDelimiter stays
    // empty and the delimiter of options is used.
    if (most > 0 && proposeDelimiter)
        look.fieldDelimiter = tabs == most ? L"\t" : semicolons == most ? L";" : L",";
    const CPString delimiter = look.fieldDelimiter.IsEmpty() ? options.fieldDelimiter : look.fieldDelimiter;
    const std::wstring split(delimiter.GetString());
    look.header = MapHeader(SplitValues(record, split));

    // A new reader, because the delimiter may now differ from the one the first was given. It
    // starts at the first record again.
    DelimitedTextReader reader(options.recordDelimiter, delimiter, fieldCount, options.utf8);
    if (!reader.Open(path))
        return false;
    // The first record is left out of the samples when its titles were recognised or the options
    // declare a header row; otherwise it is the first sample.
    bool skip = !look.header.empty() || options.headerRow;
    while (look.rows.size() < maxRows) {
        const DelimitedTextReader::Result result = reader.Next(record);
        // A read error ends the samples like the end of the file does: the rows collected so far
        // are kept and the answer is true.
        if (result == DelimitedTextReader::Result::End || result == DelimitedTextReader::Result::ReadError)
            break;
        // exchange gives the old value and stores false, so at most one record is skipped.
        if (std::exchange(skip, false))
            continue;
        // A record read with any other result still adds an empty row, so the samples keep step
        // with the file's records.
        if (result == DelimitedTextReader::Result::Record)
            look.rows.push_back(SplitValues(record, split));
        else
            look.rows.emplace_back();
    }
    return true;
}
