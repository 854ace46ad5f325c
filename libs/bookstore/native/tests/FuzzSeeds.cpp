// Writes the fuzzer's seeds into DIR, in the fuzzer's compact form (FuzzImage.h): every book given
// (made by pbtool), and books that pbtool cannot make: books whose newest commit has a log of changes,
// in the sector layout and in the packed layout of earlier versions.
// Usage: book_fuzz_seed_writer DIR [BOOK...]
#include <algorithm>
#include <cstdio>
#include <string>

#include "BookStore.h"
#include "FuzzImage.h"
#include "MemoryBookFile.h"

namespace {

// Turns each char into one UTF-16 unit without decoding, so it suits the ASCII text passed here
// but not multi-byte UTF-8.
std::u16string U(const std::string& s)
{
    return std::u16string(s.begin(), s.end());
}

// The book without the free space behind its commits.
std::vector<std::uint8_t> Trimmed(std::vector<std::uint8_t> bytes)
{
    const pbk::Layout* layout = nullptr;
    if (pbk::ClassifyHeader(bytes.data(), bytes.size(), &layout) == pbk::HeaderKind::NotABook)
        return bytes;
    // Starting at the data area keeps the header and slots even if neither slot is valid. Both
    // slots count, so the older commit stays in the seed too.
    std::uint64_t end = layout->dataStart;
    for (std::uint32_t at : layout->slotOffset) {
        const pbk::Slot s = pbk::DecodeSlot(bytes.data() + at, *layout);
        // A commit with a log ends behind the log, which LogStart places from the data's offset
        // and length; one without ends with its data.
        if (s.valid)
            end = std::max(end, s.logLength ? pbk::LogStart(*layout, s.dataOffset, s.dataLength) + s.logLength
                                            : s.dataOffset + s.dataLength);
    }
    // The min lets the resize only shrink the book, never pad it with zeros.
    bytes.resize(std::min<std::size_t>(bytes.size(), std::size_t(end)));
    return bytes;
}

bool Write(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    // Trimming must come first: it finds the slots at their offsets in the full image, while
    // Compact moves them to bytes 64 and 128.
    const std::vector<std::uint8_t> compact = fuzzimage::Compact(Trimmed(bytes));
    const bool ok = std::fwrite(compact.data(), 1, compact.size(), f) == compact.size();
    // fclose stands first so that the file is closed even after a short write; its result also
    // reports data that failed to flush.
    return std::fclose(f) == 0 && ok;
}

std::vector<std::uint8_t> Logged(pbk::Format format, const pbk::Layout& layout)
{
    MemoryBookFile file;
    pbk::Book empty;
    empty.format = format;
    pbk::CreateBook(file, empty, layout);
    pbk::BookSession s(format, &pbk::Latin1ToWide);
    // Both ids outlive the first change: after its loop, id is that of "Person 5", which the next
    // change puts into the group.
    std::uint16_t group = 0, id = 0;
    s.Change(file, [&](pbk::Book& b) {
        pbk::Record g;
        g.kind = pbk::kKindGroup;
        g.name = u"Team";
        pbk::AddRecord(b, g, &pbk::Latin1ToWide, &group);
        for (int i = 0; i < 6; ++i) {
            pbk::Record r;
            r.name = U("Person " + std::to_string(i));
            r.fax = U("+49 30 " + std::to_string(1000 + i));
            r.extra[3] = U("0171 " + std::to_string(i));
            pbk::AddRecord(b, r, &pbk::Latin1ToWide, &id);
        }
        return int(pbk::kOk);
    });
    // Small changes go to the log.
    s.Change(file, [&](pbk::Book& b) { return pbk::AddMember(b, group, id); });
    s.Change(file, [&](pbk::Book& b) { return pbk::RemoveRecord(b, b.records[1].id); });
    s.Change(file, [&](pbk::Book& b) {
        pbk::Record r;
        r.name = u"Late";
        r.fax = u"5";
        return pbk::AddRecord(b, r, &pbk::Latin1ToWide, &id);
    });
    return file.data;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    const std::string dir = argv[1];
    bool ok = true;
    for (int i = 2; i < argc; ++i) {
        const std::string in = argv[i];
        FILE* f = std::fopen(in.c_str(), "rb");
        if (!f)
            return 1;
        std::vector<std::uint8_t> bytes;
        int c;
        // c is an int so that a 0xFF byte is not taken for EOF.
        while ((c = std::fgetc(f)) != EOF)
            bytes.push_back(std::uint8_t(c));
        std::fclose(f);
        const std::size_t slash = in.find_last_of('/');
        // Keeps only the file name: "a/b/x.book" becomes DIR/x.book. Inputs with equal names
        // overwrite each other. After one failed write, the && skips all later ones.
        ok = ok && Write(dir + "/" + in.substr(slash == std::string::npos ? 0 : slash + 1), bytes);
    }
    ok = ok && Write(dir + "/logged-current.book", Logged(pbk::Format::Current, pbk::kNewLayout)) &&
         Write(dir + "/logged-old.book", Logged(pbk::Format::Old, pbk::kNewLayout)) &&
         Write(dir + "/packed.book", Logged(pbk::Format::Current, pbk::kLayout1));
    return ok ? 0 : 1;
}
