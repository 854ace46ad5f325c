#include <gtest/gtest.h>

#include "ModalResponder.h"

namespace {

// Gives every test a clean modal responder and fails a test that queued answers for modal windows that
// never appeared.
class ModalResponderListener : public testing::EmptyTestEventListener
{
    void OnTestStart(const testing::TestInfo&) override { pbtest::Modal().Reset(); }
    void OnTestEnd(const testing::TestInfo&) override
    {
        pbtest::Modal().Verify();
        pbtest::Modal().Reset();
    }
};

}  // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    pbtest::ModalResponder::Install();
    testing::UnitTest::GetInstance()->listeners().Append(new ModalResponderListener);
    return RUN_ALL_TESTS();
}
