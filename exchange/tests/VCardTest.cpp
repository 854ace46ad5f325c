// Contact cards (vCard 2.1, 3.0 and 4.0) into real books through the view model, cards written from a book
// and read back, and cards exchanged with python3-vobject, a contact library no one here wrote.
#include <windows.h>
#include <algorithm>
#include <string>
#include <vector>
#include "DelimitedTextImport.h"
#include "ExchangeTestSupport.h"
#include "ModelTestSupport.h"
#include "TextIds.h"
#include "VCard.h"

using namespace modeltest;
using namespace exchangetest;

namespace {

// Drives vCard import and export through the view model and compares whole books as text, one
// "name|fax|organization|phone|mail|mailbox" string per entry. Cards reach the open book through
// the import callback, which adds them one by one, and leave it through the book export. The tests
// that go both ways share a sequence: fill a book, export it, close it, open an empty one, import
// and compare. Only one book is in play at a time, so the closing step comes before the second
// book is made.
class VCardTest : public ModelTest
{
protected:
    // Returns the import object itself so that callers can read its counters and rejected cards
    // afterwards. A caller that leaves out opened gets no word of a false result from RunVCard and
    // has to notice it through the counts.
    DelimitedTextImport ImportCards(const std::wstring& path, bool* opened = nullptr)
    {
        // The allowed fax and mailbox characters come from the model, so numbers are reduced to
        // what this model accepts: "030/555-1234" ends up as "0305551234", while the space in "040
        // 1" stays.
        DelimitedTextImport import(DelimitedTextOptions{}, model->GetFaxCharacters(), model->GetMailboxCharacters());
        const bool ok = import.RunVCard(path.c_str(), [this](const ImportedEntry& e) {
            return model->AddNewEntry(e.name, e.faxNumber, e.organization, e.phoneNumber, e.emailAddress, e.mailbox,
                                      false, false);
        });
        if (opened)
            *opened = ok;
        return import;
    }
    // Nothing here names the card format: the options keep their defaults and the callers pass a
    // path ending in .vcf.
    bool ExportCards(const std::wstring& path)
    {
        DelimitedTextOptions options;
        return ExportBook(*model, path, options);
    }
};

// What mail programs and phones write: 2.1 with quoted-printable text in an 8-bit character set and a soft
// line break, 3.0 with escapes, folded lines and a home fax before the work fax, 4.0 with its URI numbers
// and quoted type lists, a card without a fax number, and lines outside any card.
TEST_F(VCardTest, CardsOfEveryVersionImport)
{
    MakeBook(Path(L"book.xpb"), {});
    // The ORG literal is split after \xE4 because a hex escape takes every hex digit that follows,
    // and the "c" of "ckerei" is one. The numbered remarks count physical lines, including folded
    // and soft-broken ones, so adding a line above the last card changes the rejected line
    // expected below.
    WriteBytes(Path(L"mixed.vcf"),
               "junk before the first card\r\n"
               "BEGIN:VCARD\r\n"  // line 2
               "VERSION:2.1\r\n"
               "N;CHARSET=ISO-8859-1;ENCODING=QUOTED-PRINTABLE:M=FCller;J=FCr=\r\n"
               "gen\r\n"
               "TEL;WORK;FAX:030/555-1234\r\n"
               "TEL;HOME;VOICE:030 1\r\n"
               "ORG;CHARSET=ISO-8859-1:B\xE4"
               "ckerei\r\n"
               "END:VCARD\r\n"
               "BEGIN:VCARD\n"  // line 10
               "VERSION:3.0\n"
               "FN:Berg\\, Anna\n"
               "N:Berg;Anna;;;\n"
               "ORG:Acme\\; Inc.;Sales\n"
               "TEL;TYPE=HOME,FAX:040 9\n"
               "TEL;TYPE=WORK,FAX:040 1\n"
               "TEL;TYPE=CELL:0170 5\n"
               "TEL;TYPE=WORK,VOICE:040 2\n"
               "EMAIL;TYPE=INTERNET:anna@exa\n"
               " mple.com\n"
               "END:VCARD\n"
               "BEGIN:VCARD\r\n"  // line 22
               "VERSION:4.0\r\n"
               "FN:\xE7\x8E\x8B\xE5\xB0\x8F\xE6\x98\x8E\r\n"
               "TEL;VALUE=uri;TYPE=\"work,fax\":tel:+86-10-8888\r\n"
               "EMAIL;PREF=1:wang@example.cn\r\n"
               "END:VCARD\r\n"
               "BEGIN:VCARD\r\n"  // line 28
               "VERSION:3.0\r\n"
               "FN:No Fax\r\n"
               "TEL;TYPE=WORK:050 1\r\n"
               "END:VCARD\r\n");
    bool opened = false;
    const DelimitedTextImport import = ImportCards(Path(L"mixed.vcf"), &opened);
    ASSERT_TRUE(opened);
    const ImportCounters& c = import.GetCounters();
    // The junk line is not counted: four BEGIN lines give four processed cards, three added and
    // one rejected because its only TEL is not marked as a fax.
    EXPECT_EQ(c.processed, 4u);
    EXPECT_EQ(c.added, 3u);
    EXPECT_EQ(c.byReason[static_cast<size_t>(RejectReason::FaxNumber)], 1u);
    // Stops the test here if the list is empty, since the next line indexes its first element.
    ASSERT_EQ(import.GetRejected().size(), 1u);
    EXPECT_EQ(import.GetRejected()[0].line, 28u);
    EXPECT_FALSE(c.readAsAnsi) << "the 8-bit text said its character set";
    // The first card has no FN, so its name is built from N, given name first. In the second, the
    // work numbers 040 1 and 040 2 win over the home fax and the cell phone listed before them,
    // and only the first ORG part is kept. The entries are not in card order.
    EXPECT_EQ(BookEntries(*model),
              (std::vector<std::wstring>{L"Berg, Anna|040 1|Acme; Inc.|040 2|anna@example.com|",
                                         L"J\u00FCrgen M\u00FCller|0305551234|B\u00E4ckerei|030 1||",
                                         L"\u738B\u5C0F\u660E|+86108888|||wang@example.cn|"}));
}

// Cards written from a book read back into an empty book as the same entries, in every script; long lines
// are folded at 75 bytes without cutting a character, and groups are left out.
TEST_F(VCardTest, ExportedCardsReadBack)
{
    // Commas, semicolons, quotes and a backslash test the escaping. The organization of 40
    // characters takes 120 bytes in UTF-8, so its line has to be folded.
    const std::vector<Entry> people = {
        {L"\u05D3\u05E0\u05D4 \u05DC\u05D5\u05D9", L"+972 3 555", L"\u05D7\u05D1\u05E8\u05D4, \u05D1\u05E2\"\u05DE",
         L"", L"", L"1"},
        {L"\u0395\u03BB\u03AD\u03BD\u03B7", L"+30 21 0000", L"", L"210 1", L"eleni@example.gr", L""},
        {L"\u738B\u5C0F\u660E", L"+86 10 8888", std::wstring(40, L'\u5317'), L"", L"", L"22"},
        {L"Ren\u00E9e \u00C5str\u00F6m-\u0141\u0119ska", L"+46 8 123", L"Caf\u00E9; \\ AB", L"", L"r@example.se", L""},
    };
    MakeBook(Path(L"from.xpb"), people, {{L"Team", {L"\u738B\u5C0F\u660E"}}});
    const std::vector<std::wstring> before = BookEntries(*model);
    ASSERT_TRUE(ExportCards(Path(L"out.vcf")));
    const std::string bytes = ReadBytes(Path(L"out.vcf"));
    EXPECT_EQ(bytes.find("Team"), std::string::npos);
    size_t start = 0;
    while (start < bytes.size()) {
        const size_t end = bytes.find("\r\n", start);
        // The last line needs its CRLF too. Without this stop, npos + 2 would wrap around to 1 and
        // the loop would start over.
        ASSERT_NE(end, std::string::npos);
        EXPECT_LE(end - start, 75u) << bytes.substr(start, end - start);
        if (end - start > 0) {
            // In UTF-8 only the first byte of a multi-byte character has both top bits set, so
            // such a byte at the end of a line means its character continues after the fold.
            EXPECT_NE(static_cast<unsigned char>(bytes[end - 1]) & 0xC0, 0xC0u) << "a character cut by a fold";
        }
        start = end + 2;
    }
    model->CloseBook();
    MakeBook(Path(L"to.xpb"), {});
    const DelimitedTextImport import = ImportCards(Path(L"out.vcf"));
    EXPECT_EQ(import.GetCounters().added, 4u);
    EXPECT_EQ(BookEntries(*model), before);
}

bool VobjectAvailable()
{
    // An import that fails makes Python exit with a non-zero code; without Python the second half
    // is not run.
    return PythonAvailable() && RunPython(L"import vobject\n", {}) == 0;
}

// python3-vobject reads every card the export writes, and cards it writes import.
TEST_F(VCardTest, CardsExchangeWithVobject)
{
    if (!VobjectAvailable())
        GTEST_SKIP() << "python3 with vobject cannot be started from here";
    const std::vector<Entry> people = {
        {L"Berg, Anna", L"030 1", L"Acme; \"Best\"", L"030 2", L"anna@example.com", L"7"},
        {L"\u00C9lodie \u05D3\u05E0\u05D4 \u0395\u03BB\u03AD\u03BD\u03B7 \u738B", L"040 2", L"", L"", L"", L""},
    };
    MakeBook(Path(L"book.xpb"), people);
    ASSERT_TRUE(ExportCards(Path(L"out.vcf")));
    ASSERT_EQ(RunPython(L"import sys, vobject\n"
                        L"rows = []\n"
                        L"for card in vobject.readComponents(open(sys.argv[1], encoding='utf-8').read()):\n"
                        L"    tels = sorted((','.join(sorted(t.params.get('TYPE', []))), t.value) for t in "
                        L"card.contents.get('tel', []))\n"
                        L"    org = card.org.value if hasattr(card, 'org') else []\n"
                        L"    mail = card.email.value if hasattr(card, 'email') else ''\n"
                        L"    rows.append([card.fn.value, tels, org, mail])\n"
                        L"open(sys.argv[2], 'w').write(ascii(sorted(rows)))\n",
                        {Path(L"out.vcf"), Path(L"read.txt")}),
              0);
    EXPECT_EQ(ReadBytes(Path(L"read.txt")),
              "[['Berg, Anna', [('FAX,WORK', '030 1'), ('VOICE,WORK', '030 2')], ['Acme; \"Best\"'], "
              "'anna@example.com'], "
              "['\\xc9lodie \\u05d3\\u05e0\\u05d4 \\u0395\\u03bb\\u03ad\\u03bd\\u03b7 \\u738b', "
              "[('FAX,WORK', '040 2')], [], '']]");

    // newline='' keeps Python on Windows from turning the CRLF that serialize writes into CR CR
    // LF.
    ASSERT_EQ(RunPython(L"import sys, vobject\n"
                        L"out = open(sys.argv[1], 'w', newline='', encoding='utf-8')\n"
                        L"for name, fax in [('Carl, \"Charly\" Dunn', '050-3'), ('D\\u00f6rte \\u05d3', '060 4')]:\n"
                        L"    c = vobject.vCard()\n"
                        L"    c.add('fn').value = name\n"
                        L"    c.add('n').value = vobject.vcard.Name(family=name)\n"
                        L"    t = c.add('tel'); t.value = fax; t.type_param = ['WORK', 'FAX']\n"
                        L"    c.add('org').value = ['Firm; Ltd']\n"
                        L"    out.write(c.serialize())\n",
                        {Path(L"python.vcf")}),
              0);
    model->CloseBook();
    MakeBook(Path(L"to.xpb"), {});
    const DelimitedTextImport import = ImportCards(Path(L"python.vcf"));
    EXPECT_EQ(import.GetCounters().added, 2u);
    // The hyphen in 050-3 is dropped and the space in 060 4 stays, as in the other imports.
    EXPECT_EQ(BookEntries(*model), (std::vector<std::wstring>{L"Carl, \"Charly\" Dunn|0503|Firm; Ltd|||",
                                                              L"D\u00F6rte \u05D3|060 4|Firm; Ltd|||"}));
}

}  // namespace
