// libFuzzer target over the book parser: any bytes, opened as a book of either format, must be refused
// or give a book that keeps every rule, survives a change and reads back the same.
#include <cstdlib>

#include "BookStore.h"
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    for (pbk::Format format : {pbk::Format::Current, pbk::Format::Old}) {
        MemoryBookFile file(std::vector<std::uint8_t>(data, data + size));
        pbk::InspectBook(file);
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
        const int rc = session.Change(file, [&](pbk::Book& b) { return pbk::AddRecord(b, rec, &pbk::Latin1ToWide, &id); }, &after);
        Check(rc == pbk::kOk || rc == pbk::kFull || rc == pbk::kDuplicate);
        pbk::BookSession fresh(format, &pbk::Latin1ToWide);
        std::shared_ptr<const pbk::Snapshot> reread;
        Check(fresh.Read(file, &reread) == pbk::kOk);
        Check(SameRecords(reread->book, rc == pbk::kOk ? after->book : snap->book));
    }
    return 0;
}
