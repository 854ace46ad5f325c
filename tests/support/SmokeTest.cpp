#include <windows.h>
#include <gtest/gtest.h>
#include <string>

// The test executables run from the output folder, beside the program's libraries.
TEST(TestHost, RunsFromTheOutputFolderUnderWindows)
{
    wchar_t path[MAX_PATH] = {};
    ASSERT_GT(GetModuleFileNameW(nullptr, path, MAX_PATH), 0u);
    std::wstring p(path);
    EXPECT_EQ(p.substr(p.size() - 4), L".exe");
    EXPECT_NE(p.find(L"\\bin\\"), std::wstring::npos);
}
