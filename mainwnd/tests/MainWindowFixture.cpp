// The English texts every main-window test reads, loaded once for the test executable.
#include "MainWindowFixture.h"

namespace {

// The en-US text library beside the test executable, loaded once for every test.
class TextLibraryEnvironment : public testing::Environment
{
    void SetUp() override { ASSERT_TRUE(pbtest::LoadEnglishTextsOnce()) << "no text library at the test"; }
};
const auto* const kTextLibrary = testing::AddGlobalTestEnvironment(new TextLibraryEnvironment);

}  // namespace
