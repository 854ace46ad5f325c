/*
 * Checks how help builds its target and what it hands to the shell. The first test feeds
 * FormatHelpTarget a table of paths; the others run ShowHelpTopic with RecordShellExecute in place
 * of the shell call, so nothing is really opened. Recorded calls land in g_shellCalls, which the
 * fixture empties before a test and ExpectOpened reads after the call. The help path, the Internet
 * answer and the shell pointer outlive a test, so TearDown sets them again.
 */
#include <windows.h>
#include <gtest/gtest.h>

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
    const Case cases[] = {
        {LR"(C:\Help\%s.htm)", LR"(C:\Help\db_book_entry.htm)"},
        {L"http://help.example/?topic=%s", L"http://help.example/?topic=db_book_entry"},
        {L"https://help.example/%s?a=%s", L"https://help.example/db_book_entry?a=%s"},
        {L"%n%s%d%x%%", L"%ndb_book_entry%d%x%%"},   // as a printf format this would crash
        {L"%S %ls %s", L"%S %ls db_book_entry"},
        {L"%%s", L"%db_book_entry"},
        {L"C:\\Help\\index.htm", L"C:\\Help\\index.htm"},   // no place for the topic
        {L"100%", L"100%"},
        {L"%20%s", L"%20db_book_entry"},
        {L"", L""},
    };
    for (const Case& c : cases) {
        // The address difference is the row's index, so a failure names the help path by its
        // position, counted from 0.
        SCOPED_TRACE(testing::Message() << "help path #" << (&c - cases));
        EXPECT_EQ(std::wstring(FormatHelpTarget(c.helpPath, L"db_book_entry").GetString()), c.expected);
    }
}

struct ShellCall
{
    HWND window;
    std::wstring verb, file;
    bool parameters, directory;
    int show;
};
std::vector<ShellCall> g_shellCalls;

HINSTANCE WINAPI RecordShellExecute(HWND window, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters, LPCWSTR directory,
                                    INT show)
{
    // A std::wstring must not be built from a null pointer, so a null verb or file is stored as a
    // marker text; for parameters and directory only their presence is kept.
    g_shellCalls.push_back({window, verb ? verb : L"(null)", file ? file : L"(null)", parameters != nullptr,
                            directory != nullptr, show});
    return reinterpret_cast<HINSTANCE>(static_cast<INT_PTR>(42));
}

// Help with the shell call recorded instead of made, the program's text library loaded, and a chosen
// answer to "can the user reach the Internet".
class ShowHelpTopicTest : public testing::Test
{
protected:
    void SetUp() override
    {
        g_shellCalls.clear();
        m_previousShell = SetHelpShellExecute(RecordShellExecute);
        LoadTextLibrary(L"");
    }
    void TearDown() override
    {
        // TearDown also runs after a failed ASSERT, so the recorder does not stay in place for
        // later tests.
        SetHelpShellExecute(m_previousShell);
        NetworkInterfaces::SetAnswerForTesting(-1);
        ProcessState::SetHelpPath(L"");
    }

    static void ExpectOpened(const wchar_t* file)
    {
        // Guards the index below. A failed ASSERT leaves only this function, not the test that
        // called it.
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
    // With the answer 0, a check made for this local path would show the warning and fail the
    // test.
    NetworkInterfaces::SetAnswerForTesting(0);

    ShowHelpTopic(L"wi_fax_phonebook");

    ExpectOpened(LR"(C:\Program Files\Fax\Help\wi_fax_phonebook.htm)");
    EXPECT_TRUE(pbtest::Modal().Seen().empty());
}

TEST_F(ShowHelpTopicTest, AWebTopicWithoutInternetGivesTheWarningAndOpensNothing)
{
    ProcessState::SetHelpPath(L"http://help.example/?topic=%s");
    NetworkInterfaces::SetAnswerForTesting(0);
    // The answer is set up beforehand because MessageBoxW returns to ShowHelpTopic only once the
    // box is answered.
    pbtest::Modal().Expect(IDOK);

    ShowHelpTopic(L"db_book_entry");

    EXPECT_TRUE(g_shellCalls.empty());
    ASSERT_EQ(pbtest::Modal().Seen().size(), 1u);
    const pbtest::ModalWindow& box = pbtest::Modal().Seen()[0];
    EXPECT_TRUE(box.messageBox);
    EXPECT_EQ(box.owner, nullptr);
    EXPECT_EQ(box.title, std::wstring(TextResourceLoader::LoadStringW(TextId::Help)));
    EXPECT_EQ(box.text, std::wstring(TextResourceLoader::LoadStringW(TextId::NoInternetForHelp)));
    // Two empty texts would pass the comparison above, so this proves that a text was loaded.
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
    NetworkInterfaces::SetAnswerForTesting(0);

    ShowHelpTopic(L"db_convert_book");

    ExpectOpened(L"https://help.example/db_convert_book.htm");
    EXPECT_TRUE(pbtest::Modal().Seen().empty());
}

TEST_F(ShowHelpTopicTest, FormatCharactersInTheHelpPathAreTakenLiterally)
{
    // Only the first "%s" takes the topic; the second one, "%n", "%x" and "%d" must come through
    // unchanged.
    ProcessState::SetHelpPath(L"C:\\%n%x\\%s-%s%d.htm");

    ShowHelpTopic(L"db_add_to_group");

    ExpectOpened(L"C:\\%n%x\\db_add_to_group-%s%d.htm");
}

TEST_F(ShowHelpTopicTest, WithoutAHelpPathNothingHappens)
{
    ProcessState::SetHelpPath(L"");

    ShowHelpTopic(L"wi_fax_phonebook");

    EXPECT_TRUE(g_shellCalls.empty());
    EXPECT_TRUE(pbtest::Modal().Seen().empty());
}

TEST_F(ShowHelpTopicTest, TheHelpPathFromTheCommandLineReachesTheShell)
{
    // The help path is not set directly here: it has to come from the -h option.
    ReadStartupOptions(R"(-f "C:\a.xpb" -h "C:\Help\%s%n.htm")");

    ShowHelpTopic(L"db_book_group");

    ExpectOpened(LR"(C:\Help\db_book_group%n.htm)");
}

}  // namespace
