/*
 * Reads contact cards from the bytes of a file and writes one entry as such a card. Parse brings
 * the input to UTF-8 or leaves it as it is, joins continued lines into logical ones, and passes
 * those between BEGIN and END to ParseProperty; at END, Finish picks the texts of one contact from
 * the collected properties. Values stay escaped until Finish, because a structured value has to be
 * split at its semicolons before the escapes are removed. Card goes the other way: escape, encode
 * as UTF-8, then fold. Nothing is kept between calls.
 */
#include "VCard.h"
#include <algorithm>
#include <cstring>

namespace vcard {
namespace {

// Longest line AppendFolded writes, counted in UTF-8 bytes without the line break.
constexpr size_t kFoldBytes = 75;

// Changes ASCII letters only, whatever the locale, so the bytes of a multi-byte character pass
// through and the length stays the same.
std::string Upper(std::string text)
{
    for (char& c : text) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

// The text of bytes in codePage; UTF-8 that is not valid is read in the ANSI code page (usedAnsi set), which
// reads every byte as some character.
std::wstring Decode(const std::string& bytes, UINT codePage, bool& usedAnsi)
{
    if (bytes.empty())
        return std::wstring();
    // The strict flag makes invalid UTF-8 fail instead of yielding replacement characters; that
    // failure is what starts the ANSI fallback below.
    const DWORD flags = codePage == CP_UTF8 ? MB_ERR_INVALID_CHARS : 0;
    int count = ::MultiByteToWideChar(codePage, flags, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    if (count <= 0) {
        usedAnsi = true;
        // The final conversion below reads codePage again, so it must name the page that count was
        // measured with.
        codePage = CP_ACP;
        count = ::MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
        if (count <= 0)
            return std::wstring();
    }
    std::wstring text(static_cast<size_t>(count), L'\0');
    ::MultiByteToWideChar(codePage, codePage == CP_UTF8 ? MB_ERR_INVALID_CHARS : 0, bytes.data(),
                          static_cast<int>(bytes.size()), text.data(), count);
    return text;
}

std::string Encode(const std::wstring& text)
{
    if (text.empty())
        return std::string();
    const int size =
        ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<size_t>(std::max(size, 0)), '\0');
    if (size > 0)
        ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size, nullptr,
                              nullptr);
    return bytes;
}

// Compares without regard to case; an empty or unlisted name gives fallback.
UINT CodePageOf(const std::string& charset, UINT fallback)
{
    struct Name
    {
        const char* name;
        UINT codePage;
    };
    static constexpr Name kNames[] = {
        {"UTF-8", CP_UTF8},     {"UTF8", CP_UTF8},      {"US-ASCII", 20127},    {"ASCII", 20127},
        {"ISO-8859-1", 28591},  {"LATIN1", 28591},      {"ISO-8859-2", 28592},  {"ISO-8859-5", 28595},
        {"ISO-8859-7", 28597},  {"ISO-8859-8", 28598},  {"ISO-8859-15", 28605}, {"WINDOWS-1250", 1250},
        {"WINDOWS-1251", 1251}, {"WINDOWS-1252", 1252}, {"WINDOWS-1253", 1253}, {"WINDOWS-1255", 1255},
        {"SHIFT_JIS", 932},     {"GB2312", 936},        {"GBK", 936},           {"BIG5", 950},
        {"KOI8-R", 20866},      {"EUC-KR", 949},
    };
    const std::string key = Upper(charset);
    for (const Name& n : kNames) {
        if (key == n.name)
            return n.codePage;
    }
    return fallback;
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

std::string DecodeQuotedPrintable(const std::string& value)
{
    std::string bytes;
    bytes.reserve(value.size());
    for (size_t i = 0; i < value.size(); ++i) {
        // "=41" becomes the byte 0x41, "A". An equals sign without two hexadecimal digits after it
        // is kept as ordinary text.
        if (value[i] == '=' && i + 2 < value.size() && HexValue(value[i + 1]) >= 0 && HexValue(value[i + 2]) >= 0) {
            bytes += static_cast<char>(HexValue(value[i + 1]) * 16 + HexValue(value[i + 2]));
            i += 2;
        } else {
            bytes += value[i];
        }
    }
    return bytes;
}

// Splits text at each sep outside double quotation marks.
std::vector<std::string> SplitOutsideQuotes(const std::string& text, char sep)
{
    // Starting with one part means the result is never empty, so ParseProperty can take head[0]
    // unchecked. Quotation marks stay in the parts.
    std::vector<std::string> parts(1);
    bool quoted = false;
    for (char c : text) {
        if (c == '"')
            quoted = !quoted;
        if (c == sep && !quoted)
            parts.emplace_back();
        else
            parts.back() += c;
    }
    return parts;
}

// Splits a structured value at each ";" that no backslash escapes; the parts keep their escapes.
std::vector<std::wstring> SplitStructured(const std::wstring& value)
{
    std::vector<std::wstring> parts(1);
    for (size_t i = 0; i < value.size(); ++i) {
        // The backslash and the character after it are copied as a pair, so an escaped semicolon
        // is never seen as a separator: "a\;b;c" gives "a\;b" and "c". A backslash at the very end
        // is copied like any other character.
        if (value[i] == L'\\' && i + 1 < value.size()) {
            parts.back() += value[i];
            parts.back() += value[++i];
        } else if (value[i] == L';') {
            parts.emplace_back();
        } else {
            parts.back() += value[i];
        }
    }
    return parts;
}

// The text of an escaped value: "\n" a line break (made a space, as every field of an entry is one line),
// "\," "\;" "\\" the character itself. Other line breaks become spaces too.
std::wstring Unescape(const std::wstring& value)
{
    std::wstring text;
    text.reserve(value.size());
    for (size_t i = 0; i < value.size(); ++i) {
        wchar_t c = value[i];
        if (c == L'\\' && i + 1 < value.size()) {
            c = value[++i];
            if (c == L'n' || c == L'N')
                c = L' ';
        } else if (c == L'\r' || c == L'\n') {
            c = L' ';
        }
        text += c;
    }
    // Trims spaces and tabs, and with them line breaks at either end, which are spaces by now. A
    // value of nothing but blanks becomes empty, which lets Finish fall back to another property.
    const size_t first = text.find_first_not_of(L" \t");
    if (first == std::wstring::npos)
        return std::wstring();
    const size_t last = text.find_last_not_of(L" \t");
    return text.substr(first, last - first + 1);
}

struct Property
{
    std::string name;                // upper case, without its group
    std::vector<std::string> types;  // upper case
    bool preferred = false;
    std::wstring value;  // decoded, still escaped
};

bool HasType(const Property& p, const char* type)
{
    return std::find(p.types.begin(), p.types.end(), type) != p.types.end();
}

// Parses one unfolded line; false for a line that is no property.
bool ParseProperty(const std::string& line, bool& usedAnsi, Property& property)
{
    // Finds the colon that ends the parameters. One inside quotation marks belongs to a parameter
    // value and must not end the search.
    size_t colon = std::string::npos;
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '"')
            quoted = !quoted;
        else if (line[i] == ':' && !quoted) {
            colon = i;
            break;
        }
    }
    if (colon == std::string::npos)
        return false;
    std::vector<std::string> head = SplitOutsideQuotes(line.substr(0, colon), ';');
    std::string name = Upper(head[0]);
    // Drops the group prefix: "ITEM1.TEL" becomes "TEL".
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos)
        name.erase(0, dot + 1);
    property.name = name;
    std::string charset;
    bool quotedPrintable = false;
    bool base64 = false;
    for (size_t i = 1; i < head.size(); ++i) {
        std::string key;
        std::string value = head[i];
        const size_t equals = value.find('=');
        if (equals != std::string::npos) {
            key = Upper(value.substr(0, equals));
            value.erase(0, equals + 1);
        } else {
            key = "TYPE";  // vCard 2.1 writes types bare
        }
        // The marks have done their work in splitting the parameters. With them gone,
        // TYPE="work,fax" is split at its comma below into WORK and FAX.
        value.erase(std::remove(value.begin(), value.end(), '"'), value.end());
        const std::string upper = Upper(value);
        if (key == "CHARSET") {
            charset = value;
        } else if (key == "ENCODING") {
            quotedPrintable = upper == "QUOTED-PRINTABLE" || upper == "QP";
            base64 = upper == "BASE64" || upper == "B";
        } else if (key == "PREF") {
            property.preferred = true;
        } else if (key == "TYPE") {
            // Written bare, the encoding arrives here under the key TYPE; it is taken as the
            // encoding and not stored as a type.
            if (upper == "QUOTED-PRINTABLE") {
                quotedPrintable = true;
                continue;
            }
            for (const std::string& type : SplitOutsideQuotes(upper, ','))
                property.types.push_back(type);
            if (HasType(property, "PREF"))
                property.preferred = true;
        }
    }
    if (base64)
        return false;  // a picture or a key: nothing an entry holds
    std::string bytes = line.substr(colon + 1);
    // Has to come before Decode: the escapes stand for bytes, and one character may be spread over
    // several of them.
    if (quotedPrintable)
        bytes = DecodeQuotedPrintable(bytes);
    // Without a character set: UTF-8 (as vCard 4.0 and most programs write), else the ANSI code page.
    bool fellBack = false;
    property.value = Decode(bytes, CodePageOf(charset, CP_UTF8), fellBack);
    // The fallback is reported only when the property named no character set. The flag is only
    // ever raised here, so it gathers over all properties of the input.
    usedAnsi = usedAnsi || (fellBack && charset.empty());
    return true;
}

// Looks for the encoding before the first colon only. Parse needs this to tell a soft line break
// from a value that simply ends in an equals sign.
bool IsQuotedPrintableLine(const std::string& line)
{
    const size_t colon = line.find(':');
    return colon != std::string::npos && Upper(line.substr(0, colon)).find("QUOTED-PRINTABLE") != std::string::npos;
}

// Chooses one value for each text of the contact. The pointers refer to elements of properties,
// which must not change while they are in use.
void Finish(VCardContact& card, const std::vector<Property>& properties)
{
    const Property* fax = nullptr;
    const Property* phone = nullptr;
    int phoneRank = 0;
    const Property* email = nullptr;
    std::wstring given;
    std::wstring family;
    for (const Property& p : properties) {
        // Testing for an empty name, not for a first FN, lets a later FN fill in when an earlier
        // one was blank.
        if (p.name == "FN" && card.name.empty()) {
            card.name = Unescape(p.value);
        } else if (p.name == "N") {
            const std::vector<std::wstring> parts = SplitStructured(p.value);
            // The family name is the first part of N and the given name the second;
            // SplitStructured returns at least one part.
            family = Unescape(parts[0]);
            given = parts.size() > 1 ? Unescape(parts[1]) : std::wstring();
        } else if (p.name == "ORG" && card.organization.empty()) {
            card.organization = Unescape(SplitStructured(p.value)[0]);
        } else if (p.name == "EMAIL") {
            // The first address holds unless a later one is preferred and the held one is not.
            if (!email || (p.preferred && !email->preferred))
                email = &p;
        } else if (p.name == "X-MAILBOX" && card.mailbox.empty()) {
            card.mailbox = Unescape(p.value);
        } else if (p.name == "TEL") {
            if (HasType(p, "FAX")) {
                // The first fax number holds until a work one turns up; after that no other
                // replaces it.
                if (!fax || (HasType(p, "WORK") && !HasType(*fax, "WORK")))
                    fax = &p;
                // A number marked as fax is never taken as the phone number, even if it is marked
                // VOICE too.
                continue;
            }
            const int rank = HasType(p, "WORK") ? 3 : HasType(p, "VOICE") ? 2 : 1;
            // Strictly greater, so the first number of the best rank wins: a mobile number (1)
            // gives way to a work number (3), and a second work number changes nothing.
            if (rank > phoneRank) {
                phone = &p;
                phoneRank = rank;
            }
        }
    }
    if (card.name.empty()) {
        // Used when no FN gave a name. The space is added only when both parts are there; with
        // neither, the name stays empty and the card is still returned.
        card.name = given.empty() ? family : family.empty() ? given : given + L" " + family;
    }
    const auto number = [](const Property* p) {
        std::wstring text = p ? Unescape(p->value) : std::wstring();
        // The length test guarantees the four characters compared. Together with the cut below,
        // "tel:123;ext=4" becomes "123".
        if (text.size() >= 4 && ::CompareStringOrdinal(text.c_str(), 4, L"tel:", 4, TRUE) == CSTR_EQUAL)
            text.erase(0, 4);
        // A URI's parameters (";ext=...") are no part of the number as dialled here.
        const size_t semicolon = text.find(L';');
        if (semicolon != std::wstring::npos)
            text.erase(semicolon);
        return text;
    };
    card.faxNumber = number(fax);
    card.phoneNumber = number(phone);
    card.emailAddress = email ? Unescape(email->value) : std::wstring();
}

// Appends line with its line break, folded where needed. A line of 100 ASCII bytes becomes 75
// bytes, then a space and the other 25; one of exactly 75 is not folded.
void AppendFolded(std::string& out, const std::string& line)
{
    size_t at = 0;
    size_t room = kFoldBytes;
    while (line.size() - at > room) {
        size_t cut = at + room;
        // Never inside a character: back up over continuation bytes.
        while (cut > at + 1 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80)
            --cut;
        out.append(line, at, cut - at);
        out += "\r\n ";
        at = cut;
        // The space that starts a continuation line counts towards its length.
        room = kFoldBytes - 1;
    }
    out.append(line, at, std::string::npos);
    out += "\r\n";
}

// Null gives an empty string. A carriage return is dropped and a line feed becomes "\n", so no raw
// line break can end the property early.
std::string Escaped(const wchar_t* text)
{
    std::wstring out;
    for (const wchar_t* p = text; p && *p; ++p) {
        switch (*p) {
        case L'\\':
            out += L"\\\\";
            break;
        case L',':
            out += L"\\,";
            break;
        case L';':
            out += L"\\;";
            break;
        case L'\n':
            out += L"\\n";
            break;
        case L'\r':
            break;
        default:
            out += *p;
        }
    }
    return Encode(out);
}

}  // namespace

// Returns the completed cards in file order; one whose END never comes is left out.
std::vector<VCardContact> Parse(const std::string& input, bool& readAsAnsi)
{
    std::string bytes;
    // The exclusive or accepts just the pairs FF FE and FE FF, as each byte differs from the other
    // in its lowest bit only.
    if (input.size() >= 2 &&
        (static_cast<unsigned char>(input[0]) == 0xFF || static_cast<unsigned char>(input[0]) == 0xFE) &&
        static_cast<unsigned char>(input[1]) == (static_cast<unsigned char>(input[0]) ^ 0x01)) {
        // UTF-16 with its mark: made UTF-8 first.
        const bool big = static_cast<unsigned char>(input[0]) == 0xFE;
        std::wstring text;
        // A single byte left over at the end is ignored.
        for (size_t i = 2; i + 1 < input.size(); i += 2) {
            const auto a = static_cast<unsigned char>(input[i]);
            const auto b = static_cast<unsigned char>(input[i + 1]);
            text += static_cast<wchar_t>(big ? (a << 8) | b : (b << 8) | a);
        }
        bytes = Encode(text);
    } else if (input.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        bytes = input.substr(3);
    } else {
        bytes = input;
    }
    readAsAnsi = false;

    std::vector<VCardContact> cards;
    VCardContact card;
    std::vector<Property> properties;
    bool inCard = false;
    // The line being put together. It is held back until the next physical line shows that it is
    // not continued.
    std::string logical;
    uint32_t line = 0;
    uint32_t logicalLine = 0;
    std::string cardText;  // the physical lines of the card being read
    const auto flush = [&]() {
        if (logical.empty())
            return;
        const std::string text = std::move(logical);
        // A moved-from string has no defined content, and the continuation tests in the loop rely
        // on this one being empty.
        logical.clear();
        const std::string upper = Upper(text);
        if (upper.compare(0, 11, "BEGIN:VCARD") == 0) {
            // A BEGIN inside an open card is skipped, so the properties read so far are kept.
            if (!inCard) {
                inCard = true;
                card = VCardContact{};
                card.line = logicalLine;
                properties.clear();
            }
            return;
        }
        if (!inCard)
            return;
        if (upper.compare(0, 9, "END:VCARD") == 0) {
            inCard = false;
            Finish(card, properties);
            card.text = cardText;
            cards.push_back(std::move(card));
            card = VCardContact{};
            return;
        }
        Property property;
        if (ParseProperty(text, readAsAnsi, property))
            properties.push_back(std::move(property));
    };
    size_t at = 0;
    while (at < bytes.size()) {
        size_t end = bytes.find_first_of("\r\n", at);
        if (end == std::string::npos)
            end = bytes.size();
        const std::string physical = bytes.substr(at, end - at);
        // CR, LF and CR LF each end one line, which keeps the line numbers right for all three.
        at = end;
        if (at < bytes.size() && bytes[at] == '\r')
            ++at;
        if (at < bytes.size() && bytes[at] == '\n')
            ++at;
        ++line;
        if (!physical.empty() && (physical[0] == ' ' || physical[0] == '\t') && !logical.empty()) {
            // Only the first blank is dropped: "TEL:12" followed by " 34" gives "TEL:1234".
            logical.append(physical, 1, std::string::npos);  // a folded line goes on
            if (inCard)
                cardText += physical + "\r\n";
            continue;
        }
        if (!logical.empty() && logical.back() == '=' && IsQuotedPrintableLine(logical)) {
            logical.pop_back();  // a soft line break of a quoted-printable value
            logical += physical;
            if (inCard)
                cardText += physical + "\r\n";
            continue;
        }
        // Must run before cardText is touched: it handles the previous line, and if that was END,
        // the card takes its text and inCard is cleared. Otherwise the BEGIN of the next card
        // would be added to the text of the one before.
        flush();
        if (!inCard && Upper(physical).compare(0, 11, "BEGIN:VCARD") == 0)
            cardText = physical + "\r\n";
        else if (inCard)
            cardText += physical + "\r\n";
        logical = physical;
        logicalLine = line;
    }
    // The last line is still pending after the loop. It is often the END of the last card, which
    // would be lost without this call.
    flush();
    return cards;
}

// FN and N are written even for an empty name, since version 3.0 requires both; the other
// properties are left out when null or empty. Each value is escaped before folding, because the
// escapes count towards the line length.
std::string Card(const wchar_t* name, const wchar_t* faxNumber, const wchar_t* organization, const wchar_t* phoneNumber,
                 const wchar_t* emailAddress, const wchar_t* mailbox)
{
    const auto filled = [](const wchar_t* text) { return text && *text; };
    std::string card = "BEGIN:VCARD\r\nVERSION:3.0\r\n";
    AppendFolded(card, "FN:" + Escaped(name));
    // The name as the family name: a book keeps one name, not its parts.
    AppendFolded(card, "N:" + Escaped(name) + ";;;;");
    if (filled(organization))
        AppendFolded(card, "ORG:" + Escaped(organization));
    // These types are what Finish looks for, so an exported fax number is read back as the fax
    // number and the one below as the phone number.
    if (filled(faxNumber))
        AppendFolded(card, "TEL;TYPE=WORK,FAX:" + Escaped(faxNumber));
    if (filled(phoneNumber))
        AppendFolded(card, "TEL;TYPE=WORK,VOICE:" + Escaped(phoneNumber));
    if (filled(emailAddress))
        AppendFolded(card, "EMAIL;TYPE=INTERNET:" + Escaped(emailAddress));
    if (filled(mailbox))
        AppendFolded(card, "X-MAILBOX:" + Escaped(mailbox));
    card += "END:VCARD\r\n";
    return card;
}

}  // namespace vcard
