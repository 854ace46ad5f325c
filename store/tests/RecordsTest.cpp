// Records, shared pointers, PBE conversions and search keys: the parts of the binding that need no book.
#include <gtest/gtest.h>
#include <cstring>
#include "PhonebookDB.h"
#include "StoreTestSupport.h"
#include "TextIds.h"
#include "TextResourceLoader.h"

using namespace storetest;

namespace {

// Counts its living objects, so that a test can see when SharedPtr destroys one. Only the default
// constructor counts; copying a Counted itself would upset the balance, whereas copying a pointer
// to it does not. The counter is shared by the tests, so each has to bring it back to 0.
struct Counted
{
    static int alive;
    Counted() { ++alive; }
    ~Counted() { --alive; }
};
int Counted::alive = 0;

std::vector<std::wstring> Keys(const CPString& text)
{
    // Turns the keys into standard strings, which gtest can compare and print as a whole list.
    std::vector<std::wstring> keys;
    for (const CPString& key : SearchKey::SplitSearchText(text))
        keys.push_back(key.GetString());
    return keys;
}

// The key list exactly as the store reads it: block pointers until the block with a null object.
std::vector<std::wstring> WideKeysAsStoreSeesThem(const PhonebookDB& db, size_t* elements)
{
    const SearchKeyList& list = db.GetSearchKeys(true);
    // The cast works only because a list element is nothing more than a pointer to its block; a
    // further member in SharedPtr would break what the store reads.
    auto blocks = reinterpret_cast<PbSearchKeys>(list.data());
    std::vector<std::wstring> keys;
    size_t i = 0;
    // The size check stops the walk if the end marker is missing. The count handed back includes
    // the marker, so two keys give 3; without a marker it would be one more than the list's size,
    // and the caller's comparison would fail.
    for (; i < list.size() && blocks[i]->object; ++i) {
        EXPECT_EQ(blocks[i]->refCount, 1);
        EXPECT_EQ(blocks[i]->ownsObject, 1);
        keys.push_back(static_cast<const SearchKeyCurrent*>(blocks[i]->object)->text);
    }
    *elements = i + 1;
    return keys;
}

}  // namespace

TEST(SharedPtrTest, CopiesShareTheRecordAndTheLastReleaseFreesIt)
{
    {
        SharedPtr<Counted> first = SharedPtr<Counted>::MakeNew();
        ASSERT_TRUE(first);
        EXPECT_EQ(Counted::alive, 1);
        EXPECT_EQ(first.GetCount(), 1);
        {
            SharedPtr<Counted> copy = first;
            // Counts first, copy and the two list elements, which makes 4; the temporaries of the
            // initializer list are gone by the next line.
            std::vector<SharedPtr<Counted>> list{first, copy};
            EXPECT_EQ(first.GetCount(), 4);
            EXPECT_EQ(list[0].Get(), first.Get());
        }
        EXPECT_EQ(first.GetCount(), 1);
        // Moving hands over the block itself: the source is left without one, and the count stays
        // at 1.
        SharedPtr<Counted> moved = std::move(first);
        EXPECT_FALSE(first.HasBlock());
        EXPECT_EQ(moved.GetCount(), 1);
        EXPECT_EQ(Counted::alive, 1);
        moved = SharedPtr<Counted>::MakeNew();
        EXPECT_EQ(Counted::alive, 1);  // the first object went when its last pointer was reassigned
    }
    // Checked outside the braces, after every pointer of the test has been destroyed.
    EXPECT_EQ(Counted::alive, 0);
}

TEST(SharedPtrTest, ABlockMayHoldNoObject)
{
    // Having a block and having an object are separate states: this pointer has a block but still
    // tests as false. The search key list ends with such a block.
    SharedPtr<Counted> marker = SharedPtr<Counted>::MakeNullBlock();
    EXPECT_TRUE(marker.HasBlock());
    EXPECT_FALSE(marker);
    EXPECT_EQ(marker.GetBlock()->object, nullptr);
    EXPECT_EQ(marker.GetBlock()->count, 1);
}

TEST(SearchKeyTest, TypedTextBecomesLowerCasePrefixPatterns)
{
    // Spaces and typed '*' both separate keys, runs of them count once, and every key is
    // lower-cased and given its own '*' at the end. A tab is cut off at either end of the text but
    // does not separate: "\tann\tmiller\t" gives the single key "ann\tmiller*". Blank text gives
    // no keys at all.
    struct Case
    {
        const wchar_t* text;
        std::vector<std::wstring> keys;
    } cases[] = {
        {L"", {}},
        {L"    ", {}},
        {L"Miller", {L"miller*"}},
        {L"  Ann    Miller  ", {L"ann*", L"miller*"}},
        {L"*ann", {L"ann*"}},
        {L"ann*miller", {L"ann*", L"miller*"}},
        {L"ann**miller", {L"ann*", L"miller*"}},
        {L"\tann\tmiller\t", {L"ann\tmiller*"}},
        {L"x", {L"x*"}},
        {L"a b", {L"a*", L"b*"}},
        {L"ÄRGER", {L"ärger*"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Keys(c.text), c.keys) << "text: [" << testing::PrintToString(std::wstring(c.text)) << "]";
}

TEST(SearchKeyTest, TheStoreReceivesBlockPointersEndedByAnEmptyBlock)
{
    PhonebookDB db;
    db.SetSearchText(L"Hello  World");
    size_t elements = 0;
    EXPECT_EQ(WideKeysAsStoreSeesThem(db, &elements), (std::vector<std::wstring>{L"hello*", L"world*"}));
    // Equal sizes mean that the end marker is the last element and nothing follows it.
    EXPECT_EQ(elements, db.GetSearchKeys(true).size());

    db.SetSearchText(L"");
    EXPECT_TRUE(WideKeysAsStoreSeesThem(db, &elements).empty());
    EXPECT_EQ(db.GetSearchKeys(true).size(), 1u);  // the end marker alone selects everything

    // A long key is cut to 31 characters and loses its '*'.
    db.SetSearchText(std::wstring(40, L'a').c_str());
    EXPECT_EQ(WideKeysAsStoreSeesThem(db, &elements), std::vector<std::wstring>{std::wstring(31, L'a')});
}

TEST(SearchKeyTest, OldFormatKeysAreAnsiBytesAndLeaveTheCurrentListAlone)
{
    PhonebookDB db;
    db.SetSearchText(L"current");
    db.SetCurrentFormat(false);
    // SetSearchText fills only the list of the format in use, so "current" stays in the other one.
    // The two words and the end marker make three elements. The expected byte 0xFC for the umlaut
    // holds for an ANSI code page such as 1252.
    db.SetSearchText((std::wstring(L"M\u00FCller ") + std::wstring(40, L'b')).c_str());

    const SearchKeyList& old = db.GetSearchKeys(false);
    auto blocks = reinterpret_cast<PbSearchKeys>(old.data());
    ASSERT_EQ(old.size(), 3u);
    EXPECT_STREQ(static_cast<const SearchKeyOld*>(blocks[0]->object)->text, "m\xFCller*");
    EXPECT_EQ(std::string(static_cast<const SearchKeyOld*>(blocks[1]->object)->text), std::string(31, 'b'));
    EXPECT_EQ(blocks[2]->object, nullptr);

    size_t elements = 0;
    EXPECT_EQ(WideKeysAsStoreSeesThem(db, &elements), std::vector<std::wstring>{L"current*"});
}

// ---- Records and PBEs --------------------------------------------------------------------------------

class RecordConversionTest : public testing::TestWithParam<bool>
{
protected:
    // A binding whose format in use is the parameter's (true: current format).
    PhonebookDB db;
    void SetUp() override { db.SetCurrentFormat(GetParam()); }

    // Converts a record into a buffer of the format under test and back again. Using at(0) makes
    // the test fail with an exception if AppendEntry added nothing, where an index would read past
    // the end.
    SharedPtr<PhonebookEntry> RoundTrip(const PhonebookEntry& record)
    {
        std::unique_ptr<PbeBuffer> pbe = db.CreatePbe();
        EXPECT_EQ(pbe->IsCurrentFormat(), GetParam());
        db.EntryToPbe(*pbe, record);
        RecordList list;
        db.AppendEntry(list, *pbe);
        return list.at(0);
    }
};

TEST_P(RecordConversionTest, EntryTextsPassThroughCutToTheirFields)
{
    // 31 characters are the longest name that comes back whole.
    const std::wstring name31(31, L'n');
    SharedPtr<PhonebookEntry> record =
        MakeRecord(name31.c_str(), L"+49 30 1234", L"Acme", L"555-1", L"a@b.example", 42);
    record->id = 0x1234;
    SharedPtr<PhonebookEntry> back = RoundTrip(*record);
    EXPECT_EQ(back->id, 0x1234);
    EXPECT_EQ(std::wstring(back->name), name31);
    EXPECT_STREQ(back->faxNumber, L"+49 30 1234");
    EXPECT_STREQ(back->organization, L"Acme");
    EXPECT_STREQ(back->phoneNumber, L"555-1");
    EXPECT_STREQ(back->emailAddress, L"a@b.example");
    EXPECT_EQ(back->mailbox, 42);
    EXPECT_EQ(back->typeCode, PhonebookEntry::kEntryType);

    // 32 characters in the record itself lose the last one; longer texts are cut at every field.
    PhonebookEntry raw{};
    for (int i = 0; i < 31; ++i)
        raw.name[i] = L'a' + (i % 26);
    raw.name[31] = 0;
    // Stops one short of the end, so the zero from the initialization stays as the terminator.
    // These fields hold more than the buffer takes, and 46 characters come back.
    std::fill(std::begin(raw.faxNumber), std::end(raw.faxNumber) - 1, L'9');
    std::fill(std::begin(raw.phoneNumber), std::end(raw.phoneNumber) - 1, L'7');
    raw.typeCode = PhonebookEntry::kEntryType;
    back = RoundTrip(raw);
    EXPECT_EQ(std::wstring(back->name).size(), 31u);
    EXPECT_EQ(std::wstring(back->faxNumber), std::wstring(46, L'9'));
    EXPECT_EQ(std::wstring(back->phoneNumber), std::wstring(46, L'7'));

    PhonebookEntry longName{};
    // SetName cuts by itself, before any buffer is involved.
    longName.SetName(std::wstring(40, L'x').c_str());
    EXPECT_EQ(std::wstring(longName.name), std::wstring(31, L'x'));
}

TEST_P(RecordConversionTest, NegativeIdentifiersAreSignExtended)
{
    SharedPtr<PhonebookEntry> record = MakeRecord(L"A", L"1");
    // The buffer keeps 16 bits, and they are read back as a signed number: 0xFFF0 is 65520, and
    // 65520 - 65536 = -16. Code that needs the store's identifier has to cast the value back to
    // WORD.
    record->id = 0xFFF0;
    EXPECT_EQ(RoundTrip(*record)->id, -16);
}

TEST_P(RecordConversionTest, MailboxIsStoredAsThreeDigitsAndReadAsANumber)
{
    // Short numbers are padded with zeros to three digits, so 7 becomes "007" and 45 becomes
    // "045". Mailbox 0 is stored as an empty field, not as "000". Of a longer number the first
    // three digits are kept: 1234 becomes "123" and therefore reads back as 123.
    struct Case
    {
        int mailbox;
        const char* stored;  // what the PBE's field 2 holds
    } cases[] = {{7, "007"}, {0, ""}, {1234, "123"}, {999, "999"}, {45, "045"}};
    for (const Case& c : cases) {
        std::unique_ptr<PbeBuffer> pbe = db.CreatePbe();
        db.EntryToPbe(*pbe, *MakeRecord(L"A", L"1", L"", L"", L"", c.mailbox));
        EXPECT_EQ(pbe->GetExtra(PbeBuffer::Mailbox), CPString(c.stored)) << c.mailbox;
        RecordList list;
        db.AppendEntry(list, *pbe);
        const int expected = c.mailbox == 1234 ? 123 : c.mailbox;
        EXPECT_EQ(list[0]->mailbox, expected) << c.mailbox;
    }

    // Reading skips leading spaces and stops at the first character that is no digit, so "12x"
    // gives 12; a field without leading digits gives 0.
    struct Read
    {
        const wchar_t* field;
        int mailbox;
    } reads[] = {{L"007", 7}, {L"", 0}, {L"abc", 0}, {L"  7", 7}, {L"12x", 12}};
    for (const Read& r : reads) {
        std::unique_ptr<PbeBuffer> pbe = db.CreatePbe();
        pbe->SetName(L"A");
        // Written straight into the field, because EntryToPbe would only produce its own padded
        // form.
        pbe->SetExtra(PbeBuffer::Mailbox, r.field);
        RecordList list;
        db.AppendEntry(list, *pbe);
        EXPECT_EQ(list[0]->mailbox, r.mailbox) << testing::PrintToString(std::wstring(r.field));
    }
}

TEST_P(RecordConversionTest, GroupsAreBracketedAndCutAtTheNameField)
{
    // The bracketed name has to fit into 31 characters. With 29 letters, 29 + 2 = 31 fits exactly;
    // with 30 the closing bracket is lost; with 31 the last letter goes as well.
    struct Case
    {
        std::wstring name;
        std::wstring record;
    } cases[] = {
        {std::wstring(29, L'g'), L"[" + std::wstring(29, L'g') + L"]"},
        {std::wstring(30, L'g'), L"[" + std::wstring(30, L'g')},
        {std::wstring(31, L'g'), L"[" + std::wstring(30, L'g')},
        {L"Team", L"[Team]"},
    };
    for (const Case& c : cases) {
        std::unique_ptr<PbeBuffer> pbe = db.CreatePbe();
        pbe->SetKind(PbeBuffer::kKindGroup);
        pbe->SetName(c.name.c_str());
        // Fax number and organization are filled so that the checks below can show that a group's
        // record leaves them out.
        pbe->SetFaxNumber(L"ignored");
        pbe->SetExtra(PbeBuffer::Organization, L"ignored");
        RecordList list;
        db.AppendEntry(list, *pbe);
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(std::wstring(list[0]->name), c.record);
        EXPECT_STREQ(list[0]->faxNumber, L"");
        EXPECT_STREQ(list[0]->organization, L"");
        EXPECT_EQ(list[0]->mailbox, 0);
        // Holds for the cut names too, so a group is recognized without its closing bracket.
        EXPECT_TRUE(list[0]->IsGroup());

        // Back to a PBE: kind group (the brackets stay: the binding removes them where it writes names).
        std::unique_ptr<PbeBuffer> back = db.CreatePbe();
        db.EntryToPbe(*back, *list[0]);
        EXPECT_EQ(back->GetKind(), PbeBuffer::kKindGroup);
    }
}

INSTANTIATE_TEST_SUITE_P(BothFormats, RecordConversionTest, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Current" : "Old"; });

TEST(RecordConversionOldFormatTest, TextsGoThroughTheAnsiCodePage)
{
    PhonebookDB db;
    db.SetCurrentFormat(false);
    std::unique_ptr<PbeBuffer> pbe = db.CreatePbe();
    db.EntryToPbe(*pbe, *MakeRecord(L"M\u00FCller", L"123", L"Caf\u00E9", L"", L"", 7));
    // The narrow accessors show the stored bytes themselves. The expected 0xFC and 0xE9 again
    // depend on a code page such as 1252.
    EXPECT_STREQ(pbe->NarrowName(), "M\xFCller");
    EXPECT_STREQ(pbe->NarrowExtra(PbeBuffer::Organization), "Caf\xE9");
    EXPECT_STREQ(pbe->NarrowExtra(PbeBuffer::Mailbox), "007");
    RecordList list;
    db.AppendEntry(list, *pbe);
    EXPECT_STREQ(list[0]->name, L"M\u00FCller");
}

TEST(PbeBufferTest, ClearResetsEveryFieldAndKeepsTheBuffers)
{
    for (bool current : {true, false}) {
        // Asking for 0 extra fields still gives kMinFieldCount of them.
        PbeBuffer pbe(current, 0);
        ASSERT_TRUE(pbe.IsValid());
        EXPECT_EQ(pbe.GetFieldCount(), PbeBuffer::kMinFieldCount);
        // Everything is set to something other than its cleared value, so a field that Clear
        // forgot would show up below.
        pbe.SetId(9);
        pbe.SetKind(PbeBuffer::kKindGroup);
        pbe.SetName(L"n");
        pbe.SetFaxNumber(L"f");
        for (int field = 0; field < 5; ++field)
            pbe.SetExtra(field, L"x");
        pbe.Clear();
        EXPECT_EQ(pbe.GetId(), 0);
        EXPECT_EQ(pbe.GetKind(), PbeBuffer::kKindEntry);
        EXPECT_EQ(pbe.GetMemberCount(), 0);
        EXPECT_TRUE(pbe.GetName().IsEmpty());
        EXPECT_TRUE(pbe.GetFaxNumber().IsEmpty());
        for (int field = 0; field < 5; ++field)
            EXPECT_TRUE(pbe.GetExtra(field).IsEmpty());
        EXPECT_TRUE(pbe.GetExtra(7).IsEmpty());  // a field the record does not have reads as empty
    }
}

// ---- Without a book ----------------------------------------------------------------------------------

class NoBookTest : public StoreTest
{};

TEST_F(NoBookTest, AFreshBindingHasNoBookOpen)
{
    PhonebookDB db;
    EXPECT_FALSE(db.IsOpen());
    EXPECT_TRUE(db.IsReadOnly());
    EXPECT_TRUE(db.IsCurrentFormat());
    // Both handles mark "no file" with -1, as a pointer in the current format and as a plain
    // integer in the old one.
    EXPECT_EQ(db.GetCurrentHandle().file, reinterpret_cast<void*>(-1));
    EXPECT_EQ(db.GetOldHandle().file, -1);
    EXPECT_EQ(db.GetCurrentHandle().signature, 0);
    // The stale record shows that Enumerate empties the caller's list even when there is no book
    // to read.
    RecordList list{MakeRecord(L"stale", L"1")};
    db.Enumerate(list, true);
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(db.GetWorkEntry(), nullptr);
}

TEST_F(NoBookTest, CheckFullIsTrueAtExactlyOneThousand)
{
    PhonebookDB db;
    EXPECT_FALSE(db.CheckFull(999, true));
    EXPECT_FALSE(db.CheckFull(1001, true));
    // Gives the answer without showing anything; the single message counted at the end belongs to
    // the call with true.
    EXPECT_TRUE(db.CheckFull(1000, false));
    ExpectStoreMessage(Text(TextId::BookFullTitle), Format(TextId::BookFullMessage, 1000));
    EXPECT_TRUE(db.CheckFull(1000, true));
    EXPECT_EQ(modal.Seen().size(), 1u);
}

TEST_F(NoBookTest, StoreMessagesAreMirroredForARightToLeftLanguage)
{
    // The text language is shared by the whole process, so it has to be set back to en-US before
    // the test ends, or later tests would compare against Hebrew texts.
    ASSERT_TRUE(TextResourceLoader::Initialize(pbtest::TextLibraryPath(L"he-IL").c_str(), false));
    // Only saved here and checked after the language has been restored, so a failure cannot leave
    // the test early with Hebrew still loaded.
    const bool rightToLeft = TextResourceLoader::IsRightToLeftLanguage();
    {
        PhonebookDB db;  // takes the language's direction when it is made
        modal.Expect([](const pbtest::ModalWindow& w) {
            EXPECT_EQ(w.templateId, 32803);
            EXPECT_TRUE(w.rightToLeft);
            pbtest::ClickButton(w.window, 1257);
        });
        db.CheckFull(1000, true);
    }
    TextResourceLoader::Initialize(pbtest::TextLibraryPath(L"en-US").c_str(), false);
    EXPECT_TRUE(rightToLeft);
    EXPECT_FALSE(TextResourceLoader::IsRightToLeftLanguage());
}
