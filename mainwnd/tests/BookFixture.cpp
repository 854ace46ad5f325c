/*
 * Makes invented phone books and moves them to and from disk through the store library. SampleBook
 * builds the data in memory, WriteBook hands it to Fill to be stored, and ReadBook walks a file
 * and returns its contents as lines that can be compared. Current-format files go through the wide
 * functions, old ones through the ANSI functions; SetOrganisation handles the current format only.
 * Each of the file functions loads the library itself and closes the file it opened before
 * returning. Failures come back as text, and an empty text means success.
 */
#include "BookFixture.h"

#include <algorithm>
#include <cstdint>
#include <memory>

#include "StoreLibrary.h"

namespace fixture {
namespace {

const wchar_t* const kFirstNames[] = {L"Alice", L"Bruno", L"Clara", L"Dmitri", L"Emma", L"Farid", L"Greta",
                                      L"Hiro",  L"Ines",  L"Jonas", L"Kemal",  L"Lena", L"Marco", L"Nora"};
const wchar_t* const kLastNames[] = {L"Adams",  L"Berger", L"Costa",   L"Dubois", L"Eriksen", L"Fischer",
                                     L"Garcia", L"Hansen", L"Ivanova", L"Jensen", L"Keller",  L"Larsen"};
const wchar_t* const kOrganisations[] = {L"Northwind Traders", L"Blue Harbour Shipping", L"City Hospital",
                                         L"Greenfield School", L"Atlas Engineering"};
const wchar_t* const kGroupNames[] = {L"Customers", L"Suppliers", L"Family", L"Sales team", L"Board"};

template <class Lib>
bool Loaded(Lib& lib, std::wstring& error)
{
    if (lib.Load())
        return true;
    error = L"p2fpd02.dll beside the executable is missing or incomplete";
    return false;
}

// One body serves both formats: the caller supplies the handle and record types, the library
// functions and the text conversion. It stops at the first failure and does not take back what was
// added so far.
template <class Handle, class Pbe, class Char, class AddFn, class GroupFn>
std::wstring Fill(Handle& handle, Pbe& pbe, const Book& book, AddFn add, GroupFn addToGroup,
                  std::basic_string<Char> (*convert)(const std::wstring&))
{
    std::vector<std::uint16_t> ids;
    for (const Entry& entry : book.entries) {
        pbe.Set(convert(entry.name), convert(entry.fax), convert(entry.organisation));
        std::int32_t code = -1;
        add(&handle, &pbe.pbe, &code);
        if (code != PB_OK)
            return L"adding \"" + entry.name + L"\" failed with code " + std::to_wstring(code);
        // Group members are positions in book.entries, so the ids are kept in that same order;
        // this is also why the entries are added before the groups.
        ids.push_back(pbe.pbe.id);
    }
    for (const Group& group : book.groups) {
        pbe.SetGroup(convert(group.name));
        std::int32_t code = -1;
        add(&handle, &pbe.pbe, &code);
        if (code != PB_OK)
            return L"adding group \"" + group.name + L"\" failed with code " + std::to_wstring(code);
        const std::uint16_t groupId = pbe.pbe.id;
        for (int member : group.members) {
            // A position outside the entries is skipped without an error.
            if (member < 0 || member >= static_cast<int>(ids.size()))
                continue;
            addToGroup(&handle, groupId, ids[member], &code);
            if (code != PB_OK)
                return L"adding a member to \"" + group.name + L"\" failed with code " + std::to_wstring(code);
        }
    }
    return {};
}

std::wstring Same(const std::wstring& text)
{
    return text;
}

std::string ToAnsi(const std::wstring& text)
{
    return Narrow(text);
}

// With -1 the terminator is converted too, so the buffer ends properly. Text that needs more than
// 512 wide characters including its terminator makes the call return 0 and comes back empty.
std::wstring FromAnsi(const std::string& text)
{
    wchar_t buffer[512];
    const int n = MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, buffer, 512);
    return n > 0 ? std::wstring(buffer) : std::wstring();
}

}  // namespace

Book SampleBook(int count, int groupCount)
{
    Book book;
    const int firstCount = static_cast<int>(std::size(kFirstNames));
    const int lastCount = static_cast<int>(std::size(kLastNames));
    for (int i = 0; i < count; ++i) {
        Entry entry;
        // Moving the first name on by one more after each full round of last names makes the first
        // 168 pairs (14 times 12) distinct. Entry 0 is "Adams, Alice"; entry 12 is Adams again,
        // with (1 + 12) % 14 = 13, Nora. At entry 168 the pairs start over, so from there the
        // number is added: "Adams, Alice 168".
        entry.name = std::wstring(kLastNames[i % lastCount]) + L", " + kFirstNames[(i / lastCount + i) % firstCount];
        if (i >= firstCount * lastCount)
            entry.name += L" " + std::to_wstring(i);
        entry.fax = L"+49 30 " + std::to_wstring(5550100 + i * 7);
        entry.organisation = kOrganisations[i % std::size(kOrganisations)];
        book.entries.push_back(entry);
    }
    for (int g = 0; g < groupCount; ++g) {
        Group group;
        group.name = kGroupNames[g % std::size(kGroupNames)];
        // The sixth group is the first to reuse a name and becomes "Customers 5".
        if (g >= static_cast<int>(std::size(kGroupNames)))
            group.name += L" " + std::to_wstring(g);
        // The step keeps the groups from sharing a member and leaves some entries of a larger book
        // in none: with 7 entries and 2 groups, the first gets 0, 3 and 6, the second 1 and 4,
        // while 2 and 5 stay ungrouped.
        for (int i = g; i < count; i += groupCount + 1)
            group.members.push_back(i);
        book.groups.push_back(group);
    }
    return book;
}

std::wstring SampleBookText(int count, int groupCount, bool currentFormat)
{
    const Book book = SampleBook(count, groupCount);
    std::wstring text = currentFormat ? L"format: current\n" : L"format: old\n";
    for (const Entry& entry : book.entries) {
        text += L"entry: " + entry.name + L"\n  fax: " + entry.fax + L"\n";
        if (!entry.organisation.empty())
            text += L"  organisation: " + entry.organisation + L"\n";
    }
    for (const Group& group : book.groups) {
        text += L"group: " + group.name + L"\n";
        for (int member : group.members)
            text += L"  member: " + book.entries[member].name + L" | " + book.entries[member].fax + L"\n";
    }
    return text;
}

std::wstring WriteBook(const std::wstring& path, bool currentFormat, const Book& book)
{
    StoreLibrary lib;
    std::wstring error;
    if (!Loaded(lib, error))
        return error;
    // A read-only file cannot be deleted, so the attribute is cleared first. Both results are
    // ignored, since the calls also fail when there is no file yet.
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileW(path.c_str());
    std::int32_t code = -1;
    if (currentFormat) {
        PbeHandleCurrent handle{};
        handle.fieldCount = PB_FIELD_COUNT;
        lib.WCreate(&handle, path.c_str(), &code);
        if (code != PB_OK)
            return L"creating " + path + L" failed with code " + std::to_wstring(code);
        auto pbe = std::make_unique<PbeW>();
        error = Fill<PbeHandleCurrent, PbeW, wchar_t>(handle, *pbe, book, lib.WAdd, lib.WAddToGroup, &Same);
        // Closed whether or not Fill succeeded; a failed fill leaves a partly filled file behind.
        CloseHandle(handle.file);
    } else {
        PbeHandleOld handle{};
        handle.fieldCount = PB_FIELD_COUNT;
        lib.Create(&handle, Narrow(path).c_str(), &code);
        if (code != PB_OK)
            return L"creating " + path + L" failed with code " + std::to_wstring(code);
        auto pbe = std::make_unique<PbeA>();
        error = Fill<PbeHandleOld, PbeA, char>(handle, *pbe, book, lib.Add, lib.AddToGroup, &ToAnsi);
        _lclose(handle.file);
    }
    return error;
}

// An empty result can mean an empty book or a failure; only error tells them apart, and it is left
// untouched on success.
std::vector<std::wstring> ReadBook(const std::wstring& path, bool currentFormat, std::wstring* error)
{
    std::vector<std::wstring> out;
    std::wstring failure;
    StoreLibrary lib;
    if (!Loaded(lib, failure)) {
        if (error)
            *error = failure;
        return out;
    }
    std::int32_t code = -1;
    std::uint16_t cursor = PB_CURSOR_FIRST;
    std::int32_t done = 0;
    if (currentFormat) {
        PbeHandleCurrent handle{};
        handle.fieldCount = PB_FIELD_COUNT;
        lib.WOpen(&handle, path.c_str(), 1, &code);
        if (code == PB_OK) {
            auto pbe = std::make_unique<PbeW>();
            const KeysW all(std::vector<std::wstring>{});
            // The guard ends the walk after 2100 steps even if done is never set. A step that
            // finds nothing does not end it, and a record delivered together with done is still
            // kept, since done is tested only before the next round.
            for (int guard = 0; guard < 2100 && !done; ++guard) {
                pbe->Clear();
                if (!lib.WFind(&handle, &pbe->pbe, all.Get(), &cursor, &done))
                    continue;
                // An entry reads "Adams, Alice|+49 30 5550100", a group of three "[Customers]:3".
                out.push_back(pbe->pbe.kind == PB_KIND_GROUP
                                  ? L"[" + pbe->Name() + L"]:" + std::to_wstring(pbe->pbe.memberCount)
                                  : pbe->Name() + L"|" + pbe->Fax());
            }
            CloseHandle(handle.file);
        }
    } else {
        PbeHandleOld handle{};
        handle.fieldCount = PB_FIELD_COUNT;
        lib.Open(&handle, Narrow(path).c_str(), 1, &code);
        if (code == PB_OK) {
            auto pbe = std::make_unique<PbeA>();
            const KeysA all(std::vector<std::string>{});
            for (int guard = 0; guard < 2100 && !done; ++guard) {
                pbe->Clear();
                if (!lib.Find(&handle, &pbe->pbe, all.Get(), &cursor, &done))
                    continue;
                out.push_back(pbe->pbe.kind == PB_KIND_GROUP
                                  ? L"[" + FromAnsi(pbe->Name()) + L"]:" + std::to_wstring(pbe->pbe.memberCount)
                                  : FromAnsi(pbe->Name()) + L"|" + FromAnsi(pbe->Fax()));
            }
            _lclose(handle.file);
        }
    }
    if (code != PB_OK && error)
        *error = L"opening " + path + L" failed with code " + std::to_wstring(code);
    return out;
}

std::wstring SetOrganisation(const std::wstring& path, const std::wstring& name, const std::wstring& organisation)
{
    std::wstring failure;
    StoreLibrary lib;
    if (!Loaded(lib, failure))
        return failure;
    std::int32_t code = -1;
    PbeHandleCurrent handle{};
    handle.fieldCount = PB_FIELD_COUNT;
    lib.WOpen(&handle, path.c_str(), 0, &code);
    if (code != PB_OK)
        return L"opening " + path + L" failed with code " + std::to_wstring(code);
    auto pbe = std::make_unique<PbeW>();
    const KeysW all(std::vector<std::wstring>{});
    std::uint16_t cursor = PB_CURSOR_FIRST;
    std::int32_t done = 0;
    // Stands unless a record with exactly this name turns up; then the outcome of the change
    // replaces it.
    failure = L"no entry named " + name;
    for (int guard = 0; guard < 2100 && !done; ++guard) {
        pbe->Clear();
        if (!lib.WFind(&handle, &pbe->pbe, all.Get(), &cursor, &done) || pbe->Name() != name)
            continue;
        // Cut to leave room for the terminator. Clearing the whole field before copying keeps the
        // tail of a longer old text from surviving behind a shorter new one. The other fields go
        // back as they were read.
        const std::wstring text = organisation.substr(0, PB_EXTRA_CHARS - 1);
        std::fill(std::begin(pbe->fields[PB_EXTRA_ORGANISATION]), std::end(pbe->fields[PB_EXTRA_ORGANISATION]), L'\0');
        std::copy(text.begin(), text.end(), pbe->fields[PB_EXTRA_ORGANISATION]);
        lib.WModify(&handle, pbe->pbe.id, &pbe->pbe, &code);
        failure = code == PB_OK ? L"" : L"changing " + name + L" failed with code " + std::to_wstring(code);
        break;
    }
    CloseHandle(handle.file);
    return failure;
}

}  // namespace fixture
