// The text description of pbtool make / dump.
#include <gtest/gtest.h>

#include "BookText.h"

namespace {

TEST(BookText, DumpOfAMadeBookMakesTheSameBook)
{
    // The second member is written in capitals with its fax number after a bar, yet must find the
    // first entry, so members are looked up without regard to case.
    const std::string text = "# fixture\n"
                             "format: old\n"
                             "entry: Ren\xC3\xA9 Dupont\n  fax: +33 1\n  organisation: Soci\xC3\xA9t\xC3\xA9\n"
                             "  mailbox: 007\n  field1: kept\n  phone: 555\n  email: r@example.com\n"
                             "entry: Bob\n  fax: 2\n"
                             "group: Team\n  member: Bob\n  member: RENÉ DUPONT | +33 1\n"
                             "group: Empty\n";
    pbk::Book book;
    std::string error;
    ASSERT_TRUE(pbk::ParseBookText(text, {}, &book, &error)) << error;
    ASSERT_EQ(book.records.size(), 4u);
    EXPECT_EQ(book.format, pbk::Format::Old);
    EXPECT_EQ(book.records[0].name, std::u16string(u"Ren\xE9 Dupont")) << "old-format texts are ANSI bytes";
    EXPECT_EQ(book.records[2].members.size(), 2u);
    const std::string dumped = pbk::FormatBookText(book, {});
    pbk::Book again;
    ASSERT_TRUE(pbk::ParseBookText(dumped, {}, &again, &error)) << error;
    // Dump is compared with dump, not with the text: the comment line and the layout of the input
    // may be lost, but what one dump writes must come out the same after another parse.
    EXPECT_EQ(pbk::FormatBookText(again, {}), dumped);
    EXPECT_NE(dumped.find("entry: Ren\xC3\xA9 Dupont"), std::string::npos);
}

TEST(BookText, MistakesNameTheirLine)
{
    const struct
    {
        std::string text, error;
    } cases[] = {
        {"format: current\nfax: 1\n", "line 2: \"fax:\" before the first"},
        {"entry: A\nformat: old\n", "line 2: \"format:\" must come once"},
        {"entry: A\n  colour: red\n", "line 2: unknown key \"colour\""},
        {"entry: A\n  fax: 1\nentry: a\n  fax: 1\n", "line 3: an entry with this name and fax number exists already"},
        {"entry: A\ngroup: G\n  member: B\n", "line 3: no entry with this name"},
        {"entry: A\n  fax: 1\nentry: A\n  fax: 2\ngroup: G\n  member: A\n", "line 6: several entries have this name"},
        {"group: G\n  fax: 1\n", "line 2: a group has no fax number"},
        {"entry: " + std::string(32, 'x') + "\n", "line 1: name longer than 31 characters"},
        {"just text\n", "line 1: expected \"key: value\""},
    };
    for (const auto& c : cases) {
        pbk::Book book;
        std::string error;
        EXPECT_FALSE(pbk::ParseBookText(c.text, {}, &book, &error)) << c.text;
        // Compares a prefix, so a message may go on after the text given in the table.
        EXPECT_EQ(error.compare(0, c.error.size(), c.error), 0) << error;
    }
}

}  // namespace
