// p2fpd02.dll through its exported entry points, as the editor's binding calls them.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>

#include "StoreLibrary.h"

namespace {

class StoreTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(lib.Load()) << "p2fpd02.dll must export all 22 entry points";
        const std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
        dir = TestFolder(std::wstring(name.begin(), name.end()));
    }
    void TearDown() override
    {
        CloseW(h);
        CloseA(ho);
    }
    static void CloseW(PbeHandleCurrent& handle)
    {
        if (handle.file != INVALID_HANDLE_VALUE && handle.file != nullptr)
            CloseHandle(handle.file);
        handle.file = INVALID_HANDLE_VALUE;
        handle.signature = 0;
    }
    static void CloseA(PbeHandleOld& handle)
    {
        if (handle.file != -1 && handle.file != 0)
            _lclose(handle.file);
        handle.file = -1;
        handle.signature = 0;
    }
    // Creates a current-format book and keeps it open in h.
    std::wstring CreateW(const std::wstring& name)
    {
        const std::wstring path = dir + name;
        std::int32_t code = -1;
        lib.WCreate(&h, path.c_str(), &code);
        EXPECT_EQ(code, PB_OK);
        return path;
    }
    std::int32_t AddW(const std::wstring& name, const std::wstring& fax, const std::wstring& org = L"",
                      std::uint16_t* id = nullptr)
    {
        pw.Set(name, fax, org);
        std::int32_t code = -1;
        lib.WAdd(&h, &pw.pbe, &code);
        if (id)
            *id = pw.pbe.id;
        return code;
    }
    std::int32_t AddGroupW(const std::wstring& name, std::uint16_t* id = nullptr)
    {
        pw.SetGroup(name);
        std::int32_t code = -1;
        lib.WAdd(&h, &pw.pbe, &code);
        if (id)
            *id = pw.pbe.id;
        return code;
    }
    // Names (groups in brackets) of every record the keys select, in the store's order.
    std::vector<std::wstring> ListW(PbeHandleCurrent& handle, const std::vector<std::wstring>& keys = {})
    {
        KeysW k(keys);
        std::vector<std::wstring> out;
        std::uint16_t cursor = PB_CURSOR_FIRST;
        std::int32_t done = 0;
        for (int guard = 0; guard < 2000 && !done; ++guard) {
            pw.Clear();
            if (lib.WFind(&handle, &pw.pbe, k.Get(), &cursor, &done))
                out.push_back(pw.pbe.kind == PB_KIND_GROUP ? L"[" + pw.Name() + L"]" : pw.Name());
        }
        return out;
    }

    StoreLibrary lib;
    std::wstring dir;
    PbeHandleCurrent h{};
    PbeHandleOld ho{};
    PbeW pw;
    PbeA pa;
};

TEST_F(StoreTest, CreateFillsTheHandleAndTheBookReopensInBothFormats)
{
    const std::wstring path = CreateW(L"new.xpb");
    EXPECT_EQ(h.signature, PB_SIGNATURE_CURRENT);
    EXPECT_EQ(h.fieldCount, PB_FIELD_COUNT);
    EXPECT_NE(h.file, INVALID_HANDLE_VALUE);
    EXPECT_NE(h.formatFlag, 0);
    CloseW(h);

    std::int32_t code = -1;
    lib.WOpen(&h, path.c_str(), 0, &code);
    EXPECT_EQ(code, PB_OK);
    EXPECT_EQ(h.signature, PB_SIGNATURE_CURRENT);
    EXPECT_NE(h.formatFlag, 0);
    EXPECT_TRUE(ListW(h).empty());

    // The old-format entry point recognises a current-format book and says so through the flag.
    lib.Open(&ho, Narrow(path).c_str(), 0, &code);
    EXPECT_EQ(code, PB_OK);
    EXPECT_NE(ho.formatFlag, 0);
    EXPECT_NE(ho.file, -1);
}

TEST_F(StoreTest, OldFormatBookIsCreatedThroughAnHfileAndRecognisedByTheCurrentOpen)
{
    const std::string path = Narrow(dir + L"old.pb");
    std::int32_t code = -1;
    lib.Create(&ho, path.c_str(), &code);
    ASSERT_EQ(code, PB_OK);
    EXPECT_EQ(ho.signature, PB_SIGNATURE_OLD);
    EXPECT_EQ(ho.fieldCount, PB_FIELD_COUNT);
    EXPECT_NE(ho.file, -1);
    EXPECT_EQ(ho.formatFlag, 0);

    // Texts in the ANSI code page (1252 here): e-acute survives a round trip and matches "e".
    pa.Set("Ren\xE9 Dupont", "+33 1 23", "Soci\xE9t\xE9", "555", "rene@example.com", "007");
    lib.Add(&ho, &pa.pbe, &code);
    ASSERT_EQ(code, PB_OK);
    const std::uint16_t id = pa.pbe.id;
    pa.Clear();
    lib.Get(&ho, &pa.pbe, "", "", id, &code);
    ASSERT_EQ(code, PB_OK);
    EXPECT_EQ(pa.Name(), "Ren\xE9 Dupont");
    EXPECT_EQ(pa.Field(PB_EXTRA_ORGANISATION), "Soci\xE9t\xE9");
    EXPECT_EQ(pa.Field(PB_EXTRA_MAILBOX), "007");
    KeysA keys({"rene*", "soc*"});
    std::uint16_t cursor = PB_CURSOR_FIRST;
    std::int32_t done = 0;
    pa.Clear();
    EXPECT_NE(lib.Find(&ho, &pa.pbe, keys.Get(), &cursor, &done), 0);
    EXPECT_EQ(pa.pbe.id, id);
    CloseA(ho);

    lib.WOpen(&h, (dir + L"old.pb").c_str(), 0, &code);
    EXPECT_EQ(code, PB_OK);
    EXPECT_EQ(h.formatFlag, 0) << "a current-format open reports an old-format book through the flag";
    CloseW(h);
    lib.Open(&ho, path.c_str(), 1, &code);
    EXPECT_EQ(code, PB_OK);
    EXPECT_EQ(ho.formatFlag, 0);
    EXPECT_EQ(ho.signature, PB_SIGNATURE_OLD);
}

TEST_F(StoreTest, FilesThatAreNotBooksAreRefusedByBothOpens)
{
    const std::wstring good = CreateW(L"good.xpb");
    ASSERT_EQ(AddW(L"Anna", L"1"), PB_OK);
    CloseW(h);
    const std::vector<unsigned char> book = ReadAll(good);
    ASSERT_GT(book.size(), 256u);

    const std::size_t dataEnd = NewestRecordsEnd(book);
    ASSERT_LE(dataEnd, book.size());
    std::vector<unsigned char> newer = book;
    newer[8] = 3;  // format version
    newer[12288 + 8] = 3;
    std::vector<unsigned char> random(4096);
    for (std::size_t i = 0; i < random.size(); ++i)
        random[i] = static_cast<unsigned char>((i * 7919u + 13u) >> 3);
    // The header has a copy: a damaged header alone still opens (below), a damaged copy as well does not.
    std::vector<unsigned char> damagedHeader = book;
    damagedHeader[20] ^= 0x40;
    damagedHeader[12288 + 20] ^= 0x40;
    const struct
    {
        const wchar_t* name;
        std::vector<unsigned char> bytes;
        std::int32_t code;
    } cases[] = {
        {L"empty.xpb", {}, PB_E_NOT_A_BOOK},
        {L"text.xpb", {'n', 'a', 'm', 'e', ';', 'f', 'a', 'x', '\n'}, PB_E_NOT_A_BOOK},
        {L"random.xpb", random, PB_E_NOT_A_BOOK},
        {L"header-only.xpb", std::vector<unsigned char>(book.begin(), book.begin() + 256), PB_E_NOT_A_BOOK},
        {L"truncated.xpb", std::vector<unsigned char>(book.begin(), book.begin() + std::ptrdiff_t(dataEnd) - 3),
         PB_E_NOT_A_BOOK},
        {L"half.xpb", std::vector<unsigned char>(book.begin(), book.begin() + std::ptrdiff_t(dataEnd / 2)),
         PB_E_NOT_A_BOOK},
        {L"damaged-header.xpb", damagedHeader, PB_E_NOT_A_BOOK},
        {L"newer.xpb", newer, PB_E_NEWER_VERSION},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::string(c.name, c.name + wcslen(c.name)));
        const std::wstring path = dir + c.name;
        WriteAll(path, c.bytes);
        std::int32_t code = -1;
        lib.WOpen(&h, path.c_str(), 1, &code);
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(h.file, INVALID_HANDLE_VALUE);
        lib.Open(&ho, Narrow(path).c_str(), 1, &code);
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(ho.file, -1);
        EXPECT_EQ(ReadAll(path), c.bytes) << "a refused file is left as it was";
    }
    std::int32_t code = -1;
    lib.WOpen(&h, (dir + L"missing.xpb").c_str(), 0, &code);
    EXPECT_EQ(code, PB_E_OPEN);

    // A header destroyed on its own (its whole block zeroed) is read from its copy.
    std::vector<unsigned char> lostHeader = book;
    std::fill(lostHeader.begin(), lostHeader.begin() + 4096, 0);
    WriteAll(dir + L"lost-header.xpb", lostHeader);
    lib.WOpen(&h, (dir + L"lost-header.xpb").c_str(), 0, &code);
    ASSERT_EQ(code, PB_OK);
    EXPECT_EQ(ListW(h), std::vector<std::wstring>{L"Anna"});
    EXPECT_EQ(AddW(L"Bob", L"2"), PB_OK);
}

TEST_F(StoreTest, EntriesKeepEveryFieldAndGetEntryFindsThemByIdOrByNameAndFax)
{
    CreateW(L"fields.xpb");
    pw.Set(L"Jürgen Müller", L"+49 30 123456", L"Bäckerei Groß", L"+49 30 999", L"jm@example.de", L"042");
    pw.fields[PB_EXTRA_RESERVED][0] = L'x';
    std::int32_t code = -1;
    lib.WAdd(&h, &pw.pbe, &code);
    ASSERT_EQ(code, PB_OK);
    const std::uint16_t id = pw.pbe.id;

    pw.Clear();
    lib.WGet(&h, &pw.pbe, L"JÜRGEN MÜLLER", L"+49 30 123456", PB_ID_NONE, &code);
    ASSERT_EQ(code, PB_OK) << "name and fax are compared without regard to case";
    EXPECT_EQ(pw.pbe.id, id);
    EXPECT_EQ(pw.pbe.kind, PB_KIND_ENTRY);
    EXPECT_EQ(pw.Name(), L"Jürgen Müller");
    EXPECT_EQ(pw.Fax(), L"+49 30 123456");
    EXPECT_EQ(pw.Field(PB_EXTRA_ORGANISATION), L"Bäckerei Groß");
    EXPECT_EQ(pw.Field(PB_EXTRA_RESERVED), L"x");
    EXPECT_EQ(pw.Field(PB_EXTRA_MAILBOX), L"042");
    EXPECT_EQ(pw.Field(PB_EXTRA_PHONE), L"+49 30 999");
    EXPECT_EQ(pw.Field(PB_EXTRA_EMAIL), L"jm@example.de");

    // By identifier whenever it is not 0xFFFF, whatever texts come with it.
    pw.Clear();
    lib.WGet(&h, &pw.pbe, L"someone else", L"0", id, &code);
    EXPECT_EQ(code, PB_OK);
    EXPECT_EQ(pw.Name(), L"Jürgen Müller");
    lib.WGet(&h, &pw.pbe, L"Jürgen Müller", L"other fax", PB_ID_NONE, &code);
    EXPECT_EQ(code, PB_E_NOT_FOUND);
    lib.WGet(&h, &pw.pbe, L"", L"", 0, &code);
    EXPECT_EQ(code, PB_E_NOT_FOUND);

    // A 31-character name is kept whole; a longer one loses what does not fit.
    const std::wstring n31(31, L'a');
    ASSERT_EQ(AddW(n31 + L"bcd", L"1", L"", nullptr), PB_OK);
    pw.Clear();
    lib.WGet(&h, &pw.pbe, n31.c_str(), L"1", PB_ID_NONE, &code);
    EXPECT_EQ(code, PB_OK);
    EXPECT_EQ(pw.Name(), n31);
}

TEST_F(StoreTest, DuplicatesAndAFullBookAreRefusedWithTheirCodes)
{
    CreateW(L"limits.xpb");
    std::uint16_t groupId = 0;
    ASSERT_EQ(AddW(L"Anna Smith", L"100"), PB_OK);
    EXPECT_EQ(AddW(L"ANNA smith", L"100"), PB_E_DUPLICATE);
    EXPECT_EQ(AddW(L"Anna Smith", L"101"), PB_OK) << "same name, other fax: a different entry";
    ASSERT_EQ(AddGroupW(L"Team", &groupId), PB_OK);
    EXPECT_EQ(AddGroupW(L"team"), PB_E_DUPLICATE);
    EXPECT_EQ(AddW(L"Team", L""), PB_OK) << "an entry may share a group's name";

    // ModifyEntry into another record's name and fax is a duplicate too, and changes nothing.
    std::uint16_t otherId = 0;
    ASSERT_EQ(AddW(L"Bob", L"200", L"", &otherId), PB_OK);
    pw.Set(L"anna smith", L"100");
    std::int32_t code = -1;
    lib.WModify(&h, otherId, &pw.pbe, &code);
    EXPECT_EQ(code, PB_E_DUPLICATE);
    pw.Clear();
    lib.WGet(&h, &pw.pbe, L"", L"", otherId, &code);
    EXPECT_EQ(pw.Name(), L"Bob");

    // 1000 records at most, entries and groups together; identifiers avoid 0, 255 and 0xFFFF.
    std::set<std::uint16_t> ids;
    int added = 5;
    while (added < PB_MAX_RECORDS) {
        std::uint16_t id = 0;
        const std::int32_t c = (added % 50 == 0) ? AddGroupW(L"G" + std::to_wstring(added), &id)
                                                 : AddW(L"P" + std::to_wstring(added), L"5", L"", &id);
        ASSERT_EQ(c, PB_OK) << added;
        ids.insert(id);
        ++added;
    }
    EXPECT_EQ(ids.count(0), 0u);
    EXPECT_EQ(ids.count(255), 0u);
    EXPECT_EQ(ids.count(0xFFFF), 0u);
    EXPECT_EQ(AddW(L"One too many", L"9"), PB_E_FULL);
    EXPECT_EQ(AddGroupW(L"One group too many"), PB_E_FULL);
    EXPECT_EQ(ListW(h).size(), 1000u);
    lib.WRemove(&h, otherId, &code);
    EXPECT_EQ(code, PB_OK);
    EXPECT_EQ(AddW(L"Fits again", L"9"), PB_OK);
}

TEST_F(StoreTest, MembershipChangesOnlyThroughTheGroupCalls)
{
    CreateW(L"groups.xpb");
    std::uint16_t a = 0, b = 0, g = 0, g2 = 0;
    ASSERT_EQ(AddW(L"Anna", L"1", L"", &a), PB_OK);
    ASSERT_EQ(AddW(L"Bob", L"2", L"", &b), PB_OK);
    ASSERT_EQ(AddGroupW(L"Friends", &g), PB_OK);
    ASSERT_EQ(AddGroupW(L"Other", &g2), PB_OK);
    std::int32_t code = -1;
    lib.WAddToGroup(&h, g, a, &code);
    EXPECT_EQ(code, PB_OK);
    lib.WAddToGroup(&h, g, b, &code);
    EXPECT_EQ(code, PB_OK);
    lib.WAddToGroup(&h, g, a, &code);
    EXPECT_EQ(code, PB_E_ALREADY_MEMBER);
    lib.WAddToGroup(&h, g, g2, &code);
    EXPECT_EQ(code, PB_E_NOT_AN_ENTRY);
    lib.WAddToGroup(&h, a, b, &code);
    EXPECT_EQ(code, PB_E_NOT_A_GROUP);
    lib.WAddToGroup(&h, g, 4321, &code);
    EXPECT_NE(code, PB_OK);

    // ModifyEntry of a group changes its name, never its kind or members.
    pw.Set(L"Best friends", L"ignored");
    pw.pbe.memberCount = 0;
    lib.WModify(&h, g, &pw.pbe, &code);
    EXPECT_EQ(code, PB_OK);
    pw.Clear();
    lib.WGet(&h, &pw.pbe, L"", L"", g, &code);
    EXPECT_EQ(pw.pbe.kind, PB_KIND_GROUP);
    EXPECT_EQ(pw.Name(), L"Best friends");
    EXPECT_EQ(pw.Fax(), L"");
    ASSERT_EQ(pw.pbe.memberCount, 2);
    EXPECT_EQ(pw.members[0], a);
    EXPECT_EQ(pw.members[1], b);

    // A group is found by its name with an empty fax number.
    pw.Clear();
    lib.WGet(&h, &pw.pbe, L"best FRIENDS", L"", PB_ID_NONE, &code);
    EXPECT_EQ(code, PB_OK);
    EXPECT_EQ(pw.pbe.id, g);

    // AddEntry of a group record copied from elsewhere adds it without members.
    pw.pbe.memberCount = 2;
    PbeW::Put(pw.pbe.name, PB_NAME_CHARS, L"Copied");
    lib.WAdd(&h, &pw.pbe, &code);
    ASSERT_EQ(code, PB_OK);
    const std::uint16_t copied = pw.pbe.id;
    pw.Clear();
    lib.WGet(&h, &pw.pbe, L"", L"", copied, &code);
    EXPECT_EQ(pw.pbe.memberCount, 0);

    // Removing an entry takes it out of every group.
    lib.WRemove(&h, a, &code);
    EXPECT_EQ(code, PB_OK);
    pw.Clear();
    lib.WGet(&h, &pw.pbe, L"", L"", g, &code);
    ASSERT_EQ(pw.pbe.memberCount, 1);
    EXPECT_EQ(pw.members[0], b);
    lib.WRemoveFromGroup(&h, g, b, &code);
    EXPECT_EQ(code, PB_OK);
    lib.WRemoveFromGroup(&h, g, b, &code);
    EXPECT_EQ(code, PB_E_NOT_MEMBER);
    lib.WRemove(&h, a, &code);
    EXPECT_EQ(code, PB_E_NOT_FOUND);
}

TEST_F(StoreTest, EnumerationListsEntriesBeforeGroupsAndNarrowsWithEveryKey)
{
    CreateW(L"search.xpb");
    ASSERT_EQ(AddGroupW(L"Müller family"), PB_OK);
    ASSERT_EQ(AddW(L"Hans Müller", L"+49 30 1234", L"Acme GmbH"), PB_OK);
    ASSERT_EQ(AddW(L"Anna Muller", L"030-555", L"Zeta"), PB_OK);
    ASSERT_EQ(AddGroupW(L"Acme"), PB_OK);
    ASSERT_EQ(AddW(L"Émile Zola", L"0033 1", L"", nullptr), PB_OK);
    pw.Set(L"Carla Jones", L"77", L"", L"0171 999", L"carla.jones@mail.example");
    std::int32_t code = -1;
    lib.WAdd(&h, &pw.pbe, &code);
    ASSERT_EQ(code, PB_OK);

    const std::vector<std::wstring> all = {L"Hans Müller", L"Anna Muller",     L"Émile Zola",
                                           L"Carla Jones", L"[Müller family]", L"[Acme]"};
    EXPECT_EQ(ListW(h), all);
    const struct
    {
        std::vector<std::wstring> keys;
        std::vector<std::wstring> expect;
    } cases[] = {
        {{L"mull*"}, {L"Hans Müller", L"Anna Muller", L"[Müller family]"}},
        {{L"müll*"}, {L"Hans Müller", L"Anna Muller", L"[Müller family]"}},
        {{L"mull*", L"anna*"}, {L"Anna Muller"}},
        {{L"acme*"}, {L"Hans Müller", L"[Acme]"}},
        {{L"emile*"}, {L"Émile Zola"}},
        {{L"+49*"}, {L"Hans Müller"}},
        {{L"030555*"}, {L"Anna Muller"}},
        {{L"0171*"}, {L"Carla Jones"}},
        {{L"jones*"}, {L"Carla Jones"}},
        {{L"mail*"}, {L"Carla Jones"}},
        {{L"ller*"}, {}},
        {{L"nobody*"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.keys.size() << " keys, first " << c.keys[0].size() << " chars");
        EXPECT_EQ(ListW(h, c.keys), c.expect);
    }

    // A cursor the store never handed out ends the enumeration; so does a null cursor.
    std::uint16_t cursor = 4000;
    std::int32_t done = 0;
    EXPECT_EQ(lib.WFind(&h, &pw.pbe, nullptr, &cursor, &done), 0);
    EXPECT_NE(done, 0);
    done = 0;
    EXPECT_EQ(lib.WFind(&h, &pw.pbe, nullptr, nullptr, &done), 0);
    EXPECT_NE(done, 0);
}

TEST_F(StoreTest, AReadOnlyBookOpensOnlyReadOnlyAndRefusesEveryChange)
{
    const std::wstring path = CreateW(L"locked.xpb");
    std::uint16_t a = 0, g = 0;
    ASSERT_EQ(AddW(L"Anna", L"1", L"", &a), PB_OK);
    ASSERT_EQ(AddGroupW(L"G", &g), PB_OK);
    CloseW(h);
    const std::vector<unsigned char> before = ReadAll(path);

    auto refusesChanges = [&] {
        std::int32_t code = PB_OK;
        EXPECT_NE(AddW(L"Bob", L"2"), PB_OK);
        pw.Set(L"Changed", L"1");
        lib.WModify(&h, a, &pw.pbe, &code);
        EXPECT_NE(code, PB_OK);
        lib.WAddToGroup(&h, g, a, &code);
        EXPECT_NE(code, PB_OK);
        lib.WRemove(&h, a, &code);
        EXPECT_NE(code, PB_OK);
        EXPECT_EQ(ListW(h).size(), 2u);
        EXPECT_EQ(ReadAll(path), before);
    };

    // The read-only attribute.
    ASSERT_TRUE(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY));
    std::int32_t code = PB_OK;
    lib.WOpen(&h, path.c_str(), 0, &code);
    EXPECT_EQ(code, PB_E_READ_ONLY);
    EXPECT_EQ(h.file, INVALID_HANDLE_VALUE);
    lib.WOpen(&h, path.c_str(), 1, &code);
    ASSERT_EQ(code, PB_OK);
    refusesChanges();
    CloseW(h);
    lib.WCreate(&h, path.c_str(), &code);
    EXPECT_EQ(code, PB_E_READ_ONLY) << "create does not replace a read-only file";
    EXPECT_EQ(ReadAll(path), before);
    ASSERT_TRUE(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL));

    // Another program's share mode that allows no writers.
    HANDLE other = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(other, INVALID_HANDLE_VALUE);
    lib.WOpen(&h, path.c_str(), 0, &code);
    EXPECT_EQ(code, PB_E_READ_ONLY);
    lib.WOpen(&h, path.c_str(), 1, &code);
    ASSERT_EQ(code, PB_OK);
    refusesChanges();
    CloseW(h);
    CloseHandle(other);

    // The old format behaves the same.
    const std::string oldPath = Narrow(dir + L"locked.pb");
    lib.Create(&ho, oldPath.c_str(), &code);
    ASSERT_EQ(code, PB_OK);
    CloseA(ho);
    ASSERT_TRUE(SetFileAttributesA(oldPath.c_str(), FILE_ATTRIBUTE_READONLY));
    lib.Open(&ho, oldPath.c_str(), 0, &code);
    EXPECT_EQ(code, PB_E_READ_ONLY);
    lib.Open(&ho, oldPath.c_str(), 1, &code);
    ASSERT_EQ(code, PB_OK);
    pa.Set("Anna", "1");
    lib.Add(&ho, &pa.pbe, &code);
    EXPECT_EQ(code, PB_E_READ_ONLY);
    CloseA(ho);
    SetFileAttributesA(oldPath.c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(StoreTest, TwoHandlesOnOneBookSeeEachOthersChanges)
{
    const std::wstring path = CreateW(L"shared.xpb");
    PbeHandleCurrent second{};
    std::int32_t code = -1;
    lib.WOpen(&second, path.c_str(), 0, &code);
    ASSERT_EQ(code, PB_OK);

    ASSERT_EQ(AddW(L"From first", L"1"), PB_OK);
    EXPECT_EQ(ListW(second), std::vector<std::wstring>{L"From first"});
    pw.Set(L"From second", L"2");
    lib.WAdd(&second, &pw.pbe, &code);
    ASSERT_EQ(code, PB_OK);
    EXPECT_EQ(AddW(L"from SECOND", L"2"), PB_E_DUPLICATE) << "the duplicate check sees the other's commit";
    EXPECT_EQ(ListW(h), (std::vector<std::wstring>{L"From first", L"From second"}));
    CloseW(second);
}

TEST_F(StoreTest, BadArgumentsGiveACodeAndChangeNothing)
{
    const std::wstring path = CreateW(L"bad.xpb");
    ASSERT_EQ(AddW(L"Anna", L"1"), PB_OK);
    std::int32_t code = PB_OK;

    EXPECT_NE(lib.WAdd(nullptr, &pw.pbe, &code), PB_OK);
    EXPECT_NE(code, PB_OK);
    EXPECT_NE(lib.WAdd(&h, nullptr, &code), PB_OK);
    EXPECT_NE(lib.WGet(&h, nullptr, L"Anna", L"1", PB_ID_NONE, nullptr), PB_OK);
    EXPECT_EQ(lib.WGet(&h, &pw.pbe, nullptr, nullptr, PB_ID_NONE, nullptr), PB_E_NOT_FOUND);
    EXPECT_NE(lib.WOpen(&h, nullptr, 0, nullptr), PB_OK);
    EXPECT_NE(lib.WCreate(nullptr, L"x.xpb", nullptr), PB_OK);
    CloseW(h);
    lib.WOpen(&h, path.c_str(), 0, &code);
    ASSERT_EQ(code, PB_OK);

    // A field count other than 5 is refused before any PBE is touched.
    h.fieldCount = 3;
    EXPECT_EQ(AddW(L"Bob", L"2"), PB_E_ARGUMENT);
    std::uint16_t cursor = PB_CURSOR_FIRST;
    std::int32_t done = 0;
    EXPECT_EQ(lib.WFind(&h, &pw.pbe, nullptr, &cursor, &done), 0);
    EXPECT_NE(done, 0);
    h.fieldCount = PB_FIELD_COUNT;

    // Texts without terminators are cut at their field; a PBE at an odd address works.
    alignas(8) unsigned char raw[sizeof(PbeCurrent) + 1];
    std::memset(raw, 0, sizeof raw);
    auto* odd = reinterpret_cast<PbeCurrent*>(raw + 1);
    for (std::size_t i = 0; i < sizeof(PbeCurrent::name) / 2; ++i)
        std::memcpy(raw + 1 + offsetof(PbeCurrent, name) + 2 * i, L"N", 2);
    for (std::size_t i = 0; i < sizeof(PbeCurrent::fax) / 2; ++i)
        std::memcpy(raw + 1 + offsetof(PbeCurrent, fax) + 2 * i, L"7", 2);
    raw[1 + offsetof(PbeCurrent, kind)] = PB_KIND_ENTRY;
    lib.WAdd(&h, odd, &code);
    ASSERT_EQ(code, PB_OK);
    pw.Clear();
    lib.WGet(&h, &pw.pbe, std::wstring(31, L'N').c_str(), std::wstring(46, L'7').c_str(), PB_ID_NONE, &code);
    EXPECT_EQ(code, PB_OK);

    // A record kind the store does not know is refused.
    pw.Set(L"Kind", L"3");
    pw.pbe.kind = 7;
    lib.WAdd(&h, &pw.pbe, &code);
    EXPECT_EQ(code, PB_E_ARGUMENT);
    EXPECT_EQ(ListW(h).size(), 2u);
}

}  // namespace

namespace {

TEST_F(StoreTest, TwoProcessesAddingFiveHundredEntriesEachLoseNothing)
{
    const std::wstring path = CreateW(L"two-processes.xpb");
    CloseW(h);
    wchar_t exe[MAX_PATH];
    GetModuleFileNameW(nullptr, exe, MAX_PATH);
    std::wstring adder(exe);
    adder = adder.substr(0, adder.find_last_of(L"\\/") + 1) + L"store_adder.exe";

    PROCESS_INFORMATION pi[2]{};
    const wchar_t* prefixes[2] = {L"First ", L"Second "};
    for (int i = 0; i < 2; ++i) {
        std::wstring cmd = L"\"" + adder + L"\" \"" + path + L"\" \"" + prefixes[i] + L"\" 500";
        STARTUPINFOW si{};
        si.cb = sizeof si;
        ASSERT_TRUE(
            CreateProcessW(adder.c_str(), cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi[i]));
    }
    for (auto& p : pi) {
        EXPECT_EQ(WaitForSingleObject(p.hProcess, 120000), WAIT_OBJECT_0);
        DWORD exitCode = 999;
        GetExitCodeProcess(p.hProcess, &exitCode);
        EXPECT_EQ(exitCode, 0u) << "failed adds (251+: the helper could not start)";
        CloseHandle(p.hProcess);
        CloseHandle(p.hThread);
    }
    std::int32_t code = -1;
    lib.WOpen(&h, path.c_str(), 1, &code);
    ASSERT_EQ(code, PB_OK);
    const std::vector<std::wstring> names = ListW(h);
    ASSERT_EQ(names.size(), 1000u);
    std::set<std::wstring> unique(names.begin(), names.end());
    EXPECT_EQ(unique.size(), 1000u);
    EXPECT_EQ(unique.count(L"First 499"), 1u);
    EXPECT_EQ(unique.count(L"Second 0"), 1u);
}

}  // namespace

namespace {

// Runs a program beside the test executable and returns its exit code.
DWORD RunBeside(const std::wstring& exeName, const std::wstring& args)
{
    wchar_t exe[MAX_PATH];
    GetModuleFileNameW(nullptr, exe, MAX_PATH);
    std::wstring path(exe);
    path = path.substr(0, path.find_last_of(L"\\/") + 1) + exeName;
    std::wstring cmd = L"\"" + path + L"\" " + args;
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(path.c_str(), cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return 999;
    WaitForSingleObject(pi.hProcess, 60000);
    DWORD code = 998;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    return code;
}

TEST_F(StoreTest, PbtoolMakesBooksOfBothFormatsThatTheLibraryReads)
{
    const std::wstring description = dir + L"book.txt";
    const char text[] = "# fixture\nformat: old\nentry: Ren\xC3\xA9\n  fax: 1\n  organisation: Acme\n"
                        "entry: Bob\n  fax: 2\ngroup: Team\n  member: Bob\n";
    WriteAll(description, std::vector<unsigned char>(text, text + sizeof text - 1));
    const std::wstring book = dir + L"made.pb";
    ASSERT_EQ(RunBeside(L"pbtool.exe", L"make \"" + book + L"\" \"" + description + L"\""), 0u);
    EXPECT_EQ(RunBeside(L"pbtool.exe", L"verify \"" + book + L"\""), 0u);

    std::int32_t code = -1;
    lib.Open(&ho, Narrow(book).c_str(), 0, &code);
    ASSERT_EQ(code, PB_OK);
    EXPECT_EQ(ho.formatFlag, 0);
    lib.Get(&ho, &pa.pbe, "Ren\xE9", "1", PB_ID_NONE, &code);
    EXPECT_EQ(code, PB_OK) << "the UTF-8 description became ANSI texts";
    EXPECT_EQ(pa.Field(PB_EXTRA_ORGANISATION), "Acme");
    lib.Get(&ho, &pa.pbe, "Team", "", PB_ID_NONE, &code);
    ASSERT_EQ(code, PB_OK);
    EXPECT_EQ(pa.pbe.kind, PB_KIND_GROUP);
    EXPECT_EQ(pa.pbe.memberCount, 1);
    CloseA(ho);

    // A damaged book fails verify; a description with a mistake makes no book.
    std::vector<unsigned char> bytes = ReadAll(book);
    ASSERT_LE(NewestRecordsEnd(bytes), bytes.size());
    bytes[NewestRecordsEnd(bytes) - 1] ^= 0xFF;
    const std::wstring damaged = dir + L"damaged.pb";
    WriteAll(damaged, bytes);
    EXPECT_EQ(RunBeside(L"pbtool.exe", L"verify \"" + damaged + L"\""), 1u);
    const char bad[] = "entry: A\n  colour: red\n";
    WriteAll(description, std::vector<unsigned char>(bad, bad + sizeof bad - 1));
    EXPECT_EQ(RunBeside(L"pbtool.exe", L"make \"" + dir + L"none.xpb\" \"" + description + L"\""), 2u);
    EXPECT_EQ(GetFileAttributesW((dir + L"none.xpb").c_str()), INVALID_FILE_ATTRIBUTES);
}

// Runs pbtool beside the test executable; *output receives what it printed.
DWORD RunPbtool(const std::wstring& args, std::string* output)
{
    wchar_t exe[MAX_PATH];
    GetModuleFileNameW(nullptr, exe, MAX_PATH);
    std::wstring dir(exe);
    dir = dir.substr(0, dir.find_last_of(L"\\/") + 1);
    const std::wstring outPath = dir + L"pbtool-output-" + std::to_wstring(GetCurrentProcessId()) + L".txt";
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
    HANDLE out = CreateFileW(outPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &sa, CREATE_ALWAYS, 0, nullptr);
    std::wstring cmd = L"\"" + dir + L"pbtool.exe\" " + args;
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdOutput = out;
    si.hStdError = out;
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    PROCESS_INFORMATION pi{};
    DWORD code = 999;
    if (CreateProcessW((dir + L"pbtool.exe").c_str(), cmd.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si,
                       &pi)) {
        WaitForSingleObject(pi.hProcess, 60000);
        GetExitCodeProcess(pi.hProcess, &code);
        CloseHandle(pi.hProcess);
        CloseHandle(pi.hThread);
    }
    CloseHandle(out);
    const std::vector<unsigned char> text = ReadAll(outPath);
    output->assign(text.begin(), text.end());
    DeleteFileW(outPath.c_str());
    return code;
}

// Rewrites the checksums of slot `at` and of the records it names after a test changed them.
void Reseal(std::vector<unsigned char>& book, std::size_t at)
{
    std::uint64_t offset = 0;
    std::uint32_t length = 0;
    std::memcpy(&offset, &book[at + 16], 8);
    std::memcpy(&length, &book[at + 24], 4);
    const std::uint32_t dataCrc = Crc32(&book[std::size_t(offset)], length);
    std::memcpy(&book[at + 28], &dataCrc, 4);
    const std::uint32_t slotCrc = Crc32(&book[at], 60);
    std::memcpy(&book[at + 60], &slotCrc, 4);
}

// A made book is one commit: with that commit's slot damaged it is refused (never shown empty),
// verify says so, and recover writes its records into a new book. A book whose newest commit is
// damaged reads as the commit before, and verify names what that loses.
TEST_F(StoreTest, PbtoolVerifyReportsADamagedNewestCommitAndRecoverWritesANewBook)
{
    const std::wstring description = dir + L"book.txt";
    const char text[] = "entry: Anna\n  fax: 1\nentry: Bob\n  fax: 2\nentry: Cleo\n  fax: 3\n";
    WriteAll(description, std::vector<unsigned char>(text, text + sizeof text - 1));
    const std::wstring made = dir + L"made.xpb";
    std::string out;
    ASSERT_EQ(RunPbtool(L"make \"" + made + L"\" \"" + description + L"\"", &out), 0u) << out;

    std::vector<unsigned char> bytes = ReadAll(made);
    ASSERT_GT(bytes.size(), 8192u + 64u);
    EXPECT_TRUE(std::all_of(bytes.begin() + 8192, bytes.begin() + 8192 + 64, [](unsigned char b) { return b == 0; }))
        << "no second commit: no empty state stands behind the made book";
    bytes[4096 + 50] ^= 0x04;  // one bit of the only commit's slot
    const std::wstring damaged = dir + L"damaged.xpb";
    WriteAll(damaged, bytes);
    std::int32_t code = -1;
    for (std::int32_t readOnly : {0, 1}) {
        lib.WOpen(&h, damaged.c_str(), readOnly, &code);
        EXPECT_EQ(code, PB_E_NOT_A_BOOK);
    }
    EXPECT_EQ(RunPbtool(L"verify \"" + damaged + L"\"", &out), 1u);
    EXPECT_NE(out.find("damaged"), std::string::npos) << out;
    EXPECT_NE(out.find("pbtool recover"), std::string::npos) << out;

    const std::wstring recovered = dir + L"recovered.xpb";
    DeleteFileW(recovered.c_str());  // left by an earlier run
    DeleteFileW((dir + L"second.xpb").c_str());
    EXPECT_EQ(RunPbtool(L"recover \"" + damaged + L"\" \"" + recovered + L"\"", &out), 0u) << out;
    EXPECT_NE(out.find("3 records"), std::string::npos) << out;
    EXPECT_EQ(ReadAll(damaged), bytes) << "the damaged book is only read";
    lib.WOpen(&h, recovered.c_str(), 0, &code);
    ASSERT_EQ(code, PB_OK);
    EXPECT_EQ(ListW(h), (std::vector<std::wstring>{L"Anna", L"Bob", L"Cleo"}));
    CloseW(h);
    EXPECT_EQ(RunPbtool(L"recover \"" + damaged + L"\" \"" + recovered + L"\"", &out), 2u) << "never over a file";

    // A second commit, then its slot damaged: the book reads as the first, and verify says what is lost.
    lib.WOpen(&h, made.c_str(), 0, &code);
    ASSERT_EQ(code, PB_OK);
    ASSERT_EQ(AddW(L"Zed", L"9"), PB_OK);
    CloseW(h);
    bytes = ReadAll(made);
    EXPECT_EQ(RunPbtool(L"verify \"" + made + L"\"", &out), 0u) << out;
    bytes[8192 + 50] ^= 0x04;
    WriteAll(damaged, bytes);
    lib.WOpen(&h, damaged.c_str(), 1, &code);
    ASSERT_EQ(code, PB_OK);
    EXPECT_EQ(ListW(h).size(), 3u);
    CloseW(h);
    EXPECT_EQ(RunPbtool(L"verify \"" + damaged + L"\"", &out), 1u);
    EXPECT_NE(out.find("newest commit is damaged"), std::string::npos) << out;
    EXPECT_NE(out.find("\"Zed\""), std::string::npos) << out;
    const std::wstring second = dir + L"second.xpb";
    EXPECT_EQ(RunPbtool(L"recover \"" + damaged + L"\" \"" + second + L"\"", &out), 0u) << out;
    lib.WOpen(&h, second.c_str(), 0, &code);
    ASSERT_EQ(code, PB_OK);
    EXPECT_EQ(ListW(h).size(), 4u) << "the damaged slot names whole records: they are recovered";
}

// A current-format book crafted with two groups of one name is refused; recover renames one of them. An
// old-format one opens (its names compare through the reader's code page, so the rule is kept when
// writing).
TEST_F(StoreTest, ABookWithTwoGroupsOfOneNameIsRefusedAndRecoverRenamesOne)
{
    for (bool current : {true, false}) {
        SCOPED_TRACE(current ? "current format" : "old format");
        const std::wstring description = dir + L"book.txt";
        const std::string text = std::string("format: ") + (current ? "current" : "old") +
                                 "\nentry: Anna\n  fax: 1\ngroup: Team\n  member: Anna\ngroup: Tean\n";
        WriteAll(description, std::vector<unsigned char>(text.begin(), text.end()));
        const std::wstring path = dir + (current ? L"groups.xpb" : L"groups.pb");
        std::string out;
        ASSERT_EQ(RunPbtool(L"make \"" + path + L"\" \"" + description + L"\"", &out), 0u) << out;
        std::vector<unsigned char> bytes = ReadAll(path);
        const std::string tean = current ? std::string("\x04T\0e\0a\0n\0", 9) : std::string("\x04Tean");
        auto it = std::search(bytes.begin() + 16384, bytes.end(), tean.begin(), tean.end());
        ASSERT_NE(it, bytes.end());
        it[current ? 7 : 4] = 'M';  // "TeaM": the same name as "Team" but for case
        Reseal(bytes, 4096);
        WriteAll(path, bytes);

        std::int32_t code = -1;
        if (!current) {
            lib.Open(&ho, Narrow(path).c_str(), 0, &code);
            EXPECT_EQ(code, PB_OK);
            EXPECT_EQ(RunPbtool(L"verify \"" + path + L"\"", &out), 0u) << out;
            CloseA(ho);
            continue;
        }
        lib.WOpen(&h, path.c_str(), 0, &code);
        EXPECT_EQ(code, PB_E_NOT_A_BOOK);
        EXPECT_EQ(RunPbtool(L"verify \"" + path + L"\"", &out), 1u);
        EXPECT_NE(out.find("two groups have the same name"), std::string::npos) << out;
        const std::wstring fixed = dir + L"fixed.xpb";
        DeleteFileW(fixed.c_str());  // left by an earlier run
        EXPECT_EQ(RunPbtool(L"recover \"" + path + L"\" \"" + fixed + L"\"", &out), 0u) << out;
        EXPECT_NE(out.find("renamed to group \"TeaM (2)\""), std::string::npos) << out;
        lib.WOpen(&h, fixed.c_str(), 0, &code);
        ASSERT_EQ(code, PB_OK);
        lib.WGet(&h, &pw.pbe, L"TeaM (2)", L"", PB_ID_NONE, &code);
        EXPECT_EQ(code, PB_OK);
        lib.WGet(&h, &pw.pbe, L"Team", L"", PB_ID_NONE, &code);
        ASSERT_EQ(code, PB_OK);
        EXPECT_EQ(pw.pbe.memberCount, 1) << "the first group keeps its members";
        CloseW(h);
    }
}

// Create writes under a short temporary name, so a path that fits still works near MAX_PATH, and it
// removes what an earlier Create cut short left behind (only files that are that).
TEST_F(StoreTest, CreateWorksNearMaxPathAndRemovesLeftoversOfACrash)
{
    std::wstring folder = dir;
    folder += std::wstring(MAX_PATH - 1 - folder.size() - 6, L'f');  // then "\b.xpb": 259 characters
    ASSERT_TRUE(CreateDirectoryW((L"\\\\?\\" + folder).c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
    folder += L"\\";
    const std::wstring path = folder + L"b.xpb";
    DeleteFileW((L"\\\\?\\" + path).c_str());  // left by an earlier run
    ASSERT_EQ(path.size(), std::size_t(MAX_PATH - 1));
    const std::vector<unsigned char> bookStart = {0x89, 'X', 'P', 'B', '\r', '\n', 0x1A, '\n', 1, 0};
    const std::vector<unsigned char> foreign = {'k', 'e', 'e', 'p'};
    WriteAll(dir + L"~pb1234.tmp", {});
    WriteAll(dir + L"~pbABCD.tmp", bookStart);
    WriteAll(dir + L"~pb0000.tmp", foreign);

    std::int32_t code = -1;
    lib.WCreate(&h, path.c_str(), &code);
    ASSERT_EQ(code, PB_OK);
    EXPECT_EQ(AddW(L"Anna", L"1"), PB_OK);
    CloseW(h);
    lib.WCreate(&h, (dir + L"second.xpb").c_str(), &code);
    ASSERT_EQ(code, PB_OK);
    CloseW(h);

    EXPECT_EQ(GetFileAttributesW((dir + L"~pb1234.tmp").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetFileAttributesW((dir + L"~pbABCD.tmp").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(ReadAll(dir + L"~pb0000.tmp"), foreign) << "a file that is no leftover of Create stays";
    WIN32_FIND_DATAW fd;
    const HANDLE find = FindFirstFileW((L"\\\\?\\" + folder + L"*").c_str(), &fd);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    std::set<std::wstring> names;
    do {
        names.insert(fd.cFileName);
    } while (FindNextFileW(find, &fd));
    FindClose(find);
    EXPECT_EQ(names, (std::set<std::wstring>{L".", L"..", L"b.xpb"})) << "no temporary file is left";
}

// pbtool make and recover write as Create does: under a short temporary name in the target's folder (so a
// target near MAX_PATH works), moved into place when complete, leftovers of cut writes removed, nothing left.
TEST_F(StoreTest, PbtoolWritesLikeCreateNearMaxPathAndRemovesLeftovers)
{
    std::wstring folder = dir;
    folder += std::wstring(MAX_PATH - 1 - folder.size() - 6, L'm');  // then "\b.xpb": 259 characters
    ASSERT_TRUE(CreateDirectoryW((L"\\\\?\\" + folder).c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
    folder += L"\\";
    const std::wstring made = folder + L"b.xpb";
    const std::wstring recovered = folder + L"r.xpb";
    DeleteFileW((L"\\\\?\\" + made).c_str());  // left by an earlier run
    DeleteFileW((L"\\\\?\\" + recovered).c_str());
    ASSERT_EQ(made.size(), std::size_t(MAX_PATH - 1));
    const std::vector<unsigned char> bookStart = {0x89, 'X', 'P', 'B', '\r', '\n', 0x1A, '\n', 1, 0};
    const std::vector<unsigned char> foreign = {'k', 'e', 'e', 'p'};
    const std::wstring longFolder = L"\\\\?\\" + folder;
    WriteAll(longFolder + L"~pb1234.tmp", {});
    WriteAll(longFolder + L"~pbABCD.tmp", bookStart);
    WriteAll(longFolder + L"~pb0000.tmp", foreign);

    const std::wstring description = dir + L"book.txt";
    const char text[] = "entry: Anna\n  fax: 1\ngroup: Team\n  member: Anna\n";
    WriteAll(description, std::vector<unsigned char>(text, text + sizeof text - 1));
    ASSERT_EQ(RunBeside(L"pbtool.exe", L"make \"" + made + L"\" \"" + description + L"\""), 0u);
    EXPECT_EQ(RunBeside(L"pbtool.exe", L"verify \"" + made + L"\""), 0u);
    EXPECT_EQ(GetFileAttributesW((longFolder + L"~pb1234.tmp").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetFileAttributesW((longFolder + L"~pbABCD.tmp").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(ReadAll(longFolder + L"~pb0000.tmp"), foreign) << "a file that is no leftover stays";

    WriteAll(longFolder + L"~pb4321.tmp", {});
    ASSERT_EQ(RunBeside(L"pbtool.exe", L"recover \"" + made + L"\" \"" + recovered + L"\""), 0u);
    EXPECT_EQ(RunBeside(L"pbtool.exe", L"verify \"" + recovered + L"\""), 0u);

    WIN32_FIND_DATAW fd;
    const HANDLE find = FindFirstFileW((longFolder + L"*").c_str(), &fd);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    std::set<std::wstring> names;
    do {
        names.insert(fd.cFileName);
    } while (FindNextFileW(find, &fd));
    FindClose(find);
    EXPECT_EQ(names, (std::set<std::wstring>{L".", L"..", L"b.xpb", L"r.xpb", L"~pb0000.tmp"}))
        << "no temporary file is left";
}

// Starts the helper that holds the lock of a book for ms milliseconds; returns once it holds it.
HANDLE HoldLock(const std::wstring& book, int ms)
{
    wchar_t exe[MAX_PATH];
    GetModuleFileNameW(nullptr, exe, MAX_PATH);
    std::wstring adder(exe);
    adder = adder.substr(0, adder.find_last_of(L"\\/") + 1) + L"store_adder.exe";
    std::wstring cmd = L"\"" + adder + L"\" \"" + book + L"\" --hold " + std::to_wstring(ms);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    DeleteFileW((book + L".held").c_str());
    if (!CreateProcessW(adder.c_str(), cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return nullptr;
    CloseHandle(pi.hThread);
    for (int i = 0; i < 3000 && GetFileAttributesW((book + L".held").c_str()) == INVALID_FILE_ATTRIBUTES; ++i) {
        if (WaitForSingleObject(pi.hProcess, 10) == WAIT_OBJECT_0)
            break;
    }
    return pi.hProcess;
}

// A book another program keeps locked is reported as in use (its own code), not as unreadable and not
// by opening it read-only; the wait is bounded, and once the lock is free everything works.
TEST_F(StoreTest, ABookLockedByAnotherProgramIsReportedInUse)
{
    const std::wstring path = CreateW(L"locked.xpb");
    ASSERT_EQ(AddW(L"Anna", L"1"), PB_OK);
    CloseW(h);
    const std::vector<unsigned char> before = ReadAll(path);
    const HANDLE holder = HoldLock(path, 20000);
    ASSERT_NE(holder, nullptr);
    std::int32_t code = -1;
    lib.WOpen(&h, path.c_str(), 0, &code);
    EXPECT_EQ(code, PB_E_LOCK);
    EXPECT_EQ(h.file, INVALID_HANDLE_VALUE);
    EXPECT_EQ(ReadAll(path), before);
    TerminateProcess(holder, 0);
    WaitForSingleObject(holder, 10000);
    CloseHandle(holder);

    lib.WOpen(&h, path.c_str(), 0, &code);
    ASSERT_EQ(code, PB_OK);
    const HANDLE again = HoldLock(path, 20000);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(AddW(L"Bob", L"2"), PB_E_LOCK);
    TerminateProcess(again, 0);
    WaitForSingleObject(again, 10000);
    CloseHandle(again);
    EXPECT_EQ(AddW(L"Bob", L"2"), PB_OK);
    EXPECT_EQ(ListW(h), (std::vector<std::wstring>{L"Anna", L"Bob"}));
}

// On a file system without byte-range locks the book still opens and changes, serialised by a lock
// file beside it that no call leaves behind.
TEST_F(StoreTest, WithoutByteRangeLocksALockFileSerialisesChanges)
{
    const std::wstring path = CreateW(L"nolocks.xpb");
    CloseW(h);
    SetEnvironmentVariableW(L"PB_STORE_NO_BYTE_LOCKS", L"1");
    struct Restore
    {
        ~Restore() { SetEnvironmentVariableW(L"PB_STORE_NO_BYTE_LOCKS", nullptr); }
    } restore;
    std::int32_t code = -1;
    lib.WOpen(&h, path.c_str(), 0, &code);
    ASSERT_EQ(code, PB_OK);
    EXPECT_EQ(AddW(L"Anna", L"1"), PB_OK);
    EXPECT_EQ(GetFileAttributesW((path + L".lck").c_str()), INVALID_FILE_ATTRIBUTES) << "no lock file stays";

    // While another program holds the lock file, a change waits a bounded time and reports the book in use.
    const HANDLE other = CreateFileW((path + L".lck").c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                     FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    ASSERT_NE(other, INVALID_HANDLE_VALUE);
    EXPECT_EQ(AddW(L"Bob", L"2"), PB_E_LOCK);
    CloseHandle(other);
    EXPECT_EQ(AddW(L"Bob", L"2"), PB_OK);

    // A second handle sees the first one's changes.
    PbeHandleCurrent h2{};
    lib.WOpen(&h2, path.c_str(), 0, &code);
    ASSERT_EQ(code, PB_OK);
    EXPECT_EQ(ListW(h2), (std::vector<std::wstring>{L"Anna", L"Bob"}));
    CloseW(h2);
}

// A batch: changes answered one by one, seen by the batch's reads, written as one commit at the end.
TEST_F(StoreTest, ABatchOfChangesIsWrittenAtOnceOrDropped)
{
    auto begin = reinterpret_cast<WPbBatchFn>(GetProcAddress(lib.module, kPbCurrentBatchNames[0]));
    auto commit = reinterpret_cast<WPbBatchFn>(GetProcAddress(lib.module, kPbCurrentBatchNames[1]));
    auto cancel = reinterpret_cast<WPbBatchFn>(GetProcAddress(lib.module, kPbCurrentBatchNames[2]));
    auto beginOld = reinterpret_cast<PbBatchFn>(GetProcAddress(lib.module, kPbOldBatchNames[0]));
    ASSERT_TRUE(begin && commit && cancel && beginOld);
    const std::wstring path = CreateW(L"batch.xpb");
    ASSERT_EQ(AddW(L"Keep", L"0"), PB_OK);
    std::uint16_t keepId = pw.pbe.id;
    std::int32_t code = -1;
    EXPECT_EQ(commit(&h, &code), PB_E_ARGUMENT) << "no batch is open";

    for (bool keep : {false, true}) {
        const std::vector<unsigned char> before = ReadAll(path);
        ASSERT_EQ(begin(&h, &code), PB_OK);
        EXPECT_EQ(code, PB_OK);
        EXPECT_EQ(begin(&h, &code), PB_E_ARGUMENT);
        std::uint16_t group = 0, id = 0;
        ASSERT_EQ(AddGroupW(L"Team", &group), PB_OK);
        for (int i = 0; i < 50; ++i) {
            ASSERT_EQ(AddW(L"Person " + std::to_wstring(i), L"1", L"", &id), PB_OK);
            lib.WAddToGroup(&h, group, id, &code);
            ASSERT_EQ(code, PB_OK);
        }
        EXPECT_EQ(AddW(L"person 3", L"1"), PB_E_DUPLICATE);
        lib.WRemove(&h, keepId, &code);
        ASSERT_EQ(code, PB_OK);
        EXPECT_EQ(ListW(h).size(), 51u) << "the batch's reads see its changes";
        lib.WGet(&h, &pw.pbe, nullptr, nullptr, group, &code);
        EXPECT_EQ(pw.pbe.memberCount, 50);
        EXPECT_EQ(ReadAll(path), before) << "nothing is written before the commit";
        if (keep) {
            ASSERT_EQ(commit(&h, &code), PB_OK);
        } else {
            ASSERT_EQ(cancel(&h, &code), PB_OK);
            EXPECT_EQ(ListW(h), std::vector<std::wstring>{L"Keep"});
        }
    }
    CloseW(h);
    lib.WOpen(&h, path.c_str(), 1, &code);
    ASSERT_EQ(code, PB_OK);
    const std::vector<std::wstring> names = ListW(h);
    ASSERT_EQ(names.size(), 51u);
    EXPECT_EQ(names.back(), L"[Team]");
    EXPECT_EQ(begin(&h, &code), PB_E_READ_ONLY);
}

// Closing a book through the store lets go of everything the store holds for it: the file is closed (another
// program may open it exclusively), a batch still open is dropped, and the handle record reads closed.
TEST_F(StoreTest, CloseReleasesTheBookAndDropsAnOpenBatch)
{
    auto close = reinterpret_cast<WPbBatchFn>(GetProcAddress(lib.module, "WPbClosePhonebook"));
    auto closeOld = reinterpret_cast<PbBatchFn>(GetProcAddress(lib.module, "PbClosePhonebook"));
    auto begin = reinterpret_cast<WPbBatchFn>(GetProcAddress(lib.module, kPbCurrentBatchNames[0]));
    ASSERT_TRUE(close && closeOld && begin);
    const std::wstring path = CreateW(L"close.xpb");
    ASSERT_EQ(AddW(L"Kept", L"1"), PB_OK);
    std::int32_t code = -1;
    ASSERT_EQ(begin(&h, &code), PB_OK);
    ASSERT_EQ(AddW(L"Dropped", L"2"), PB_OK);

    EXPECT_EQ(close(&h, &code), PB_OK);
    EXPECT_EQ(code, PB_OK);
    EXPECT_EQ(h.file, INVALID_HANDLE_VALUE);
    EXPECT_EQ(close(&h, &code), PB_E_ARGUMENT) << "a closed record is not closed again";
    const HANDLE exclusive =
        CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(exclusive, INVALID_HANDLE_VALUE) << "the store still holds the file";
    if (exclusive != INVALID_HANDLE_VALUE)
        CloseHandle(exclusive);

    lib.WOpen(&h, path.c_str(), 0, &code);
    ASSERT_EQ(code, PB_OK);
    EXPECT_EQ(ListW(h), std::vector<std::wstring>{L"Kept"});
    EXPECT_EQ(close(&h, &code), PB_OK);

    // The same for an old-format book.
    lib.Create(&ho, Narrow(dir + L"close.pb").c_str(), &code);
    ASSERT_EQ(code, PB_OK);
    ASSERT_NE(ho.file, -1);
    EXPECT_EQ(closeOld(&ho, &code), PB_OK);
    EXPECT_EQ(ho.file, -1);
}

}  // namespace

namespace {

// An enumeration that cannot read the book ends with the reason (done = -code), never as the end of
// the book (done = PB_FIND_END), so that a caller copying a book stops instead of keeping half of it.
TEST_F(StoreTest, AnEnumerationThatCannotReadTheBookSaysWhyInsteadOfEnding)
{
    const std::wstring path = CreateW(L"enum-errors.xpb");
    ASSERT_EQ(AddW(L"Anna", L"1"), PB_OK);
    PbeHandleCurrent other{};
    std::int32_t code = -1;
    lib.WOpen(&other, path.c_str(), 0, &code);
    ASSERT_EQ(code, PB_OK);
    auto addOther = [&](const std::wstring& name) {
        pw.Set(name, L"2");
        lib.WAdd(&other, &pw.pbe, &code);
        return code;
    };
    // Every record, then the done flag that ended the enumeration.
    auto enumerate = [&](std::vector<std::wstring>* names) {
        std::uint16_t cursor = PB_CURSOR_FIRST;
        std::int32_t done = 0;
        for (int guard = 0; guard < 2000 && done == 0; ++guard) {
            pw.Clear();
            if (lib.WFind(&h, &pw.pbe, nullptr, &cursor, &done))
                names->push_back(pw.Name());
            else
                EXPECT_NE(done, 0) << "a call that delivers nothing ends the enumeration";
        }
        return done;
    };

    std::vector<std::wstring> names;
    EXPECT_EQ(enumerate(&names), PB_FIND_END);
    EXPECT_EQ(names, std::vector<std::wstring>{L"Anna"});

    // Another program changed the book and now holds its lock: this handle must read the book again.
    ASSERT_EQ(addOther(L"Bob"), PB_OK);
    const HANDLE holder = HoldLock(path, 20000);
    ASSERT_NE(holder, nullptr);
    names.clear();
    EXPECT_EQ(enumerate(&names), -PB_E_LOCK);
    EXPECT_TRUE(names.empty());
    TerminateProcess(holder, 0);
    WaitForSingleObject(holder, 10000);
    CloseHandle(holder);
    names.clear();
    EXPECT_EQ(enumerate(&names), PB_FIND_END);
    EXPECT_EQ(names, (std::vector<std::wstring>{L"Anna", L"Bob"}));

    // The newest commit is damaged after it was written: the book cannot be read.
    ASSERT_EQ(addOther(L"Carl"), PB_OK);
    CloseW(other);
    const std::size_t end = NewestRecordsEnd(ReadAll(path));
    ASSERT_GT(end, 16384u);
    {
        // Written beside the open handle, as another program would.
        const HANDLE f = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                     nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(f, INVALID_HANDLE_VALUE);
        const unsigned char junk = 0x5A;
        DWORD put = 0;
        SetFilePointer(f, LONG(end - 1), nullptr, FILE_BEGIN);
        WriteFile(f, &junk, 1, &put, nullptr);
        CloseHandle(f);
    }
    names.clear();
    EXPECT_EQ(enumerate(&names), -PB_E_NOT_A_BOOK);

    // The narrow entry point answers the same way, and a bad argument is an error too.
    std::uint16_t cursor = PB_CURSOR_FIRST;
    std::int32_t done = 0;
    EXPECT_EQ(lib.Find(&ho, &pa.pbe, nullptr, &cursor, &done), 0);
    EXPECT_EQ(done, -PB_E_ARGUMENT);
    EXPECT_EQ(lib.WFind(&h, nullptr, nullptr, &cursor, &done), 0);
    EXPECT_EQ(done, -PB_E_ARGUMENT);
}

}  // namespace

namespace {

// Makes the store act as on a file system without byte-range locks while it lives.
struct NoByteLocks
{
    NoByteLocks() { SetEnvironmentVariableW(L"PB_STORE_NO_BYTE_LOCKS", L"1"); }
    ~NoByteLocks() { SetEnvironmentVariableW(L"PB_STORE_NO_BYTE_LOCKS", nullptr); }
};

// A writer that has byte-range locks and one whose file system has none (the fault injected in one of
// the two) exclude each other, either way round: while one holds the book for a batch, the other's
// change waits and reports the book in use.
TEST_F(StoreTest, AWriterWithByteLocksAndOneWithoutExcludeEachOther)
{
    auto begin = reinterpret_cast<WPbBatchFn>(GetProcAddress(lib.module, kPbCurrentBatchNames[0]));
    auto commit = reinterpret_cast<WPbBatchFn>(GetProcAddress(lib.module, kPbCurrentBatchNames[1]));
    ASSERT_TRUE(begin && commit);
    const std::wstring path = CreateW(L"mixed-locks.xpb");
    PbeHandleCurrent other{};
    std::int32_t code = -1;
    lib.WOpen(&other, path.c_str(), 0, &code);
    ASSERT_EQ(code, PB_OK);
    auto addOther = [&](const std::wstring& name) {
        pw.Set(name, L"2");
        lib.WAdd(&other, &pw.pbe, &code);
        return code;
    };

    for (bool holderHasByteLocks : {true, false}) {
        SCOPED_TRACE(holderHasByteLocks ? "holder on byte locks" : "holder on the lock file");
        {
            std::unique_ptr<NoByteLocks> fault(holderHasByteLocks ? nullptr : new NoByteLocks);
            ASSERT_EQ(begin(&h, &code), PB_OK);
            ASSERT_EQ(AddW(holderHasByteLocks ? L"Held 1" : L"Held 2", L"1"), PB_OK);
        }
        {
            std::unique_ptr<NoByteLocks> fault(holderHasByteLocks ? new NoByteLocks : nullptr);
            const ULONGLONG start = GetTickCount64();
            EXPECT_EQ(addOther(holderHasByteLocks ? L"Waiting 1" : L"Waiting 2"), PB_E_LOCK);
            EXPECT_GE(GetTickCount64() - start, 1500u) << "the change waited for the other writer";
        }
        {
            std::unique_ptr<NoByteLocks> fault(holderHasByteLocks ? nullptr : new NoByteLocks);
            ASSERT_EQ(commit(&h, &code), PB_OK);
        }
        std::unique_ptr<NoByteLocks> fault(holderHasByteLocks ? new NoByteLocks : nullptr);
        EXPECT_EQ(addOther(holderHasByteLocks ? L"Waiting 1" : L"Waiting 2"), PB_OK);
    }
    EXPECT_EQ(ListW(other), (std::vector<std::wstring>{L"Held 1", L"Waiting 1", L"Held 2", L"Waiting 2"}));
    CloseW(other);
    EXPECT_EQ(GetFileAttributesW((path + L".lck").c_str()), INVALID_FILE_ATTRIBUTES) << "no lock file stays";
}

// Two programs adding at once, one of them on a file system without byte-range locks: nothing is lost
// and the book stays sound.
TEST_F(StoreTest, TwoProcessesOnDifferentLockMechanismsLoseNothing)
{
    const std::wstring path = CreateW(L"mixed-processes.xpb");
    CloseW(h);
    wchar_t exe[MAX_PATH];
    GetModuleFileNameW(nullptr, exe, MAX_PATH);
    std::wstring adder(exe);
    adder = adder.substr(0, adder.find_last_of(L"\\/") + 1) + L"store_adder.exe";
    PROCESS_INFORMATION pi[2]{};
    const wchar_t* prefixes[2] = {L"Bytes ", L"File "};
    for (int i = 0; i < 2; ++i) {
        // The second helper inherits the setting that takes byte-range locks away.
        std::unique_ptr<NoByteLocks> fault(i == 1 ? new NoByteLocks : nullptr);
        std::wstring cmd = L"\"" + adder + L"\" \"" + path + L"\" \"" + prefixes[i] + L"\" 200";
        STARTUPINFOW si{};
        si.cb = sizeof si;
        ASSERT_TRUE(
            CreateProcessW(adder.c_str(), cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi[i]));
    }
    for (auto& p : pi) {
        EXPECT_EQ(WaitForSingleObject(p.hProcess, 120000), WAIT_OBJECT_0);
        DWORD exitCode = 999;
        GetExitCodeProcess(p.hProcess, &exitCode);
        EXPECT_EQ(exitCode, 0u) << "failed adds (251+: the helper could not start)";
        CloseHandle(p.hProcess);
        CloseHandle(p.hThread);
    }
    std::int32_t code = -1;
    lib.WOpen(&h, path.c_str(), 1, &code);
    ASSERT_EQ(code, PB_OK) << "the book stays sound";
    const std::vector<std::wstring> names = ListW(h);
    const std::set<std::wstring> unique(names.begin(), names.end());
    EXPECT_EQ(names.size(), 400u);
    EXPECT_EQ(unique.size(), 400u);
}

}  // namespace

namespace {

// Only a disk file opens as a book: a pipe is refused at once as a book that cannot be opened, by both
// opens, rather than read (which would wait for data that never comes).
TEST_F(StoreTest, APipeIsRefusedAtOnceAsABookThatCannotBeOpened)
{
    const std::wstring pipe = L"\\\\.\\pipe\\pbstore-test-" + std::to_wstring(GetCurrentProcessId());
    struct Attempt
    {
        StoreLibrary* lib;
        PbeHandleCurrent* h;
        PbeHandleOld* ho;
        std::wstring path;
        bool wide;
        std::int32_t readOnly;
        std::int32_t code = -1;
    };
    for (bool wide : {true, false}) {
        for (std::int32_t readOnly : {0, 1}) {
            SCOPED_TRACE(std::string(wide ? "wide" : "narrow") + (readOnly ? " read-only" : " read-write"));
            // A listening instance of the pipe, so that opening it as a file succeeds.
            const HANDLE server = CreateNamedPipeW(pipe.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE | PIPE_WAIT,
                                                   PIPE_UNLIMITED_INSTANCES, 4096, 4096, 0, nullptr);
            ASSERT_NE(server, INVALID_HANDLE_VALUE);
            Attempt a{&lib, &h, &ho, pipe, wide, readOnly};
            // On a thread of its own, so that an open that blocks is seen and ended, not waited for.
            const HANDLE thread = CreateThread(
                nullptr, 0,
                [](void* p) -> DWORD {
                    auto* a = static_cast<Attempt*>(p);
                    if (a->wide)
                        a->lib->WOpen(a->h, a->path.c_str(), a->readOnly, &a->code);
                    else
                        a->lib->Open(a->ho, Narrow(a->path).c_str(), a->readOnly, &a->code);
                    return 0;
                },
                &a, 0, nullptr);
            ASSERT_NE(thread, nullptr);
            const DWORD waited = WaitForSingleObject(thread, 5000);
            CloseHandle(server);  // ends a blocked read
            if (waited != WAIT_OBJECT_0)
                WaitForSingleObject(thread, 10000);
            CloseHandle(thread);
            EXPECT_EQ(waited, WAIT_OBJECT_0) << "the open blocked on the pipe";
            EXPECT_EQ(a.code, PB_E_OPEN);
            if (wide)
                EXPECT_EQ(h.file, INVALID_HANDLE_VALUE);
            else
                EXPECT_EQ(ho.file, -1);
        }
    }
}

}  // namespace

namespace {

// A book of the packed layout (header and one commit slot in its first 256 bytes) with no records.
std::vector<unsigned char> PackedBook(bool current)
{
    std::vector<unsigned char> b(260, 0);
    auto put = [&b](std::size_t at, std::uint64_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            b[at + std::size_t(i)] = static_cast<unsigned char>(v >> (8 * i));
    };
    const unsigned char signature[8] = {0x89, current ? 'X' : 'O', 'P', 'B', '\r', '\n', 0x1A, '\n'};
    std::memcpy(b.data(), signature, 8);
    put(8, 1, 2);                 // layout version 1
    put(10, current ? 2 : 1, 2);  // text unit
    put(12, 256, 4);              // data area
    put(60, Crc32(b.data(), 60), 4);
    put(256, 1, 2);  // record list: nextId 1, no records
    std::memcpy(&b[64], "SLOT", 4);
    put(64 + 8, 1, 8);     // generation
    put(64 + 16, 256, 8);  // record list offset
    put(64 + 24, 4, 4);    // and length
    put(64 + 28, Crc32(&b[256], 4), 4);
    put(64 + 60, Crc32(&b[64], 60), 4);
    return b;
}

// A writable book of the packed layout is moved to the sector layout the first time it is opened for
// writing, so that a torn first sector no longer loses it; one opened read-only or held open by another
// program is left as it is.
TEST_F(StoreTest, APackedBookOpenedForWritingIsRewrittenInTheSectorLayout)
{
    for (bool current : {true, false}) {
        SCOPED_TRACE(current ? "current format" : "old format");
        const std::wstring path = dir + (current ? L"packed.xpb" : L"packed.pb");
        const std::vector<unsigned char> packed = PackedBook(current);
        auto open = [&](std::int32_t readOnly) {
            std::int32_t code = -1;
            if (current)
                lib.WOpen(&h, path.c_str(), readOnly, &code);
            else
                lib.Open(&ho, Narrow(path).c_str(), readOnly, &code);
            return code;
        };
        auto close = [&] {
            CloseW(h);
            CloseA(ho);
        };
        // Before: one torn first sector and the book is lost.
        std::vector<unsigned char> torn = packed;
        std::fill(torn.begin(), torn.begin() + 256, 0);
        WriteAll(path, torn);
        EXPECT_EQ(open(1), PB_E_NOT_A_BOOK);
        close();

        WriteAll(path, packed);
        EXPECT_EQ(open(1), PB_OK);
        close();
        EXPECT_EQ(ReadAll(path), packed) << "a read-only open changes nothing";
        const HANDLE other = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                         nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(other, INVALID_HANDLE_VALUE);
        EXPECT_EQ(open(0), PB_OK);
        close();
        CloseHandle(other);
        EXPECT_EQ(ReadAll(path), packed) << "a book another program has open is left as it is";

        ASSERT_EQ(open(0), PB_OK);
        std::int32_t code = -1;
        if (current) {
            pw.Set(L"Anna", L"1");
            lib.WAdd(&h, &pw.pbe, &code);
        } else {
            pa.Set("Anna", "1");
            lib.Add(&ho, &pa.pbe, &code);
        }
        EXPECT_EQ(code, PB_OK);
        close();
        std::vector<unsigned char> moved = ReadAll(path);
        ASSERT_GE(moved.size(), 16384u);
        EXPECT_EQ(moved[8], 2) << "the sector layout";
        // After: the same torn first sector, and the book opens from the header's copy.
        std::fill(moved.begin(), moved.begin() + 512, 0);
        WriteAll(path, moved);
        ASSERT_EQ(open(1), PB_OK);
        if (current) {
            EXPECT_EQ(ListW(h), std::vector<std::wstring>{L"Anna"});
        } else {
            lib.Get(&ho, &pa.pbe, "Anna", "1", PB_ID_NONE, &code);
            EXPECT_EQ(code, PB_OK);
        }
        close();
    }
    WIN32_FIND_DATAW found;
    const HANDLE find = FindFirstFileW((dir + L"~pb*.tmp").c_str(), &found);
    EXPECT_EQ(find, INVALID_HANDLE_VALUE) << "no temporary file is left";
    if (find != INVALID_HANDLE_VALUE)
        FindClose(find);
}

// Save a copy: the store copies a consistent book (read under its lock) over the target, or fails with
// the system's reason and leaves the target as it was.
TEST_F(StoreTest, ACopyOfABookIsReadUnderItsLockAndReplacesTheTarget)
{
    auto copyBook = reinterpret_cast<WPbCopyPhonebookFn>(GetProcAddress(lib.module, kPbCopyName));
    ASSERT_TRUE(copyBook);
    const std::wstring path = CreateW(L"source.xpb");
    ASSERT_EQ(AddW(L"Anna", L"1"), PB_OK);
    ASSERT_EQ(AddGroupW(L"Team"), PB_OK);
    CloseW(h);
    const std::wstring target = dir + L"copy.xpb";
    WriteAll(target, std::vector<unsigned char>{'o', 'l', 'd'});

    std::int32_t code = -1;
    EXPECT_EQ(copyBook(path.c_str(), target.c_str(), &code), PB_OK);
    EXPECT_EQ(code, PB_OK);
    lib.WOpen(&h, target.c_str(), 0, &code);
    ASSERT_EQ(code, PB_OK);
    EXPECT_EQ(ListW(h), (std::vector<std::wstring>{L"Anna", L"[Team]"}));
    CloseW(h);

    // While another program holds the book's lock, the copy waits, fails and leaves the target alone.
    const std::vector<unsigned char> before = ReadAll(target);
    const HANDLE holder = HoldLock(path, 20000);
    ASSERT_NE(holder, nullptr);
    SetLastError(0);
    EXPECT_EQ(copyBook(path.c_str(), target.c_str(), &code), PB_E_LOCK);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_LOCK_VIOLATION));
    TerminateProcess(holder, 0);
    WaitForSingleObject(holder, 10000);
    CloseHandle(holder);
    EXPECT_EQ(ReadAll(target), before);

    // Failures carry the system's reason.
    EXPECT_EQ(copyBook((dir + L"missing.xpb").c_str(), target.c_str(), &code), PB_E_OPEN);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(copyBook(path.c_str(), (dir + L"no folder\\copy.xpb").c_str(), &code), PB_E_OPEN);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_PATH_NOT_FOUND));
    EXPECT_EQ(copyBook(nullptr, target.c_str(), &code), PB_E_ARGUMENT);
    WIN32_FIND_DATAW found;
    const HANDLE find = FindFirstFileW((dir + L"~pb*.tmp").c_str(), &found);
    EXPECT_EQ(find, INVALID_HANDLE_VALUE) << "no temporary file is left";
    if (find != INVALID_HANDLE_VALUE)
        FindClose(find);
}

}  // namespace

// A program that shows a book polls its generation to learn of another program's change: it grows with
// every commit made through another handle, stays the same while books are only read, and is answered
// at once even while another program holds the book's lock (the call takes none).
TEST_F(StoreTest, TheGenerationTellsAnotherHandlesCommitsAndIsAnsweredWhileTheBookIsLocked)
{
    auto generationW = reinterpret_cast<WPbGetGenerationFn>(GetProcAddress(lib.module, kPbCurrentGenerationName));
    auto generationA = reinterpret_cast<PbGetGenerationFn>(GetProcAddress(lib.module, kPbOldGenerationName));
    auto begin = reinterpret_cast<WPbBatchFn>(GetProcAddress(lib.module, kPbCurrentBatchNames[0]));
    auto commit = reinterpret_cast<WPbBatchFn>(GetProcAddress(lib.module, kPbCurrentBatchNames[1]));
    ASSERT_TRUE(generationW && generationA && begin && commit);
    const std::wstring path = CreateW(L"generation.xpb");
    ASSERT_EQ(AddW(L"Anna", L"1"), PB_OK);
    PbeHandleCurrent watcher{};
    std::int32_t code = -1;
    lib.WOpen(&watcher, path.c_str(), 1, &code);
    ASSERT_EQ(code, PB_OK);
    auto generationOf = [&](PbeHandleCurrent& handle) {
        std::uint64_t g = 0;
        std::int32_t c = -1;
        EXPECT_EQ(generationW(&handle, &g, &c), PB_OK);
        EXPECT_EQ(c, PB_OK);
        return g;
    };
    const std::uint64_t first = generationOf(watcher);
    EXPECT_EQ(generationOf(h), first);
    ListW(watcher);
    ListW(h);
    lib.WGet(&watcher, &pw.pbe, L"Anna", L"1", PB_ID_NONE, &code);
    EXPECT_EQ(generationOf(watcher), first) << "reads commit nothing";

    ASSERT_EQ(AddW(L"Bob", L"2"), PB_OK);
    EXPECT_EQ(generationOf(watcher), first + 1);
    ASSERT_EQ(begin(&h, &code), PB_OK);
    ASSERT_EQ(AddW(L"Carl", L"3"), PB_OK);
    ASSERT_EQ(AddW(L"Dora", L"4"), PB_OK);
    EXPECT_EQ(generationOf(watcher), first + 1) << "a batch shows when it is committed";
    ASSERT_EQ(commit(&h, &code), PB_OK);
    EXPECT_EQ(generationOf(watcher), first + 2);

    const HANDLE holder = HoldLock(path, 20000);
    ASSERT_NE(holder, nullptr);
    const DWORD start = GetTickCount();
    EXPECT_EQ(generationOf(watcher), first + 2);
    EXPECT_LT(GetTickCount() - start, 1000u) << "no wait for the lock";
    TerminateProcess(holder, 0);
    WaitForSingleObject(holder, 10000);
    CloseHandle(holder);

    std::uint64_t g = 7;
    EXPECT_EQ(generationW(&watcher, nullptr, &code), PB_E_ARGUMENT);
    CloseW(watcher);
    EXPECT_EQ(generationW(&watcher, &g, &code), PB_E_ARGUMENT);
    EXPECT_EQ(code, PB_E_ARGUMENT);
    EXPECT_EQ(g, 7u) << "left as it was on failure";
    CloseW(h);

    // The old format's call, on an old-format book changed through another handle.
    const std::string oldPath = Narrow(dir + L"generation.pb");
    lib.Create(&ho, oldPath.c_str(), &code);
    ASSERT_EQ(code, PB_OK);
    PbeHandleOld other{};
    lib.Open(&other, oldPath.c_str(), 0, &code);
    ASSERT_EQ(code, PB_OK);
    std::uint64_t before = 0, after = 0;
    ASSERT_EQ(generationA(&ho, &before, &code), PB_OK);
    pa.Set("Eve", "5");
    lib.Add(&other, &pa.pbe, &code);
    ASSERT_EQ(code, PB_OK);
    ASSERT_EQ(generationA(&ho, &after, &code), PB_OK);
    EXPECT_EQ(after, before + 1);
    CloseA(other);
}
