// pbtool: checks, lists and makes phone books of both formats.
//   pbtool verify BOOK             exit 0 when the book is sound, 1 when not, 2 on a usage or I/O error
//   pbtool dump BOOK               the book as a text description (UTF-8) on standard output
//   pbtool make BOOK [DESCRIPTION] a new book from a text description (a file, or standard input);
//                                  an existing BOOK is replaced only when every line was accepted
//   pbtool recover BOOK NEWBOOK    the newest readable state of BOOK written into the new file NEWBOOK
//                                  (BOOK is only read); says what it dropped
#include <algorithm>
#include <cstdio>
#include <iostream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "BookStore.h"
#include "BookText.h"

#if defined(_WIN32)
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include "TempBookFile.h"
#include "Win32BookFile.h"
using PathString = std::wstring;

namespace {
std::string ToUtf8(const PathString& p)
{
    return pbk::Utf16ToUtf8(std::u16string(p.begin(), p.end()));
}

// Decodes an old-format text, whose units each hold one byte, with the system's ANSI code page.
// The first call has no buffer and returns the length; the second fills a string of that length.
std::u16string AnsiToWideWin(const pbk::Text& bytes)
{
    std::string narrow;
    for (char16_t c : bytes)
        narrow += char(c & 0xFF);
    if (narrow.empty())
        return {};
    const int n = MultiByteToWideChar(CP_ACP, 0, narrow.data(), int(narrow.size()), nullptr, 0);
    std::wstring w(std::size_t(n > 0 ? n : 0), L'\0');
    if (n > 0)
        MultiByteToWideChar(CP_ACP, 0, narrow.data(), int(narrow.size()), w.data(), n);
    return std::u16string(w.begin(), w.end());
}

// The reverse of AnsiToWideWin, with the same pair of calls. A character can take two bytes in
// some code pages, so the length cannot be taken from w.size().
pbk::Text WideToAnsiWin(const std::u16string& w)
{
    if (w.empty())
        return {};
    const std::wstring ws(w.begin(), w.end());
    const int n = WideCharToMultiByte(CP_ACP, 0, ws.data(), int(ws.size()), nullptr, 0, nullptr, nullptr);
    std::string narrow(std::size_t(n > 0 ? n : 0), '\0');
    if (n > 0)
        WideCharToMultiByte(CP_ACP, 0, ws.data(), int(ws.size()), narrow.data(), n, nullptr, nullptr);
    pbk::Text t;
    // Without the cast, a byte such as 0xFC would be negative where char is signed and turn into
    // 0xFFFC instead of 0x00FC.
    for (char c : narrow)
        t += char16_t(static_cast<unsigned char>(c));
    return t;
}

pbk::TextCodec Codec()
{
    return {&AnsiToWideWin, &WideToAnsiWin};
}

// An open book file and its handle.
struct OpenFile
{
    HANDLE handle = INVALID_HANDLE_VALUE;
    std::unique_ptr<Win32BookFile> file;
    ~OpenFile()
    {
        // The file object works on the handle, so it goes first. Members are destroyed after this
        // body has run, which would be after CloseHandle.
        file.reset();
        if (handle != INVALID_HANDLE_VALUE)
            CloseHandle(handle);
    }
};

bool Open(const PathString& path, OpenFile* f)
{
    // OPEN_EXISTING keeps a mistyped path from creating a file. Sharing reading and writing lets a
    // program that has the book open for writing keep it open.
    f->handle = CreateFileW(pbwin::LongForm(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f->handle == INVALID_HANDLE_VALUE)
        return false;
    f->file = std::make_unique<Win32BookFile>(f->handle);
    return true;
}

// A new temporary file beside target, as the store's Create makes it ("~pbXXXX.tmp" in the same folder,
// leftovers of earlier cut writes removed); *temp receives its name.
bool OpenTemporaryBeside(const PathString& target, PathString* temp, OpenFile* f)
{
    f->handle = pbwin::CreateTemp(target.c_str(), temp);
    if (f->handle == INVALID_HANDLE_VALUE)
        return false;
    f->file = std::make_unique<Win32BookFile>(f->handle);
    return true;
}

// Without MOVEFILE_REPLACE_EXISTING, make could not replace a book; with it, recover has to test
// for the target itself. MOVEFILE_WRITE_THROUGH waits until the move has reached the disk.
bool Replace(const PathString& from, const PathString& to)
{
    return MoveFileExW(pbwin::LongForm(from).c_str(), pbwin::LongForm(to).c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != FALSE;
}
void Remove(const PathString& p)
{
    DeleteFileW(pbwin::LongForm(p).c_str());
}
bool Exists(const PathString& p)
{
    return GetFileAttributesW(pbwin::LongForm(p).c_str()) != INVALID_FILE_ATTRIBUTES;
}
// Appends to *out, so the caller passes an empty string. Binary mode leaves line ends alone; the
// parser trims the CR.
bool ReadTextFile(const PathString& p, std::string* out)
{
    FILE* f = _wfopen(p.c_str(), L"rb");
    if (!f)
        return false;
    char buf[65536];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0)
        out->append(buf, n);
    fclose(f);
    return true;
}
}  // namespace

#else
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "PosixBookFile.h"
using PathString = std::string;

namespace {
std::string ToUtf8(const PathString& p)
{
    return p;
}
// The defaults of TextCodec apply: Latin1ToWide one way and, with wideToAnsi null, the built-in
// windows-1252 search the other way.
pbk::TextCodec Codec()
{
    return {};
}

struct OpenFile
{
    std::unique_ptr<PosixBookFile> file;
};

bool Open(const PathString& path, OpenFile* f)
{
    f->file = std::make_unique<PosixBookFile>(path.c_str(), false, false);
    return f->file->IsOpen();
}

// True for what a cut write leaves: an empty file, or one that starts as a book does.
bool LooksLikeLeftover(int fd)
{
    unsigned char head[8] = {};
    const ssize_t got = ::pread(fd, head, sizeof head, 0);
    static const unsigned char kCurrent[8] = {0x89, 'X', 'P', 'B', '\r', '\n', 0x1A, '\n'};
    static const unsigned char kOld[8] = {0x89, 'O', 'P', 'B', '\r', '\n', 0x1A, '\n'};
    return got == 0 || (got == 8 && (std::memcmp(head, kCurrent, 8) == 0 || std::memcmp(head, kOld, 8) == 0));
}

// The same scheme as on Windows: "~pbXXXX.tmp" in the target's folder. A file that another writer is still
// writing holds an exclusive flock and stays.
bool OpenTemporaryBeside(const PathString& target, PathString* temp, OpenFile* f)
{
    // The slash stays in the folder part: "books/a.xpb" gives "books/", and "a.xpb" gives "",
    // which is opened as ".". The new file must share the target's folder because rename cannot
    // cross file systems.
    const std::size_t cut = target.find_last_of('/');
    const std::string folder = cut == std::string::npos ? std::string() : target.substr(0, cut + 1);
    if (DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str())) {
        while (const dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            // "~pb", four characters and ".tmp" make 11. The four in the middle are not checked
            // here; the content is looked at before a file goes.
            if (name.size() != 11 || name.compare(0, 3, "~pb") != 0 || name.compare(7, 4, ".tmp") != 0)
                continue;
            const std::string full = folder + name;
            const int fd = ::open(full.c_str(), O_RDONLY | O_CLOEXEC);
            if (fd < 0)
                continue;
            // The lock comes first: LOCK_NB returns at once when a writer holds the file, and its
            // content is then not judged. A lock taken here ends with the close below.
            if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && LooksLikeLeftover(fd))
                ::unlink(full.c_str());
            ::close(fd);
        }
        ::closedir(dir);
    }
    static unsigned counter = 0;
    const unsigned seed = unsigned(::getpid()) * 7919u + unsigned(std::time(nullptr));
    for (int attempt = 0; attempt < 64; ++attempt) {
        char name[16];
        // Multiplying by an odd number keeps the 64 tries different in the lower 16 bits. With a
        // seed of 0, counts 1 and 2 give ~pb9E37.tmp and ~pb3C6E.tmp.
        std::snprintf(name, sizeof name, "~pb%04X.tmp", (seed + ++counter * 40503u) & 0xFFFFu);
        *temp = folder + name;
        f->file = std::make_unique<PosixBookFile>(temp->c_str(), true, true);
        if (f->file->IsOpen()) {
            // The new file is still empty and would pass as a leftover, so the lock is taken
            // before anything is written.
            f->file->HoldExclusively();
            return true;
        }
        // A name in use is worth another try; other errors, such as a folder without write
        // permission, would come back for the next name too.
        if (errno != EEXIST)
            return false;
    }
    return false;
}

// rename puts the new file in the place of an existing one in a single step, so a reader finds
// either the old book or the new one.
bool Replace(const PathString& from, const PathString& to)
{
    return std::rename(from.c_str(), to.c_str()) == 0;
}
void Remove(const PathString& p)
{
    ::unlink(p.c_str());
}
bool Exists(const PathString& p)
{
    return ::access(p.c_str(), F_OK) == 0;
}
bool ReadTextFile(const PathString& p, std::string* out)
{
    FILE* f = std::fopen(p.c_str(), "rb");
    if (!f)
        return false;
    char buf[65536];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        out->append(buf, n);
    std::fclose(f);
    return true;
}
}  // namespace
#endif

namespace {

int Usage()
{
    std::fputs("usage: pbtool verify BOOK\n"
               "       pbtool dump BOOK\n"
               "       pbtool make BOOK [DESCRIPTION]   (description from standard input when not given)\n"
               "       pbtool recover BOOK NEWBOOK\n",
               stderr);
    return 2;
}

const char* KindName(pbk::HeaderKind k)
{
    switch (k) {
    case pbk::HeaderKind::Current:
        return "current-format (.xpb)";
    case pbk::HeaderKind::Old:
        return "old-format (.pb)";
    default:
        return "";
    }
}

// format must be that of the book r comes from, since the bytes of an old-format name have to be
// decoded first. An entry gives "Anna" in quotes, a group gives group "Friends".
std::string NameOf(const pbk::Record& r, const pbk::TextCodec& codec, pbk::Format format)
{
    const std::u16string wide = format == pbk::Format::Current ? r.name : codec.ansiToWide(r.name);
    return std::string(r.kind == pbk::kKindGroup ? "group \"" : "\"") + pbk::Utf16ToUtf8(wide) + "\"";
}

bool SameRecord(const pbk::Record& x, const pbk::Record& y)
{
    return x.id == y.id && x.kind == y.kind && x.name == y.name && x.fax == y.fax && x.extra == y.extra &&
           x.members == y.members;
}

// What going from `from` to `to` loses: the records `from` has and `to` lacks or holds otherwise, as
// one sentence part ("" when nothing).
std::string Lost(const pbk::Book& from, const pbk::Book& to, const pbk::TextCodec& codec)
{
    // Records are paired by id, so a renamed record counts as changed and not as missing. What
    // only `to` has is left out, as it is no loss.
    std::vector<std::string> missing, changed;
    for (const auto& r : from.records) {
        auto it =
            std::find_if(to.records.begin(), to.records.end(), [&r](const pbk::Record& x) { return x.id == r.id; });
        if (it == to.records.end())
            missing.push_back(NameOf(r, codec, from.format));
        else if (!SameRecord(*it, r))
            changed.push_back(NameOf(r, codec, from.format));
    }
    auto list = [](const std::vector<std::string>& names) {
        std::string out;
        for (std::size_t i = 0; i < names.size() && i < 10; ++i)
            out += (i ? ", " : "") + names[i];
        if (names.size() > 10)
            out += " and " + std::to_string(names.size() - 10) + " more";
        return out;
    };
    // Worded to follow "The fall-back loses", for example: 1 record(s) it lacks ("Anna") and the
    // newer texts or members of 1 record(s) (group "Friends").
    std::string out;
    if (!missing.empty())
        out += std::to_string(missing.size()) + " record(s) it lacks (" + list(missing) + ")";
    if (!changed.empty())
        out += std::string(out.empty() ? "" : " and ") + "the newer texts or members of " +
               std::to_string(changed.size()) + " record(s) (" + list(changed) + ")";
    return out;
}

// What the damaged commit of a report held, as far as it can be told.
std::string DamagedContent(const pbk::BookReport& r, int damaged, const pbk::Book* fallBack,
                           const pbk::TextCodec& codec)
{
    // Three answers, from the fullest to the poorest: a readable commit is compared with the
    // fall-back, an unreadable one is described by its slot, and otherwise nothing is claimed.
    // Recover passes null for fallBack.
    const pbk::CommitReport& d = r.commits[damaged];
    if (d.readable && fallBack) {
        const std::string lost = Lost(d.book, *fallBack, codec);
        return lost.empty() ? "The fall-back loses nothing." : "The fall-back loses " + lost + ".";
    }
    // A damaged slot may hold arbitrary numbers. They are quoted when the count is within the
    // limit and the generation is not 0, so a slot full of zeros is not reported as change 0.
    if (d.slot.recordCount <= std::uint32_t(pbk::kMaxRecords) && d.slot.generation != 0)
        return "Its records cannot be read (its slot names change " + std::to_string(d.slot.generation) + " with " +
               std::to_string(d.slot.recordCount) + " records).";
    return "What it held cannot be read.";
}

// Prints one finding and returns the exit code. The order of the cases matters: r.usedSlot may
// serve as an index once its negative case has returned.
int Verify(const PathString& path)
{
    const std::string name = ToUtf8(path);
    OpenFile f;
    if (!Open(path, &f)) {
        std::printf("%s cannot be opened.\n", name.c_str());
        return 2;
    }
    const pbk::TextCodec codec = Codec();
    const pbk::BookReport r = pbk::InspectBook(*f.file, codec.ansiToWide);
    if (r.kind == pbk::HeaderKind::Newer) {
        std::printf("%s was written by a newer version of the store library and cannot be checked here.\n",
                    name.c_str());
        return 1;
    }
    if (r.kind == pbk::HeaderKind::NotABook) {
        std::printf("%s is not a phone book (unknown signature, damaged header or too short).\n", name.c_str());
        return 1;
    }
    const std::string header = r.headerFromCopy ? " Its header is damaged; its copy was read." : "";
    if (r.usedSlot < 0) {
        std::string why = "it holds no commit";
        // The first wording stays when neither slot reports a problem. When both are present with
        // a problem, that of slot 1 is printed.
        for (int i = 0; i < 2; ++i) {
            if (r.commits[i].present && !r.commits[i].problem.empty())
                why = r.commits[i].problem;
            if (r.commits[i].slotSound && !r.commits[i].dataSound)
                why = r.commits[i].problem;
        }
        std::string more = " No commit is readable.";
        // usedSlot and best answer different questions: the store may refuse a book in which
        // recover still finds a commit it can write out.
        if (r.best >= 0) {
            const pbk::CommitReport& b = r.commits[r.best];
            more = " The store refuses it; \"pbtool recover\" can write its change " +
                   std::to_string(b.slot.generation) + " (" + std::to_string(b.book.records.size()) +
                   " records) into a new book.";
        }
        std::printf("%s is a damaged %s phone book: %s.%s%s\n", name.c_str(), KindName(r.kind), why.c_str(),
                    more.c_str(), header.c_str());
        return 1;
    }
    const pbk::CommitReport& used = r.commits[r.usedSlot];
    if (r.damagedNewer >= 0) {
        // Read as the commit before: what a change cut short while its slot was written leaves, and
        // what a damaged newest slot leaves too. Which one it was cannot be told; what is lost can.
        std::printf("%s is a damaged %s phone book: its newest commit is damaged (or a change was cut short "
                    "while it was written), so it reads as the commit before, change %llu with %zu records. %s%s\n",
                    name.c_str(), KindName(r.kind), static_cast<unsigned long long>(used.slot.generation),
                    used.book.records.size(), DamagedContent(r, r.damagedNewer, &used.book, codec).c_str(),
                    header.c_str());
        return 1;
    }
    std::printf("%s is a %s %s phone book with %zu records (change %llu).%s\n", name.c_str(),
                r.headerFromCopy ? "damaged but readable" : "sound", KindName(r.kind), used.book.records.size(),
                static_cast<unsigned long long>(used.slot.generation), header.c_str());
    // A header read from its copy leaves the records readable, but the book is damaged all the
    // same, so the exit code is 1.
    return r.headerFromCopy ? 1 : 0;
}

// Messages go to standard error, so that standard output carries nothing but the description and
// can be piped into make.
int Dump(const PathString& path)
{
    OpenFile f;
    if (!Open(path, &f)) {
        std::fprintf(stderr, "pbtool: %s cannot be opened.\n", ToUtf8(path).c_str());
        return 2;
    }
    // The session needs the format when it is built, so the header is probed first. With NotABook
    // as the start value, a probe that sets nothing ends in the refusal below.
    pbk::HeaderKind kind = pbk::HeaderKind::NotABook;
    pbk::ProbeBook(*f.file, &kind);
    if (kind != pbk::HeaderKind::Current && kind != pbk::HeaderKind::Old) {
        std::fprintf(stderr, "pbtool: %s is not a phone book this tool can read.\n", ToUtf8(path).c_str());
        return 1;
    }
    const pbk::TextCodec codec = Codec();
    pbk::BookSession session(kind == pbk::HeaderKind::Current ? pbk::Format::Current : pbk::Format::Old,
                             codec.ansiToWide);
    std::shared_ptr<const pbk::Snapshot> snap;
    if (session.Read(*f.file, &snap) != pbk::kOk) {
        std::fprintf(stderr, "pbtool: %s is damaged (pbtool verify tells more).\n", ToUtf8(path).c_str());
        return 1;
    }
    const std::string text = pbk::FormatBookText(snap->book, codec);
    std::fwrite(text.data(), 1, text.size(), stdout);
    return 0;
}

int Make(const PathString& path, const std::string& description)
{
    pbk::Book book;
    std::string error;
    const pbk::TextCodec codec = Codec();
    if (!pbk::ParseBookText(description, codec, &book, &error)) {
        std::fprintf(stderr, "pbtool: %s\n", error.c_str());
        return 2;
    }
    // Written under a temporary name beside the book and moved into place when complete.
    PathString temp;
    // Stands for failure until CreateBook has run, so a temporary file that could not be opened
    // takes the error path below.
    int rc = pbk::kOpen;
    {
        // The inner block ends the life of f, so the file is closed before it is moved; on Windows
        // an open handle can make the move fail.
        OpenFile f;
        if (OpenTemporaryBeside(path, &temp, &f)) {
            rc = pbk::CreateBook(*f.file, book);  // one commit: no empty state stands behind the book
        }
    }
    if (rc != pbk::kOk || !Replace(temp, path)) {
        if (!temp.empty())
            Remove(temp);
        std::fprintf(stderr, "pbtool: %s cannot be written.\n", ToUtf8(path).c_str());
        return 2;
    }
    std::printf("%s: %s phone book with %zu records written.\n", ToUtf8(path).c_str(),
                book.format == pbk::Format::Current ? "current-format" : "old-format", book.records.size());
    return 0;
}

int Recover(const PathString& path, const PathString& target)
{
    const std::string name = ToUtf8(path), targetName = ToUtf8(target);
    if (Exists(target)) {
        std::fprintf(stderr, "pbtool: %s exists already; recover writes only a new file.\n", targetName.c_str());
        return 2;
    }
    OpenFile f;
    if (!Open(path, &f)) {
        std::fprintf(stderr, "pbtool: %s cannot be opened.\n", name.c_str());
        return 2;
    }
    const pbk::TextCodec codec = Codec();
    pbk::BookReport r;
    pbk::Book book;
    std::vector<std::string> renames;
    // Fills book and r, and calls back about records it renames. The callback reads book.format to
    // decode the names, so it counts on RecoverableState having set the format by then.
    const int found =
        pbk::RecoverableState(*f.file, codec.ansiToWide, &book, &r,
                              [&](const pbk::Record& before, const pbk::Record& after, const std::string& why) {
                                  renames.push_back(NameOf(before, codec, book.format) + " renamed to " +
                                                    NameOf(after, codec, book.format) + ": " + why);
                              });
    if (r.kind != pbk::HeaderKind::Current && r.kind != pbk::HeaderKind::Old) {
        std::printf("%s is not a phone book this tool can read; nothing was written.\n", name.c_str());
        return 1;
    }
    if (r.best < 0 || found != pbk::kOk) {
        std::printf("%s holds no readable commit; nothing was written.\n", name.c_str());
        return 1;
    }
    const pbk::CommitReport& best = r.commits[r.best];
    std::vector<std::string> notes;
    const int other = 1 - r.best;
    const pbk::CommitReport& o = r.commits[other];
    // Speaks of a loss when the other commit is unreadable and could be newer. With best at change
    // 7, a sound slot with change 6 is passed over and one with change 8 is reported; a damaged
    // slot is reported whatever its number, as that cannot be relied on.
    if (o.present && !o.readable && (!o.slotSound || o.slot.generation > best.slot.generation))
        notes.push_back("dropped a newer, damaged commit (" +
                        (o.problem.empty() ? std::string("unreadable") : o.problem) + "). " +
                        DamagedContent(r, other, nullptr, codec));
    if (!best.slotSound)
        notes.push_back("read change " + std::to_string(best.slot.generation) +
                        " although its commit slot is damaged: the records it names are whole");
    notes.insert(notes.end(), renames.begin(), renames.end());

    PathString temp;
    int rc = pbk::kOpen;
    {
        OpenFile out;
        if (OpenTemporaryBeside(target, &temp, &out))
            rc = pbk::CreateBook(*out.file, book);
    }
    // The target is looked for again because it may have appeared during the writing, and Replace
    // would overwrite it. Replace therefore runs last, once the other tests have passed.
    if (rc != pbk::kOk || Exists(target) || !Replace(temp, target)) {
        if (!temp.empty())
            Remove(temp);
        std::fprintf(stderr, "pbtool: %s cannot be written.\n", targetName.c_str());
        return 2;
    }
    std::printf("%s: change %llu of %s recovered, %zu records.\n", targetName.c_str(),
                static_cast<unsigned long long>(best.slot.generation), name.c_str(), book.records.size());
    if (notes.empty())
        std::printf("Nothing was dropped.\n");
    for (const auto& n : notes)
        std::printf("- %s\n", n.c_str());
    return 0;
}

// argv[0] is the program name, so a command with one path has argc 3. A known command with too few
// or too many paths ends in Usage.
int Run(int argc, const PathString* argv)
{
    if (argc < 3)
        return Usage();
    const std::string command = ToUtf8(argv[1]);
    if (command == "verify" && argc == 3)
        return Verify(argv[2]);
    if (command == "dump" && argc == 3)
        return Dump(argv[2]);
    if (command == "recover" && argc == 4)
        return Recover(argv[2], argv[3]);
    if (command == "make" && (argc == 3 || argc == 4)) {
        std::string description;
        if (argc == 4) {
            if (!ReadTextFile(argv[3], &description)) {
                std::fprintf(stderr, "pbtool: %s cannot be read.\n", ToUtf8(argv[3]).c_str());
                return 2;
            }
        } else {
            // Read to the end before parsing. Empty input gives an empty description, which the
            // parser takes as a current-format book without records.
            std::ostringstream all;
            all << std::cin.rdbuf();
            description = all.str();
        }
        return Make(argv[2], description);
    }
    return Usage();
}

}  // namespace

#if defined(_WIN32)
int wmain(int argc, wchar_t** argv)
{
    // In text mode Windows would write "\n" as CR LF and take the byte 0x1A in the input as its
    // end.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stdin), _O_BINARY);
    std::vector<PathString> args(argv, argv + argc);
    return Run(argc, args.data());
}
#else
int main(int argc, char** argv)
{
    std::vector<PathString> args(argv, argv + argc);
    return Run(argc, args.data());
}
#endif
