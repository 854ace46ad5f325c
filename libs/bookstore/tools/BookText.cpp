/*
 * Turns a UTF-8 description into a Book and a Book back into a description. ParseBookText works in
 * stages on a local book: it gathers records line by line, checks their lengths, adds them, and
 * then resolves group members against the finished entries; the caller's book changes only when
 * every stage has passed. FormatBookText writes keys the parser accepts. Texts pass through UTF-16
 * both ways, and those of an old-format book also through the TextCodec.
 */
#include "BookText.h"

#include <sstream>
#include <unordered_map>

namespace pbk {
namespace {

// Each unit of the result holds one byte value. ASCII and 0xA0 to 0xFF keep their number; the rest
// is looked up by asking Latin1ToWide what each byte from 0x80 to 0x9F stands for, so the two
// directions cannot drift apart. What no byte stands for becomes '?'.
Text WideTo1252(const std::u16string& w)
{
    Text out;
    for (char16_t c : w) {
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            out += c;
            continue;
        }
        char16_t found = u'?';
        for (char16_t b = 0x80; b <= 0x9F; ++b) {
            if (Latin1ToWide(Text(1, b))[0] == c) {
                found = b;
                break;
            }
        }
        out += found;
    }
    return out;
}

// The '\r' is in the set because getline leaves it at the end of a line that ends in CR LF.
std::string Trim(const std::string& s)
{
    const auto b = s.find_first_not_of(" \t\r");
    // A string of blanks alone must leave here: substr would throw for a start of npos.
    if (b == std::string::npos)
        return {};
    const auto e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

}  // namespace

// Decodes leniently: a byte that starts no complete sequence becomes U+FFFD and decoding goes on
// at the next byte, so the loop moves on each round.
std::u16string Utf8ToUtf16(const std::string& s)
{
    std::u16string out;
    for (std::size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        std::uint32_t cp = 0xFFFD;
        std::size_t len = 1;
        if (c < 0x80) {
            cp = c;
        } else if ((c >> 5) == 6 && i + 1 < s.size()) {
            cp = ((c & 0x1F) << 6) | (s[i + 1] & 0x3F);
            len = 2;
        } else if ((c >> 4) == 14 && i + 2 < s.size()) {
            cp = ((c & 0x0F) << 12) | ((s[i + 1] & 0x3F) << 6) | (s[i + 2] & 0x3F);
            len = 3;
        } else if ((c >> 3) == 30 && i + 3 < s.size()) {
            cp = ((c & 0x07) << 18) | ((s[i + 1] & 0x3F) << 12) | ((s[i + 2] & 0x3F) << 6) | (s[i + 3] & 0x3F);
            len = 4;
        }
        i += len;
        // Code points above 0xFFFF need a surrogate pair: 0x1F600 less 0x10000 is 0xF600, whose
        // upper bits 0x3D give 0xD83D and whose lower ten bits 0x200 give 0xDE00.
        if (cp >= 0x10000 && cp <= 0x10FFFF) {
            cp -= 0x10000;
            out += char16_t(0xD800 + (cp >> 10));
            out += char16_t(0xDC00 + (cp & 0x3FF));
        } else if (cp < 0x10000) {
            out += char16_t(cp);
        } else {
            out += char16_t(0xFFFD);
        }
    }
    return out;
}

std::string Utf16ToUtf8(const std::u16string& s)
{
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        std::uint32_t cp = s[i];
        // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200, which is 0x1F600. The extra ++i keeps
        // the low half from being encoded a second time.
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
        }
        if (cp < 0x80) {
            out += char(cp);
        } else if (cp < 0x800) {
            out += char(0xC0 | (cp >> 6));
            out += char(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += char(0xE0 | (cp >> 12));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        } else {
            out += char(0xF0 | (cp >> 18));
            out += char(0x80 | ((cp >> 12) & 0x3F));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

bool ParseBookText(const std::string& text, const TextCodec& codec, Book* book, std::string* error)
{
    Book b;
    b.format = Format::Current;
    struct Pending
    {
        Record rec;
        int line = 0;
        std::vector<std::pair<std::u16string, int>> members;  // "name | fax" text, line
    };
    std::vector<Pending> records;
    bool formatSeen = false;
    std::istringstream in(text);
    std::string raw;
    int lineNo = 0;
    // Reports lineNo as it is at the call, so the later stages set lineNo back to the line they
    // speak of.
    auto fail = [&](const std::string& why) {
        if (error)
            *error = "line " + std::to_string(lineNo) + ": " + why;
        return false;
    };
    // Reads b.format at the time of the call. This is why "format:" is refused after the first
    // record: the texts already stored would be in the other encoding.
    auto toText = [&](const std::string& utf8) {
        const std::u16string w = Utf8ToUtf16(utf8);
        if (b.format == Format::Current)
            return Text(w);
        return codec.wideToAnsi ? codec.wideToAnsi(w) : WideTo1252(w);
    };
    while (std::getline(in, raw)) {
        ++lineNo;
        // A byte order mark would otherwise become part of the first key and make it unknown.
        if (lineNo == 1 && raw.compare(0, 3, "\xEF\xBB\xBF") == 0)
            raw.erase(0, 3);
        const std::string line = Trim(raw);
        // '#' opens a comment just at the start of a line; in "phone: #31" it belongs to the
        // value.
        if (line.empty() || line[0] == '#')
            continue;
        const auto colon = line.find(':');
        if (colon == std::string::npos)
            return fail("expected \"key: value\"");
        const std::string key = Trim(line.substr(0, colon));
        const std::string value = Trim(line.substr(colon + 1));
        if (key == "format") {
            if (!records.empty() || formatSeen)
                return fail("\"format:\" must come once, before the first record");
            if (value == "current")
                b.format = Format::Current;
            else if (value == "old")
                b.format = Format::Old;
            else
                return fail("format is \"current\" or \"old\"");
            formatSeen = true;
            continue;
        }
        if (key == "entry" || key == "group") {
            Pending p;
            p.rec.kind = key == "entry" ? kKindEntry : kKindGroup;
            p.rec.name = toText(value);
            p.line = lineNo;
            records.push_back(std::move(p));
            continue;
        }
        if (records.empty())
            return fail("\"" + key + ":\" before the first \"entry:\" or \"group:\"");
        Pending& cur = records.back();
        // Each number is a place in Record::extra and has to agree with the order of fieldKeys in
        // FormatBookText.
        static const std::unordered_map<std::string, int> fields = {
            {"organisation", 0}, {"field1", 1}, {"mailbox", 2}, {"phone", 3}, {"email", 4}};
        if (key == "member") {
            if (cur.rec.kind != kKindGroup)
                return fail("\"member:\" belongs to a group");
            // Stored unresolved, since the entry may stand further down in the description.
            cur.members.emplace_back(Utf8ToUtf16(value), lineNo);
        } else if (key == "fax") {
            if (cur.rec.kind != kKindEntry)
                return fail("a group has no fax number");
            cur.rec.fax = toText(value);
        } else if (fields.count(key)) {
            if (cur.rec.kind != kKindEntry)
                return fail("a group has only a name and members");
            cur.rec.extra[std::size_t(fields.at(key))] = toText(value);
        } else {
            return fail("unknown key \"" + key +
                        "\" (format, entry, group, fax, organisation, phone, email, mailbox, field1, member)");
        }
    }
    // Every text must fit its field.
    for (const auto& p : records) {
        lineNo = p.line;
        const Record& r = p.rec;
        // In the current format size() counts UTF-16 units, so a character that needs a surrogate
        // pair counts twice; in the old format it counts bytes.
        if (r.name.size() > kNameMax)
            return fail("name longer than 31 characters");
        if (r.fax.size() > kFaxMax)
            return fail("fax number longer than 46 characters");
        for (const auto& e : r.extra) {
            if (e.size() > kExtraMax)
                return fail("a field is longer than 59 characters");
        }
    }
    // ids[i] belongs to records[i]. Members are added through these ids, so it does not matter
    // where AddRecord places a record in b.records.
    std::vector<std::uint16_t> ids;
    for (const auto& p : records) {
        lineNo = p.line;
        std::uint16_t id = 0;
        const int rc = AddRecord(b, p.rec, codec.ansiToWide, &id);
        if (rc == kFull)
            return fail("more than 1000 records");
        if (rc == kDuplicate)
            return fail(p.rec.kind == kKindGroup ? "a group of this name exists already"
                                                 : "an entry with this name and fax number exists already");
        if (rc != kOk)
            return fail("record refused");
        ids.push_back(id);
    }
    for (std::size_t i = 0; i < records.size(); ++i) {
        for (const auto& [ref, line] : records[i].members) {
            lineNo = line;
            const auto bar = ref.find(u'|');
            std::u16string name = bar == std::u16string::npos ? ref : ref.substr(0, bar);
            std::u16string fax = bar == std::u16string::npos ? std::u16string() : ref.substr(bar + 1);
            auto trim = [](std::u16string& s) {
                while (!s.empty() && (s.back() == u' ' || s.back() == u'\t'))
                    s.pop_back();
                while (!s.empty() && (s.front() == u' ' || s.front() == u'\t'))
                    s.erase(0, 1);
            };
            trim(name);
            trim(fax);
            auto conv = [&](const std::u16string& w) {
                return b.format == Format::Current ? Text(w) : (codec.wideToAnsi ? codec.wideToAnsi(w) : WideTo1252(w));
            };
            // The reference takes the same conversion as the record texts did, so a character that
            // became '?' in an entry's name still matches.
            const std::u16string key = NameFaxKey(conv(name), conv(fax), b.format, codec.ansiToWide);
            const std::u16string nameKey = NameFaxKey(conv(name), Text(), b.format, codec.ansiToWide);
            // match is a hit on name and fax number together; the count by name decides when there
            // is none. With "Anna" under fax 1 and fax 2, "Anna" alone gives byNameCount 2 and is
            // refused, while "Anna | 1" is found. "Anna |" asks for the entry without a fax
            // number.
            int match = -1, byName = -1, byNameCount = 0;
            for (std::size_t k = 0; k < b.records.size(); ++k) {
                const Record& r = b.records[k];
                if (r.kind != kKindEntry)
                    continue;
                if (NameFaxKey(r.name, r.fax, b.format, codec.ansiToWide) == key)
                    match = int(k);
                if (bar == std::u16string::npos && NameFaxKey(r.name, Text(), b.format, codec.ansiToWide) == nameKey) {
                    byName = int(k);
                    ++byNameCount;
                }
            }
            if (match < 0 && byNameCount == 1)
                match = byName;
            if (match < 0)
                return fail(byNameCount > 1 ? "several entries have this name: add \" | fax number\""
                                            : "no entry with this name and fax number");
            const int rc = AddMember(b, ids[i], b.records[std::size_t(match)].id);
            if (rc == kAlreadyMember)
                return fail("already a member of this group");
            if (rc != kOk)
                return fail("more than 1000 members");
        }
    }
    *book = std::move(b);
    return true;
}

std::string FormatBookText(const Book& book, const TextCodec& codec)
{
    auto utf8 = [&](const Text& t) {
        return Utf16ToUtf8(book.format == Format::Current ? std::u16string(t) : codec.ansiToWide(t));
    };
    std::string out = std::string("format: ") + (book.format == Format::Current ? "current" : "old") + "\n";
    static const char* fieldKeys[kExtraCount] = {"organisation", "field1", "mailbox", "phone", "email"};
    std::unordered_map<std::uint16_t, const Record*> byId;
    for (const auto& r : book.records)
        byId[r.id] = &r;
    for (int pass = 0; pass < 2; ++pass) {
        for (const auto& r : book.records) {
            if ((pass == 0) != (r.kind == kKindEntry))
                continue;
            if (r.kind == kKindEntry) {
                out += "entry: " + utf8(r.name) + "\n";
                if (!r.fax.empty())
                    out += "  fax: " + utf8(r.fax) + "\n";
                for (int i = 0; i < kExtraCount; ++i) {
                    if (!r.extra[std::size_t(i)].empty())
                        out += std::string("  ") + fieldKeys[i] + ": " + utf8(r.extra[std::size_t(i)]) + "\n";
                }
            } else {
                out += "group: " + utf8(r.name) + "\n";
                for (auto m : r.members) {
                    // at() throws for an id that no record has, so each member id must belong to a
                    // record of the book.
                    const Record* e = byId.at(m);
                    // The bar is written even for an empty fax number: "Bob | " is read back as
                    // the Bob without a fax number, not as whichever Bob is the sole one.
                    out += "  member: " + utf8(e->name) + " | " + utf8(e->fax) + "\n";
                }
            }
        }
    }
    return out;
}

}  // namespace pbk
