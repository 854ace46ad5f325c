/*
 * Tests how the program turns its command line into startup options and how it finds its own
 * folder and text library. The first part asks GetOptionValue for single options. The next runs
 * whole lines through ReadStartupOptions, or wide ones through ArgumentsOf and
 * ReadWideStartupOptions, with the help path falling back to a registry value. The last part
 * points ProcessState's module instance at different modules and checks which texts
 * LoadTextLibrary then provides. ProcessState and the registry key outlive a single test, so the
 * fixtures reset them and tests that use the key must not run side by side.
 */
#include <windows.h>
#include <shlobj.h>
#include <gtest/gtest.h>

#include <string>

#include "ProcessState.h"
#include "StartupOptions.h"
#include "TextIds.h"
#include "TextResourceLoader.h"

namespace {

// The HelpPath value of this key is used when no -h option is given. The key lies under
// HKEY_LOCAL_MACHINE, so tests that write it need an account that may create keys there.
const wchar_t kHelpKey[] = L"Software\\Pellam\\PhoneBookAppHelpPath";

// --- the option value rule ------------------------------------------------------------------------------

struct OptionCase
{
    const char* name;
    const char* commandLine;
    const wchar_t* option;
    // Empty both for an option that is absent and for one without a usable value; the result does
    // not tell the two apart.
    const wchar_t* value;
};

// The rule behind the rows: find the first occurrence of the option's letters, go on to the next
// quote, take the text up to the quote after that and trim its blanks. What stands between option
// and quote does not matter, so in -t -f "C:\a.xpb" the value of -t is the path meant for -f. In
// -n "Fax "Office" the value ends at the second quote and is Fax after trimming.
const OptionCase kOptionCases[] = {
    {"quoted value", R"(-f "C:\Books\office.xpb")", L"-f", LR"(C:\Books\office.xpb)"},
    {"option absent", R"(-f "C:\a.xpb")", L"-p", L""},
    {"empty command line", "", L"-f", L""},
    {"value without quotes", R"(-f C:\a.xpb)", L"-f", L""},
    {"opening quote only", R"(-f "C:\a.xpb)", L"-f", L""},
    {"blanks inside the quotes are trimmed", "-f \"  \tC:\\My Books\\a.xpb  \" ", L"-f", LR"(C:\My Books\a.xpb)"},
    {"option glued to the quote", R"(-f"C:\a.xpb")", L"-f", LR"(C:\a.xpb)"},
    {"text between option and quote is skipped", R"(-f = "C:\a.xpb")", L"-f", LR"(C:\a.xpb)"},
    {"-t last, nothing quoted after it", R"(-f "C:\a.xpb" -t)", L"-t", L""},
    {"-t before -f takes the -f path", R"(-t -f "C:\a.xpb")", L"-t", LR"(C:\a.xpb)"},
    {"empty quotes", R"(-f "C:\a.xpb" -t "")", L"-t", L""},
    {"options are case-sensitive", R"(-F "C:\a.xpb")", L"-f", L""},
    {"only the first occurrence counts", R"(-f "first" -f "second")", L"-f", L"first"},
    // The -p inside the -f path is found first: its value is the next quoted text after it, which runs
    // from the closing quote of the -f path to the opening quote of the real -p value.
    {"option letters inside another value", R"(-f "C:\my-pbooks\a.xpb" -p "C:\p.pb")", L"-p", L"-p"},
    {"read-only option", R"(-f "C:\a.xpb" -^ "1")", L"-^", L"1"},
    {"help format kept as written", R"(-f "a" -h "C:\Help\%s.htm")", L"-h", LR"(C:\Help\%s.htm)"},
    {"three quotes", R"(-n "Fax "Office")", L"-n", L"Fax"},
};

TEST(GetOptionValue, FollowsTheQuotingRule)
{
    for (const OptionCase& c : kOptionCases) {
        SCOPED_TRACE(c.name);
        // The left side is a std::wstring, so the comparison with the plain pointer goes by
        // content and not by address.
        EXPECT_EQ(std::wstring(GetOptionValue(CPString(c.commandLine), c.option).GetString()), c.value);
    }
}

// The finished line is -p, two million x, then -f and its quoted path. The only quotes are those
// of the path, so -p and -f both arrive at the same value, while the search for -t has to run
// through the whole line and finds nothing.
TEST(GetOptionValue, HandlesAHugeCommandLine)
{
    std::string line(2'000'000, 'x');
    line += " -f \"C:\\end.xpb\"";
    line.insert(0, "-p ");  // -p followed by two million characters before its first quote
    CPString commandLine(line.c_str());

    EXPECT_EQ(std::wstring(GetOptionValue(commandLine, L"-f").GetString()), L"C:\\end.xpb");
    EXPECT_EQ(std::wstring(GetOptionValue(commandLine, L"-p").GetString()), L"C:\\end.xpb");
    EXPECT_TRUE(GetOptionValue(commandLine, L"-t").IsEmpty());
}

// --- reading the options at start -----------------------------------------------------------------------

// Each test starts with no help path key in the registry and leaves none behind.
class ReadStartupOptionsTest : public testing::Test
{
protected:
    // The result of RegDeleteKeyW is ignored because a missing key is just the state wanted here.
    // The text put into ProcessState lets a test tell a help path that was cleared by the call
    // from one that was never touched.
    void SetUp() override
    {
        RegDeleteKeyW(HKEY_LOCAL_MACHINE, kHelpKey);
        ProcessState::SetHelpPath(L"left over");
    }
    void TearDown() override
    {
        RegDeleteKeyW(HKEY_LOCAL_MACHINE, kHelpKey);
        ProcessState::SetHelpPath(L"");
    }

    // Writes the HelpPath value with any type and bytes, so that tests can store data that is not
    // text. The ASSERT macros need a function that returns void, and a failure leaves only this
    // helper: the calling test runs on.
    static void SetRegistryValue(DWORD type, const void* data, DWORD size)
    {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kHelpKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        ASSERT_EQ(RegSetValueExW(key, L"HelpPath", 0, type, static_cast<const BYTE*>(data), size), ERROR_SUCCESS);
        RegCloseKey(key);
    }
    static void SetRegistryHelpPath(const wchar_t* text)
    {
        // The size is in bytes and includes the terminator: the 18 characters of
        // C:\Registry\%s.htm give (18 + 1) * 2 = 38.
        SetRegistryValue(REG_SZ, text, static_cast<DWORD>((wcslen(text) + 1) * sizeof(wchar_t)));
    }
    // The help path as ProcessState holds it, which ReadStartupOptions sets besides returning one
    // in its result.
    static std::wstring HelpPath() { return ProcessState::GetHelpPath().GetString(); }
};

// The -^ flag is given as "yes" and still counts as set, so a flag does not depend on the value
// "1". The %s in the help path has to come through unformatted, both in the result and in
// ProcessState.
TEST_F(ReadStartupOptionsTest, ReadsEveryOptionWhenABookIsGiven)
{
    CommandLineOptions o = ReadStartupOptions(
        R"(-f "C:\Books\office.xpb" -p "C:\Books\mine.pb" -t "1" -^ "yes" -n "Fax Printer" -h "C:\Help\%s.htm")");

    EXPECT_EQ(std::wstring(o.bookPath), LR"(C:\Books\office.xpb)");
    EXPECT_EQ(std::wstring(o.personalBookPath), LR"(C:\Books\mine.pb)");
    EXPECT_TRUE(o.locked);
    EXPECT_TRUE(o.readOnly);
    EXPECT_EQ(std::wstring(o.printerName), L"Fax Printer");
    EXPECT_EQ(std::wstring(o.helpPath), LR"(C:\Help\%s.htm)");
    EXPECT_EQ(HelpPath(), LR"(C:\Help\%s.htm)");
}

// The registry value and the options -t, -^, -n and -h are all present, so an empty result shows
// that they were passed over and not that there was nothing to read. ProcessState must also lose
// the text from SetUp: the help path is cleared even without a book.
TEST_F(ReadStartupOptionsTest, WithoutABookOnlyThePersonalBookIsRead)
{
    SetRegistryHelpPath(L"C:\\Registry\\%s.htm");

    CommandLineOptions o = ReadStartupOptions(R"(-p "C:\mine.pb" -t "1" -^ "1" -n "Fax" -h "C:\Help\%s.htm")");

    EXPECT_TRUE(o.bookPath.IsEmpty());
    EXPECT_EQ(std::wstring(o.personalBookPath), LR"(C:\mine.pb)");
    EXPECT_FALSE(o.locked);
    EXPECT_FALSE(o.readOnly);
    EXPECT_TRUE(o.printerName.IsEmpty());
    EXPECT_TRUE(o.helpPath.IsEmpty());
    EXPECT_EQ(HelpPath(), L"") << "the registry is read only when a book is given";
}

// A flag is on when its option has a value that is not empty after trimming. A bare -t at the end
// of the line has no quoted text after it and stays off, as do "" and three blanks.
TEST_F(ReadStartupOptionsTest, FlagsFollowTheRule)
{
    EXPECT_FALSE(ReadStartupOptions(R"(-f "C:\a.xpb" -t)").locked);
    EXPECT_FALSE(ReadStartupOptions(R"(-f "C:\a.xpb" -t "")").locked);
    EXPECT_FALSE(ReadStartupOptions(R"(-f "C:\a.xpb" -t "   ")").locked);
    // With -t in front, the next quoted text is the book path, and that counts as the flag's
    // value.
    EXPECT_TRUE(ReadStartupOptions(R"(-t -f "C:\a.xpb")").locked);
    // An empty -f counts as no book, so the -t "1" behind it is not read.
    EXPECT_FALSE(ReadStartupOptions(R"(-f "" -t "1")").locked);
    EXPECT_FALSE(ReadStartupOptions(R"(-f "C:\a.xpb" -^)").readOnly);
    EXPECT_TRUE(ReadStartupOptions(R"(-f "C:\a.xpb" -^ "x")").readOnly);
}

TEST_F(ReadStartupOptionsTest, ABlankHelpOptionFallsBackToTheRegistry)
{
    SetRegistryHelpPath(L"http://help.example/?topic=%s");

    EXPECT_EQ(std::wstring(ReadStartupOptions(R"(-f "C:\a.xpb")").helpPath), L"http://help.example/?topic=%s");
    // Three blanks are trimmed to nothing, which has the same effect as leaving out -h.
    EXPECT_EQ(std::wstring(ReadStartupOptions(R"(-f "C:\a.xpb" -h "   ")").helpPath), L"http://help.example/?topic=%s");
    EXPECT_EQ(HelpPath(), L"http://help.example/?topic=%s");
    // The registry value is still there, but a -h with text in it goes first.
    EXPECT_EQ(std::wstring(ReadStartupOptions(R"(-f "C:\a.xpb" -h "C:\h\%s")").helpPath), LR"(C:\h\%s)");
}

// The steps store a number, then odd bytes, under the same value name, each replacing the one
// before. The help path must stay empty each time instead of showing raw data as text.
TEST_F(ReadStartupOptionsTest, AMissingOrUnusableRegistryValueLeavesTheHelpPathEmpty)
{
    EXPECT_TRUE(ReadStartupOptions(R"(-f "C:\a.xpb")").helpPath.IsEmpty()) << "no key";

    DWORD number = 7;
    SetRegistryValue(REG_DWORD, &number, sizeof(number));
    EXPECT_TRUE(ReadStartupOptions(R"(-f "C:\a.xpb")").helpPath.IsEmpty()) << "a number";

    const BYTE bytes[] = {0x41, 0x00, 0x42};  // odd length, no terminator
    SetRegistryValue(REG_BINARY, bytes, sizeof(bytes));
    EXPECT_TRUE(ReadStartupOptions(R"(-f "C:\a.xpb")").helpPath.IsEmpty()) << "binary";

    // RegCreateKeyExW opens a key that already exists, so without this delete the binary value
    // would still be in it and the case of a key without the value would not be tested.
    RegDeleteKeyW(HKEY_LOCAL_MACHINE, kHelpKey);
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kHelpKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_TRUE(ReadStartupOptions(R"(-f "C:\a.xpb")").helpPath.IsEmpty()) << "key without the value";
    EXPECT_EQ(HelpPath(), L"");
}

// A null line gives the same empty result as a line without options.
TEST_F(ReadStartupOptionsTest, BadCommandLinesGiveEmptyValues)
{
    CommandLineOptions none = ReadStartupOptions(nullptr);
    EXPECT_TRUE(none.bookPath.IsEmpty());
    EXPECT_TRUE(none.personalBookPath.IsEmpty());

    // This line has just two quotes. The value of -f runs from the first to the second and so
    // swallows the -p; the search for -p starts behind those letters, finds the second quote and
    // no closing one, and gives nothing.
    CommandLineOptions unbalanced = ReadStartupOptions(R"(-f "C:\a.xpb -p "C:\b.pb)");
    EXPECT_EQ(std::wstring(unbalanced.bookPath), LR"(C:\a.xpb -p)");
    EXPECT_TRUE(unbalanced.personalBookPath.IsEmpty());

    // Neither path is quoted, and with two options on the line the exception for a lone -f does
    // not apply.
    CommandLineOptions bare = ReadStartupOptions(R"(-f C:\a.xpb -p C:\b.pb)");
    EXPECT_TRUE(bare.bookPath.IsEmpty());
    EXPECT_TRUE(bare.personalBookPath.IsEmpty());
}

// The exception to the quoting rule: if -f is the only option, the rest of the line is its value,
// with the outer blanks trimmed and the inner ones kept. The second row shows that a hyphen
// standing alone in a file name does not count as another option, while the -t in the third row
// does. -f must be followed by a blank, so the glued form gives nothing.
TEST_F(ReadStartupOptionsTest, ABookPathTypedWithoutQuotesIsTakenWhenItIsTheOnlyValue)
{
    const struct
    {
        const char* line;
        const wchar_t* bookPath;
    } cases[] = {
        {R"(-f C:\Books\Sample.xpb)", LR"(C:\Books\Sample.xpb)"},
        {R"(  -f   C:\My Books\Sample - 2026.xpb  )", LR"(C:\My Books\Sample - 2026.xpb)"},
        {R"(-f C:\a.xpb -t x)", L""},  // another option: the quoting rule holds
        {R"(-fC:\a.xpb)", L""},
        {"-f ", L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(std::wstring(ReadStartupOptions(c.line).bookPath), c.bookPath);
    }
}

TEST_F(ReadStartupOptionsTest, TheCommandLineIsReadInTheAnsiCodePage)
{
    // The tests run with code page 1252, where 0xFC is u with diaeresis.
    ASSERT_EQ(GetACP(), 1252u);
    // The escape \xFC ends before the l because l is no hexadecimal digit; before a letter from a
    // to f the string would have to be split.
    CommandLineOptions o = ReadStartupOptions("-f \"C:\\M\xFCller.xpb\"");
    EXPECT_EQ(std::wstring(o.bookPath), L"C:\\M\u00FCller.xpb");
}

// --- module folder and text library ---------------------------------------------------------------------

TEST(GetModuleFolder, GivesTheFolderOfTheModulesFileWithItsBackslash)
{
    wchar_t exe[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, exe, MAX_PATH);
    std::wstring expected(exe);
    expected.erase(expected.rfind(L'\\') + 1);

    EXPECT_EQ(std::wstring(GetModuleFolder(nullptr)), expected);
    EXPECT_EQ(std::wstring(GetModuleFolder(GetModuleHandleW(nullptr))), expected);
    // GetModuleHandleW looks only among the modules already loaded and adds no reference, so there
    // is nothing to free.
    EXPECT_EQ(std::wstring(GetModuleFolder(GetModuleHandleW(L"p2utilL8.dll"))), expected);
    // A handle that is no module: no file name, so no folder.
    EXPECT_TRUE(GetModuleFolder(reinterpret_cast<HMODULE>(static_cast<ULONG_PTR>(0x10))).IsEmpty());
}

// Puts the module instance back and reloads the program's own text library after each test.
class LoadTextLibraryTest : public testing::Test
{
protected:
    // The instance has to be reset first, because LoadTextLibrary looks for the language data
    // beside that module; the other way round it would search the folder the test had chosen.
    void TearDown() override
    {
        ProcessState::SetModuleInstance(nullptr);
        LoadTextLibrary(L"");
    }
};

// Texts are served by two loaders, the static TextResourceLoader and the one held by ProcessState,
// and LoadTextLibrary has to fill both. The expected texts come from the en-US library opened
// directly, so the test needs a user whose language leads to that library.
TEST_F(LoadTextLibraryTest, LoadsTheUsersLanguageFromTheProgramsLanguageData)
{
    ProcessState::SetModuleInstance(GetModuleHandleW(nullptr));
    LoadTextLibrary(L"");

    ASSERT_TRUE(TextResourceLoader::GetModule());
    ASSERT_TRUE(ProcessState::GetTextResourceLoader().GetModule());
    ResourceLoader english;
    ASSERT_TRUE(english.LoadDll(
        (std::wstring(GetModuleFolder(nullptr).GetString()) + L"Pellam\\Language Data\\V5.0\\en-US\\p2txtL8.dll")
            .c_str()));
    for (UINT id : {TextId::MainWindowClassName, TextId::NoInternetForHelp}) {
        CPString expected = english.LoadStringW(id);
        // Without this check two empty strings would compare equal and a failed load would pass.
        ASSERT_FALSE(expected.IsEmpty());
        EXPECT_EQ(TextResourceLoader::LoadStringW(id), expected);
        EXPECT_EQ(ProcessState::GetTextResourceLoader().LoadStringW(id), expected);
    }
    EXPECT_FALSE(TextResourceLoader::IsRightToLeftLanguage());
}

// The name holds a quote and the marks %s and %n, so it would do harm if it were ever used as a
// format string. A printer that cannot be found must not cost the program its texts.
TEST_F(LoadTextLibraryTest, APrinterNameThatNamesNoPrinterStillGivesTexts)
{
    LoadTextLibrary(L"No Such Printer \"%s%n");

    EXPECT_FALSE(TextResourceLoader::LoadStringW(TextId::MainWindowClassName).IsEmpty());
    EXPECT_FALSE(ProcessState::GetTextResourceLoader().LoadStringW(TextId::MainWindowClassName).IsEmpty());
}

// Module null and texts empty is the agreed result when no library is found. If an earlier test
// left a library loaded, it must no longer be in use either.
TEST_F(LoadTextLibraryTest, WithoutAnyLibraryTextsAreEmptyAndNothingFails)
{
    // A module in a folder that has no language data.
    ProcessState::SetModuleInstance(GetModuleHandleW(L"kernel32.dll"));
    LoadTextLibrary(L"");

    EXPECT_EQ(TextResourceLoader::GetModule(), nullptr);
    EXPECT_EQ(ProcessState::GetTextResourceLoader().GetModule(), nullptr);
    EXPECT_TRUE(TextResourceLoader::LoadStringW(TextId::MainWindowClassName).IsEmpty());
    EXPECT_TRUE(ProcessState::GetTextResourceLoader().LoadStringW(TextId::MainWindowClassName).IsEmpty());
}

TEST_F(LoadTextLibraryTest, ABrokenLibraryGivesEmptyTextsAndNothingFails)
{
    // A program folder (a copy of a small library of ours stands in for the program) whose en-US text
    // library is not a library at all.
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    // The process id keeps the folders of runs at the same time apart. GetTempPathW returns its
    // path with a closing backslash, so none is added in front of the name.
    std::wstring folder = std::wstring(temp) + L"pb_broken_texts_" + std::to_wstring(GetCurrentProcessId()) + L"\\";
    std::wstring languageFolder = folder + L"Pellam\\Language Data\\V5.0\\en-US\\";
    // A run in the same prefix may have left the folders (process ids come round again).
    const int made = SHCreateDirectoryExW(nullptr, languageFolder.c_str(), nullptr);
    ASSERT_TRUE(made == ERROR_SUCCESS || made == ERROR_ALREADY_EXISTS) << made;
    // The module instance needs a loaded module whose file lies in this folder, since the folder
    // of the language data is derived from it. The copy provides that, and FALSE lets it replace a
    // file left by an earlier run.
    std::wstring holder = folder + L"holder.dll";
    ASSERT_TRUE(CopyFileW((std::wstring(GetModuleFolder(nullptr).GetString()) + L"p2comsL8.dll").c_str(),
                          holder.c_str(), FALSE));
    HANDLE file = CreateFileW((languageFolder + L"p2txtL8.dll").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    // The text starts with the MZ signature of an image, but its 22 bytes are fewer than the 64 of
    // a DOS header, so the system cannot load it.
    const char garbage[] = "MZ this is no library";
    DWORD written = 0;
    WriteFile(file, garbage, sizeof(garbage), &written, nullptr);
    // The file was opened without sharing. Left open, it would make the load fail for that reason
    // and not for its content.
    CloseHandle(file);
    HMODULE module = LoadLibraryW(holder.c_str());
    ASSERT_TRUE(module);

    ProcessState::SetModuleInstance(module);
    LoadTextLibrary(L"");

    EXPECT_EQ(TextResourceLoader::GetModule(), nullptr);
    EXPECT_TRUE(TextResourceLoader::LoadStringW(TextId::MainWindowClassName).IsEmpty());
    EXPECT_TRUE(ProcessState::GetTextResourceLoader().LoadStringW(TextId::MainWindowClassName).IsEmpty());

    // The order matters: ProcessState must let go of the handle before the module is freed, and
    // the file of a loaded module cannot be deleted, so FreeLibrary comes before DeleteFileW.
    ProcessState::SetModuleInstance(nullptr);
    FreeLibrary(module);
    DeleteFileW((languageFolder + L"p2txtL8.dll").c_str());
    DeleteFileW(holder.c_str());
    // Runs from the deepest folder up to the root, the empty name, because RemoveDirectoryW
    // removes only empty folders.
    for (const wchar_t* sub : {L"Pellam\\Language Data\\V5.0\\en-US", L"Pellam\\Language Data\\V5.0",
                               L"Pellam\\Language Data", L"Pellam", L""})
        RemoveDirectoryW((folder + sub).c_str());
}

}  // namespace

TEST_F(ReadStartupOptionsTest, PathsOutsideTheAnsiCodePageArriveWhole)
{
    // What the process gets from the system: the program name (quoted or not), then the options.
    const std::wstring book = L"C:\\\u041A\u043D\u0438\u0433\u0438\\\u05E1\u05E4\u05E8 \u4E66.xpb";
    const std::wstring personal = L"C:\\\u00C6\u0141\u0151\\mine.pb";
    const struct
    {
        std::wstring line;
    } cases[] = {
        {L"\"C:\\Program Files\\Editor\\PhoneBookEditor.exe\" -f \"" + book + L"\" -p \"" + personal + L"\" -t \"1\""},
        {L"PhoneBookEditor.exe  -f \"" + book + L"\" -p \"" + personal + L"\" -t \"1\""},
    };
    // The quoted program name contains a blank, so ArgumentsOf has to end it at the closing quote;
    // the bare name ends at the first blank. If its quotes stayed in the line, they could be taken
    // for those of an option.
    for (const auto& c : cases) {
        const CommandLineOptions o = ReadWideStartupOptions(ArgumentsOf(c.line.c_str()));
        EXPECT_EQ(std::wstring(o.bookPath), book);
        EXPECT_EQ(std::wstring(o.personalBookPath), personal);
        EXPECT_TRUE(o.locked);
        EXPECT_FALSE(o.readOnly);
    }
    // A line that is only a program name, quoted or not, leaves no arguments, and neither does a
    // null line.
    EXPECT_EQ(std::wstring(ArgumentsOf(L"\"C:\\a b\\x.exe\"")), L"");
    EXPECT_EQ(std::wstring(ArgumentsOf(L"x.exe")), L"");
    EXPECT_EQ(std::wstring(ArgumentsOf(nullptr)), L"");
    // The same option rules as the narrow line: without -f, only -p is read.
    const CommandLineOptions o =
        ReadWideStartupOptions(ArgumentsOf((L"x.exe -p \"" + personal + L"\" -t \"1\"").c_str()));
    EXPECT_TRUE(o.bookPath.IsEmpty());
    EXPECT_EQ(std::wstring(o.personalBookPath), personal);
    EXPECT_FALSE(o.locked);
}
