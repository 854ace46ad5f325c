/*
 * Holds the rules of a phone book in memory: changing its records, checking a whole book, indexing
 * a snapshot of it and searching that snapshot. Changes go through AddRecord, ModifyRecord,
 * RemoveRecord and the member functions, which check first and leave the book as it was when they
 * return an error. Texts are compared after conversion to UTF-16 and case folding, so both formats
 * follow the same rules. A Snapshot is indexed by IndexSnapshot or IndexAppended, and its name and
 * search tables are built when they are first asked for. MakeSearchKeys prepares what the user
 * typed, and Matches tests one record against it.
 */
#include "Book.h"

#include <algorithm>
#include <unordered_set>

#include "TextFold.h"

namespace pbk {
namespace {

// The current format already holds UTF-16. The older one holds one ANSI byte per unit, which the
// caller's converter translates; without a converter the bytes are read as windows-1252.
std::u16string ToWide(const Text& t, Format format, AnsiToWideFn ansiToWide)
{
    if (format == Format::Current)
        return t;
    return ansiToWide ? ansiToWide(t) : Latin1ToWide(t);
}

// Returns a position, or -1 if no record has the identifier. The position is good only until a
// record is erased, as those behind it then move up.
int FindIndex(const Book& book, std::uint16_t id)
{
    for (std::size_t i = 0; i < book.records.size(); ++i) {
        if (book.records[i].id == id)
            return int(i);
    }
    return -1;
}

// Equal without regard to case. Folding maps one unit to one unit, so texts of different lengths
// differ; the current format compares in place, the old one converts from ANSI first.
bool EqualIgnoringCase(const Text& a, const Text& b, Format format, AnsiToWideFn ansiToWide)
{
    if (format != Format::Current)
        return FoldCase(ToWide(a, format, ansiToWide)) == FoldCase(ToWide(b, format, ansiToWide));
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Units that are equal as they stand skip the folding, which is the usual case in texts
        // that match.
        if (a[i] != b[i] && FoldCaseUnit(a[i]) != FoldCaseUnit(b[i]))
            return false;
    }
    return true;
}

// True when another record (not the one at index skip) would clash with rec.
bool IsDuplicate(const Book& book, const Record& rec, int skip, AnsiToWideFn ansiToWide)
{
    for (std::size_t i = 0; i < book.records.size(); ++i) {
        const Record& r = book.records[i];
        // Entries and groups never clash with each other. A skip of -1 equals no position and so
        // compares against every record.
        if (int(i) == skip || r.kind != rec.kind)
            continue;
        // A group is known by its name alone, an entry by fax number and name together: two
        // entries may share either one but not both.
        if (rec.kind == kKindGroup) {
            if (EqualIgnoringCase(r.name, rec.name, book.format, ansiToWide))
                return true;
        } else if (EqualIgnoringCase(r.fax, rec.fax, book.format, ansiToWide) &&
                   EqualIgnoringCase(r.name, rec.name, book.format, ansiToWide)) {
            return true;
        }
    }
    return false;
}

// Runs before the duplicate check in both callers, so two names that differ only beyond kNameMax
// count as the same, just as they would be stored.
void ClampTexts(Record& rec)
{
    ClampText(rec.name, kNameMax);
    ClampText(rec.fax, kFaxMax);
    for (auto& e : rec.extra)
        ClampText(e, kExtraMax);
}

// True at the start of the text and after any character that is neither a letter nor a digit.
bool IsWordBoundary(char16_t c)
{
    if ((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'))
        return false;
    // Digits and letters have been dealt with, so what is left of ASCII is a boundary. Above it
    // only the ranges below count: 0xD7 and 0xF7 are the multiplication and division signs, which
    // lie among the Latin-1 letters, and 0x3000 is the ideographic space.
    if (c < 0x80)
        return true;
    // Punctuation and spaces of Latin-1 and the general punctuation block.
    return (c >= 0xA0 && c <= 0xBF) || c == 0xD7 || c == 0xF7 || (c >= 0x2000 && c <= 0x206F) || c == 0x3000;
}

// pos must not be beyond the end of s: the sizes are unsigned, and the subtraction would wrap to a
// huge number.
bool StartsWith(const std::u16string& s, std::size_t pos, const std::u16string& key)
{
    return s.size() - pos >= key.size() && s.compare(pos, key.size(), key) == 0;
}

// Tries the key at each place where a word begins: "mil" is found in "anna miller" at 5, after the
// blank, but not in "smiley", where a letter comes before it.
bool MatchesWordStart(const std::u16string& text, const std::u16string& key)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((i == 0 || IsWordBoundary(text[i - 1])) && StartsWith(text, i, key))
            return true;
    }
    return false;
}

// A number matches at its start, compared as typed or with its separators left out ("0301" finds
// "030 1234").
bool MatchesNumber(const std::u16string& number, const std::u16string& key)
{
    // Tried as typed first, which also serves a key with a plus sign, since that is not among the
    // separators left out below.
    if (StartsWith(number, 0, key))
        return true;
    std::u16string digits;
    for (char16_t c : number) {
        if (c != u' ' && c != u'-' && c != u'/' && c != u'(' && c != u')' && c != u'.')
            digits += c;
    }
    std::u16string keyDigits;
    for (char16_t c : key) {
        if (c != u' ' && c != u'-' && c != u'/' && c != u'(' && c != u')' && c != u'.')
            keyDigits += c;
    }
    // A key made only of separators, such as "-", has nothing left here. As an empty text begins
    // every number, it would otherwise match them all.
    return !keyDigits.empty() && StartsWith(digits, 0, keyDigits);
}

// Tells whether a key may still be a number. Unlike the separators in MatchesNumber this includes
// the plus sign, so "+49 30" counts as one.
bool IsNumberPunctuation(char16_t c)
{
    return c == u' ' || c == u'+' || c == u'(' || c == u')' || c == u'-' || c == u'/' || c == u'.';
}

std::u16string DigitsOf(const std::u16string& s)
{
    std::u16string d;
    for (char16_t c : s) {
        if (c >= u'0' && c <= u'9')
            d += c;
    }
    return d;
}

}  // namespace

std::u16string Latin1ToWide(const Text& bytes)
{
    // windows-1252 where it differs from Latin-1 in 0x80..0x9F.
    static const char16_t k1252[32] = {0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                       0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x8D,   0x017D, 0x8F,
                                       0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                       0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};
    std::u16string out(bytes);
    for (auto& c : out) {
        // Only the low byte carries the character; a unit such as 0xFFFC, a byte widened with its
        // sign, becomes 0x00FC.
        c = char16_t(c & 0xFF);
        // For example 0x93 is place 0x93 - 0x80 = 19 of the table and becomes 0x201C. The five
        // codes without a character of their own, such as 0x81, stay as they are.
        if (c >= 0x80 && c <= 0x9F)
            c = k1252[c - 0x80];
    }
    return out;
}

// Cuts at the first zero and then to the length, so "ab", a zero and "cd" with a max of 3 becomes
// "ab". Stored texts therefore hold no zero, which NameFaxKey relies on for its separator.
void ClampText(Text& t, std::size_t max)
{
    const std::size_t zero = t.find(u'\0');
    if (zero != Text::npos)
        t.resize(zero);
    if (t.size() > max)
        t.resize(max);
}

std::u16string NameFaxKey(const Text& name, const Text& fax, Format format, AnsiToWideFn ansiToWide)
{
    std::u16string key = FoldCase(ToWide(name, format, ansiToWide));
    // The zero keeps the two parts apart; without it name "ab" with fax "c" and name "a" with fax
    // "bc" would give the same key.
    key += u'\0';
    key += FoldCase(ToWide(fax, format, ansiToWide));
    return key;
}

// Takes its own copy of the record, cuts the texts to size and gives it a new identifier, whatever
// rec.id held. newId may be null and is written only on kOk.
int AddRecord(Book& book, Record rec, AnsiToWideFn ansiToWide, std::uint16_t* newId)
{
    if (rec.kind != kKindEntry && rec.kind != kKindGroup)
        return kArgument;
    if (book.records.size() >= std::size_t(kMaxRecords))
        return kFull;
    ClampTexts(rec);
    // A new group starts empty. Members come in through AddMember, which checks each identifier.
    rec.members.clear();
    if (rec.kind == kKindGroup) {
        rec.fax.clear();
    }
    if (IsDuplicate(book, rec, -1, ansiToWide))
        return kDuplicate;
    // The next free identifier from nextId on, skipping the reserved ones; at most 1000 are in use,
    // so one is always free.
    std::vector<bool> used(0x10000);
    for (const auto& r : book.records)
        used[r.id] = true;
    std::uint16_t id = book.nextId;
    // With nextId 5, and 5 and 6 in use, the record gets 7 and nextId becomes 8, provided that
    // none of these is reserved. The cast wraps 0xFFFF to 0, so the search goes round and the
    // index stays inside used.
    while (IsReservedId(id) || used[id])
        id = std::uint16_t(id + 1);
    rec.id = id;
    // Moves on even if this value is reserved or in use, as the next call skips those. The
    // identifier of a removed record is thus not given out again until the counter has come round.
    book.nextId = std::uint16_t(id + 1);
    book.records.push_back(std::move(rec));
    if (newId)
        *newId = id;
    return kOk;
}

// Takes only the name, fax and extra texts from texts; identifier, kind and members stay those of
// the stored record. The work is done on a copy, so a clash leaves the book unchanged.
int ModifyRecord(Book& book, std::uint16_t id, const Record& texts, AnsiToWideFn ansiToWide)
{
    const int index = FindIndex(book, id);
    if (index < 0)
        return kNotFound;
    Record changed = book.records[std::size_t(index)];
    changed.name = texts.name;
    changed.fax = changed.kind == kKindGroup ? Text() : texts.fax;
    changed.extra = texts.extra;
    ClampTexts(changed);
    // The record's own position is skipped, or saving it unchanged, or with only the case altered,
    // would be refused.
    if (IsDuplicate(book, changed, index, ansiToWide))
        return kDuplicate;
    book.records[std::size_t(index)] = std::move(changed);
    return kOk;
}

int RemoveRecord(Book& book, std::uint16_t id)
{
    const int index = FindIndex(book, id);
    if (index < 0)
        return kNotFound;
    // Read before the erase, after which this position holds the next record or none.
    const bool entry = book.records[std::size_t(index)].kind == kKindEntry;
    book.records.erase(book.records.begin() + index);
    // Groups refer to entries by identifier. One left behind would make ValidateBook reject the
    // book, and a later record given the same identifier would turn up in the group.
    if (entry) {
        for (auto& r : book.records) {
            if (r.kind == kKindGroup)
                r.members.erase(std::remove(r.members.begin(), r.members.end(), id), r.members.end());
        }
    }
    return kOk;
}

// Only entries can be members, so groups do not nest. The reference to the group stays good
// throughout because no record is added or removed here.
int AddMember(Book& book, std::uint16_t groupId, std::uint16_t entryId)
{
    const int g = FindIndex(book, groupId);
    if (g < 0)
        return kNotFound;
    Record& group = book.records[std::size_t(g)];
    if (group.kind != kKindGroup)
        return kNotAGroup;
    const int e = FindIndex(book, entryId);
    if (e < 0)
        return kNotFound;
    if (book.records[std::size_t(e)].kind != kKindEntry)
        return kNotAnEntry;
    if (std::find(group.members.begin(), group.members.end(), entryId) != group.members.end())
        return kAlreadyMember;
    if (group.members.size() >= std::size_t(kMaxMembers))
        return kFull;
    group.members.push_back(entryId);
    return kOk;
}

int RemoveMember(Book& book, std::uint16_t groupId, std::uint16_t entryId)
{
    const int g = FindIndex(book, groupId);
    if (g < 0)
        return kNotFound;
    Record& group = book.records[std::size_t(g)];
    if (group.kind != kKindGroup)
        return kNotAGroup;
    // The entry is looked for only in the group, so an identifier unknown to the book also gives
    // kNotMember.
    auto it = std::find(group.members.begin(), group.members.end(), entryId);
    if (it == group.members.end())
        return kNotMember;
    group.members.erase(it);
    return kOk;
}

// Checks the structure in two passes and stops at the first fault, whose text goes to why unless
// that is null. The second pass needs the kinds of all records, because a group may stand before
// its members. Equal names are not looked for here; CheckDuplicates does that.
bool ValidateBook(const Book& book, std::string* why)
{
    auto fail = [why](const char* text) {
        if (why)
            *why = text;
        return false;
    };
    if (book.records.size() > std::size_t(kMaxRecords))
        return fail("more than 1000 records");
    std::unordered_map<std::uint16_t, std::uint8_t> kinds;
    for (const auto& r : book.records) {
        if (IsReservedId(r.id))
            return fail("a record has a reserved identifier");
        if (r.kind != kKindEntry && r.kind != kKindGroup)
            return fail("a record has an unknown kind");
        // emplace does not replace an existing key, and its second is false when the identifier
        // was already there.
        if (!kinds.emplace(r.id, r.kind).second)
            return fail("two records share an identifier");
        if (r.name.size() > kNameMax || r.fax.size() > kFaxMax)
            return fail("a text is longer than its field");
        for (const auto& e : r.extra) {
            if (e.size() > kExtraMax)
                return fail("a text is longer than its field");
        }
        const auto hasZero = [](const Text& t) { return t.find(u'\0') != Text::npos; };
        if (hasZero(r.name) || hasZero(r.fax) || std::any_of(r.extra.begin(), r.extra.end(), hasZero))
            return fail("a text holds a zero character");
        if (r.kind == kKindEntry && !r.members.empty())
            return fail("an entry has members");
        if (r.members.size() > std::size_t(kMaxMembers))
            return fail("a group has more than 1000 members");
    }
    for (const auto& r : book.records) {
        std::unordered_set<std::uint16_t> seen;
        for (auto m : r.members) {
            auto it = kinds.find(m);
            if (it == kinds.end() || it->second != kKindEntry)
                return fail("a group names a member that is not an entry of the book");
            if (!seen.insert(m).second)
                return fail("a group names a member twice");
        }
    }
    return true;
}

// Applies the same rule as IsDuplicate to the whole book, but with one set of keys instead of
// comparing every pair. second receives the position of the later of the two records; why and
// second may be null and are written only when a clash is found.
bool CheckDuplicates(const Book& book, AnsiToWideFn ansiToWide, std::string* why, std::size_t* second)
{
    std::unordered_set<std::u16string> seen;
    seen.reserve(book.records.size() * 2);
    for (std::size_t i = 0; i < book.records.size(); ++i) {
        const Record& r = book.records[i];
        // A group's key carries a marker no entry's can: a group and an entry may share a name.
        std::u16string key = NameFaxKey(r.name, r.kind == kKindEntry ? r.fax : Text(), book.format, ansiToWide);
        if (r.kind != kKindEntry)
            key += u'\xFFFF';
        if (!seen.insert(std::move(key)).second) {
            if (why)
                *why = r.kind == kKindEntry ? "two entries have the same name and fax number"
                                            : "two groups have the same name";
            if (second)
                *second = i;
            return false;
        }
    }
    return true;
}

// Builds order with the entries first and the groups behind them, each in book order: for a group,
// an entry and an entry it is 1, 2, 0. byId leads from an identifier to the position in records,
// not in order.
void IndexSnapshot(Snapshot& snap, AnsiToWideFn ansiToWide)
{
    const Book& book = snap.book;
    // Kept because the name and search tables are built later and have to convert with the same
    // function.
    snap.ansiToWide = ansiToWide;
    snap.order.clear();
    snap.byId.clear();
    snap.order.reserve(book.records.size());
    for (std::size_t i = 0; i < book.records.size(); ++i) {
        if (book.records[i].kind == kKindEntry)
            snap.order.push_back(int(i));
    }
    for (std::size_t i = 0; i < book.records.size(); ++i) {
        if (book.records[i].kind != kKindEntry)
            snap.order.push_back(int(i));
    }
    for (std::size_t i = 0; i < book.records.size(); ++i)
        snap.byId.emplace(book.records[i].id, int(i));
}

// Extends the indexes after records were appended; the records before firstNew must be indexed
// already and still be in their places. With order 0, 2, 1, where 1 is a group, a new entry 3 goes
// in at place 2 and gives 0, 2, 3, 1.
void IndexAppended(Snapshot& snap, std::size_t firstNew)
{
    const auto& records = snap.book.records;
    std::size_t entries = 0;
    // Counts the entries at the front of order, which is where the next one has to be inserted.
    while (entries < snap.order.size() && records[std::size_t(snap.order[entries])].kind == kKindEntry)
        ++entries;
    for (std::size_t i = firstNew; i < records.size(); ++i) {
        if (records[i].kind == kKindEntry)
            snap.order.insert(snap.order.begin() + std::ptrdiff_t(entries++), int(i));
        else
            snap.order.push_back(int(i));
        snap.byId.emplace(records[i].id, int(i));
    }
}

const std::unordered_map<std::u16string, int>& Snapshot::NameFaxIndex() const
{
    if (!m_nameIndexed) {
        m_byNameFax.clear();
        for (int i : order) {  // entries first, so an entry wins over a group of the same name
            const Record& r = book.records[std::size_t(i)];
            // A group's key has an empty fax and no marker here, so it can equal that of an entry
            // without a fax number; emplace keeps the one that came first.
            m_byNameFax.emplace(NameFaxKey(r.name, r.kind == kKindEntry ? r.fax : Text(), book.format, ansiToWide), i);
        }
        m_nameIndexed = true;
    }
    return m_byNameFax;
}

// Built on the first call and then kept, with one row for each record at its position in records.
// Slot 0 is the name, 1 and 2 are texts searched by word, 3 and 4 are numbers, and 5 and 6 hold
// only the digits of those. A group fills slot 0 alone.
const std::vector<std::array<std::u16string, 7>>& Snapshot::SearchText() const
{
    if (!m_searchIndexed) {
        m_searchText.assign(book.records.size(), {});
        for (std::size_t i = 0; i < book.records.size(); ++i) {
            const Record& r = book.records[i];
            auto& st = m_searchText[i];
            st[0] = FoldForSearch(ToWide(r.name, book.format, ansiToWide));
            if (r.kind == kKindEntry) {
                st[1] = FoldForSearch(ToWide(r.extra[0], book.format, ansiToWide));
                st[2] = FoldForSearch(ToWide(r.extra[4], book.format, ansiToWide));
                st[3] = FoldForSearch(ToWide(r.fax, book.format, ansiToWide));
                st[4] = FoldForSearch(ToWide(r.extra[3], book.format, ansiToWide));
                st[5] = DigitsOf(st[3]);
                st[6] = DigitsOf(st[4]);
            }
        }
        m_searchIndexed = true;
    }
    return m_searchText;
}

// Folds the keys the way SearchText folds the records, or the two could not be compared. If all
// keys look like numbers, their digits are also joined: "030" and "12 34" give "0301234". A single
// key with a letter in it empties digits again, including what earlier keys had added.
SearchKeys MakeSearchKeys(const std::vector<Text>& keys, Format format, AnsiToWideFn ansiToWide)
{
    SearchKeys out;
    bool number = true;
    for (const auto& k : keys) {
        Text t = k;
        // A key is a prefix pattern: drop its '*' and anything a caller put after one.
        const std::size_t star = t.find(u'*');
        if (star != Text::npos)
            t.resize(star);
        std::u16string folded = FoldForSearch(ToWide(t, format, ansiToWide));
        for (char16_t c : folded) {
            if (!(c >= u'0' && c <= u'9') && !IsNumberPunctuation(c))
                number = false;
        }
        if (number)
            out.digits += DigitsOf(folded);
        // A key such as "*" is empty by now and is dropped, so it places no condition on the
        // search.
        if (!folded.empty())
            out.folded.push_back(std::move(folded));
    }
    if (!number)
        out.digits.clear();
    return out;
}

bool Matches(const Snapshot& snap, int recordIndex, const SearchKeys& keys)
{
    if (keys.folded.empty())
        return true;
    const auto& st = snap.SearchText()[std::size_t(recordIndex)];
    const bool entry = snap.book.records[std::size_t(recordIndex)].kind == kKindEntry;
    // The joined digits may stand anywhere in a number: "0301234" is found in +49 (030) 12-34,
    // whose digits are 490301234. This is a hit at once, even where the keys taken one by one
    // would not match.
    if (entry && !keys.digits.empty() &&
        (st[5].find(keys.digits) != std::u16string::npos || st[6].find(keys.digits) != std::u16string::npos))
        return true;
    // Every key has to be found, but each may be found in a different field. For a group only the
    // name is searched.
    for (const auto& key : keys.folded) {
        bool hit = MatchesWordStart(st[0], key);
        if (!hit && entry) {
            hit = MatchesWordStart(st[1], key) || MatchesWordStart(st[2], key) || MatchesNumber(st[3], key) ||
                  MatchesNumber(st[4], key);
        }
        if (!hit)
            return false;
    }
    return true;
}

}  // namespace pbk
