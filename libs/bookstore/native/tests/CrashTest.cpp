// Cuts the writes of every kind of change at every point (and tears the write in progress at every
// byte of a slot and along each record list), drops unflushed writes as a power failure may, and
// (books of the sector layout) zeroes or leaves stale any one sector of any write since the last
// flush, as a drive without sector-atomic writes may, for drives of 512-byte and of 4 KiB sectors (a
// 4 KiB sector is lost or kept stale as a whole, with whatever else it holds); the book must then open
// in the state before the change or the state after it.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "BookStore.h"
#include "MemoryBookFile.h"

namespace {

using pbk::Book;

bool SameRecords(const Book& a, const Book& b)
{
    if (a.records.size() != b.records.size())
        return false;
    for (std::size_t i = 0; i < a.records.size(); ++i) {
        const auto& x = a.records[i];
        const auto& y = b.records[i];
        if (x.id != y.id || x.kind != y.kind || x.name != y.name || x.fax != y.fax || x.extra != y.extra ||
            x.members != y.members)
            return false;
    }
    return true;
}

std::u16string U(const std::string& s)
{
    return std::u16string(s.begin(), s.end());
}

pbk::Record Entry(const std::string& name, const std::string& fax)
{
    pbk::Record r;
    r.name = U(name);
    r.fax = U(fax);
    r.extra[0] = U("Organisation of " + name);
    return r;
}

struct Change
{
    const char* what;
    std::function<int(Book&)> apply;
};

// A book with `entries` entries and a group holding the first few.
std::vector<std::uint8_t> MakeBase(pbk::Format format, int entries, const pbk::Layout& layout = pbk::kNewLayout)
{
    MemoryBookFile file;
    Book empty;
    empty.format = format;
    EXPECT_EQ(pbk::CreateBook(file, empty, layout), pbk::kOk);
    pbk::BookSession s(format, &pbk::Latin1ToWide);
    EXPECT_EQ(s.Change(file,
                       [&](Book& b) {
                           std::uint16_t id = 0;
                           for (int i = 0; i < entries; ++i)
                               pbk::AddRecord(b, Entry("Person " + std::to_string(i), std::to_string(100 + i)),
                                              &pbk::Latin1ToWide, &id);
                           pbk::Record g;
                           g.kind = pbk::kKindGroup;
                           g.name = u"Team";
                           pbk::AddRecord(b, g, &pbk::Latin1ToWide, &id);
                           for (int i = 0; i < entries && i < 2; ++i)
                               pbk::AddMember(b, id, b.records[std::size_t(i)].id);
                           return int(pbk::kOk);
                       }),
              pbk::kOk);
    return file.data;
}

std::uint16_t IdOf(const Book& b, const std::u16string& name)
{
    for (const auto& r : b.records) {
        if (r.name == name)
            return r.id;
    }
    return 0;
}

std::vector<Change> Changes()
{
    return {
        {"add entry",
         [](Book& b) {
             std::uint16_t id;
             return pbk::AddRecord(b, Entry("New", "9"), &pbk::Latin1ToWide, &id);
         }},
        {"add group",
         [](Book& b) {
             pbk::Record g;
             g.kind = pbk::kKindGroup;
             g.name = u"Other";
             std::uint16_t id;
             return pbk::AddRecord(b, g, &pbk::Latin1ToWide, &id);
         }},
        {"modify entry",
         [](Book& b) {
             pbk::Record r = Entry("Renamed person with a much longer name", "123456789");
             return pbk::ModifyRecord(b, IdOf(b, u"Person 1"), r, &pbk::Latin1ToWide);
         }},
        {"remove entry in a group", [](Book& b) { return pbk::RemoveRecord(b, IdOf(b, u"Person 0")); }},
        {"remove group", [](Book& b) { return pbk::RemoveRecord(b, IdOf(b, u"Team")); }},
        {"add member", [](Book& b) { return pbk::AddMember(b, IdOf(b, u"Team"), IdOf(b, u"Person 2")); }},
        {"remove member", [](Book& b) { return pbk::RemoveMember(b, IdOf(b, u"Team"), IdOf(b, u"Person 1")); }},
        // A batch (as deletion, conversion and import use): many changes, one commit.
        {"batch",
         [](Book& b) {
             int rc = pbk::RemoveRecord(b, IdOf(b, u"Person 0"));
             for (int i = 0; i < 30 && rc == pbk::kOk; ++i) {
                 std::uint16_t id = 0;
                 rc = pbk::AddRecord(b, Entry("Batch " + std::to_string(i), "7"), &pbk::Latin1ToWide, &id);
                 if (rc == pbk::kOk)
                     rc = pbk::AddMember(b, IdOf(b, u"Team"), id);
             }
             return rc;
         }},
        // Records that change their order cannot be logged: the whole list is written anew.
        {"rewrite in full",
         [](Book& b) {
             std::rotate(b.records.begin(), b.records.begin() + 1, b.records.end());
             return int(pbk::kOk);
         }},
    };
}

// Opens an image the way a later run of the program would and returns its records.
int Recover(const std::vector<std::uint8_t>& image, pbk::Format format, Book* out)
{
    MemoryBookFile file(image);
    pbk::BookSession s(format, &pbk::Latin1ToWide);
    std::shared_ptr<const pbk::Snapshot> snap;
    const int rc = s.Read(file, &snap);
    if (rc == pbk::kOk) {
        *out = snap->book;
        // The recovered book takes further changes.
        std::uint16_t id = 0;
        EXPECT_EQ(
            s.Change(file,
                     [&](Book& b) { return pbk::AddRecord(b, Entry("After recovery", "0"), &pbk::Latin1ToWide, &id); }),
            pbk::kOk);
        pbk::BookSession again(format, &pbk::Latin1ToWide);
        EXPECT_EQ(again.Read(file, &snap), pbk::kOk);
    }
    return rc;
}

// Torn lengths tried for a write of len bytes.
std::vector<std::size_t> TornLengths(std::size_t len)
{
    std::vector<std::size_t> out;
    const std::size_t step = len <= 128 ? 1 : 61;
    for (std::size_t n = 0; n < len; n += step)
        out.push_back(n);
    if (len > 0)
        out.push_back(len - 1);
    return out;
}

class CrashTest : public testing::TestWithParam<std::tuple<pbk::Format, int, int, std::size_t>>
{};

TEST_P(CrashTest, EveryCutGivesTheStateBeforeOrAfter)
{
    const auto [format, entries, version, sectorSize] = GetParam();
    const pbk::Layout& layout = *pbk::LayoutOfVersion(std::uint16_t(version));
    int checked = 0;
    // Two commits in a row per change, so that both slots and both placements of the record list
    // (before and after the list in use) are cut.
    for (int round = 0; round < 2; ++round) {
        for (const Change& change : Changes()) {
            SCOPED_TRACE(std::string(change.what) + " round " + std::to_string(round));
            std::vector<std::uint8_t> base = MakeBase(format, entries, layout);
            if (round == 1) {
                MemoryBookFile pre(base);
                pbk::BookSession s(format, &pbk::Latin1ToWide);
                ASSERT_EQ(s.Change(pre,
                                   [](Book& b) {
                                       std::uint16_t id;
                                       return pbk::AddRecord(b, Entry("Pre", "1"), &pbk::Latin1ToWide, &id);
                                   }),
                          pbk::kOk);
                base = pre.data;
            }
            Book before, after;
            ASSERT_EQ(Recover(base, format, &before), pbk::kOk);
            MemoryBookFile file(base);
            pbk::BookSession s(format, &pbk::Latin1ToWide);
            if (std::string(change.what) == "batch") {
                ASSERT_EQ(s.BeginBatch(file), pbk::kOk);
                ASSERT_EQ(s.Change(file, change.apply), pbk::kOk);
                ASSERT_EQ(s.CommitBatch(file), pbk::kOk);
            } else {
                ASSERT_EQ(s.Change(file, change.apply), pbk::kOk);
            }
            ASSERT_EQ(Recover(file.data, format, &after), pbk::kOk);
            ASSERT_FALSE(SameRecords(before, after));

            const std::vector<FileOp>& ops = file.ops;
            for (std::size_t k = 0; k <= ops.size(); ++k) {
                // The writes before op k reached the file; op k, a write, only in part.
                std::vector<std::size_t> torn{0};
                if (k < ops.size() && ops[k].kind == FileOp::Write)
                    torn = TornLengths(ops[k].bytes.size());
                for (std::size_t part : torn) {
                    std::vector<std::uint8_t> image = base;
                    for (std::size_t i = 0; i < k; ++i)
                        MemoryBookFile::Apply(image, ops[i], ops[i].bytes.size());
                    if (k < ops.size())
                        MemoryBookFile::Apply(image, ops[k], part);
                    Book got;
                    ASSERT_EQ(Recover(image, format, &got), pbk::kOk) << "cut at op " << k << " byte " << part;
                    ASSERT_TRUE(SameRecords(got, before) || SameRecords(got, after))
                        << "cut at op " << k << " byte " << part;
                    ++checked;
                }
                // A power failure at op k: writes since the last flush may be lost, each on its own.
                std::size_t lastFlush = 0;
                for (std::size_t i = 0; i < k; ++i) {
                    if (ops[i].kind == FileOp::Flush)
                        lastFlush = i + 1;
                }
                for (std::size_t lost = lastFlush; lost < k; ++lost) {
                    std::vector<std::uint8_t> image = base;
                    for (std::size_t i = 0; i < k; ++i) {
                        if (i != lost)
                            MemoryBookFile::Apply(image, ops[i], ops[i].bytes.size());
                    }
                    Book got;
                    ASSERT_EQ(Recover(image, format, &got), pbk::kOk) << "lost op " << lost << " before " << k;
                    ASSERT_TRUE(SameRecords(got, before) || SameRecords(got, after));
                    ++checked;
                }
                if (layout.sector == 1)
                    continue;  // the packed layout shares sectors between its parts: no sector faults
                // A crash at op k (op k itself complete): one sector of one write since the last flush
                // is zeroed or keeps what it held before that write.
                const std::size_t upTo = std::min(k + 1, ops.size());
                for (std::size_t w = lastFlush; w < upTo; ++w) {
                    if (ops[w].kind != FileOp::Write)
                        continue;
                    const std::uint64_t first = ops[w].offset / sectorSize;
                    const std::uint64_t last = (ops[w].offset + ops[w].bytes.size() - 1) / sectorSize;
                    for (std::uint64_t sector = first; sector <= last; ++sector) {
                        for (bool zero : {true, false}) {
                            std::vector<std::uint8_t> image = base;
                            for (std::size_t i = 0; i < upTo; ++i) {
                                if (i != w) {
                                    MemoryBookFile::Apply(image, ops[i], ops[i].bytes.size());
                                    continue;
                                }
                                const std::vector<std::uint8_t> stale = image;
                                MemoryBookFile::Apply(image, ops[i], ops[i].bytes.size());
                                for (std::uint64_t b = sector * sectorSize;
                                     b < (sector + 1) * sectorSize && b < image.size(); ++b)
                                    image[b] = zero || b >= stale.size() ? 0 : stale[b];
                            }
                            Book got;
                            ASSERT_EQ(Recover(image, format, &got), pbk::kOk)
                                << (zero ? "zeroed" : "stale") << " sector " << sector << " of op " << w << " before "
                                << k;
                            ASSERT_TRUE(SameRecords(got, before) || SameRecords(got, after))
                                << (zero ? "zeroed" : "stale") << " sector " << sector << " of op " << w << " before "
                                << k;
                            ++checked;
                        }
                    }
                }
            }
        }
    }
    RecordProperty("cuts", checked);
}

// Books of the sector layout on drives of 512-byte and of 4 KiB sectors, and of the packed layout that
// earlier versions wrote (changed in place; cut and torn, but it has no sector faults to survive).
INSTANTIATE_TEST_SUITE_P(Books, CrashTest,
                         testing::Combine(testing::Values(pbk::Format::Current, pbk::Format::Old),
                                          testing::Values(3, 40), testing::Values(2),
                                          testing::Values(std::size_t(512), std::size_t(4096))));
INSTANTIATE_TEST_SUITE_P(PackedBooks, CrashTest,
                         testing::Combine(testing::Values(pbk::Format::Current, pbk::Format::Old),
                                          testing::Values(3, 40), testing::Values(1),
                                          testing::Values(std::size_t(512))));

TEST(CrashTest, AFailedWriteChangesNothing)
{
    const std::vector<std::uint8_t> base = MakeBase(pbk::Format::Current, 5);
    MemoryBookFile file(base);
    file.failWrites = true;
    pbk::BookSession s(pbk::Format::Current, &pbk::Latin1ToWide);
    std::uint16_t id = 0;
    EXPECT_EQ(s.Change(file, [&](Book& b) { return pbk::AddRecord(b, Entry("X", "1"), &pbk::Latin1ToWide, &id); }),
              pbk::kIo);
    EXPECT_EQ(file.data, base);
    file.failWrites = false;
    std::shared_ptr<const pbk::Snapshot> snap;
    ASSERT_EQ(s.Read(file, &snap), pbk::kOk);
    EXPECT_EQ(snap->book.records.size(), 6u);
}

}  // namespace
