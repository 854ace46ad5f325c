// The format engine natively (under AddressSanitizer and UndefinedBehaviorSanitizer).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

#include "BookStore.h"
#include "MemoryBookFile.h"
#include "PosixBookFile.h"
#include "TextFold.h"

namespace {

// Widens char by char without decoding, so only ASCII input gives the intended text. Accented
// names are written as u"" literals instead.
std::u16string U(const std::string& s)
{
    return std::u16string(s.begin(), s.end());
}

pbk::Record Entry(const std::u16string& name, const std::u16string& fax)
{
    pbk::Record r;
    r.name = name;
    r.fax = fax;
    return r;
}

// Makes a book with two commits behind it: CreateBook writes an empty book as generation 1 in slot
// 0, and the one Change adds all entries as generation 2 in slot 1. The damage tests count on that
// empty state being what a reader falls back to. The number in each name and fax number keeps the
// entries from being duplicates.
std::vector<std::uint8_t> BookWith(pbk::Format format, int entries)
{
    MemoryBookFile file;
    EXPECT_EQ(pbk::CreateBook(file, format), pbk::kOk);
    pbk::BookSession s(format, &pbk::Latin1ToWide);
    EXPECT_EQ(s.Change(file,
                       [&](pbk::Book& b) {
                           std::uint16_t id = 0;
                           for (int i = 0; i < entries; ++i)
                               pbk::AddRecord(b, Entry(U("Name " + std::to_string(i)), U(std::to_string(i))),
                                              &pbk::Latin1ToWide, &id);
                           return int(pbk::kOk);
                       }),
              pbk::kOk);
    return file.data;
}

TEST(TextFold, SearchFoldingDropsCaseAndAccents)
{
    const struct
    {
        // Folding may change the length: ß becomes ss and Æ becomes ae, while e followed by the
        // combining accent U+0301 shrinks to a plain e. Hebrew has no case and comes back as it
        // went in.
        std::u16string in, out;
    } cases[] = {
        {u"Müller", u"muller"}, {u"ÉMILE", u"emile"}, {u"Straße", u"strasse"}, {u"Łódź", u"lodz"}, {u"Æsop", u"aesop"},
        {u"Ørsted", u"orsted"}, {u"ΑΒΓ", u"αβγ"},     {u"ЖУК", u"жук"},        {u"e\u0301", u"e"}, {u"שלום", u"שלום"},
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
    // The snapshot is put together by hand instead of being read from a file, so its index is
    // built here, after the record and its id are final.
    pbk::IndexSnapshot(snap, &pbk::Latin1ToWide);
    const struct
    {
        // The fax number has the digits 49301234 and the phone number 0171555. So 301234 matches
        // inside the first and 1555 inside the second, but 4931 and 12345 occur in neither.
        // Several number keys are joined before the search: 555 and 0171 each occur in the phone
        // number, but 5550171 does not. Next to "hans*" the key 1234 falls under the word rule and
        // fails, as it does not begin the number.
        std::vector<std::u16string> keys;
        bool match;
    } cases[] = {
        {{}, true},
        {{u"*"}, true},
        {{u"hans*"}, true},
        {{u"mull*"}, true},
        {{u"MÜLL*"}, true},
        {{u"werke*"}, true},
        {{u"mueller*"}, true},
        {{u"example*"}, true},
        {{u"+4930*"}, true},
        {{u"0171555*"}, true},
        {{u"ans*"}, false},
        {{u"hans*", u"acme*"}, true},
        {{u"hans*", u"zeta*"}, false},
        // Digits and number punctuation alone are a number: its digits anywhere in the fax or phone
        // number, typed with any separators.
        {{u"1234*"}, true},
        {{u"301234*"}, true},
        {{u"+49*", u"(30)*", u"1234*"}, true},
        {{u"30-12*"}, true},
        {{u"1555*"}, true},
        {{u"71/5*"}, true},
        {{u"0.171*"}, true},
        {{u"4931*"}, false},
        {{u"12345*"}, false},
        {{u"555*", u"0171*"}, false},
        // A key with a letter keeps the word rule for every key.
        {{u"hans*", u"1234*"}, false},
    };
    for (const auto& c : cases) {
        const pbk::SearchKeys k = pbk::MakeSearchKeys(c.keys, pbk::Format::Current, &pbk::Latin1ToWide);
        // A u16string cannot be streamed to a test message, so a failure shows the length of the
        // first key instead of the key.
        EXPECT_EQ(pbk::Matches(snap, 0, k), c.match) << (c.keys.empty() ? 0 : c.keys[0].size());
    }
}

// Fills a book up to its limit of 1000 records, one group that has every entry as a member, and
// passes it through EncodePayload and DecodePayload. No file is involved, so this tests the record
// coding apart from slots and checksums.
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
            // 25 letters and one to three digits give names of 26 to 28 characters. All entries
            // share one fax number, so the digits are what keeps AddRecord from refusing them as
            // duplicates.
            pbk::Record r = Entry(std::u16string(25, u'\xE9') + U(std::to_string(i)), std::u16string(46, u'7'));
            for (auto& e : r.extra)
                e = std::u16string(59, u'x');
            std::uint16_t id = 0;
            ASSERT_EQ(pbk::AddRecord(b, r, &pbk::Latin1ToWide, &id), pbk::kOk);
            ASSERT_EQ(pbk::AddMember(b, groupId, id), pbk::kOk);
        }
        std::uint16_t id = 0;
        // One group and 999 entries make 1000 records. The name and fax number here are new, so
        // the refusal can come from the full book alone and not from the duplicate check.
        EXPECT_EQ(pbk::AddRecord(b, Entry(u"x", u"y"), &pbk::Latin1ToWide, &id), pbk::kFull);
        const auto bytes = pbk::EncodePayload(b);
        pbk::Book back;
        std::string why;
        ASSERT_TRUE(pbk::DecodePayload(bytes.data(), bytes.size(), format, &back, &why)) << why;
        EXPECT_EQ(back.records.size(), 1000u);
        // The group was added first and so stands at index 0; decoding has to keep the order as
        // well as the contents.
        EXPECT_EQ(back.records[0].members.size(), 999u);
        EXPECT_EQ(back.records[500].extra[4], std::u16string(59, u'x'));
    }
}

// Flips the lowest and then the highest bit of each byte tried and reads the result in a fresh
// session. Three outcomes are accepted: the newest commit as it was, the commit before it if the
// damage lies in the newest slot, or a refusal. A book that opens with altered names fails the
// test.
TEST(Damage, EveryFlippedByteIsRefusedOrChangesNothingThatIsRead)
{
    for (pbk::Format format : {pbk::Format::Current, pbk::Format::Old}) {
        const std::vector<std::uint8_t> good = BookWith(format, 4);
        pbk::BookSession s(format, &pbk::Latin1ToWide);
        MemoryBookFile original(good);
        std::shared_ptr<const pbk::Snapshot> expect;
        ASSERT_EQ(s.Read(original, &expect), pbk::kOk);
        // The zero blocks between the header, the slots and the data area are never read: every byte
        // of them is not tried, only one per 64.
        auto unused = [&good](std::size_t i) {
            // Rounds i down to its 64-byte block and looks at the whole block: i = 130 checks
            // bytes 128 to 191. The min keeps a short last block inside the file.
            const std::size_t from = i / 64 * 64, to = std::min(good.size(), from + 64);
            return std::all_of(good.begin() + std::ptrdiff_t(from), good.begin() + std::ptrdiff_t(to),
                               [](std::uint8_t b) { return b == 0; });
        };
        // A zero block is tried at its first byte and then skipped, so a zero block at 128 gives
        // 128 and next 192. Single steps through other blocks end on a multiple of 64 too, so each
        // zero block is entered at its start.
        for (std::size_t i = 0; i < good.size(); i += unused(i) ? 64 : 1) {
            for (std::uint8_t mask : {std::uint8_t(0x01), std::uint8_t(0x80)}) {
                std::vector<std::uint8_t> bad = good;
                bad[i] ^= mask;
                MemoryBookFile file(bad);
                pbk::BookSession fresh(format, &pbk::Latin1ToWide);
                std::shared_ptr<const pbk::Snapshot> got;
                const int rc = fresh.Read(file, &got);
                // The generation separates the cases: if it is the same, the newest commit was
                // still used, so the flipped byte was either not needed or had a spare elsewhere
                // in the file.
                if (rc == pbk::kOk && got->generation == expect->generation) {
                    ASSERT_EQ(got->book.records.size(), expect->book.records.size()) << "byte " << i;
                    for (std::size_t r = 0; r < got->book.records.size(); ++r)
                        ASSERT_EQ(got->book.records[r].name, expect->book.records[r].name) << "byte " << i;
                } else if (rc == pbk::kOk) {
                    // A damaged newest slot reads like an interrupted commit: the state before it.
                    ASSERT_TRUE(i >= pbk::kNewLayout.slotOffset[expect->slot] &&
                                i < pbk::kNewLayout.slotOffset[expect->slot] + pbk::kSlotSize)
                        << "byte " << i;
                    // The fallback is the empty book that BookWith wrote first, generation 1
                    // against the expected 2.
                    ASSERT_EQ(got->generation + 1, expect->generation);
                    ASSERT_TRUE(got->book.records.empty());
                } else {
                    ASSERT_TRUE(rc == pbk::kNotABook || rc == pbk::kNewerVersion) << rc;
                }
            }
        }
        // Every shorter length of the file.
        for (std::size_t len = 0; len < good.size(); len += unused(len) ? 64 : 1) {
            MemoryBookFile file(std::vector<std::uint8_t>(good.begin(), good.begin() + std::ptrdiff_t(len)));
            pbk::BookSession fresh(format, &pbk::Latin1ToWide);
            std::shared_ptr<const pbk::Snapshot> got;
            const int rc = fresh.Read(file, &got);
            // A shortened file is judged more strictly than a flipped byte: it may not fall back
            // to the empty generation 1. If it opens at all, the four entries must be there.
            if (rc == pbk::kOk)
                EXPECT_EQ(got->book.records.size(), expect->book.records.size());
            else
                EXPECT_EQ(rc, pbk::kNotABook) << len;
        }
    }
}

// Checks first that the format in the header decides who may read a book, then which of header and
// header copy is believed when they disagree about the version.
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
    // A newer version is told by its sound header (and its copy), a damaged version field by the
    // header's checksum: that book is read from the copy.
    auto reseal = [](std::vector<std::uint8_t>& b, std::size_t at) {
        // The checksum covers the first 60 bytes of a header and is stored in the four after them.
        // A header changed by hand counts as damaged until this is run on it.
        const std::uint32_t crc = pbk::Crc32(&b[at], 60);
        std::memcpy(&b[at + 60], &crc, 4);
    };
    const std::size_t copy = pbk::kLayout2.headerCopy;
    const struct
    {
        const char* what;
        // The first and third flag choose which of the two headers gets the new version, the other
        // two whether its checksum is then made right. A sealed header is believed even if the
        // copy disagrees, and an unsealed one gives way to a sound copy. When neither is sound but
        // both claim the newer version, the answer is still kNewerVersion.
        bool header, sealHeader, copy, sealCopy;
        int rc;
    } cases[] = {
        {"newer version", true, true, true, true, pbk::kNewerVersion},
        {"newer version, only the header written anew", true, true, false, false, pbk::kNewerVersion},
        {"damaged version field", true, false, false, false, pbk::kOk},
        {"header and copy claim a newer version, neither sound", true, false, true, false, pbk::kNewerVersion},
    };
    for (const auto& c : cases) {
        std::vector<std::uint8_t> b = current;
        if (c.header) {
            // Bytes 8 and 9 hold the layout version, low byte first, so this claims version 7.
            b[8] = 7;
            if (c.sealHeader)
                reseal(b, 0);
        }
        if (c.copy) {
            b[copy + 8] = 7;
            if (c.sealCopy)
                reseal(b, copy);
        }
        MemoryBookFile f(b);
        pbk::BookSession cur(pbk::Format::Current, &pbk::Latin1ToWide);
        EXPECT_EQ(cur.Read(f, &snap), c.rc) << c.what;
        if (c.rc == pbk::kOk)
            EXPECT_EQ(snap->book.records.size(), 1u) << c.what;
    }
}

// A read error in one block (the header's, the copy's, a slot's) hides nothing that can be read.
TEST(Damage, OneUnreadableBlockNeverHidesTheRest)
{
    // Slot 0 holds the new book (generation 1), slot 1 its three entries (generation 2).
    const std::vector<std::uint8_t> book = BookWith(pbk::Format::Current, 3);
    const struct
    {
        const char* what;
        // The range is half open. In this layout the header, slot 0, slot 1 and the header copy
        // each begin a 4096-byte block of their own, in that order, so one bad block costs one of
        // them.
        std::uint64_t from, to;  // the unreadable bytes
        // With both headers unreadable the answer is kIo and not kNotABook, since bytes that
        // cannot be read do not show what the file is. That last range also takes in both slots,
        // which lie between the headers.
        int rc;
        std::size_t records;
    } cases[] = {
        {"header", 0, 4096, pbk::kOk, 3},
        {"slot 0 (the older commit)", 4096, 8192, pbk::kOk, 3},
        {"slot 1 (the newest commit): reads as the commit before", 8192, 12288, pbk::kOk, 0},
        {"header copy", 12288, 16384, pbk::kOk, 3},
        {"header and its copy", 0, 16384, pbk::kIo, 0},
    };
    for (const auto& c : cases) {
        MemoryBookFile f(book);
        // Fails a read that touches any byte of the range. For slot 0, 64 bytes from 4032 end
        // exactly at 4096 and succeed, while 64 bytes from 4040 reach into the range and fail.
        f.readFails = [&c](std::uint64_t at, std::size_t len) { return at < c.to && at + len > c.from; };
        pbk::BookSession s(pbk::Format::Current, &pbk::Latin1ToWide);
        std::shared_ptr<const pbk::Snapshot> snap;
        ASSERT_EQ(s.Read(f, &snap), c.rc) << c.what;
        if (c.rc == pbk::kOk)
            EXPECT_EQ(snap->book.records.size(), c.records) << c.what;
        // Read answers kOk here with the older, empty state, so it is the report that has to tell
        // that newer records may have been lost.
        if (c.from == 8192) {
            const pbk::BookReport r = pbk::InspectBook(f, &pbk::Latin1ToWide);
            EXPECT_EQ(r.damagedNewer, 1) << "verify names the unreadable slot as possibly newer";
        }
    }
}

// Two sessions with a descriptor each take turns at adding entries to one real file. A session
// that worked from its own cached state without looking at the file would overwrite the other's
// last entry, and the count at the end would fall short of six.
TEST(Sessions, TwoSessionsOnOneFileSeeEachOthersCommits)
{
    char path[] = "/tmp/pbstore-sessions-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    // mkstemp is used just to get a unique name. The file it made must go again, because the
    // creator below opens with O_EXCL and fails on an existing path.
    unlink(path);
    {
        // The inner scope closes the creator before the sessions open the file. Closing any
        // descriptor of a file drops the locks the process holds on it through fcntl, so a late
        // close could end a lock in use.
        PosixBookFile creator(path, true, true);
        ASSERT_TRUE(creator.IsOpen());
        ASSERT_EQ(pbk::CreateBook(creator, pbk::Format::Current), pbk::kOk);
    }
    // Both descriptors belong to this process, and fcntl locks do not hold back their own process.
    // What is tested is that commits are noticed, not that one session waits for the other.
    PosixBookFile f1(path, true), f2(path, true);
    pbk::BookSession s1(pbk::Format::Current, &pbk::Latin1ToWide), s2(pbk::Format::Current, &pbk::Latin1ToWide);
    std::shared_ptr<const pbk::Snapshot> snap;
    // Gives s2 the empty book before s1 adds P0. When s2 makes its first change, at i = 1, that
    // state is out of date and must be read again.
    ASSERT_EQ(s2.Read(f2, &snap), pbk::kOk);
    for (int i = 0; i < 6; ++i) {
        pbk::BookSession& s = i % 2 ? s2 : s1;
        PosixBookFile& f = i % 2 ? f2 : f1;
        std::uint16_t id = 0;
        ASSERT_EQ(s.Change(f,
                           [&](pbk::Book& b) {
                               return pbk::AddRecord(b, Entry(U("P" + std::to_string(i)), u"1"), &pbk::Latin1ToWide,
                                                     &id);
                           }),
                  pbk::kOk);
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
        // stateOf asks the session it is given and so shows what that session keeps; fileState
        // below asks a new session and so shows what is in the file. Encoding both to bytes lets
        // every field be compared at once.
        auto stateOf = [&](pbk::BookSession& session) {
            std::shared_ptr<const pbk::Snapshot> snap;
            EXPECT_EQ(session.Read(file, &snap), pbk::kOk);
            return snap;
        };
        auto fileState = [&] {
            pbk::BookSession fresh(format, &pbk::Latin1ToWide);
            return pbk::EncodePayload(stateOf(fresh)->book);
        };
        // Fills the cache and drops the result at once, so that no one holds the state and the
        // next change can be made in place.
        stateOf(s);

        // A record changed directly, without the operations, is found and written as well.
        std::uint16_t groupId = 0, newId = 0;
        ASSERT_EQ(s.Change(file,
                           [&](pbk::Book& b) {
                               b.records[2].extra[1] = u"kept";
                               pbk::Record g;
                               g.kind = pbk::kKindGroup;
                               g.name = u"Team";
                               EXPECT_EQ(pbk::AddRecord(b, g, &pbk::Latin1ToWide, &groupId), pbk::kOk);
                               return pbk::AddRecord(b, Entry(u"New", u"9"), &pbk::Latin1ToWide, &newId);
                           }),
                  pbk::kOk);
        std::shared_ptr<const pbk::Snapshot> held = stateOf(s);
        EXPECT_EQ(pbk::EncodePayload(held->book), fileState());
        EXPECT_EQ(held->book.records[2].extra[1], u"kept");
        // Five entries from BookWith, the group and the new entry. In records the group is at
        // index 5 and the entry at 6, in the order they were added, while order lists the entry
        // first. byId gives the place in records, hence 6 for the entry found at order[5].
        ASSERT_EQ(held->order.size(), 7u);
        EXPECT_EQ(held->book.records[std::size_t(held->order[5])].id, newId) << "entries are listed before groups";
        EXPECT_EQ(held->book.records[std::size_t(held->order[6])].id, groupId);
        EXPECT_EQ(held->byId.at(newId), 6);
        EXPECT_EQ(held->NameFaxIndex().count(pbk::NameFaxKey(u"New", u"9", format, &pbk::Latin1ToWide)), 1u);

        // A state the caller holds stays as it was.
        const std::vector<std::uint8_t> before = pbk::EncodePayload(held->book);
        // held still refers to the cached state, so this change must not be made in place: the
        // session goes on to six records while held keeps its seven.
        ASSERT_EQ(s.Change(file, [&](pbk::Book& b) { return pbk::RemoveRecord(b, newId); }), pbk::kOk);
        EXPECT_EQ(pbk::EncodePayload(held->book), before);
        EXPECT_EQ(stateOf(s)->book.records.size(), 6u);
        // With the last holder gone the session may work in place again, which is what the failing
        // changes below need in order to test that it undoes them.
        held.reset();

        // Failed changes, partly applied or not written, leave the state before the call.
        const std::vector<std::uint8_t> committed = fileState();
        // The group is already removed when the function returns its failure code, so refusing the
        // commit is not enough: the half-made change must be taken back from the cached state too.
        EXPECT_EQ(s.Change(file,
                           [&](pbk::Book& b) {
                               pbk::RemoveRecord(b, groupId);
                               return int(pbk::kDuplicate);
                           }),
                  pbk::kDuplicate);
        EXPECT_EQ(pbk::EncodePayload(stateOf(s)->book), committed);
        // This time the change itself succeeds and the write fails, so the state has to be taken
        // back after the function has reported success.
        file.failWrites = true;
        EXPECT_EQ(s.Change(file, [&](pbk::Book& b) { return pbk::AddMember(b, groupId, b.records[0].id); }), pbk::kIo);
        file.failWrites = false;
        EXPECT_EQ(pbk::EncodePayload(stateOf(s)->book), committed);
        EXPECT_EQ(fileState(), committed);
    }
}

// Reads a book as a later run of the program would.
int ReadFresh(const std::vector<std::uint8_t>& image, pbk::Format format, pbk::Book* out)
{
    MemoryBookFile file(image);
    pbk::BookSession s(format, &pbk::Latin1ToWide);
    std::shared_ptr<const pbk::Snapshot> snap;
    const int rc = s.Read(file, &snap);
    // out may be null for callers that want just the result code, and it is left as it was when
    // the read fails.
    if (rc == pbk::kOk && out)
        *out = snap->book;
    return rc;
}

// Builds a book in memory and writes nothing. Given to CreateBook it becomes a single commit with
// its entries in it, unlike BookWith, whose entries are a second commit on top of an empty one.
pbk::Book MadeBook(pbk::Format format, int entries)
{
    pbk::Book b;
    b.format = format;
    for (int i = 0; i < entries; ++i) {
        std::uint16_t id = 0;
        pbk::AddRecord(b, Entry(U("Name " + std::to_string(i)), U(std::to_string(i))), &pbk::Latin1ToWide, &id);
    }
    return b;
}

// A book made in one piece has no empty state behind it: with its only commit damaged it is refused,
// never shown empty.
TEST(Commits, AMadeBookIsOneCommitAndIsRefusedWhenThatCommitIsDamaged)
{
    MemoryBookFile file;
    ASSERT_EQ(pbk::CreateBook(file, MadeBook(pbk::Format::Current, 33)), pbk::kOk);
    pbk::Book got;
    ASSERT_EQ(ReadFresh(file.data, pbk::Format::Current, &got), pbk::kOk);
    EXPECT_EQ(got.records.size(), 33u);
    const pbk::BookReport sound = pbk::InspectBook(file, &pbk::Latin1ToWide);
    EXPECT_EQ(sound.usedSlot, 0);
    EXPECT_FALSE(sound.commits[1].present) << "the other slot was never used";

    std::vector<std::uint8_t> bad = file.data;
    // Byte 50 lies within the 60 bytes that the slot's checksum covers, so the slot fails its
    // check while the place and length of its records can still be read from it.
    bad[pbk::kNewLayout.slotOffset[0] + 50] ^= 0x01;  // one bit of the slot, its fields left whole
    EXPECT_EQ(ReadFresh(bad, pbk::Format::Current, nullptr), pbk::kNotABook);
    MemoryBookFile badFile(bad);
    const pbk::BookReport r = pbk::InspectBook(badFile, &pbk::Latin1ToWide);
    EXPECT_EQ(r.usedSlot, -1);
    // This is the number of a slot, so 0 means that slot 0 is damaged and may be the newest. No
    // such slot would be -1, as usedSlot is above.
    EXPECT_EQ(r.damagedNewer, 0);
    ASSERT_EQ(r.best, 0) << "the records the damaged slot names are whole: recovery can read them";
    EXPECT_EQ(r.commits[0].book.records.size(), 33u);
}

// verify's report: a damaged slot is a damaged newest commit unless its generation is older.
TEST(Commits, TheReportTellsADamagedNewestCommitFromADamagedOlderOne)
{
    const std::vector<std::uint8_t> good = BookWith(pbk::Format::Current, 3);  // generation 1 in slot 0, 2 in slot 1
    // With slot 1 damaged the reader falls back to slot 0, and slot 1 is named as a damaged newer
    // commit. With slot 0 damaged the reader loses nothing, as slot 1 is the newer, and the answer
    // is -1.
    for (int damaged : {0, 1}) {
        std::vector<std::uint8_t> bad = good;
        bad[pbk::kNewLayout.slotOffset[damaged] + 50] ^= 0x10;
        MemoryBookFile file(bad);
        const pbk::BookReport r = pbk::InspectBook(file, &pbk::Latin1ToWide);
        EXPECT_EQ(r.usedSlot, damaged == 1 ? 0 : 1);
        EXPECT_EQ(r.damagedNewer, damaged == 1 ? 1 : -1);
        // best goes by whether the records can be read, not by whether the slot is sound, so it
        // stays at 1 even in the round where slot 1 itself is the damaged one and usedSlot is 0.
        EXPECT_EQ(r.best, 1) << "the newest readable records are those of generation 2";
        EXPECT_EQ(r.commits[1].book.records.size(), 3u);
    }
}

// When writing or flushing the slot fails, the answer is what a reader of the file sees.
TEST(Commits, AFailedSlotWriteIsReportedAsWhatReachedTheFile)
{
    using Fault = MemoryBookFile::Fault;
    const struct
    {
        const char* what;
        bool onSlot;  // the fault hits the slot's write or flush (else the records')
        bool onFlush;
        Fault fault;
        // The slot is what makes a commit. If it reached the file the answer is kOk although the
        // call reported failure; if the records fail, the slot has not been written yet, so the
        // answer is kIo even where the record bytes landed.
        int code;
    } cases[] = {
        {"slot write fails, nothing written", true, false, Fault::FailNothingWritten, pbk::kIo},
        {"slot write reports failure but landed", true, false, Fault::FailButWritten, pbk::kOk},
        {"slot flush fails", true, true, Fault::FailButWritten, pbk::kOk},
        {"records' flush fails", false, true, Fault::FailButWritten, pbk::kIo},
        {"records' write fails", false, false, Fault::FailButWritten, pbk::kIo},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryBookFile file(BookWith(pbk::Format::Current, 3));
        pbk::BookSession s(pbk::Format::Current, &pbk::Latin1ToWide);
        std::size_t writes = 0, flushes = 0;
        file.fault = [&](const FileOp& op, std::size_t) {
            // Writes and flushes are counted apart, each from 1. A change here writes the records,
            // flushes, writes the slot and flushes again, so "slot flush fails" passes the first
            // flush and hits the second.
            std::size_t& n = op.kind == FileOp::Flush ? flushes : writes;
            // A truncation would otherwise be counted as a write and shift the number of the
            // slot's write.
            if (op.kind == FileOp::Truncate)
                return Fault::None;
            ++n;
            const std::size_t which = c.onSlot ? 2 : 1;  // the records are written and flushed first
            // The count matches once, so each case has a single fault and whatever the session
            // does afterwards to find out the outcome runs undisturbed.
            return (op.kind == FileOp::Flush) == c.onFlush && n == which ? c.fault : Fault::None;
        };
        std::uint16_t id = 0;
        const int rc = s.Change(
            file, [&](pbk::Book& b) { return pbk::AddRecord(b, Entry(u"New", u"9"), &pbk::Latin1ToWide, &id); });
        EXPECT_EQ(rc, c.code);
        file.fault = nullptr;
        pbk::Book got;
        ASSERT_EQ(ReadFresh(file.data, pbk::Format::Current, &got), pbk::kOk);
        EXPECT_EQ(got.records.size(), rc == pbk::kOk ? 4u : 3u) << "the answer matches what readers see";
        // A retry after a reported failure adds the entry once; after success it is a duplicate.
        EXPECT_EQ(
            s.Change(file,
                     [&](pbk::Book& b) { return pbk::AddRecord(b, Entry(u"New", u"9"), &pbk::Latin1ToWide, &id); }),
            rc == pbk::kOk ? pbk::kDuplicate : pbk::kOk);
    }
}

// A crafted slot cannot make an acknowledged change vanish: a generation at the largest value is not a
// commit, and a change that would go beyond the largest written is refused.
TEST(Commits, AGenerationAtTheLimitNeverLosesAnAcknowledgedChange)
{
    // Takes the image by value, so good stays as it was for the next generation tried.
    auto withSlot = [](std::vector<std::uint8_t> image, int slotIndex, std::uint64_t generation) {
        const std::uint32_t at = pbk::kNewLayout.slotOffset[slotIndex];
        pbk::Slot s = pbk::DecodeSlot(&image[at], pbk::kNewLayout, true);
        s.generation = generation;
        pbk::EncodeSlot(s, &image[at]);
        return image;
    };
    const std::vector<std::uint8_t> good = BookWith(pbk::Format::Current, 3);  // slots 0 and 1 in use
    // The first value would wrap round to 0 if raised by one, and the second is the smallest that
    // is not allowed. The third is still a valid commit, but it has no successor, so a change on
    // top of it must be refused.
    for (std::uint64_t generation : {~std::uint64_t(0), pbk::kMaxGeneration + 1, pbk::kMaxGeneration}) {
        SCOPED_TRACE(generation);
        MemoryBookFile file(withSlot(good, 1, generation));
        pbk::BookSession s(pbk::Format::Current, &pbk::Latin1ToWide);
        std::uint16_t id = 0;
        const int rc = s.Change(
            file, [&](pbk::Book& b) { return pbk::AddRecord(b, Entry(u"New", u"9"), &pbk::Latin1ToWide, &id); });
        pbk::Book got;
        ASSERT_EQ(ReadFresh(file.data, pbk::Format::Current, &got), pbk::kOk);
        const bool found =
            std::any_of(got.records.begin(), got.records.end(), [](const pbk::Record& r) { return r.name == u"New"; });
        EXPECT_EQ(found, rc == pbk::kOk) << "an acknowledged change is in the book, a refused one is not";
        if (generation == pbk::kMaxGeneration)
            EXPECT_EQ(rc, pbk::kIo) << "no generation beyond the largest is written";
    }
}

// A stored book must keep the duplicate rule that every change keeps.
// Current-format texts compare alike for every reader: a current-format book that breaks the rule is
// damaged. (Old-format books are judged when written, below.)
TEST(Commits, ABookWithTwoRecordsOfOneKeyIsRefused)
{
    for (pbk::Format format : {pbk::Format::Current}) {
        for (bool groups : {true, false}) {
            // MadeBook gives the entries "Name 0" and "Name 1" and no group. A single added entry
            // is therefore enough to clash with "Name 0", but the group case has to add two.
            pbk::Book b = MadeBook(format, 2);
            pbk::Record r = groups ? pbk::Record{} : Entry(u"name 0", u"0");
            r.kind = groups ? pbk::kKindGroup : pbk::kKindEntry;
            r.name = groups ? u"Team" : u"NAME 0";
            r.id = 50;
            // Put straight into the list because AddRecord would answer kDuplicate. CreateBook
            // does not look for duplicates and returns kOk below; it is reading that refuses the
            // book.
            b.records.push_back(r);
            if (groups) {
                r.id = 51;
                r.name = u"team";
                b.records.push_back(r);
            }
            MemoryBookFile file;
            ASSERT_EQ(pbk::CreateBook(file, b), pbk::kOk);
            EXPECT_EQ(ReadFresh(file.data, format, nullptr), pbk::kNotABook);
            const pbk::BookReport rep = pbk::InspectBook(file, &pbk::Latin1ToWide);
            // The records decode, so the commit counts as readable, and the broken rule is
            // reported separately in problem. That lets the report say more than the plain
            // kNotABook that Read gives.
            EXPECT_TRUE(rep.commits[0].readable);
            EXPECT_EQ(rep.commits[0].problem,
                      groups ? "two groups have the same name" : "two entries have the same name and fax number");
        }
        // A group and an entry may share a name.
        pbk::Book b = MadeBook(format, 1);
        pbk::Record g;
        g.kind = pbk::kKindGroup;
        g.name = u"Name 0";
        g.id = 9;
        b.records.push_back(g);
        MemoryBookFile file;
        ASSERT_EQ(pbk::CreateBook(file, b), pbk::kOk);
        EXPECT_EQ(ReadFresh(file.data, format, nullptr), pbk::kOk);
    }
}

// Books of the packed layout that earlier versions wrote are read and changed in their own layout.
TEST(Commits, ABookOfThePackedLayoutIsReadAndChangedInItsLayout)
{
    MemoryBookFile file;
    ASSERT_EQ(pbk::CreateBook(file, MadeBook(pbk::Format::Old, 5), pbk::kLayout1), pbk::kOk);
    pbk::BookSession s(pbk::Format::Old, &pbk::Latin1ToWide);
    // Forty commits of one entry each, not one commit of forty, so that the limit on the file's
    // size below also bounds what repeated changes leave behind.
    for (int i = 0; i < 40; ++i) {
        std::uint16_t id = 0;
        ASSERT_EQ(s.Change(file,
                           [&](pbk::Book& b) {
                               return pbk::AddRecord(b, Entry(U("More " + std::to_string(i)), u"1"), &pbk::Latin1ToWide,
                                                     &id);
                           }),
                  pbk::kOk);
    }
    pbk::Book got;
    ASSERT_EQ(ReadFresh(file.data, pbk::Format::Old, &got), pbk::kOk);
    EXPECT_EQ(got.records.size(), 45u);
    // Changing a packed book must not turn it into the sector layout on the way; a book gets there
    // by being copied with CopyBook.
    EXPECT_EQ(file.data[8], 1) << "the layout version stays";
    EXPECT_LT(file.data.size(), 70000u);
}

// A batch is one commit: nothing of it reaches the file (or another reader) before CommitBatch.
// The generation tells a polling program whether anyone committed, from the header alone: another
// session's commit raises it, reads and a cancelled batch do not, a batch raises it once.
TEST(Commits, TheGenerationGrowsWithEveryCommitAndIsReadFromTheHeaderAlone)
{
    MemoryBookFile file(BookWith(pbk::Format::Current, 3));
    pbk::BookSession watcher(pbk::Format::Current, &pbk::Latin1ToWide);
    pbk::BookSession writer(pbk::Format::Current, &pbk::Latin1ToWide);
    std::uint64_t furthest = 0;
    // Used as a probe, not to cause errors: it returns false for every read and notes the furthest
    // byte asked for. Header, both slots and header copy end at 4 * 4096 = 16384, so a read that
    // ends beyond that has gone into the records.
    file.readFails = [&](std::uint64_t offset, std::size_t len) {
        furthest = std::max(furthest, offset + len);
        return false;
    };
    std::uint64_t g0 = 0, g = 0;
    ASSERT_EQ(watcher.Generation(file, &g0), pbk::kOk);
    EXPECT_LE(furthest, 16384u) << "no record is read";
    std::shared_ptr<const pbk::Snapshot> snap;
    ASSERT_EQ(watcher.Read(file, &snap), pbk::kOk);
    EXPECT_EQ(snap->generation, g0);
    snap.reset();
    ASSERT_EQ(writer.Read(file, &snap), pbk::kOk);
    snap.reset();
    ASSERT_EQ(watcher.Generation(file, &g), pbk::kOk);
    EXPECT_EQ(g, g0) << "reads commit nothing";

    std::uint16_t id = 0;
    auto add = [&](pbk::BookSession& s, const char* name) {
        return s.Change(file,
                        [&](pbk::Book& b) { return pbk::AddRecord(b, Entry(U(name), u"9"), &pbk::Latin1ToWide, &id); });
    };
    ASSERT_EQ(add(writer, "Other"), pbk::kOk);
    ASSERT_EQ(watcher.Generation(file, &g), pbk::kOk);
    EXPECT_EQ(g, g0 + 1);

    // Even the session that holds the batch must report the committed generation, so that a
    // program polling with it does not take its own unfinished changes for a commit.
    ASSERT_EQ(writer.BeginBatch(file), pbk::kOk);
    ASSERT_EQ(add(writer, "In batch 1"), pbk::kOk);
    ASSERT_EQ(add(writer, "In batch 2"), pbk::kOk);
    ASSERT_EQ(writer.Generation(file, &g), pbk::kOk);
    EXPECT_EQ(g, g0 + 1) << "a batch's changes are not committed yet";
    // Cancelling must also drop the two names from the session's state, or adding them again below
    // would give kDuplicate.
    writer.CancelBatch(file);
    ASSERT_EQ(watcher.Generation(file, &g), pbk::kOk);
    EXPECT_EQ(g, g0 + 1);
    // The generation has gone up by one for "Other"; the two additions here together raise it by
    // one more, to g0 + 2.
    ASSERT_EQ(writer.BeginBatch(file), pbk::kOk);
    ASSERT_EQ(add(writer, "In batch 1"), pbk::kOk);
    ASSERT_EQ(add(writer, "In batch 2"), pbk::kOk);
    ASSERT_EQ(writer.CommitBatch(file), pbk::kOk);
    ASSERT_EQ(watcher.Generation(file, &g), pbk::kOk);
    EXPECT_EQ(g, g0 + 2) << "a batch is one commit";

    // A file that is no longer a book of the session's format is said, not taken for "unchanged".
    MemoryBookFile old(BookWith(pbk::Format::Old, 1));
    EXPECT_EQ(watcher.Generation(old, &g), pbk::kNotABook);
    MemoryBookFile empty;
    // Any failure code will do for an empty file; what matters is that it is not reported as a
    // book with some generation.
    EXPECT_NE(watcher.Generation(empty, &g), pbk::kOk);
}

// Runs the same batch twice, ending it once with CommitBatch and once with CancelBatch. During the
// batch the session sees its changes, and the file and a fresh reader do not; afterwards both see
// either the whole batch or nothing of it.
TEST(Commits, ABatchOfChangesIsCommittedAtOnceOrNotAtAll)
{
    for (bool commit : {true, false}) {
        MemoryBookFile file(BookWith(pbk::Format::Current, 10));
        pbk::BookSession s(pbk::Format::Current, &pbk::Latin1ToWide);
        std::shared_ptr<const pbk::Snapshot> snap;
        ASSERT_EQ(s.Read(file, &snap), pbk::kOk);
        const std::uint64_t generation = snap->generation;
        const std::uint16_t firstId = snap->book.records[0].id;
        // Lets go of the state so that the batch can change it in place instead of working beside
        // a snapshot that is still held.
        snap.reset();
        ASSERT_EQ(s.BeginBatch(file), pbk::kOk);
        // Batches do not nest. The refused second call must leave the first batch open, as the
        // changes below still belong to it.
        EXPECT_EQ(s.BeginBatch(file), pbk::kArgument);
        // ops records what is done to the file, so an unchanged count shows that nothing was
        // written, not merely that the bytes ended up the same.
        const std::size_t opsBefore = file.ops.size();
        for (int i = 0; i < 300; ++i) {
            std::uint16_t id = 0;
            ASSERT_EQ(s.Change(file,
                               [&](pbk::Book& b) {
                                   return pbk::AddRecord(b, Entry(U("Batch " + std::to_string(i)), u"5"),
                                                         &pbk::Latin1ToWide, &id);
                               }),
                      pbk::kOk);
        }
        // The duplicate check must see the batch's own uncommitted entries: "batch 7" differs from
        // the "Batch 7" added in the loop by case alone and has the same fax number. The refusal
        // does not end the batch.
        std::uint16_t id = 0;
        EXPECT_EQ(
            s.Change(file,
                     [&](pbk::Book& b) { return pbk::AddRecord(b, Entry(u"batch 7", u"5"), &pbk::Latin1ToWide, &id); }),
            pbk::kDuplicate);
        ASSERT_EQ(s.Change(file, [&](pbk::Book& b) { return pbk::RemoveRecord(b, firstId); }), pbk::kOk);
        // 10 entries to begin with, 300 added and one removed make 309; the refused duplicate adds
        // nothing.
        ASSERT_EQ(s.Read(file, &snap), pbk::kOk);
        EXPECT_EQ(snap->book.records.size(), 309u) << "the batch's reads see its changes";
        snap.reset();
        EXPECT_EQ(file.ops.size(), opsBefore) << "nothing is written during a batch";
        pbk::Book other;
        ASSERT_EQ(ReadFresh(file.data, pbk::Format::Current, &other), pbk::kOk);
        EXPECT_EQ(other.records.size(), 10u);
        if (commit) {
            ASSERT_EQ(s.CommitBatch(file), pbk::kOk);
        } else {
            s.CancelBatch(file);
        }
        EXPECT_FALSE(s.InBatch());
        // Either ending closes the batch, so there is nothing left to commit.
        EXPECT_EQ(s.CommitBatch(file), pbk::kArgument);
        pbk::BookSession fresh(pbk::Format::Current, &pbk::Latin1ToWide);
        ASSERT_EQ(fresh.Read(file, &snap), pbk::kOk);
        EXPECT_EQ(snap->book.records.size(), commit ? 309u : 10u);
        // The 300 additions and the removal raise the generation by one in all.
        EXPECT_EQ(snap->generation, commit ? generation + 1 : generation);
    }
}

}  // namespace

namespace {

// The ANSI code page 1251 for the letters 0xC0..0xFF (Cyrillic А..я), Latin-1 elsewhere.
std::u16string Cp1251ToWide(const pbk::Text& bytes)
{
    std::u16string out;
    // Each element of the text is one code page byte. 0xDF becomes 0x0410 + 0x1F = 0x042F (Я) and
    // 0xFF becomes 0x0410 + 0x3F = 0x044F (я), a capital and its small letter, which is what the
    // next test relies on.
    for (char16_t c : bytes)
        out += c >= 0xC0 && c <= 0xFF ? char16_t(0x0410 + (c - 0xC0)) : c;
    return out;
}

}  // namespace

// An old-format book written under code page 1252 ("Maßer", "Maÿer") opens under 1251, where the two
// are case variants ("MaЯer", "Maяer"): duplicates are judged when a record is written, by the writer.
TEST(Commits, AnOldFormatBookWrittenUnderOneCodePageOpensUnderAnother)
{
    pbk::Book b = MadeBook(pbk::Format::Old, 1);
    for (std::uint16_t id : {20, 21}) {
        pbk::Record r = Entry(id == 20 ? u"Ma\u00DFer" : u"Ma\u00FFer", u"1");
        // The ids are set and the records put in by hand, which leaves out AddRecord and its
        // duplicate check, so both names get into the book whatever code page compares them.
        r.id = id;
        b.records.push_back(r);
    }
    // Must lie beyond the ids given by hand, or the next AddRecord could hand out an id that is
    // already in use.
    b.nextId = 22;
    MemoryBookFile file;
    ASSERT_EQ(pbk::CreateBook(file, b), pbk::kOk);
    pbk::BookSession s(pbk::Format::Old, &Cp1251ToWide);
    std::shared_ptr<const pbk::Snapshot> snap;
    ASSERT_EQ(s.Read(file, &snap), pbk::kOk);
    EXPECT_EQ(snap->book.records.size(), 3u);
    // The book was made in one commit, so the slot in use has to be 0; -1 would mean that the
    // report had rejected it.
    EXPECT_EQ(pbk::InspectBook(file, &Cp1251ToWide).usedSlot, 0) << "verify finds no damage";
    // Changes go on; a new record is judged under this reader's code page.
    std::uint16_t id = 0;
    EXPECT_EQ(
        s.Change(file, [&](pbk::Book& x) { return pbk::AddRecord(x, Entry(u"Other", u"2"), &Cp1251ToWide, &id); }),
        pbk::kOk);
    // Under code page 1251 this name reads MAЯER, which equals the stored names when case is
    // ignored, and the fax number is the same. So the rule that does not stop the old pair from
    // being read does stop a new record.
    EXPECT_EQ(
        s.Change(file, [&](pbk::Book& x) { return pbk::AddRecord(x, Entry(u"MA\u00DFER", u"1"), &Cp1251ToWide, &id); }),
        pbk::kDuplicate);
    EXPECT_EQ(s.Change(file, [&](pbk::Book& x) { return pbk::RemoveRecord(x, 20); }), pbk::kOk);
    pbk::BookSession again(pbk::Format::Old, &Cp1251ToWide);
    ASSERT_EQ(again.Read(file, &snap), pbk::kOk);
    // Three records at first, one added, one refused and one removed.
    EXPECT_EQ(snap->book.records.size(), 3u);
}

// A book of the packed layout loses everything to one torn sector 0 (header and both slots); its copy
// in the sector layout, which the store makes when it first opens such a book for writing, holds the
// same records and survives the same damage.
TEST(Commits, APackedBookCopiedIntoTheSectorLayoutSurvivesATornSectorZero)
{
    for (pbk::Format format : {pbk::Format::Current, pbk::Format::Old}) {
        MemoryBookFile packed;
        ASSERT_EQ(pbk::CreateBook(packed, MadeBook(format, 5), pbk::kLayout1), pbk::kOk);
        pbk::BookSession s(format, &pbk::Latin1ToWide);
        // This entry comes in by a change after the book was made, so the copy has to take in what
        // later commits added and not just the list that CreateBook wrote.
        std::uint16_t id = 0;
        ASSERT_EQ(
            s.Change(packed,
                     [&](pbk::Book& b) { return pbk::AddRecord(b, Entry(u"Logged", u"9"), &pbk::Latin1ToWide, &id); }),
            pbk::kOk);
        MemoryBookFile copy;
        ASSERT_EQ(pbk::CopyBook(packed, copy, format, &pbk::Latin1ToWide), pbk::kOk);
        pbk::HeaderKind kind;
        const pbk::Layout* layout = nullptr;
        ASSERT_EQ(pbk::ProbeBook(copy, &kind, &layout), pbk::kOk);
        EXPECT_EQ(layout, &pbk::kLayout2);
        pbk::Book expect;
        ASSERT_EQ(ReadFresh(packed.data, format, &expect), pbk::kOk);
        ASSERT_EQ(expect.records.size(), 6u);
        // The lost sector is tried once as zeros and once as other bytes, so that surviving does
        // not depend on the damage looking like an empty header.
        for (std::uint8_t fill : {std::uint8_t(0), std::uint8_t(0x5A)}) {
            std::vector<std::uint8_t> tornPacked = packed.data, tornCopy = copy.data;
            // In the packed layout these 512 bytes hold the header and both slots, so nothing is
            // left that leads to the records. In the sector layout they hold the header alone, and
            // the reader goes on with the header copy and the slots in their own blocks.
            std::fill(tornPacked.begin(), tornPacked.begin() + 512, fill);
            std::fill(tornCopy.begin(), tornCopy.begin() + 512, fill);
            EXPECT_NE(ReadFresh(tornPacked, format, nullptr), pbk::kOk) << "the packed book is lost";
            pbk::Book got;
            ASSERT_EQ(ReadFresh(tornCopy, format, &got), pbk::kOk);
            ASSERT_EQ(got.records.size(), expect.records.size());
            for (std::size_t i = 0; i < got.records.size(); ++i) {
                EXPECT_EQ(got.records[i].id, expect.records[i].id);
                EXPECT_EQ(got.records[i].name, expect.records[i].name);
            }
            // Carried over as well, so that the copy goes on giving out ids where the packed book
            // left off.
            EXPECT_EQ(got.nextId, expect.nextId);
        }
    }
}
