#include "FaxLineKey.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "NameKey.h"
#include "NumberingPlan.h"
#include "UserRegion.h"

namespace {

std::wstring FromUtf8(const std::string& text)
{
    const int n = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(static_cast<size_t>(n), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
    return out;
}

std::wstring BesideExecutable(const wchar_t* name)
{
    wchar_t path[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path);
    return folder.substr(0, folder.find_last_of(L"\\/") + 1) + name;
}

const NumberingPlan& Plan(const wchar_t* region)
{
    const NumberingPlan* plan = NumberingPlan::Find(region);
    EXPECT_NE(plan, nullptr) << "no numbering plan for region";
    static const NumberingPlan none{L"", L"", L"", L""};
    return plan ? *plan : none;
}

}  // namespace

// Every number of the table gives the key that libphonenumber-js gives it (calling code and national
// number), read in the same region. The expectations are written by node at build time.
TEST(FaxLineKeyTest, KeysAgreeWithLibphonenumber)
{
    std::ifstream file(std::filesystem::path(BesideExecutable(L"fax-number-keys.tsv")));
    ASSERT_TRUE(file.is_open()) << "fax-number-keys.tsv beside the test executable";
    std::string line;
    int rows = 0;
    while (std::getline(file, line)) {
        std::istringstream fields(line);
        std::string region, number, expected;
        std::getline(fields, region, '\t');
        std::getline(fields, number, '\t');
        std::getline(fields, expected, '\t');
        const std::wstring wideRegion = FromUtf8(region);
        const std::wstring wideNumber = FromUtf8(number);
        ASSERT_FALSE(expected.empty()) << "the peer reads every number of the table: " << line;
        EXPECT_EQ(FaxLineKey::Make(wideNumber.c_str(), Plan(wideRegion.c_str())), FromUtf8(expected))
            << region << " " << number;
        ++rows;
    }
    EXPECT_GE(rows, 30);
}

TEST(FaxLineKeyTest, NumbersWithoutDigitsAreNoLine)
{
    EXPECT_EQ(FaxLineKey::Make(L"", Plan(L"DE")), L"");
    EXPECT_EQ(FaxLineKey::Make(L" + ( ) - ", Plan(L"DE")), L"");
    EXPECT_EQ(FaxLineKey::Make(nullptr, Plan(L"DE")), L"");
}

// A search typed as a number is also looked for in the other form of the user's region.
TEST(FaxLineKeyTest, OtherFormsOfATypedNumber)
{
    using Forms = std::vector<std::wstring>;
    struct Case
    {
        const wchar_t* region;
        const wchar_t* typed;
        Forms other;
    } cases[] = {
        {L"DE", L"030 5550951", {L"+49305550951"}},
        {L"DE", L"+49 30 5550951", {L"0305550951"}},
        {L"DE", L"0049 30 555", {L"030555", L"+4930555"}},
        {L"DE", L"03", {L"+493"}},
        {L"US", L"1 212", {L"+1212"}},
        {L"US", L"011 1 212", {L"1212", L"+1212"}},
        {L"IT", L"+39 06 4697", {L"064697"}},  // no trunk prefix: the national form keeps its 0
        {L"DE", L"0033 1 42", {L"+33142"}},    // another country: only the form with "+"
        // Nothing else to look for: another country's number with "+", a local number, no digits, a name.
        {L"DE", L"+33 1 42", {}},
        {L"DE", L"5550951", {}},
        {L"DE", L"0", {}},
        {L"DE", L"+", {}},
        {L"DE", L"030 Smith", {}},
        {L"IT", L"06 4697", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FaxLineKey::OtherForms(c.typed, Plan(c.region)), c.other) << c.region << " " << c.typed;
}

TEST(NameKeyTest, SameNameWhateverTheCaseAccentsAndOrder)
{
    struct Case
    {
        const wchar_t* name;
        const wchar_t* key;
    } cases[] = {
        {L"Smith, John", L"john smith"},
        {L"John Smith", L"john smith"},
        {L"  JOHN   smith ", L"john smith"},
        {L"M\x00FCller, J\x00FCrgen", L"jurgen muller"},   // precomposed accents
        {L"Mu\x0308ller Ju\x0308rgen", L"jurgen muller"},  // combining accents
        {L"Fran\x00E7ois-Ren\x00E9 L\x00E9vy", L"francois levy rene"},
        {L"\x05DE\x05B9\x05E9\x05C1\x05B6\x05D4 \x05DB\x05B9\x05BC\x05D4\x05B5\x05DF",
         L"\x05DB\x05D4\x05DF \x05DE\x05E9\x05D4"},  // Hebrew points dropped
        {L"Sales 2", L"2 sales"},
        {L"", L""},
        {L" , ", L""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NameKey::Make(c.name), c.key) << testing::PrintToString(std::wstring(c.name));
    // Different people stay different.
    EXPECT_NE(NameKey::Make(L"John Smith"), NameKey::Make(L"Jon Smith"));
    EXPECT_NE(NameKey::Make(L"John Smith"), NameKey::Make(L"John Smith Jr"));
}

// The user's choice wins over the system's region and is remembered; forgetting it returns to the system's.
TEST(UserRegionTest, ChoiceIsRememberedAndCanBeForgotten)
{
    ASSERT_TRUE(UserRegion::Choose(L"ch"));
    EXPECT_STREQ(UserRegion::Current().region, L"CH");
    EXPECT_STREQ(UserRegion::Current().callingCode, L"41");
    EXPECT_FALSE(UserRegion::Choose(L"XX"));
    EXPECT_STREQ(UserRegion::Current().region, L"CH");
    ASSERT_TRUE(UserRegion::Choose(L""));
    const std::wstring system = UserRegion::FromSystem();
    EXPECT_EQ(std::wstring(UserRegion::Current().region), system.empty() ? L"US" : system);
}
