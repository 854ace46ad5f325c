/*
 * Tests how a help topic becomes a target, how the target is opened, and which help pages serve as
 * the default. The opening tests replace the shell call with a recorder and fix the answer about
 * the Internet, so no browser starts and the network does not matter; message boxes are answered
 * through the modal responder. The tests of the shipped pages switch text libraries and work on
 * real folders. Help path, text library and shell function are state of the whole process, which
 * the fixtures put back or clear after each test.
 */
#include <windows.h>
#include <gtest/gtest.h>

#include <shellapi.h>
#include <shlwapi.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Help.h"
#include "ModalResponder.h"
#include "NetworkInterfaces.h"
#include "ProcessState.h"
#include "StartupOptions.h"
#include "TextIds.h"
#include "TextResourceLoader.h"

namespace {

TEST(FormatHelpTarget, PutsTheTopicInPlaceOfTheFirstPercentSAndKeepsEverythingElse)
{
    struct Case
    {
        const wchar_t* helpPath;
        const wchar_t* expected;
    };
    // Only the first "%s" is replaced and no other percent sign has a meaning. In "%%s" the first
    // percent sign therefore stays and the "%s" after it is replaced, giving "%db_book_entry",
    // where printf would print "%s".
    const Case cases[] = {
        {LR"(C:\Help\%s.htm)", LR"(C:\Help\db_book_entry.htm)"},
        {L"http://help.example/?topic=%s", L"http://help.example/?topic=db_book_entry"},
        {L"https://help.example/%s?a=%s", L"https://help.example/db_book_entry?a=%s"},
        {L"%n%s%d%x%%", L"%ndb_book_entry%d%x%%"},  // as a printf format this would crash
        {L"%S %ls %s", L"%S %ls db_book_entry"},
        {L"%%s", L"%db_book_entry"},
        {L"C:\\Help\\index.htm", L"C:\\Help\\index.htm"},  // no place for the topic
        {L"100%", L"100%"},
        {L"%20%s", L"%20db_book_entry"},
        {L"", L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "help path #" << (&c - cases));
        EXPECT_EQ(std::wstring(FormatHelpTarget(c.helpPath, L"db_book_entry").GetString()), c.expected);
    }
}

// One recorded call. The strings are copied because the caller's buffers may be gone when the test
// looks at them; of parameters and directory only their presence is noted.
struct ShellCall
{
    HWND window;
    std::wstring verb, file;
    bool parameters, directory;
    int show;
};
std::vector<ShellCall> g_shellCalls;
// What the recorded shell answers: above 32 the page was shown, else the shell's error.
INT_PTR g_shellAnswer = 42;

HINSTANCE WINAPI RecordShellExecute(HWND window, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters, LPCWSTR directory,
                                    INT show)
{
    g_shellCalls.push_back(
        {window, verb ? verb : L"(null)", file ? file : L"(null)", parameters != nullptr, directory != nullptr, show});
    // ShellExecute returns a number in the guise of an HINSTANCE, so the chosen answer is cast the
    // same way.
    return reinterpret_cast<HINSTANCE>(g_shellAnswer);
}

// Help with the shell call recorded instead of made, the program's text library loaded, and a chosen
// answer to "can the user reach the Internet".
class ShowHelpTopicTest : public testing::Test
{
protected:
    void SetUp() override
    {
        g_shellCalls.clear();
        g_shellAnswer = 42;
        // The recorder goes in before any topic is shown, and the function it replaces is kept for
        // TearDown.
        m_previousShell = SetHelpShellExecute(RecordShellExecute);
        LoadTextLibrary(L"");
    }
    void TearDown() override
    {
        SetHelpShellExecute(m_previousShell);
        NetworkInterfaces::SetAnswerForTesting(-1);
        ProcessState::SetHelpPath(L"");
    }

    // Expects exactly one shell call, with the verb "open" and nothing but the target. The count
    // is asserted first because the first element is read next.
    static void ExpectOpened(const wchar_t* file)
    {
        ASSERT_EQ(g_shellCalls.size(), 1u);
        const ShellCall& call = g_shellCalls[0];
        EXPECT_EQ(call.window, nullptr);
        EXPECT_EQ(call.verb, L"open");
        EXPECT_EQ(call.file, file);
        EXPECT_FALSE(call.parameters);
        EXPECT_FALSE(call.directory);
        EXPECT_EQ(call.show, SW_SHOWNORMAL);
    }

    ShellExecuteFunction m_previousShell = nullptr;
};

TEST_F(ShowHelpTopicTest, OpensALocalTopicThroughTheShell)
{
    ProcessState::SetHelpPath(LR"(C:\Program Files\Fax\Help\%s.htm)");
    // With the answer "no Internet" the page must still open: a local path does not depend on it.
    NetworkInterfaces::SetAnswerForTesting(0);

    ShowHelpTopic(L"wi_fax_phonebook");

    ExpectOpened(LR"(C:\Program Files\Fax\Help\wi_fax_phonebook.htm)");
    EXPECT_TRUE(pbtest::Modal().Seen().empty());
}

TEST_F(ShowHelpTopicTest, APageTheShellCannotShowIsNamedWithTheReason)
{
    NetworkInterfaces::SetAnswerForTesting(0);
    // The first case shows that a file: address is told to the user as a plain path, with "%20"
    // turned back into a space and slashes into backslashes, while a web address is told as it
    // stands.
    struct Case
    {
        const wchar_t* helpPath;
        INT_PTR shellAnswer;
        UINT textId;
        const wchar_t* location;  // as the user is told it
    } cases[] = {
        {L"file:///C:/Program%20Files/Fax/Help/%s.htm", SE_ERR_NOASSOC, TextId::HelpNoProgram,
         LR"(C:\Program Files\Fax\Help\wi_fax_phonebook.htm)"},
        {LR"(C:\Fax\Help\%s.htm)", SE_ERR_FNF, TextId::HelpPageNotFound, LR"(C:\Fax\Help\wi_fax_phonebook.htm)"},
        {L"https://help.example/%s", SE_ERR_NOASSOC, TextId::HelpNoProgram, L"https://help.example/wi_fax_phonebook"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "help path " << testing::PrintToString(std::wstring(c.helpPath)));
        ProcessState::SetHelpPath(c.helpPath);
        g_shellAnswer = c.shellAnswer;
        // The answer has to be registered before the topic is shown, because the message box holds
        // up ShowHelpTopic until a button is clicked.
        pbtest::Modal().Expect([&](const pbtest::ModalWindow& w) {
            EXPECT_TRUE(w.messageBox) << w.Describe();
            CPString expected;
            expected.Format(TextResourceLoader::LoadStringW(c.textId).GetString(), c.location);
            EXPECT_EQ(w.title, std::wstring(TextResourceLoader::LoadStringW(TextId::Help)));
            EXPECT_EQ(w.text, std::wstring(expected.GetString()));
            pbtest::ClickButton(w.window, IDOK);
        });
        ShowHelpTopic(L"wi_fax_phonebook");
        // Verified within the loop, so that a box that failed to appear is charged to its own case
        // and not to the next.
        pbtest::Modal().Verify();
    }
}

TEST_F(ShowHelpTopicTest, AWebTopicWithoutInternetGivesTheWarningAndOpensNothing)
{
    ProcessState::SetHelpPath(L"http://help.example/?topic=%s");
    NetworkInterfaces::SetAnswerForTesting(0);
    // The shell must not be reached here, so the single box, answered with OK, is all the user
    // gets.
    pbtest::Modal().Expect(IDOK);

    ShowHelpTopic(L"db_book_entry");

    EXPECT_TRUE(g_shellCalls.empty());
    ASSERT_EQ(pbtest::Modal().Seen().size(), 1u);
    const pbtest::ModalWindow& box = pbtest::Modal().Seen()[0];
    EXPECT_TRUE(box.messageBox);
    EXPECT_EQ(box.owner, nullptr);
    EXPECT_EQ(box.title, std::wstring(TextResourceLoader::LoadStringW(TextId::Help)));
    EXPECT_EQ(box.text, std::wstring(TextResourceLoader::LoadStringW(TextId::NoInternetForHelp)));
    // Without this, a text missing from the library would compare equal to an equally empty box.
    EXPECT_FALSE(box.text.empty());
    EXPECT_EQ(box.buttonIds, std::vector<int>{IDOK});
}

TEST_F(ShowHelpTopicTest, AWebTopicWithInternetOpens)
{
    ProcessState::SetHelpPath(L"http://help.example/?topic=%s");
    NetworkInterfaces::SetAnswerForTesting(1);

    ShowHelpTopic(L"db_import_book");

    ExpectOpened(L"http://help.example/?topic=db_import_book");
}

TEST_F(ShowHelpTopicTest, ASecureWebAddressIsOpenedWithoutAskingAboutTheInternet)
{
    ProcessState::SetHelpPath(L"https://help.example/%s.htm");
    // The answer is "no", yet neither a warning nor a refusal may follow: the Internet check
    // applies to http: addresses, not to https: ones.
    NetworkInterfaces::SetAnswerForTesting(0);

    ShowHelpTopic(L"db_convert_book");

    ExpectOpened(L"https://help.example/db_convert_book.htm");
    EXPECT_TRUE(pbtest::Modal().Seen().empty());
}

TEST_F(ShowHelpTopicTest, FormatCharactersInTheHelpPathAreTakenLiterally)
{
    // The target holds two "%s" and other printf-like sequences; the topic replaces the first "%s"
    // and the rest reaches the shell unchanged.
    ProcessState::SetHelpPath(L"C:\\%n%x\\%s-%s%d.htm");

    ShowHelpTopic(L"db_add_to_group");

    ExpectOpened(L"C:\\%n%x\\db_add_to_group-%s%d.htm");
}

TEST_F(ShowHelpTopicTest, WithoutAHelpPathNothingHappens)
{
    // An empty help path is no error: neither a shell call nor a message follows.
    ProcessState::SetHelpPath(L"");

    ShowHelpTopic(L"wi_fax_phonebook");

    EXPECT_TRUE(g_shellCalls.empty());
    EXPECT_TRUE(pbtest::Modal().Seen().empty());
}

TEST_F(ShowHelpTopicTest, TheHelpPathFromTheCommandLineReachesTheShell)
{
    // The "%n" after the placeholder shows that the option's text is not treated as a format on
    // its way from the command line to the shell either.
    ReadStartupOptions(R"(-f "C:\a.xpb" -h "C:\Help\%s%n.htm")");

    ShowHelpTopic(L"db_book_group");

    ExpectOpened(LR"(C:\Help\db_book_group%n.htm)");
}

// A help path of 1,100 characters from the command line (the shell's fixed buffers overflow on such a
// target): the Help button opens nothing and the user is told why.
TEST_F(ShowHelpTopicTest, AHelpPathLongerThanTheShellTakesOpensNothingAndSaysSo)
{
    std::string folder = "C:\\" + std::string(1100 - 12, 'h');
    ReadStartupOptions(("-f \"C:\\a.xpb\" -h \"" + folder + "\\%s.htm\"").c_str());
    // Makes sure the long path was not cut while the options were read: 3 characters for the
    // drive, 1088 for the folder name and 7 for "\%s.htm" make 1098. With the 16 characters of the
    // topic in place of "%s" the target has 1112, far above the 259 a path may have.
    ASSERT_EQ(ProcessState::GetHelpPath().GetLength(), 1100 - 12 + 3 + 7);
    // Answered "yes", so that the box can only be about the length and not about a missing
    // connection.
    NetworkInterfaces::SetAnswerForTesting(1);
    pbtest::Modal().Expect(IDOK);

    ShowHelpTopic(L"wi_fax_phonebook");

    EXPECT_TRUE(g_shellCalls.empty());
    ASSERT_EQ(pbtest::Modal().Seen().size(), 1u);
    const pbtest::ModalWindow& box = pbtest::Modal().Seen()[0];
    EXPECT_TRUE(box.messageBox);
    EXPECT_EQ(box.title, std::wstring(TextResourceLoader::LoadStringW(TextId::Help)));
    EXPECT_EQ(box.text, std::wstring(TextResourceLoader::LoadStringW(TextId::HelpLocationTooLong)));
    EXPECT_FALSE(box.text.empty());
}

TEST_F(ShowHelpTopicTest, ALongWebAddressWithinTheLimitIsOpened)
{
    // The finished address has 21 + 1100 + 7 + 14 = 1142 characters: too long for a path, but
    // below the 1787 allowed for a web address.
    std::wstring address = L"https://help.example/" + std::wstring(1100, L'a') + L"?topic=%s";
    ProcessState::SetHelpPath(address.c_str());

    ShowHelpTopic(L"db_export_book");

    ExpectOpened((L"https://help.example/" + std::wstring(1100, L'a') + L"?topic=db_export_book").c_str());
}

std::wstring Repeat(const std::wstring& text, int times)
{
    std::wstring result;
    for (int i = 0; i < times; ++i)
        result += text;
    return result;
}

// Two limits apply: paths, including network and relative ones, may have 259 characters, and
// addresses other than file: ones 1787. The cases sit on both sides of each limit.
TEST(HelpTargetFitsShell, PathsToMaxPathAddressesToRoomForTheirHandler)
{
    struct Case
    {
        std::wstring target;
        bool fits;
    };
    const std::wstring drive = L"C:\\";
    const std::wstring web = L"http://help.example/";
    const std::wstring file = L"file:///C:/";
    // "Program%20Files/" with 230 letters makes an address of 261 characters but a path of only
    // 251, so it fits. The upper-case "FILE:" case has 311 characters and would pass as a web
    // address; it is refused because the scheme is recognized in either case and the path limit
    // applies.
    const Case cases[] = {
        {drive + std::wstring(MAX_PATH - 1 - drive.size(), L'x'), true},  // 259 characters
        {drive + std::wstring(MAX_PATH - drive.size(), L'x'), false},     // 260: no room for the terminator
        {L"\\\\server\\share\\" + std::wstring(1100, L'x'), false},
        {L"relative\\" + std::wstring(1100, L'x'), false},
        {web + std::wstring(1787 - web.size(), L'x'), true},  // room for the handler's path
        {web + std::wstring(1788 - web.size(), L'x'), false},
        {web + std::wstring(2000 - web.size(), L'x'), false},  // crashed the shell under Wine
        {L"mailto:" + std::wstring(3000, L'x'), false},
        // A file: address is judged by its path: escapes count as the one character they stand for.
        {file + Repeat(L"%20", 80) + L".htm", true},     // 251 characters, a path of 87
        {file + Repeat(L"%C3%BC", 60) + L".htm", true},  // 375 characters, a path of 67
        {file + L"Program%20Files/" + std::wstring(230, L'x') + L".htm", true},
        {file + std::wstring(300, L'x') + L".htm", false},
        {L"FILE:///C:/" + std::wstring(300, L'x'), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "target #" << (&c - cases) << " of " << c.target.size() << " characters");
        EXPECT_EQ(HelpTargetFitsShell(c.target.c_str()), c.fits);
    }
}

// "#" and "?" would start a fragment or a query and cut the path short, and a "%s" in a folder
// name would take the topic's place, so these characters are escaped. A missing final slash is
// added, since page names are appended directly; letters such as "ü" stay as they are.
TEST(FileAddressOfFolder, EscapesWhatWouldEndOrChangeTheAddress)
{
    struct Case
    {
        const wchar_t* folder;
        const wchar_t* address;
    };
    const Case cases[] = {
        {LR"(C:\Program Files\Pellam\Fax Phone Book\)", L"file:///C:/Program%20Files/Pellam/Fax%20Phone%20Book/"},
        {LR"(\\server\share\Fax\)", L"file://server/share/Fax/"},
        {LR"(D:\%s #1?\)", L"file:///D:/%25s%20%231%3F/"},  // no %s of its own for the topic
        {LR"(C:\Bücher)", L"file:///C:/Bücher/"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(std::wstring(FileAddressOfFolder(c.folder).GetString()), c.address) << c.folder;
}

// A program folder in the test's temporary folder, with help pages for the given languages.
class ShippedHelpTest : public testing::Test
{
protected:
    void SetUp() override
    {
        wchar_t temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        // The spaces in the name make the tests go through the escaping of the address as well.
        m_folder = std::filesystem::path(temp) / L"pb help test";
        // Pages left by an interrupted run would spoil the case that starts with none.
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder);
    }
    void TearDown() override
    {
        std::filesystem::remove_all(m_folder);
        // The tests load other languages, so the default library is loaded again for whatever runs
        // next in this process.
        LoadTextLibrary(L"");
        ProcessState::SetHelpPath(L"");
    }

    // Creates Help\<language> with a single index.htm, which is enough for the language to count
    // as having pages.
    void AddPages(const wchar_t* language)
    {
        std::filesystem::create_directories(m_folder / L"Help" / language);
        std::ofstream(m_folder / L"Help" / language / L"index.htm") << "<!DOCTYPE html>";
    }
    // Ends in a backslash because callers append "Help\" directly.
    CPString Folder() const { return CPString((m_folder.wstring() + L"\\").c_str()); }

    // Loads the text library of language from the build's output folder.
    static void LoadLanguage(const wchar_t* language)
    {
        CPString path = GetModuleFolder(nullptr) + L"Pellam\\Language Data\\V5.0\\" + language + L"\\p2txtL8.dll";
        // A failed assertion leaves only this function, not the calling test.
        ASSERT_TRUE(TextResourceLoader::Initialize(path, false));
    }

    std::filesystem::path m_folder;
};

TEST_F(ShippedHelpTest, ThePagesOfTheTextLibrarysLanguageElseEnglishElseNone)
{
    // The steps below build on each other: the folder starts empty and gains one language at a
    // time, so their order matters.
    const CPString address = FileAddressOfFolder(Folder() + L"Help\\");
    LoadLanguage(L"de-DE");

    EXPECT_EQ(DefaultHelpPath(Folder()), CPString()) << "no pages at all";

    AddPages(L"en-US");
    EXPECT_EQ(DefaultHelpPath(Folder()), address + L"en-US/%s.htm") << "no German pages: English ones";

    AddPages(L"de-DE");
    EXPECT_EQ(DefaultHelpPath(Folder()), address + L"de-DE/%s.htm");

    // German pages exist by now, but Hebrew without pages of its own must still fall back to
    // English, not to some other language that happens to be there.
    LoadLanguage(L"he-IL");
    EXPECT_EQ(DefaultHelpPath(Folder()), address + L"en-US/%s.htm");
    AddPages(L"he-IL");
    EXPECT_EQ(DefaultHelpPath(Folder()), address + L"he-IL/%s.htm");
}

// The pages the build puts beside the program: every language's default help path leads to existing pages,
// and a path given with -h is kept.
TEST_F(ShippedHelpTest, TheBuildsPagesAreUsedWhenNoHelpPathIsGiven)
{
    for (const wchar_t* language : {L"en-US", L"de-DE", L"he-IL"}) {
        SCOPED_TRACE(testing::Message() << language);
        LoadLanguage(language);
        // Options without -h have to leave the help path empty. Otherwise the path set for the
        // previous language would count as given and be kept, and the ending checked below would
        // be wrong from the second language on.
        ReadStartupOptions(R"(-f "C:\a.xpb")");
        UseShippedHelpWhenNoneGiven();
        CPString helpPath = ProcessState::GetHelpPath();
        // Only the ending is compared, because the folder before it depends on where the build
        // puts its output.
        const std::wstring ending = std::wstring(L"/Help/") + language + L"/%s.htm";
        EXPECT_EQ(std::wstring(helpPath.Right(static_cast<int>(ending.size())).GetString()), ending);
        EXPECT_EQ(helpPath.Left(8), CPString(L"file:///"));

        CPString target = FormatHelpTarget(helpPath, L"wi_fax_phonebook");
        ASSERT_TRUE(HelpTargetFitsShell(target));
        wchar_t path[MAX_PATH] = {};
        DWORD length = MAX_PATH;
        // Turns the address back into a file path, undoing the escapes, so that the page itself
        // can be looked up on disk: a well-formed address alone does not prove that the topic
        // exists in this language.
        ASSERT_EQ(PathCreateFromUrlW(target, path, &length, 0), S_OK) << target.GetString();
        EXPECT_NE(GetFileAttributesW(path), INVALID_FILE_ATTRIBUTES) << path;
    }

    ReadStartupOptions(R"(-f "C:\a.xpb" -h "C:\Elsewhere\%s.htm")");
    // The shipped pages exist here too, so this shows that a given path wins even though a default
    // is available; its folder need not exist.
    UseShippedHelpWhenNoneGiven();
    EXPECT_EQ(ProcessState::GetHelpPath(), CPString(LR"(C:\Elsewhere\%s.htm)"));
}

}  // namespace
