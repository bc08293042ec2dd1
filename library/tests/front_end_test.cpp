// Front-end images, offsets, the calibration block and the offset store.

#include "board/front_end.h"

#include "library_fixture.h"

namespace tarnixio::testing {
namespace {

// setZoomRateHW after the given image calls: the bytes the images hold.
SequenceCase images(std::string name, std::function<void(Library&)> set, std::uint8_t i122,
                    std::uint8_t i123) {
    // The case passes only if the apply returns 1 and the one-byte writes that go through are, in
    // order, the first image to 122, the second to 123, then 1 to 120.
    return {std::move(name),
            [set](Library& l) {
                set(l);
                // Only the apply's result is checked; `set` is there just to put the library in a
                // state first.
                return l.setZoomRateHW(0);
            },
            1,
            {{122, i122}, {123, i123}, {120, 1}}};
}

// Stores the two rates without applying them, so the `images` wrapper decides when setZoomRateHW
// runs.
auto rates(std::int32_t r1, std::int32_t r2) {
    return [r1, r2](Library& l) { l.setZoomRate(r1, r2); };
}

// Stores and applies in one call, for cases that script the board's read-back or failures instead
// of using `images`.
auto applyRates(std::int32_t r1, std::int32_t r2) {
    return [r1, r2](Library& l) {
        l.setZoomRate(r1, r2);
        return l.setZoomRateHW(0);
    };
}

// In these expectations the first rate alone moves 122 between 165 (20000 down to 2500) and 197
// (2000 and below). The rates also set 123's low bits: 128, 136, 132 and 140 repeat for each
// group. Ground on channel 1 adds 16 to 122 (181). AC on both channels clears bit 7 of both bytes
// (37, 0). An unrecognised pair such as 150 and 7 gives 129 and 128, the same as flags other than
// 1. A mismatched read-back of 122 or 123 stops the writes at that register and returns 0.
INSTANTIATE_TEST_SUITE_P(
    FrontEndImages, RegisterSequence,
    ::testing::Values(
        images("r20000", rates(20000, 20000), 165, 128),
        images("r10000", rates(10000, 20000), 165, 136),
        images("r5000", rates(5000, 20000), 165, 132),
        images("r2500", rates(2500, 20000), 165, 140),
        images("r2000", rates(2000, 20000), 197, 128),
        images("r1000", rates(1000, 20000), 197, 136), images("r500", rates(500, 20000), 197, 132),
        images("r250", rates(250, 20000), 197, 140), images("r200", rates(200, 20000), 197, 130),
        images("r100", rates(100, 20000), 197, 138), images("ch2At80", rates(20000, 80), 163, 240),
        images("ch2At1000", rates(20000, 1000), 35 + 128, 16 + 128),
        images("unknownCodeAddsNothing", rates(150, 7), 129, 128),
        images(
            "ground1",
            [](Library& l) {
                // Ground on channel 1 only, with the same rates as r20000, so any difference from
                // 165 and 128 comes from the flag.
                l.setZoomRate(20000, 20000);
                l.setGND(1, 0, 99);
            },
            181, 128),
        images(
            "ac1And2ClearBit7",
            [](Library& l) {
                // AC on both channels with the r20000 rates: both bytes lose bit 7.
                l.setZoomRate(20000, 20000);
                l.setAC(1, 1, 99);
            },
            37, 0),
        images(
            "flagsBeforeAnyRateUseRatesZero", [](Library& l) { l.setGND(0, 1, 0); }, 137, 128),
        images(
            "flagsOtherThanOneDoNotCount",
            [](Library& l) {
                // The values -1 and 2 set nothing, so the images stay at 129 and 128, the same as
                // with no flags.
                l.setGND(-1, 2, 0);
                l.setAC(-1, 0, 0);
            },
            129, 128),
        SequenceCase{"imagesAreZeroUntilComputed",
                     [](Library& l) { return l.setZoomRateHW(0); },
                     1,
                     {{122, 0}, {123, 0}, {120, 1}}},
        SequenceCase{"readBack122Differs",
                     applyRates(20000, 20000),
                     0,
                     {{122, 165}},
                     [](FakeBoard& b) { b.script(122, {0}); }},
        SequenceCase{"readBack123Differs",
                     applyRates(20000, 20000),
                     0,
                     {{122, 165}, {123, 128}},
                     [](FakeBoard& b) { b.script(123, {0}); }},
        SequenceCase{"strobeFails",
                     applyRates(20000, 20000),
                     0,
                     {{122, 165}, {123, 128}},
                     failing(120),
                     true},
        SequenceCase{"offsets799And742",
                     [](Library& l) { return l.setOffset(799, 742, 0); },
                     1,
                     {{124, 3}, {125, 126}, {126, 230}, {120, 2}}},
        SequenceCase{"offsets390And742",
                     [](Library& l) { return l.setOffset(390, 742, 0); },
                     1,
                     {{124, 6}, {125, 22}, {126, 230}, {120, 2}}},
        SequenceCase{"offsets195And742",
                     [](Library& l) { return l.setOffset(195, 742, 0); },
                     1,
                     {{124, 12}, {125, 14}, {126, 230}, {120, 2}}},
        SequenceCase{"offsetStopsAtFailedWrite",
                     [](Library& l) { return l.setOffset(799, 742, 0); },
                     0,
                     {{124, 3}},
                     failing(125),
                     true},
        SequenceCase{"offsetsBeforeCalibrationAreZero",
                     [](Library& l) { return l.upDataOffset(8000, 0); },
                     1,
                     {{124, 0}, {125, 0}, {126, 0}, {120, 2}}}),
    caseName);

using FrontEndOnBoard = LibraryOnFakeBoard;

// Two successful applies give two 50 ms waits. Once register 120 fails, both strobes fail, and
// neither of the last two calls records a wait.
TEST_F(FrontEndOnBoard, SettlesFiftyMillisecondsAfterEachSuccessfulApplyOnly) {
    lib.setZoomRateHW(0);
    lib.setOffset(1, 2, 0);
    board.failRegister(120);
    lib.setZoomRateHW(0);
    lib.setOffset(1, 2, 0);
    EXPECT_EQ(sleeps, (std::vector<std::chrono::milliseconds>(2, std::chrono::milliseconds(50))));
}

// Each pair of codes shares a step, for example 20000 and 2000 both give 0. Here 80, 99 and -4 all
// give 6, and 150 alone gives -1.
TEST(OffsetIndex, FollowsTheAttenuationSteps) {
    const std::vector<std::pair<std::int32_t, int>> table{
        {20000, 0}, {2000, 0}, {10000, 1}, {1000, 1}, {5000, 2}, {500, 2}, {2500, 3},
        {250, 3},   {200, 4},  {100, 5},   {80, 6},   {99, 6},   {-4, 6},  {150, -1}};
    // The code is streamed into the failure message so that a mismatch names the entry that caused
    // it.
    for (const auto& [code, index] : table) EXPECT_EQ(offsetIndex(code), index) << code;
}

// A calibration block whose every table entry says where it came from.
class CalibrationBlock : public LibraryOnFakeBoard {
  protected:
    using Block = std::vector<std::uint8_t>;

    // Each value is made from its table's start, its index and a salt, then masked to 10 bits, so
    // an offset written later shows where it was read from. For example, entry(3, 4, 0) = 9 + 68 =
    // 77.
    static std::uint16_t entry(std::size_t tableStart, std::size_t i, int salt) {
        return static_cast<std::uint16_t>(
            (tableStart * 3 + i * 17 + static_cast<std::size_t>(salt)) & 0x3FF);
    }

    // Seven tables start 40 bytes apart, at 3 to 243. Each has seven entries 4 bytes apart, with
    // the high byte at +0 and the low byte at +2. The last entry of the table at 83 ends at 109,
    // so bytes 111 and 112 sit clear of every table. Bytes the loops don't set keep the 0xA5
    // filler.
    static Block makeBlock(std::uint8_t sign, std::uint8_t magnitude, int salt) {
        Block block(FrontEnd::kBlockSize, 0xA5);
        for (std::size_t start : {3, 43, 83, 123, 163, 203, 243})
            for (std::size_t i = 0; i < 7; ++i) {
                block[start + 4 * i] = static_cast<std::uint8_t>(entry(start, i, salt) >> 8);
                block[start + 4 * i + 2] = static_cast<std::uint8_t>(entry(start, i, salt));
            }
        block[111] = sign;
        block[112] = magnitude;
        return block;
    }

    // Queues two reads of register 97: first the block, then a 12-byte tail.
    void serve(const Block& block) {
        board.script(97, block);
        board.script(97, Block(12, 0x5A));  // the tail
    }

    // The offset codes the last upDataOffset wrote, as register bytes.
    std::vector<ByteWrite> applied(std::int32_t clock) {
        // Clearing the recorded calls first means only this upDataOffset's writes are returned.
        board.forgetCalls();
        EXPECT_EQ(lib.upDataOffset(clock, 0), 1);
        return board.byteWrites();
    }

    // The expected bytes come from packOffsets itself, so these tests check which entries are
    // chosen, not how two codes are packed. The strobe value 2 follows the three offset bytes.
    static std::vector<ByteWrite> offsetWrites(std::uint16_t c1, std::uint16_t c2) {
        const auto p = packOffsets(c1, c2);
        return {{124, p[0]}, {125, p[1]}, {126, p[2]}, {120, 2}};
    }
};

// Register 99 is written 2 before the block and 0 before the tail. Each of those one-byte writes
// shows up as a length-1 transfer ahead of the 520-byte and 12-byte reads. With sign 0, the
// magnitude becomes the channel-2 adjustment.
TEST_F(CalibrationBlock, ReadsBlockAndTailInModesTwoAndZero) {
    serve(makeBlock(0, 5, 0));
    ASSERT_EQ(lib.rdOffset(nullptr, 0), 1);
    EXPECT_EQ(board.byteWrites(), (std::vector<ByteWrite>{{99, 2}, {99, 0}}));
    EXPECT_EQ(board.transferLengths(), (std::vector<std::size_t>{1, 520, 1, 12}));
    EXPECT_EQ(lib.getCh2Adj(), 5);
}

// The clock picks the pair of tables: 8000 gives 3 and 43, 4000 gives 123 and 163, and 100 gives
// 203 and 243. Each rate's offsetIndex picks the entry within its table. For example, 200 gives 4
// and 20000 gives 0; later 80 gives 6 and 2500 gives 3.
TEST_F(CalibrationBlock, ClockChoosesTheTablePairAndRatesChooseTheEntries) {
    serve(makeBlock(0, 0, 0));
    ASSERT_EQ(lib.rdOffset(nullptr, 0), 1);
    lib.setZoomRate(200, 20000);
    EXPECT_EQ(applied(8000), offsetWrites(entry(3, 4, 0), entry(43, 0, 0)));
    EXPECT_EQ(applied(4000), offsetWrites(entry(123, 4, 0), entry(163, 0, 0)));
    EXPECT_EQ(applied(100), offsetWrites(entry(203, 4, 0), entry(243, 0, 0)));
    lib.setZoomRate(80, 2500);
    EXPECT_EQ(applied(8000), offsetWrites(entry(3, 6, 0), entry(43, 3, 0)));
}

// Code 150 has no step (-1), so channel 1 keeps the value written under the 8000 clock, entry(3,
// 0). Channel 2 still follows the new clock, entry(163, 0).
TEST_F(CalibrationBlock, CodeWithoutAStepKeepsTheOffsetInUse) {
    serve(makeBlock(0, 0, 0));
    ASSERT_EQ(lib.rdOffset(nullptr, 0), 1);
    lib.setZoomRate(2000, 20000);
    applied(8000);
    lib.setZoomRate(150, 20000);
    EXPECT_EQ(applied(4000), offsetWrites(entry(3, 0, 0), entry(163, 0, 0)));
}

// The block's sign and magnitude bytes, the adjustment rdOffset should leave behind, and whether
// it should return 1.
struct AdjustCase {
    std::uint8_t sign, magnitude;
    std::int32_t adjust;
    bool accepted;
};

class Ch2Adjust : public CalibrationBlock, public ::testing::WithParamInterface<AdjustCase> {};

// Only sign 1 negates. Sign 0 or 2 leaves the value positive. A positive value above 30 is stored
// but the call returns 0. Negative values are accepted whatever their size, down to -255 here.
TEST_P(Ch2Adjust, SignAndMagnitudeWithTheLimitOfThirty) {
    const AdjustCase& c = GetParam();
    serve(makeBlock(c.sign, c.magnitude, 0));
    EXPECT_EQ(lib.rdOffset(nullptr, 0), c.accepted ? 1 : 0);
    EXPECT_EQ(lib.getCh2Adj(), c.adjust);
}

INSTANTIATE_TEST_SUITE_P(Blocks, Ch2Adjust,
                         ::testing::Values(AdjustCase{0, 0, 0, true}, AdjustCase{0, 30, 30, true},
                                           AdjustCase{0, 31, 31, false},
                                           AdjustCase{1, 31, -31, true},
                                           AdjustCase{1, 255, -255, true},
                                           AdjustCase{2, 40, 40, false}));

// The first block uses salt 1 and the refused one salt 2. Afterwards the tables at 3 and 43 hold
// salt-2 entries, while 123 and 163 still hold salt-1 entries. So tables before the adjustment
// bytes are taken from the refused block, and later ones are not.
TEST_F(CalibrationBlock, RefusedBlockKeepsTheTablesParsedBeforeTheAdjustment) {
    serve(makeBlock(0, 0, 1));
    ASSERT_EQ(lib.rdOffset(nullptr, 0), 1);
    serve(makeBlock(0, 31, 2));
    ASSERT_EQ(lib.rdOffset(nullptr, 0), 0);
    lib.setZoomRate(20000, 20000);
    EXPECT_EQ(applied(8000), offsetWrites(entry(3, 0, 2), entry(43, 0, 2)));     // new
    EXPECT_EQ(applied(4000), offsetWrites(entry(123, 0, 1), entry(163, 0, 1)));  // old
}

// Transfers are counted 1, 520, 1, 12, so 4 is the tail read. When both it and its retry fail, the
// 7 in the block never reaches getCh2Adj.
TEST_F(CalibrationBlock, FailedTransferReturnsZeroBeforeParsing) {
    serve(makeBlock(0, 7, 0));
    board.failTransfer(4);  // the tail read, and
    board.failTransfer(5);  // its retry
    EXPECT_EQ(lib.rdOffset(nullptr, 0), 0);
    EXPECT_EQ(lib.getCh2Adj(), 0);
}

// Unplugged after SetUp opened it, so the block read cannot run and rdOffset returns 0.
TEST_F(CalibrationBlock, NoBoardIsRefused) {
    board.unplug();
    EXPECT_EQ(lib.rdOffset(nullptr, 0), 0);
}

using OffsetStore = LibraryOnFakeBoard;

// 515 is 0x203: the address goes to 98 and then 2 (high) to 97, the same address goes to 98 again
// and then 3 (low) to 97. The call ends by closing the board, so a later rdzqb on board 0 fails
// with -1.
TEST_F(OffsetStore, WritesHighThenLowByteBetweenItsOwnOpenAndClose) {
    EXPECT_EQ(lib.wrOffset(10, 515, 0), 1);
    EXPECT_EQ(board.byteWrites(), (std::vector<ByteWrite>{{98, 10}, {97, 2}, {98, 10}, {97, 3}}));
    EXPECT_EQ(board.calls().back().op, Op::close);
    EXPECT_EQ(lib.rdzqb(97, 0), -1) << "the board was closed";
}

TEST_F(OffsetStore, TheRangesEndsAreWritten) {
    // 0 and 1023 (0x3FF: high byte 3, low byte 255), the 10 bits in use.
    EXPECT_EQ(lib.wrOffset(0, 0, 0), 1);
    // 254 is an even address that fits in a byte, and both bytes of 1023 are written.
    EXPECT_EQ(lib.wrOffset(254, 1023, 0), 1);
    EXPECT_EQ(board.byteWrites(),
              (std::vector<ByteWrite>{
                  {98, 0}, {97, 0}, {98, 0}, {97, 0}, {98, 254}, {97, 3}, {98, 254}, {97, 255}}));
}

// Odd addresses (3 and 0x101) and values outside 0 to 1023 return 0 before any bridge call is
// made.
TEST_F(OffsetStore, RefusesOddAddressesAndValuesAbove1023WithoutOpening) {
    EXPECT_EQ(lib.wrOffset(3, 5, 0), 0);
    EXPECT_EQ(lib.wrOffset(0x101, 5, 0), 0);
    EXPECT_EQ(lib.wrOffset(10, 1024, 0), 0);
    EXPECT_EQ(lib.wrOffset(10, -1, 0), 0);
    EXPECT_TRUE(board.calls().empty());
}

// The first write to 97 fails, so only the address write is recorded. The close is skipped, and
// wrzqb on the still-open board then succeeds.
TEST_F(OffsetStore, FailedWriteLeavesTheBoardOpen) {
    board.failRegister(97);
    EXPECT_EQ(lib.wrOffset(10, 515, 0), 0);
    EXPECT_EQ(board.byteWrites(), (std::vector<ByteWrite>{{98, 10}}));
    EXPECT_EQ(lib.wrzqb(5, 5, 0), 1);
}

// wrOffset opens the board itself, so a refused open returns 0 with nothing written, even though
// SetUp had opened it.
TEST_F(OffsetStore, NoBoardGivesZero) {
    board.refuseOpen();
    EXPECT_EQ(lib.wrOffset(10, 515, 0), 0);
    EXPECT_TRUE(board.byteWrites().empty());
}

}  // namespace
}  // namespace tarnixio::testing
