// libFuzzer target over the book parser: any bytes, opened as a book of either format, must be refused
// or give a book that keeps every rule, survives a change and reads back the same.
//
// Its mutator puts the checksums right after most mutations (the header's, its copy's, each slot's and
// those of the records and log a slot names), so that mutated books get past them to the decoder
// behind. PB_FUZZ_RAW=1 leaves every mutation as it is.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "BookStore.h"
#include "FuzzImage.h"
#include "MemoryBookFile.h"

namespace {

void Check(bool ok)
{
    if (!ok)
        std::abort();
}

bool SameRecords(const pbk::Book& a, const pbk::Book& b)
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

void Put32(std::uint8_t* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = std::uint8_t(v >> (8 * i));
}

// Recomputes every checksum of a book image that its fields allow.
void FixChecksums(std::uint8_t* data, std::size_t size)
{
    if (size < pbk::kHeaderBytes)
        return;
    Put32(data + 60, pbk::Crc32(data, 60));
    const pbk::Layout* layout = pbk::LayoutOfVersion(std::uint16_t(data[8] | (data[9] << 8)));
    if (!layout)
        return;
    if (layout->headerCopy != 0 && size >= layout->headerCopy + pbk::kHeaderBytes)
        Put32(data + layout->headerCopy + 60, pbk::Crc32(data + layout->headerCopy, 60));
    for (std::uint32_t at : layout->slotOffset) {
        if (size < at + pbk::kSlotSize)
            continue;
        std::uint8_t* slot = data + at;
        const pbk::Slot s = pbk::DecodeSlot(slot, *layout, true);
        std::memcpy(slot, "SLOT", 4);
        if (s.dataOffset <= size && s.dataLength <= size - s.dataOffset)
            Put32(slot + 28, pbk::Crc32(data + s.dataOffset, s.dataLength));
        const std::uint64_t log = pbk::LogStart(*layout, s.dataOffset, s.dataLength);
        if (s.logLength == 0)
            Put32(slot + 40, 0);
        else if (log <= size && s.logLength <= size - log)
            Put32(slot + 40, pbk::Crc32(data + log, s.logLength));
        Put32(slot + 60, pbk::Crc32(slot, 60));
    }
}

}  // namespace

extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t maxSize);

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size, std::size_t maxSize, unsigned seed)
{
    static const bool raw = [] {
        const char* v = std::getenv("PB_FUZZ_RAW");
        return v && v[0] == '1';
    }();
    size = LLVMFuzzerMutate(data, size, maxSize);
    if (raw || seed % 8 == 0)  // one mutation in eight keeps its checksums as they are
        return size;
    std::vector<std::uint8_t> image = fuzzimage::Expand(data, size);
    FixChecksums(image.data(), image.size());
    std::vector<std::uint8_t> fixed = fuzzimage::Compact(image);
    fixed.resize(size);  // a short input stays as short
    std::copy(fixed.begin(), fixed.end(), data);
    return size;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::vector<std::uint8_t> image = fuzzimage::Expand(data, size);
    {
        MemoryBookFile file(image);
        pbk::InspectBook(file, &pbk::Latin1ToWide);
    }
    for (pbk::Format format : {pbk::Format::Current, pbk::Format::Old}) {
        MemoryBookFile file(image);
        pbk::BookSession session(format, &pbk::Latin1ToWide);
        std::shared_ptr<const pbk::Snapshot> snap;
        if (session.Read(file, &snap) != pbk::kOk)
            continue;
        Check(pbk::ValidateBook(snap->book, nullptr));
        Check(snap->order.size() == snap->book.records.size());
        const pbk::SearchKeys keys = pbk::MakeSearchKeys({u"a*", u"1*"}, format, &pbk::Latin1ToWide);
        for (int i : snap->order)
            pbk::Matches(*snap, i, keys);

        // A change on top of what was read must commit and read back, in a fresh session.
        pbk::Record rec;
        rec.name = u"Fuzz";
        rec.fax = u"1";
        std::uint16_t id = 0;
        std::shared_ptr<const pbk::Snapshot> after;
        const int rc = session.Change(
            file, [&](pbk::Book& b) { return pbk::AddRecord(b, rec, &pbk::Latin1ToWide, &id); }, &after);
        // A book at the largest generation takes no further change (and says so).
        Check(rc == pbk::kOk || rc == pbk::kFull || rc == pbk::kDuplicate ||
              (rc == pbk::kIo && snap->generation >= pbk::kMaxGeneration));
        pbk::BookSession fresh(format, &pbk::Latin1ToWide);
        std::shared_ptr<const pbk::Snapshot> reread;
        Check(fresh.Read(file, &reread) == pbk::kOk);
        Check(SameRecords(reread->book, rc == pbk::kOk ? after->book : snap->book));
    }
    return 0;
}
