// Oscilloscope register sequences, trigger polling and the read-out.

#include <numeric>

#include "board/readout.h"
#include "library_fixture.h"

namespace tarnixio::testing {
namespace {

// Each case gives a name, the call, the result it must return and the (register, value) writes
// that must reach the board, in order. It may also give a board preparation (failing makes a
// register's write or read fail, reading scripts what it reads back) and whether the calls must
// stop at that failure. setDsoClk(8000) writes 250 <- 128 then 251 <- 0; setDsoClk(4) writes 250
// <- 0 then 251 <- 4; an unlisted rate writes nothing yet returns 1. Only the 251 write decides
// the clock's result. For isDsoTriged, 0x81 and 0x7F differ in the top bit.
INSTANTIATE_TEST_SUITE_P(
    Oscilloscope, RegisterSequence,
    ::testing::Values(
        SequenceCase{"clock8000",
                     [](Library& l) { return l.setDsoClk(8000, 0); },
                     1,
                     {{250, 128}, {251, 0}}},
        SequenceCase{
            "clock4", [](Library& l) { return l.setDsoClk(4, 0); }, 1, {{250, 0}, {251, 4}}},
        SequenceCase{
            "clock100", [](Library& l) { return l.setDsoClk(100, 0); }, 1, {{250, 1}, {251, 0}}},
        SequenceCase{
            "clockUnknownWritesNothing", [](Library& l) { return l.setDsoClk(5, 0); }, 1, {}},
        SequenceCase{"clockOnlyFineWriteCounts",
                     [](Library& l) { return l.setDsoClk(8000, 0); },
                     1,
                     {{251, 0}},
                     failing(250)},
        SequenceCase{"clockFineWriteFails",
                     [](Library& l) { return l.setDsoClk(8000, 0); },
                     0,
                     {{250, 128}},
                     failing(251)},
        SequenceCase{
            "rangeCh2Mode0", [](Library& l) { return l.setDsoRange(2, 0, 0); }, 1, {{248, 224}}},
        SequenceCase{
            "rangeCh2Mode1", [](Library& l) { return l.setDsoRange(2, 1, 0); }, 1, {{248, 232}}},
        SequenceCase{
            "rangeCh1Mode1", [](Library& l) { return l.setDsoRange(1, 1, 0); }, 1, {{248, 200}}},
        SequenceCase{
            "rangeCh1Mode7", [](Library& l) { return l.setDsoRange(1, 7, 0); }, 1, {{248, 192}}},
        SequenceCase{"rangeBadChannel", [](Library& l) { return l.setDsoRange(3, 1, 0); }, 0, {}},
        SequenceCase{"closeClock", [](Library& l) { return l.closeDsoClk(0); }, 1, {{248, 224}}},
        SequenceCase{
            "depthOfTheApplication",
            [](Library& l) { return l.setDsoDepth(131072, 200, 0); },
            1,
            {{243, 1}, {252, 255}, {253, 255}, {237, 3}, {227, 254}, {228, 112}, {229, 0}}},
        SequenceCase{"depthFullRing",
                     [](Library& l) { return l.setDsoDepth(0x3FFFF, 1, 0); },
                     1,
                     {{243, 0}, {252, 0}, {253, 0}, {237, 3}, {227, 255}, {228, 254}, {229, 0}}},
        SequenceCase{"depthStopsAtFailedWrite",
                     [](Library& l) { return l.setDsoDepth(131072, 200, 0); },
                     0,
                     {{243, 1}},
                     failing(252),
                     true},
        SequenceCase{"trigOfTheApplication",
                     [](Library& l) { return l.setDsoTrig(4, 2, 200, 0); },
                     1,
                     {{232, 144}, {230, 200}, {231, 0}}},
        SequenceCase{"trigSource1Type1",
                     [](Library& l) { return l.setDsoTrig(1, 1, 50, 0); },
                     1,
                     {{232, 2}, {231, 50}, {230, 0}}},
        SequenceCase{"trigOnlyLowBytesCount",
                     [](Library& l) { return l.setDsoTrig(0x104, 0x201, 0x307, 0); },
                     1,
                     {{232, 16}, {230, 7}, {231, 0}}},
        SequenceCase{"trigSource5", [](Library& l) { return l.setDsoTrig(5, 1, 50, 0); }, -1, {}},
        SequenceCase{"trigType3", [](Library& l) { return l.setDsoTrig(0, 3, 50, 0); }, -1, {}},
        SequenceCase{"trigModeWriteFails",
                     [](Library& l) { return l.setDsoTrig(4, 2, 200, 0); },
                     0,
                     {},
                     failing(232),
                     true},
        SequenceCase{"levelTrig0",
                     [](Library& l) { return l.setDsoLevelTrig(0, 0); },
                     1,
                     {{230, 192}, {231, 0}, {232, 0}}},
        SequenceCase{"levelTrigWraps",
                     [](Library& l) { return l.setDsoLevelTrig(200, 0); },
                     1,
                     {{230, 248}, {231, 0}, {232, 0}}},
        SequenceCase{"edgeTrigFalling",
                     [](Library& l) { return l.setDsoEdgeTrig(-20, 0); },
                     1,
                     {{231, 20}, {232, 2}, {230, 0}}},
        SequenceCase{"edgeTrigRising",
                     [](Library& l) { return l.setDsoEdgeTrig(30, 0); },
                     1,
                     {{231, 30}, {232, 1}, {230, 0}}},
        // Level 0 is the rising edge's.
        SequenceCase{"edgeTrigZeroRises",
                     [](Library& l) { return l.setDsoEdgeTrig(0, 0); },
                     1,
                     {{231, 0}, {232, 1}, {230, 0}}},
        SequenceCase{"run", [](Library& l) { return l.runDso(0); }, 1, {{254, 1}}},
        SequenceCase{"stop", [](Library& l) { return l.setStop(0); }, 1, {{238, 3}, {238, 0}}},
        SequenceCase{
            "forceTrig", [](Library& l) { return l.setForceTrig(0); }, 1, {{238, 3}, {238, 0}}},
        // A read-back other than 3 fails, but the strobe is still released.
        SequenceCase{"forceTrigReadBackWrong",
                     [](Library& l) { return l.setForceTrig(0); },
                     0,
                     {{238, 3}, {238, 0}},
                     reading(238, {1})},
        SequenceCase{"forceTrigFirstWriteFails",
                     [](Library& l) { return l.setForceTrig(0); },
                     0,
                     {},
                     failing(238),
                     true},
        SequenceCase{
            "triggered", [](Library& l) { return l.isDsoTriged(0); }, 1, {}, reading(239, {0x81})},
        SequenceCase{"notTriggered",
                     [](Library& l) { return l.isDsoTriged(0); },
                     0,
                     {},
                     reading(239, {0x7F})},
        SequenceCase{
            "statusUnreadable", [](Library& l) { return l.isDsoTriged(0); }, -1, {}, failing(239)},
        SequenceCase{"doneIsTheRawControl",
                     [](Library& l) { return l.isDone(0); },
                     2,
                     {},
                     reading(254, {2})},
        SequenceCase{
            "doneUnreadable", [](Library& l) { return l.isDone(0); }, -1, {}, failing(254)}),
    caseName);

// One readStartAddress example: the write pointer as read from the board and the start address it
// must give.
struct StartCase {
    std::uint32_t writePointer;
    std::uint32_t start;
};

class ReadStart : public ::testing::TestWithParam<StartCase> {};

// Start = pointer minus the second and third arguments, plus 0x40000 (one ring). A difference from
// -2048 up to -1 is instead returned as it is, which shows as a large unsigned number.
TEST_P(ReadStart, MovesUpOneRingUnlessJustBelowZero) {
    EXPECT_EQ(readStartAddress(GetParam().writePointer, 131072, 200), GetParam().start);
}

// 65536 - 131272 = -65736, plus 262144 gives 196408. 131328 - 131272 = 56 is not below zero, yet
// still goes up to 262200. A pointer of 0xFFFFFFFF is taken as -1, so -131273 + 262144 = 130871.
INSTANTIATE_TEST_SUITE_P(
    Pointers, ReadStart,
    ::testing::Values(StartCase{65536, 196408}, StartCase{131328, 262200},
                      StartCase{131272 - 100, 0xFFFFFF9C},   // -100 taken as it is
                      StartCase{131272 - 2048, 0xFFFFF800},  // -2048 taken as it is
                      StartCase{131272 - 2049, 0x40000 - 2049},
                      StartCase{0xFFFFFFFF, 0x3FFFF - 131272}));  // unreadable: -1

class ReadOut : public LibraryOnFakeBoard {
  protected:
    // The buffer holds two bytes per point plus 8, so kBytes is 262152.
    static constexpr std::int32_t kPoints = 131072;
    static constexpr std::size_t kBytes = 2 * kPoints + 8;

    // Scripts the three pointer registers to read back w's bytes from high to low: 65536 reads as
    // 1, 0, 0 from 224, 225, 226.
    void pointAt(std::uint32_t w) {
        board.script(224, {static_cast<std::uint8_t>(w >> 16)});
        board.script(225, {static_cast<std::uint8_t>(w >> 8)});
        board.script(226, {static_cast<std::uint8_t>(w)});
    }

    // Pre-filled with 0xEE so a test can tell whether the library wrote into it at all.
    std::vector<std::uint8_t> buffer = std::vector<std::uint8_t>(kBytes, 0xEE);
};

TEST_F(ReadOut, WritesTheStartReadsTheSamplesInChunksAndDrainsTheTail) {
    // The start 196408 is 0x02FF38, hence 240 <- 2, 241 <- 255, 242 <- 56. Then 254 <- 2 opens the
    // read-out and 254 <- 0 ends it.
    pointAt(65536);
    std::vector<std::uint8_t> samples(kBytes);
    // Samples count up from 3 and wrap within a byte, so a misplaced chunk shows in the final
    // compare.
    std::iota(samples.begin(), samples.end(), std::uint8_t{3});
    board.script(255, samples);

    ASSERT_EQ(lib.readDsoData(buffer.data(), kPoints, 200, 0), 1);
    EXPECT_EQ(board.byteReads(), (std::vector<std::uint8_t>{224, 225, 226}));
    EXPECT_EQ(board.byteWrites(),
              (std::vector<ByteWrite>{{240, 2}, {241, 255}, {242, 56}, {254, 2}, {254, 0}}));
    // The sample block comes over in 64 transfers of 4096 bytes (262144) plus one of the remaining
    // 8, which makes kBytes in all.
    std::vector<std::size_t> blockChunks(64, 4096);
    blockChunks.push_back(8);
    blockChunks.push_back(1);   // 254 <- 0
    blockChunks.push_back(64);  // trailing bytes, one chunk
    const auto lengths = board.transferLengths();
    // The seven earlier transfers (three pointer reads, three start writes and 254 <- 2) are
    // skipped, so lengths are compared from the eighth on.
    EXPECT_EQ(std::vector<std::size_t>(lengths.begin() + 7, lengths.end()), blockChunks);
    EXPECT_EQ(buffer, samples);
}

TEST_F(ReadOut, SecondPointerExampleWritesFourZeroFiftySix) {
    // 131328 gives the start 262200 = 0x040038, split into 4, 0, 56.
    pointAt(131328);
    ASSERT_EQ(lib.readDsoData(buffer.data(), kPoints, 200, 0), 1);
    const auto writes = board.byteWrites();
    EXPECT_EQ(std::vector<ByteWrite>(writes.begin(), writes.begin() + 3),
              (std::vector<ByteWrite>{{240, 4}, {241, 0}, {242, 56}}));
}

TEST_F(ReadOut, FailedStartAddressEndsWithZeroBeforeReadOutMode) {
    // The write to 241 fails after 240 took its byte. Only that one successful write is recorded,
    // the failed call is the last one, and 254 is never written.
    board.failRegister(241);
    EXPECT_EQ(lib.readDsoData(buffer.data(), kPoints, 200, 0), 0);
    EXPECT_EQ(board.byteWrites().size(), 1u);
    EXPECT_FALSE(board.calls().back().ok);
    EXPECT_EQ(buffer, std::vector<std::uint8_t>(kBytes, 0xEE));
}

TEST_F(ReadOut, FailedSampleReadIsReportedAndTheBoardStillReturnsToIdle) {
    // Even with the samples unreadable, the last write still returns 254 to 0.
    board.failRegister(255);
    EXPECT_EQ(lib.readDsoData(buffer.data(), kPoints, 200, 0), 0);
    EXPECT_EQ(board.byteWrites().back(), (ByteWrite{254, 0}));
}

TEST_F(ReadOut, UnreadablePointerCountsAsMinusOne) {
    // -1 - 131072 - 200 lies far below zero: one ring up it is
    // 0x3FFFF - 131272 = 130871 = 0x01FF37.
    board.failRegister(224);
    ASSERT_EQ(lib.readDsoData(buffer.data(), kPoints, 200, 0), 1);
    const auto writes = board.byteWrites();
    ASSERT_GE(writes.size(), 3u);
    EXPECT_EQ(std::vector<ByteWrite>(writes.begin(), writes.begin() + 3),
              (std::vector<ByteWrite>{{240, 1}, {241, 255}, {242, 55}}));
}

TEST_F(ReadOut, ReadOutModeNotSetIsAFailureEvenWithSamples) {
    // A failed write of the read-out mode makes the result 0, whatever the sample reads give.
    board.failRegister(254);
    EXPECT_EQ(lib.readDsoData(buffer.data(), kPoints, 200, 0), 0);
}

TEST_F(ReadOut, ArgumentsThatDescribeNoBufferTouchNothing) {
    // A null buffer, a negative count, and a count whose 2n + 8 bytes does not fit in 32 bits are
    // all refused before any bridge call.
    EXPECT_EQ(lib.readDsoData(nullptr, kPoints, 200, 0), 0);
    EXPECT_EQ(lib.readDsoData(buffer.data(), -5, 200, 0), 0);
    EXPECT_EQ(lib.readDsoData(buffer.data(), 0x7FFFFFFF, 200, 0), 0);
    EXPECT_TRUE(board.calls().empty());
}

TEST_F(ReadOut, NoBoardLeavesTheBufferAlone) {
    // With the board unplugged the call returns 0 and no byte of the buffer changes.
    board.unplug();
    EXPECT_EQ(lib.readDsoData(buffer.data(), kPoints, 200, 0), 0);
    EXPECT_EQ(buffer, std::vector<std::uint8_t>(kBytes, 0xEE));
}

}  // namespace
}  // namespace tarnixio::testing
