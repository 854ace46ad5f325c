// The format engine natively (under AddressSanitizer and UndefinedBehaviorSanitizer).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>

#include "BookStore.h"
#include "MemoryBookFile.h"
#include "PosixBookFile.h"
#include "TextFold.h"

namespace {

std::u16string U(const std::string& s) { return std::u16string(s.begin(), s.end()); }

pbk::Record Entry(const std::u16string& name, const std::u16string& fax)
{
    pbk::Record r;
    r.name = name;
    r.fax = fax;
    return r;
}

std::vector<std::uint8_t> BookWith(pbk::Format format, int entries)
{
    MemoryBookFile file;
    EXPECT_EQ(pbk::CreateBook(file, format), pbk::kOk);
    pbk::BookSession s(format, &pbk::Latin1ToWide);
    EXPECT_EQ(s.Change(file, [&](pbk::Book& b) {
        std::uint16_t id = 0;
        for (int i = 0; i < entries; ++i)
            pbk::AddRecord(b, Entry(U("Name " + std::to_string(i)), U(std::to_string(i))), &pbk::Latin1ToWide, &id);
        return int(pbk::kOk);
    }), pbk::kOk);
    return file.data;
}

TEST(TextFold, SearchFoldingDropsCaseAndAccents)
{
    const struct {
        std::u16string in, out;
    } cases[] = {
        {u"Müller", u"muller"}, {u"ÉMILE", u"emile"}, {u"Straße", u"strasse"}, {u"Łódź", u"lodz"},
        {u"Æsop", u"aesop"},    {u"Ørsted", u"orsted"}, {u"ΑΒΓ", u"αβγ"},     {u"ЖУК", u"жук"},
        {u"e\u0301", u"e"},      {u"שלום", u"שלום"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pbk::FoldForSearch(c.in), c.out);
    EXPECT_EQ(pbk::FoldCase(u"MÜLLER"), u"müller") << "the duplicate check keeps accents";
}

TEST(Search, EveryKeyMustMatchTheStartOfAWordOrOfANumber)
{
    pbk::Snapshot snap;
    pbk::Record a = Entry(u"Hans Müller", u"+49 (30) 1234");
    a.extra[0] = u"Acme-Werke GmbH";
    a.extra[3] = u"0171 555";
    a.extra[4] = u"hans.mueller@example.de";
    snap.book.records = {a};
    snap.book.records[0].id = 1;
    pbk::IndexSnapshot(snap, &pbk::Latin1ToWide);
    const struct {
        std::vector<std::u16string> keys;
        bool match;
    } cases[] = {
        {{}, true},           {{u"*"}, true},          {{u"hans*"}, true},       {{u"mull*"}, true},
        {{u"MÜLL*"}, true},   {{u"werke*"}, true},     {{u"mueller*"}, true},    {{u"example*"}, true},
        {{u"+4930*"}, true},  {{u"0171555*"}, true},   {{u"1234*"}, false},      {{u"ans*"}, false},
        {{u"hans*", u"acme*"}, true}, {{u"hans*", u"zeta*"}, false},
    };
    for (const auto& c : cases) {
        const pbk::SearchKeys k = pbk::MakeSearchKeys(c.keys, pbk::Format::Current, &pbk::Latin1ToWide);
        EXPECT_EQ(pbk::Matches(snap, 0, k), c.match) << (c.keys.empty() ? 0 : c.keys[0].size());
    }
}

TEST(Codec, TheLargestBookTheLimitsAllowRoundTripsInBothFormats)
{
    for (pbk::Format format : {pbk::Format::Current, pbk::Format::Old}) {
        pbk::Book b;
        b.format = format;
        std::uint16_t groupId = 0;
        pbk::Record g;
        g.kind = pbk::kKindGroup;
        g.name = std::u16string(31, u'G');
        ASSERT_EQ(pbk::AddRecord(b, g, &pbk::Latin1ToWide, &groupId), pbk::kOk);
        for (int i = 0; i < 999; ++i) {
            pbk::Record r = Entry(std::u16string(25, u'\xE9') + U(std::to_string(i)), std::u16string(46, u'7'));
            for (auto& e : r.extra)
                e = std::u16string(59, u'x');
            std::uint16_t id = 0;
            ASSERT_EQ(pbk::AddRecord(b, r, &pbk::Latin1ToWide, &id), pbk::kOk);
            ASSERT_EQ(pbk::AddMember(b, groupId, id), pbk::kOk);
        }
        std::uint16_t id = 0;
        EXPECT_EQ(pbk::AddRecord(b, Entry(u"x", u"y"), &pbk::Latin1ToWide, &id), pbk::kFull);
        const auto bytes = pbk::EncodePayload(b);
        pbk::Book back;
        std::string why;
        ASSERT_TRUE(pbk::DecodePayload(bytes.data(), bytes.size(), format, &back, &why)) << why;
        EXPECT_EQ(back.records.size(), 1000u);
        EXPECT_EQ(back.records[0].members.size(), 999u);
        EXPECT_EQ(back.records[500].extra[4], std::u16string(59, u'x'));
    }
}

TEST(Damage, EveryFlippedByteIsRefusedOrChangesNothingThatIsRead)
{
    for (pbk::Format format : {pbk::Format::Current, pbk::Format::Old}) {
        const std::vector<std::uint8_t> good = BookWith(format, 4);
        pbk::BookSession s(format, &pbk::Latin1ToWide);
        MemoryBookFile original(good);
        std::shared_ptr<const pbk::Snapshot> expect;
        ASSERT_EQ(s.Read(original, &expect), pbk::kOk);
        for (std::size_t i = 0; i < good.size(); ++i) {
            for (std::uint8_t mask : {std::uint8_t(0x01), std::uint8_t(0x80)}) {
                std::vector<std::uint8_t> bad = good;
                bad[i] ^= mask;
                MemoryBookFile file(bad);
                pbk::BookSession fresh(format, &pbk::Latin1ToWide);
                std::shared_ptr<const pbk::Snapshot> got;
                const int rc = fresh.Read(file, &got);
                if (rc == pbk::kOk && got->generation == expect->generation) {
                    ASSERT_EQ(got->book.records.size(), expect->book.records.size()) << "byte " << i;
                    for (std::size_t r = 0; r < got->book.records.size(); ++r)
                        ASSERT_EQ(got->book.records[r].name, expect->book.records[r].name) << "byte " << i;
                } else if (rc == pbk::kOk) {
                    // A damaged newest slot reads like an interrupted commit: the state before it.
                    ASSERT_TRUE(i >= pbk::kSlotOffset[expect->slot] && i < pbk::kSlotOffset[expect->slot] + pbk::kSlotSize)
                        << "byte " << i;
                    ASSERT_EQ(got->generation + 1, expect->generation);
                    ASSERT_TRUE(got->book.records.empty());
                } else {
                    ASSERT_TRUE(rc == pbk::kNotABook || rc == pbk::kNewerVersion) << rc;
                }
            }
        }
        // Every shorter length of the file.
        for (std::size_t len = 0; len < good.size(); ++len) {
            MemoryBookFile file(std::vector<std::uint8_t>(good.begin(), good.begin() + std::ptrdiff_t(len)));
            pbk::BookSession fresh(format, &pbk::Latin1ToWide);
            std::shared_ptr<const pbk::Snapshot> got;
            const int rc = fresh.Read(file, &got);
            if (rc == pbk::kOk)
                EXPECT_EQ(got->book.records.size(), expect->book.records.size());
            else
                EXPECT_EQ(rc, pbk::kNotABook) << len;
        }
    }
}

TEST(Damage, ABookOfTheOtherFormatOrANewerVersionIsNotRead)
{
    const std::vector<std::uint8_t> current = BookWith(pbk::Format::Current, 1);
    MemoryBookFile file(current);
    pbk::HeaderKind kind;
    ASSERT_EQ(pbk::ProbeBook(file, &kind), pbk::kOk);
    EXPECT_EQ(kind, pbk::HeaderKind::Current);
    pbk::BookSession old(pbk::Format::Old, &pbk::Latin1ToWide);
    std::shared_ptr<const pbk::Snapshot> snap;
    EXPECT_EQ(old.Read(file, &snap), pbk::kNotABook);
    std::vector<std::uint8_t> newer = current;
    newer[8] = 7;
    MemoryBookFile newerFile(newer);
    pbk::BookSession cur(pbk::Format::Current, &pbk::Latin1ToWide);
    EXPECT_EQ(cur.Read(newerFile, &snap), pbk::kNewerVersion);
}

TEST(Sessions, TwoSessionsOnOneFileSeeEachOthersCommits)
{
    char path[] = "/tmp/pbstore-sessions-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    unlink(path);
    {
        PosixBookFile creator(path, true, true);
        ASSERT_TRUE(creator.IsOpen());
        ASSERT_EQ(pbk::CreateBook(creator, pbk::Format::Current), pbk::kOk);
    }
    PosixBookFile f1(path, true), f2(path, true);
    pbk::BookSession s1(pbk::Format::Current, &pbk::Latin1ToWide), s2(pbk::Format::Current, &pbk::Latin1ToWide);
    std::shared_ptr<const pbk::Snapshot> snap;
    ASSERT_EQ(s2.Read(f2, &snap), pbk::kOk);
    for (int i = 0; i < 6; ++i) {
        pbk::BookSession& s = i % 2 ? s2 : s1;
        PosixBookFile& f = i % 2 ? f2 : f1;
        std::uint16_t id = 0;
        ASSERT_EQ(s.Change(f, [&](pbk::Book& b) { return pbk::AddRecord(b, Entry(U("P" + std::to_string(i)), u"1"), &pbk::Latin1ToWide, &id); }), pbk::kOk);
    }
    ASSERT_EQ(s1.Read(f1, &snap), pbk::kOk);
    EXPECT_EQ(snap->book.records.size(), 6u);
    std::uint64_t size = 0;
    ASSERT_TRUE(f1.Size(&size));
    EXPECT_LE(size, 65536u) << "the file grows in steps, not with every change";
    unlink(path);
}

// A session changes its cached state in place when no one holds it: what it commits, what it keeps and
// what a fresh reader of the file sees must stay the same, and a state a caller holds must not change.
TEST(Sessions, ChangesOfTheCachedStateAreCommittedInFullAndFailedOnesLeaveNoTrace)
{
    for (pbk::Format format : {pbk::Format::Current, pbk::Format::Old}) {
        MemoryBookFile file(BookWith(format, 5));
        pbk::BookSession s(format, &pbk::Latin1ToWide);
        auto stateOf = [&](pbk::BookSession& session) {
            std::shared_ptr<const pbk::Snapshot> snap;
            EXPECT_EQ(session.Read(file, &snap), pbk::kOk);
            return snap;
        };
        auto fileState = [&] {
            pbk::BookSession fresh(format, &pbk::Latin1ToWide);
            return pbk::EncodePayload(stateOf(fresh)->book);
        };
        stateOf(s);

        // A record changed directly, without the operations, is found and written as well.
        std::uint16_t groupId = 0, newId = 0;
        ASSERT_EQ(s.Change(file, [&](pbk::Book& b) {
            b.records[2].extra[1] = u"kept";
            pbk::Record g;
            g.kind = pbk::kKindGroup;
            g.name = u"Team";
            EXPECT_EQ(pbk::AddRecord(b, g, &pbk::Latin1ToWide, &groupId), pbk::kOk);
            return pbk::AddRecord(b, Entry(u"New", u"9"), &pbk::Latin1ToWide, &newId);
        }), pbk::kOk);
        std::shared_ptr<const pbk::Snapshot> held = stateOf(s);
        EXPECT_EQ(pbk::EncodePayload(held->book), fileState());
        EXPECT_EQ(held->book.records[2].extra[1], u"kept");
        ASSERT_EQ(held->order.size(), 7u);
        EXPECT_EQ(held->book.records[std::size_t(held->order[5])].id, newId) << "entries are listed before groups";
        EXPECT_EQ(held->book.records[std::size_t(held->order[6])].id, groupId);
        EXPECT_EQ(held->byId.at(newId), 6);
        EXPECT_EQ(held->NameFaxIndex().count(pbk::NameFaxKey(u"New", u"9", format, &pbk::Latin1ToWide)), 1u);

        // A state the caller holds stays as it was.
        const std::vector<std::uint8_t> before = pbk::EncodePayload(held->book);
        ASSERT_EQ(s.Change(file, [&](pbk::Book& b) { return pbk::RemoveRecord(b, newId); }), pbk::kOk);
        EXPECT_EQ(pbk::EncodePayload(held->book), before);
        EXPECT_EQ(stateOf(s)->book.records.size(), 6u);
        held.reset();

        // Failed changes, partly applied or not written, leave the state before the call.
        const std::vector<std::uint8_t> committed = fileState();
        EXPECT_EQ(s.Change(file, [&](pbk::Book& b) {
            pbk::RemoveRecord(b, groupId);
            return int(pbk::kDuplicate);
        }), pbk::kDuplicate);
        EXPECT_EQ(pbk::EncodePayload(stateOf(s)->book), committed);
        file.failWrites = true;
        EXPECT_EQ(s.Change(file, [&](pbk::Book& b) { return pbk::AddMember(b, groupId, b.records[0].id); }), pbk::kIo);
        file.failWrites = false;
        EXPECT_EQ(pbk::EncodePayload(stateOf(s)->book), committed);
        EXPECT_EQ(fileState(), committed);
    }
}

} // namespace
