// The shared check of every register-sequence table (instantiated per area).

#include "library_fixture.h"

namespace tarnixio::testing {
namespace {

TEST_P(RegisterSequence, WritesTheseBytesInThisOrderAndGivesThisResult) {
    const SequenceCase& c = GetParam();
    c.prepare(board);
    EXPECT_EQ(c.call(lib), c.result);
    EXPECT_EQ(board.byteWrites(), c.writes);
    if (c.endsAtFailure) {
        ASSERT_FALSE(board.calls().empty());
        EXPECT_FALSE(board.calls().back().ok) << "calls went on after the first failed write";
    }
}

}  // namespace
}  // namespace tarnixio::testing
