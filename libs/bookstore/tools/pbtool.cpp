// pbtool: checks, lists and makes phone books of both formats.
//   pbtool verify BOOK             exit 0 when the book is sound, 1 when not, 2 on a usage or I/O error
//   pbtool dump BOOK               the book as a text description (UTF-8) on standard output
//   pbtool make BOOK [DESCRIPTION] a new book from a text description (a file, or standard input);
//                                  an existing BOOK is replaced only when every line was accepted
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

#include "Win32BookFile.h"
using PathString = std::wstring;

namespace {
std::string ToUtf8(const PathString& p) { return pbk::Utf16ToUtf8(std::u16string(p.begin(), p.end())); }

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
    for (char c : narrow)
        t += char16_t(static_cast<unsigned char>(c));
    return t;
}

pbk::TextCodec Codec() { return {&AnsiToWideWin, &WideToAnsiWin}; }

// An open book file and its handle.
struct OpenFile {
    HANDLE handle = INVALID_HANDLE_VALUE;
    std::unique_ptr<Win32BookFile> file;
    ~OpenFile()
    {
        file.reset();
        if (handle != INVALID_HANDLE_VALUE)
            CloseHandle(handle);
    }
};

bool Open(const PathString& path, bool create, OpenFile* f)
{
    f->handle = create ? CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                     FILE_ATTRIBUTE_NORMAL, nullptr)
                       : CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f->handle == INVALID_HANDLE_VALUE)
        return false;
    f->file = std::make_unique<Win32BookFile>(f->handle);
    return true;
}

bool Replace(const PathString& from, const PathString& to)
{
    return MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != FALSE;
}
void Remove(const PathString& p) { DeleteFileW(p.c_str()); }
PathString TempBeside(const PathString& p) { return p + L".make-" + std::to_wstring(GetCurrentProcessId()); }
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
} // namespace

#else
#include <unistd.h>

#include "PosixBookFile.h"
using PathString = std::string;

namespace {
std::string ToUtf8(const PathString& p) { return p; }
pbk::TextCodec Codec() { return {}; }

struct OpenFile {
    std::unique_ptr<PosixBookFile> file;
};

bool Open(const PathString& path, bool create, OpenFile* f)
{
    f->file = std::make_unique<PosixBookFile>(path.c_str(), create, create);
    return f->file->IsOpen();
}
bool Replace(const PathString& from, const PathString& to) { return std::rename(from.c_str(), to.c_str()) == 0; }
void Remove(const PathString& p) { ::unlink(p.c_str()); }
PathString TempBeside(const PathString& p) { return p + ".make-" + std::to_string(::getpid()); }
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
} // namespace
#endif

namespace {

int Usage()
{
    std::fputs("usage: pbtool verify BOOK\n"
               "       pbtool dump BOOK\n"
               "       pbtool make BOOK [DESCRIPTION]   (description from standard input when not given)\n",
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

int Verify(const PathString& path)
{
    const std::string name = ToUtf8(path);
    OpenFile f;
    if (!Open(path, false, &f)) {
        std::printf("%s cannot be opened.\n", name.c_str());
        return 2;
    }
    const pbk::BookReport r = pbk::InspectBook(*f.file);
    if (r.kind == pbk::HeaderKind::Newer) {
        std::printf("%s was written by a newer version of the store library and cannot be checked here.\n",
                    name.c_str());
        return 1;
    }
    if (r.kind == pbk::HeaderKind::NotABook) {
        std::printf("%s is not a phone book (unknown signature, damaged header or too short).\n", name.c_str());
        return 1;
    }
    if (r.usedSlot < 0) {
        std::string why = r.slotProblem[0].empty() ? r.slotProblem[1] : r.slotProblem[0];
        for (int i = 0; i < 2; ++i) {
            if (r.slots[i].valid && !r.slotDataSound[i])
                why = r.slotProblem[i];
        }
        std::printf("%s is a damaged %s phone book: %s.%s\n", name.c_str(), KindName(r.kind), why.c_str(),
                    r.newestDamaged ? " The commit before the last one is still intact." : "");
        return 1;
    }
    const pbk::Slot& s = r.slots[r.usedSlot];
    std::printf("%s is a sound %s phone book with %u records (change %llu).\n", name.c_str(), KindName(r.kind),
                unsigned(s.recordCount), static_cast<unsigned long long>(s.generation));
    return 0;
}

int Dump(const PathString& path)
{
    OpenFile f;
    if (!Open(path, false, &f)) {
        std::fprintf(stderr, "pbtool: %s cannot be opened.\n", ToUtf8(path).c_str());
        return 2;
    }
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
    const PathString temp = TempBeside(path);
    Remove(temp);
    int rc = pbk::kOpen;
    {
        OpenFile f;
        if (Open(temp, true, &f)) {
            rc = pbk::CreateBook(*f.file, book.format);
            if (rc == pbk::kOk) {
                pbk::BookSession session(book.format, codec.ansiToWide);
                rc = session.Change(*f.file, [&](pbk::Book& b) {
                    b = book;
                    return int(pbk::kOk);
                });
            }
        }
    }
    if (rc != pbk::kOk || !Replace(temp, path)) {
        Remove(temp);
        std::fprintf(stderr, "pbtool: %s cannot be written.\n", ToUtf8(path).c_str());
        return 2;
    }
    std::printf("%s: %s phone book with %zu records written.\n", ToUtf8(path).c_str(),
                book.format == pbk::Format::Current ? "current-format" : "old-format", book.records.size());
    return 0;
}

int Run(int argc, const PathString* argv)
{
    if (argc < 3)
        return Usage();
    const std::string command = ToUtf8(argv[1]);
    if (command == "verify" && argc == 3)
        return Verify(argv[2]);
    if (command == "dump" && argc == 3)
        return Dump(argv[2]);
    if (command == "make" && (argc == 3 || argc == 4)) {
        std::string description;
        if (argc == 4) {
            if (!ReadTextFile(argv[3], &description)) {
                std::fprintf(stderr, "pbtool: %s cannot be read.\n", ToUtf8(argv[3]).c_str());
                return 2;
            }
        } else {
            std::ostringstream all;
            all << std::cin.rdbuf();
            description = all.str();
        }
        return Make(argv[2], description);
    }
    return Usage();
}

} // namespace

#if defined(_WIN32)
int wmain(int argc, wchar_t** argv)
{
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
