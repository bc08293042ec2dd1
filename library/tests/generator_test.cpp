// Generator register sequences and the wave frame.

#include "board/generator.h"

#include <cmath>
#include <limits>

#include "library_fixture.h"

namespace tarnixio::testing {
namespace {

// Clock 4 writes 0, 4, 0 to 194, 202 and 203, and clock 10000 writes two sequences. An unknown
// clock writes nothing and still returns 1. A failing 194 leaves the result at 1, but a failing
// 203 strobe gives 0. openDA reads back 193 and 196, and any mismatch returns 0. userTrig returns
// the last byte read from 183 (7 in the scripted reads 3 and 7). If 183 fails, it returns -1 with
// no writes.
INSTANTIATE_TEST_SUITE_P(
    Generator, RegisterSequence,
    ::testing::Values(
        SequenceCase{"clock4",
                     [](Library& l) { return l.setAwgClk(4, 0); },
                     1,
                     {{194, 0}, {202, 4}, {203, 0}}},
        SequenceCase{"clock8000",
                     [](Library& l) { return l.setAwgClk(8000, 0); },
                     1,
                     {{194, 128}, {202, 0}, {203, 0}}},
        SequenceCase{"clock10000",
                     [](Library& l) { return l.setAwgClk(10000, 0); },
                     1,
                     {{194, 0}, {202, 0}, {203, 1}, {194, 128}, {202, 0}, {203, 0}}},
        SequenceCase{"clockUnknown", [](Library& l) { return l.setAwgClk(7, 0); }, 1, {}},
        SequenceCase{"clockOnlyStrobeCounts",
                     [](Library& l) { return l.setAwgClk(4, 0); },
                     1,
                     {{202, 4}, {203, 0}},
                     failing(194)},
        SequenceCase{"clockStrobeFails",
                     [](Library& l) { return l.setAwgClk(4, 0); },
                     0,
                     {{194, 0}, {202, 4}},
                     failing(203)},
        SequenceCase{"open", [](Library& l) { return l.openDA(0); }, 1, {{196, 1}, {193, 132}}},
        SequenceCase{"openControlReadsBack128",
                     [](Library& l) { return l.openDA(0); },
                     0,
                     {{196, 1}, {193, 132}},
                     reading(193, {128})},
        SequenceCase{"openModeReadsBack0",
                     [](Library& l) { return l.openDA(0); },
                     0,
                     {{196, 1}, {193, 132}},
                     reading(196, {0})},
        SequenceCase{"close", [](Library& l) { return l.closeDA(0); }, 1, {{196, 0}, {193, 0}}},
        SequenceCase{"closeStopsAtFailedWrite",
                     [](Library& l) { return l.closeDA(0); },
                     0,
                     {},
                     failing(196),
                     true},
        SequenceCase{"userTrigGivesTheLastRead",
                     [](Library& l) { return l.userTrig(0); },
                     7,
                     {{183, 3}, {183, 0}},
                     reading(183, {3, 7})},
        SequenceCase{
            "userTrigUnreadable", [](Library& l) { return l.userTrig(0); }, -1, {}, failing(183)}),
    caseName);

// Helpers that inspect the recorded block writes to register 197.
class WaveFrame : public LibraryOnFakeBoard {
  protected:
    // Returns the bytes of the first 3072-byte write to 197, or an empty vector if no such write
    // happened.
    std::vector<std::uint8_t> frameWritten() const {
        for (const BridgeCall& call : board.calls())
            if (call.op == Op::write && call.address == 197 && call.length == 3072)
                return call.bytes;
        return {};
    }
    // Counts every block write to 197, whatever its length, including the trailing zeros.
    std::size_t blockWritesTo197() const {
        std::size_t n = 0;
        for (const BridgeCall& call : board.calls())
            n += call.op == Op::write && call.address == 197 ? 1 : 0;
        return n;
    }
};

// Two values take the last two of 1024 three-byte slots. The start is 1022 = 0x3FE, which gives 3
// and 254 in 198 and 199. Fractions are dropped, so 300.7 becomes 300 = 0x12C, written as 1, 44.
// 65.2 becomes 0, 65. Each slot's third byte, and every slot that isn't filled, keeps the filler
// 10. Register 196 is set to 2 before the frame and 0 before the zeros.
TEST_F(WaveFrame, TwoValuesSitAtTheEndOfAFillerFrame) {
    const float values[] = {300.7f, 65.2f};
    ASSERT_EQ(lib.writeWave(values, 2, 0), 1);
    EXPECT_EQ(board.byteWrites(),
              (std::vector<ByteWrite>{{198, 3}, {199, 254}, {196, 2}, {196, 0}}));
    std::vector<std::uint8_t> expected(3072, 10);
    expected[3 * 1022] = 1;
    expected[3 * 1022 + 1] = 44;
    expected[3 * 1023] = 0;
    expected[3 * 1023 + 1] = 65;
    EXPECT_EQ(frameWritten(), expected);
    // After the frame: 32 zero bytes.
    const auto& last = board.calls().back();
    EXPECT_EQ(last.address, 197);
    EXPECT_EQ(last.bytes, std::vector<std::uint8_t>(32, 0));
}

// With no values the start is 1024, which is written as 4 and 0, and the frame is filler only.
TEST_F(WaveFrame, NoValuesSendsFillerOnlyFromStart1024) {
    ASSERT_EQ(lib.writeWave(nullptr, 0, 0), 1);
    EXPECT_EQ(board.byteWrites().front(), (ByteWrite{198, 4}));
    EXPECT_EQ(board.byteWrites()[1], (ByteWrite{199, 0}));
    EXPECT_EQ(frameWritten(), std::vector<std::uint8_t>(3072, 10));
}

// 1024 values fill every slot, so the start is 0 and no slot keeps its filler in the first two
// bytes.
TEST_F(WaveFrame, AFullFrameOf1024ValuesStartsAtZero) {
    const std::vector<float> values(1024, 2.0f);
    ASSERT_EQ(lib.writeWave(values.data(), 1024, 0), 1);
    EXPECT_EQ(board.byteWrites().front(), (ByteWrite{198, 0}));
    EXPECT_EQ(board.byteWrites()[1], (ByteWrite{199, 0}));
    std::vector<std::uint8_t> expected(3072, 10);
    for (std::size_t k = 0; k < 1024; ++k) {
        expected[3 * k] = 0;
        expected[3 * k + 1] = 2;
    }
    EXPECT_EQ(frameWritten(), expected);
}

// A count of -1 or 1025, or a null array with a count, returns 0 before any bridge call.
TEST_F(WaveFrame, CountOutsideTheFrameOrMissingValuesTouchNothing) {
    const float values[] = {1.0f};
    EXPECT_EQ(lib.writeWave(values, -1, 0), 0);
    EXPECT_EQ(lib.writeWave(values, 1025, 0), 0);
    EXPECT_EQ(lib.writeWave(nullptr, 3, 0), 0);
    EXPECT_TRUE(board.calls().empty());
}

// The read-back of 196 gives 0 instead of 2, so the call returns 0 before any block write to 197.
TEST_F(WaveFrame, LoadingModeNotReadBackStopsBeforeTheFrame) {
    board.script(196, {0});
    const float values[] = {1.0f};
    EXPECT_EQ(lib.writeWave(values, 1, 0), 0);
    EXPECT_EQ(blockWritesTo197(), 0u);
}

// The first read-back (2) matches, so the frame is sent. The second (1) is not 0, so the 32 zero
// bytes are never written.
TEST_F(WaveFrame, IdleModeNotReadBackStopsBeforeTheZeros) {
    board.script(196, {2, 1});
    const float values[] = {1.0f};
    EXPECT_EQ(lib.writeWave(values, 1, 0), 0);
    EXPECT_EQ(blockWritesTo197(), 1u);
}

// Values below 0 and NaN become 0, values above 65535 become 65535, and fractions are dropped, as
// in 65535.9 to 65535 and 255.99 to 255.
TEST(WaveFrameValues, OutOfRangeValuesAreClampedAndFractionsDropped) {
    const float values[] = {-5.0f, std::numeric_limits<float>::quiet_NaN(), 70000.0f, 65535.9f,
                            255.99f};
    const auto frame = awg::buildFrame(values);
    // The last 15 bytes are the last five slots, one per value, each written high byte, low byte,
    // then 10.
    const std::vector<std::uint8_t> tail(frame.end() - 15, frame.end());
    EXPECT_EQ(tail, (std::vector<std::uint8_t>{0, 0, 10, 0, 0, 10, 255, 255, 10, 255, 255, 10, 0,
                                               255, 10}));
}

}  // namespace
}  // namespace tarnixio::testing
