// Without a board every operation gives its failure value and claims nothing.

#include <gtest/gtest.h>

#include <set>

#include "fake_bridge.h"
#include "library.h"
#include "no_board_cases.h"

namespace tarnixio::testing {
namespace {

TEST(NoBoard, EveryExportGivesItsFailureValue) {
    FakeBoard absent;
    // refuseOpen makes opening fail, so the library sees no board.
    absent.refuseOpen();
    // The second callable drops whatever it is given.
    Library lib{[&](std::int32_t) { return absent.makeBridge(); }, [](auto) {}};
    for (const NoBoardCase& c : noBoardCases())
        EXPECT_EQ(c.call(lib), c.expected) << exportInfo(c.id).name;
}

TEST(NoBoard, EveryExportHasACase) {
    std::set<Export> covered;
    for (const NoBoardCase& c : noBoardCases()) covered.insert(c.id);
    for (const ExportInfo& e : kExports)
        EXPECT_TRUE(covered.contains(e.id)) << "no case calls " << e.name;
}

// A factory that returns an empty pointer counts as no board: openhw gives 0 and reads give -1.
TEST(NoBoard, BridgeThatCannotBeMadeIsNoBoard) {
    Library lib{[](std::int32_t) { return std::unique_ptr<Bridge>{}; }, [](auto) {}};
    EXPECT_EQ(lib.openhw(0), 0);
    EXPECT_EQ(lib.rdzqb(1, 0), -1);
}

TEST(NoBoard, UnpluggedBoardFailsAfterOneResetPerPrimitive) {
    FakeBoard board;
    Library lib{[&](std::int32_t) { return board.makeBridge(); }, [](auto) {}};
    ASSERT_EQ(lib.openhw(0), 1);
    board.unplug();
    board.forgetCalls();
    EXPECT_EQ(lib.rdzqb(239, 0), -1);
    EXPECT_EQ(board.count(Op::reset), 1);
    EXPECT_EQ(board.count(Op::select), 2);
    EXPECT_EQ(lib.isDsoTriged(0), -1);
    EXPECT_EQ(lib.setDsoDepth(131072, 200, 0), 0);
    // Selections reach 6 after the depth call. rdzqb made 2: a first try and a second after the
    // reset. With the same two for isDsoTriged, the depth sequence got no further than its first
    // register.
    EXPECT_EQ(board.count(Op::select), 6) << "the depth sequence stops at its first write";
}

}  // namespace
}  // namespace tarnixio::testing
