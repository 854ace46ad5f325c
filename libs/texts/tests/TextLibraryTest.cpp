/*
 * Checks the text libraries built for each language: that they hold the texts, and that the texts
 * keep the rules their users rely on, such as distinct access keys and fax numbers that read in
 * the right order. Several tests go through the language folders found on disk, so a newly
 * installed language is covered without a change here. The texts come through the static
 * TextResourceLoader, whose state is shared by the whole process, so each test initializes it and
 * the fixture's TearDown unloads it. A second fixture copies libraries into a temporary tree, to
 * show which one is taken when the wanted language is missing.
 */
#include <gtest/gtest.h>

#include <windows.h>
#include <usp10.h>

#include <vector>

#include "../../util/tests/CPStringPrint.h"
#include "ResourceLoader.h"
#include "TextIds.h"
#include "TextResourceLoader.h"

namespace {

// Keeps the trailing backslash, so callers append a relative path directly: for "C:\App\t.exe" the
// last backslash is at 6 and Left(7) gives "C:\App\".
CPString ProgramFolder()
{
    wchar_t buffer[MAX_PATH + 1];
    DWORD n = GetModuleFileNameW(nullptr, buffer, MAX_PATH + 1);
    CPString path(buffer, static_cast<int>(n));
    return path.Left(path.ReverseFind(L'\\') + 1);
}

CPString LanguageData()
{
    return ProgramFolder() + L"Pellam\\Language Data\\V5.0";
}

CPString LibraryOf(const CPString& root, const wchar_t* language)
{
    return root + L"\\" + language + L"\\p2txtL8.dll";
}

// Gives the folder names, not paths, and does not look for a library inside them. The result is
// empty when the language folder cannot be searched.
std::vector<CPString> InstalledLanguages()
{
    std::vector<CPString> languages;
    WIN32_FIND_DATAW data;
    HANDLE search = FindFirstFileW((LanguageData() + L"\\*").GetString(), &data);
    if (search == INVALID_HANDLE_VALUE)
        return languages;
    do {
        // Skips "." and "..", which the search reports as folders too.
        if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && data.cFileName[0] != L'.')
            languages.push_back(CPString(data.cFileName));
    } while (FindNextFileW(search, &data));
    FindClose(search);
    return languages;
}

class TextLibraryTest : public testing::Test
{
protected:
    // Runs after a failed ASSERT as well, so a library loaded by one test is not still there for
    // the next.
    void TearDown() override { TextResourceLoader::Uninitialize(); }
};

TEST_F(TextLibraryTest, EveryLanguageHasEveryText)
{
    std::vector<CPString> languages = InstalledLanguages();
    // Without this check a missing language folder would give an empty list, the loop would run
    // zero times and the test would pass.
    ASSERT_GE(languages.size(), 3u) << "en-US, de-DE and he-IL are built";
    for (const CPString& language : languages) {
        CPString path = LibraryOf(LanguageData(), language);
        ASSERT_TRUE(TextResourceLoader::Initialize(path.GetString(), false)) << path.GetAsMultiByte().data();
        // A second way to the same texts: an object with a library of its own. Given the same
        // path, it must agree with the static loader on each id.
        ResourceLoader loader;
        ASSERT_TRUE(loader.LoadDll(path.GetString()));
        for (UINT id : TextId::All) {
            CPString text = TextResourceLoader::LoadStringW(id);
            EXPECT_FALSE(text.IsBlank()) << language.GetAsMultiByte().data() << " text " << id;
            EXPECT_EQ(loader.LoadStringW(id), text) << language.GetAsMultiByte().data() << " text " << id;
        }
        // The window class name is also a registry key name: the same in every language.
        EXPECT_EQ(TextResourceLoader::LoadStringW(TextId::MainWindowClassName), L"PhoneBookEditor");
        // A number that no text has gives the empty text.
        EXPECT_TRUE(TextResourceLoader::LoadStringW(65000).IsEmpty());
        EXPECT_TRUE(TextResourceLoader::LoadStringW(TextId::LibraryReadingOrder + 2).IsEmpty());
    }
}

TEST_F(TextLibraryTest, EachLibraryTellsItsReadingOrder)
{
    struct Case
    {
        const wchar_t* language;
        bool rightToLeft;
    };
    const Case cases[] = {{L"en-US", false}, {L"de-DE", false}, {L"he-IL", true}};
    for (const Case& c : cases) {
        ASSERT_TRUE(TextResourceLoader::Initialize(LibraryOf(LanguageData(), c.language).GetString(), false));
        EXPECT_EQ(TextResourceLoader::IsRightToLeftLanguage(), c.rightToLeft)
            << CPString(c.language).GetAsMultiByte().data();
    }
    // he-IL is the last case, so the reading order was right-to-left just before this call. The
    // checks below thus show that unloading resets it; with a left-to-right language last they
    // would prove nothing.
    TextResourceLoader::Uninitialize();
    EXPECT_FALSE(TextResourceLoader::IsRightToLeftLanguage());
    EXPECT_TRUE(TextResourceLoader::LoadStringW(TextId::Ok).IsEmpty());
}

TEST_F(TextLibraryTest, FaxCharactersReadTheSameAsListAndAsSetDefinition)
{
    ASSERT_TRUE(TextResourceLoader::Initialize(LibraryOf(LanguageData(), L"en-US").GetString(), false));
    CPString fax = TextResourceLoader::LoadStringW(TextId::FaxCharacters);
    for (wchar_t digit = L'0'; digit <= L'9'; ++digit)
        EXPECT_NE(fax.Find(digit), -1) << static_cast<char>(digit);
    // In a set definition a hyphen between two characters means a range: "+-/" would also admit
    // the comma and the full stop, which the same text read as a list does not contain. At the end
    // it stands for itself in both readings.
    int hyphen = fax.Find(L'-');
    EXPECT_TRUE(hyphen == -1 || hyphen == fax.GetLength() - 1) << "a hyphen elsewhere would make a range";
    // A backslash could be taken as an escape in a set definition but as a plain character in a
    // list.
    EXPECT_EQ(fax.Find(L'\\'), -1);
    EXPECT_EQ(TextResourceLoader::LoadStringW(TextId::MailboxCharacters), L"0123456789");
}

// The access key of a menu item or label: the character after a single '&' ("&&" is a literal '&'),
// upper-cased; 0 when there is none.
wchar_t AccessKey(const CPString& text)
{
    // Stops one short of the end, because an '&' in last place has no character after it and so
    // gives no key.
    for (int i = 0; i + 1 < text.GetLength(); ++i) {
        if (text.GetAt(i) != L'&')
            continue;
        // CharUpperW converts a single character when the pointer's high part is zero and the low
        // word holds the character, and returns it the same way; hence the casts in both
        // directions.
        if (text.GetAt(i + 1) != L'&')
            return static_cast<wchar_t>(reinterpret_cast<ULONG_PTR>(
                CharUpperW(reinterpret_cast<LPWSTR>(static_cast<ULONG_PTR>(text.GetAt(i + 1))))));
        // Steps over the second '&' of a pair, which would otherwise be taken as the start of a
        // key. In "Save && E&xit" the pair at 5 and 6 is passed, and the '&' at 9 gives 'X'.
        ++i;
    }
    return 0;
}

TEST_F(TextLibraryTest, TextsShownTogetherHaveDistinctAccessKeys)
{
    // Each group is one menu or one dialog's labelled controls: two equal keys there leave one of them
    // out of reach from the keyboard.
    const std::vector<std::vector<UINT>> groups = {
        {TextId::MenuNewBook, TextId::MenuOpenBook, TextId::MenuSaveCopy, TextId::MenuImport, TextId::MenuExport,
         TextId::MenuAbout},
        {TextId::LabelName, TextId::LabelFaxNumber, TextId::LabelOrganisation, TextId::LabelPhoneNumber,
         TextId::LabelEmailAddress, TextId::LabelMailbox},
        {TextId::LabelRecordDelimiter, TextId::LabelFieldDelimiter, TextId::LabelFieldList, TextId::Utf8},
        {TextId::Yes, TextId::No},
    };
    for (const CPString& language : InstalledLanguages()) {
        ASSERT_TRUE(TextResourceLoader::Initialize(LibraryOf(LanguageData(), language).GetString(), false));
        for (const std::vector<UINT>& group : groups) {
            // The keys met so far in this group. Each new key is compared with the earlier ones,
            // so each pair is checked once; the same key in two different groups is allowed.
            std::vector<std::pair<wchar_t, UINT>> keys;
            for (UINT id : group) {
                wchar_t key = AccessKey(TextResourceLoader::LoadStringW(id));
                // Texts without a key are left out, or two of them would count as sharing the key
                // 0.
                if (!key)
                    continue;
                for (const auto& [otherKey, otherId] : keys)
                    EXPECT_NE(key, otherKey) << language.GetAsMultiByte().data() << ": texts " << otherId << " and "
                                             << id << " share an access key";
                keys.emplace_back(key, id);
            }
        }
    }
}

// The bidirectional embedding level of each character of text laid out in a paragraph of the given base
// direction, as the system resolves it for display.
std::vector<int> BidiLevels(const CPString& text, bool rightToLeft)
{
    // The -1 stays when the system call fails. As -1 % 2 is -1 in C++, the caller's test for an
    // even level then fails instead of passing by chance.
    std::vector<int> levels(static_cast<size_t>(text.GetLength()), -1);
    // A text of n characters has at most n items. The extra place is for the closing item that
    // ScriptItemize adds, whose position is the end of the text.
    std::vector<SCRIPT_ITEM> items(static_cast<size_t>(text.GetLength()) + 1);
    SCRIPT_CONTROL control = {};
    SCRIPT_STATE state = {};
    // Odd levels run right to left and even ones left to right, so 1 makes the paragraph
    // right-to-left.
    state.uBidiLevel = rightToLeft ? 1 : 0;
    int count = 0;
    if (FAILED(ScriptItemize(text.GetString(), text.GetLength(), static_cast<int>(items.size()), &control, &state,
                             items.data(), &count)))
        return levels;
    // Each item reaches up to the start of the next. For the last one, items[i + 1] is the closing
    // item, which count does not include.
    for (int i = 0; i < count; ++i)
        for (int c = items[i].iCharPos; c < items[i + 1].iCharPos; ++c)
            levels[static_cast<size_t>(c)] = items[i].a.s.uBidiLevel;
    return levels;
}

TEST_F(TextLibraryTest, AFaxNumberInARightToLeftMessageReadsInItsOwnOrder)
{
    // In a right-to-left sentence the blank-separated groups of "+1 555 0100" would be laid out right to
    // left ("0100 555 1+") unless the text keeps the number in one left-to-right run.
    const CPString fax(L"+1 555 0100");
    for (const CPString& language : InstalledLanguages()) {
        ASSERT_TRUE(TextResourceLoader::Initialize(LibraryOf(LanguageData(), language).GetString(), false));
        bool rightToLeft = TextResourceLoader::IsRightToLeftLanguage();
        for (UINT id : {TextId::DuplicateEntryMessage, TextId::RemoveEntryConfirm}) {
            CPString text;
            text.Format(TextResourceLoader::LoadStringW(id).GetString(), L"Ann Lee", fax.GetString());
            int at = text.Find(fax.GetString());
            // Must stop the test here: the position is used as an index into the levels below.
            ASSERT_GE(at, 0) << language.GetAsMultiByte().data() << " text " << id;
            std::vector<int> levels = BidiLevels(text, rightToLeft);
            // The number reads correctly when its 11 characters, blanks included, share one even
            // level. In a right-to-left paragraph with nothing to hold the number together, the
            // digits would get level 2 but the blanks between them level 1, and the groups would
            // change places.
            int first = levels[static_cast<size_t>(at)];
            EXPECT_EQ(first % 2, 0) << language.GetAsMultiByte().data() << " text " << id;
            for (int c = at; c < at + fax.GetLength(); ++c)
                EXPECT_EQ(levels[static_cast<size_t>(c)], first)
                    << language.GetAsMultiByte().data() << " text " << id << ", character " << c - at;
        }
    }
}

TEST_F(TextLibraryTest, FormatTextsTakeTheirArguments)
{
    ASSERT_TRUE(TextResourceLoader::Initialize(LibraryOf(LanguageData(), L"en-US").GetString(), false));
    CPString text;
    text.Format(TextResourceLoader::LoadStringW(TextId::DuplicateEntryMessage), L"Ann Lee", L"+1 555 0100");
    EXPECT_NE(text.Find(L"Ann Lee"), -1);
    // The name was found at 0 or later, so a greater position also proves that the number is
    // present.
    EXPECT_GT(text.Find(L"+1 555 0100"), text.Find(L"Ann Lee"));
    text.Format(TextResourceLoader::LoadStringW(TextId::ImportSummaryBookFull), 3, 1000, 0);
    EXPECT_LT(text.Find(L"3 "), text.Find(L"1000"));
    // The texts of a feature's own file are in the library too.
    text.Format(TextResourceLoader::LoadStringW(TextId::ImportSummaryTotals), 1000, 200);
    EXPECT_LT(text.Find(L"1000"), text.Find(L"200"));
}

// A language tree made for the test, so that the choice among installed languages is known.
class FallbackTest : public TextLibraryTest
{
protected:
    void SetUp() override
    {
        wchar_t temp[MAX_PATH + 1];
        GetTempPathW(MAX_PATH + 1, temp);
        root = CPString(temp) + L"pb_text_fallback";
        // Clears what a run that ended before its TearDown may have left behind.
        RemoveTree();
        CreateDirectoryW(root.GetString(), nullptr);
        Install(L"en-US", L"en-US");
        // A second German folder with the same texts as de-DE, so a request for another German
        // region has two candidates, and either one is recognised as "de".
        Install(L"de-AT", L"de-DE");
        Install(L"de-DE", L"de-DE");
        Install(L"he-IL", L"he-IL");
        CreateDirectoryW((root + L"\\fr-FR").GetString(), nullptr);  // a folder without a library
    }
    void TearDown() override
    {
        // Unloads first: Windows does not delete the file of a DLL that is still loaded, and the
        // folders around it would then stay too.
        TextLibraryTest::TearDown();
        RemoveTree();
    }
    void Install(const wchar_t* folder, const wchar_t* from)
    {
        CreateDirectoryW((root + L"\\" + folder).GetString(), nullptr);
        // A failure here leaves just this helper, and SetUp goes on; the test is marked as failed
        // and its body is not run.
        ASSERT_TRUE(CopyFileW(LibraryOf(LanguageData(), from).GetString(), LibraryOf(root, folder).GetString(), FALSE));
    }
    void RemoveTree()
    {
        // Has to name each folder that SetUp creates. RemoveDirectoryW removes empty folders only,
        // so a forgotten one would keep the root in place. Calls for files or folders that do not
        // exist simply fail, and that is ignored.
        const wchar_t* folders[] = {L"en-US", L"de-AT", L"de-DE", L"he-IL", L"fr-FR"};
        for (const wchar_t* f : folders) {
            DeleteFileW(LibraryOf(root, f).GetString());
            RemoveDirectoryW((root + L"\\" + f).GetString());
        }
        RemoveDirectoryW(root.GetString());
    }
    // The language of the loaded library, told by its texts.
    static CPString LoadedLanguage()
    {
        CPString cancel = TextResourceLoader::LoadStringW(TextId::Cancel);
        if (cancel == L"Cancel")
            return L"en";
        if (cancel == L"Abbrechen")
            return L"de";
        // Hebrew is told by its reading order. With no library loaded this is false and the text
        // is empty, which gives "none" below.
        if (TextResourceLoader::IsRightToLeftLanguage())
            return L"he";
        return cancel.IsEmpty() ? L"none" : L"other";
    }

    CPString root;
};

TEST_F(FallbackTest, MissingLanguageFallsBackToAnInstalledOne)
{
    struct Case
    {
        const wchar_t* language;
        const wchar_t* loaded;
    };
    const Case cases[] = {
        {L"de-DE", L"de"},                                        // present
        {L"de-CH", L"de"},                                        // same language, other region
        {L"de", L"de"},                                           // bare language
        {L"he", L"he"},    {L"en-GB", L"en"}, {L"fr-FR", L"en"},  // folder without a library: en-US
        {L"ja-JP", L"en"},                                        // no folder at all
    };
    for (const Case& c : cases) {
        // The path names the wanted library, whether or not it exists; finding a substitute is
        // left to the loader. For de-CH there is no such folder, and de-AT or de-DE both satisfy
        // the expected "de".
        CPString path = LibraryOf(root, c.language);
        EXPECT_TRUE(TextResourceLoader::Initialize(path.GetString(), false)) << path.GetAsMultiByte().data();
        EXPECT_EQ(LoadedLanguage(), c.loaded) << CPString(c.language).GetAsMultiByte().data();
        // The separate loader must fall back in the same way when given the same path.
        ResourceLoader loader;
        EXPECT_TRUE(loader.LoadDll(path.GetString()));
        EXPECT_EQ(loader.LoadStringW(TextId::Cancel), TextResourceLoader::LoadStringW(TextId::Cancel));
    }
}

TEST_F(FallbackTest, WithoutEnglishAnyInstalledLanguageIsTaken)
{
    DeleteFileW(LibraryOf(root, L"en-US").GetString());
    EXPECT_TRUE(TextResourceLoader::Initialize(LibraryOf(root, L"ja-JP").GetString(), false));
    // German and Hebrew remain, and neither is related to Japanese. Which of them is taken is left
    // open; the test asks just that the user gets some texts.
    EXPECT_NE(LoadedLanguage(), L"none");
}

TEST_F(FallbackTest, NoLibraryAtAllGivesEmptyTexts)
{
    // fr-FR is not listed because its folder never had a library.
    const wchar_t* folders[] = {L"en-US", L"de-AT", L"de-DE", L"he-IL"};
    for (const wchar_t* f : folders)
        DeleteFileW(LibraryOf(root, f).GetString());
    EXPECT_FALSE(TextResourceLoader::Initialize(LibraryOf(root, L"en-US").GetString(), false));
    EXPECT_EQ(LoadedLanguage(), L"none");
    EXPECT_FALSE(TextResourceLoader::IsRightToLeftLanguage());
}

TEST_F(TextLibraryTest, PrinterLibraryIsTheUsersLanguage)
{
    // No printer: the rule is the same, the user's interface language beside the program.
    CPString path = TextResourceLoader::GenerateTextDllFilePath(nullptr);
    // Compared without regard to case, as Windows file names are.
    EXPECT_EQ(path.CompareNoCase(LibraryOf(LanguageData(), TextResourceLoader::GetCurrentUserUILanguage())), 0)
        << path.GetAsMultiByte().data();
    // The cast picks the overload that takes a printer handle; a bare nullptr would fit the path
    // overload as well.
    EXPECT_TRUE(TextResourceLoader::Initialize(static_cast<HANDLE>(nullptr), false));
    // Holds where the user's interface language is English, or one with no installed library, so
    // that en-US is taken instead.
    EXPECT_EQ(TextResourceLoader::LoadStringW(TextId::Cancel), L"Cancel");
}

}  // namespace
