#include "board.h"

#include <gtest/gtest.h>

#include "board_registers.h"

namespace korvansim {
namespace {

constexpr std::uint8_t kLaunchMark = 200;
constexpr std::uint8_t kQuiet = 10;

// Drives the board with the register sequences the library uses, and records
// what the board asks the renderer for.
class BoardTest : public testing::Test {
  protected:
    BoardTest()
        : board([this](const CaptureRequest& r) {
              requests.push_back(r);
              // Marks the launch sample, and fills channel 2 with the
              // distance from the launch so a read-out can be located.
              CaptureRecord record;
              for (std::size_t k = 0; k < r.sampleCount; ++k) {
                  const std::int64_t relative = r.firstSample + static_cast<std::int64_t>(k);
                  record.channel1.push_back(relative == 0 ? kLaunchMark : kQuiet);
                  record.channel2.push_back(static_cast<std::uint8_t>(relative & 0xFF));
              }
              return record;
          }) {}

    void write(std::uint8_t address, std::uint8_t value) { board.write(address, value); }
    std::uint8_t read(std::uint8_t address) { return board.read(address); }

    void setDepth(std::uint32_t depth, std::uint32_t position) {
        write(reg::kDepthHigh, static_cast<std::uint8_t>(3 - (depth >> 16)));
        write(reg::kDepthMiddle, static_cast<std::uint8_t>(255 - ((depth >> 8) & 0xFF)));
        write(reg::kDepthLow, static_cast<std::uint8_t>(255 - (depth & 0xFF)));
        const std::uint32_t p = 2 * position - 1;
        write(reg::kTrigPosHigh, static_cast<std::uint8_t>(3 - (p >> 16)));
        write(reg::kTrigPosMiddle, static_cast<std::uint8_t>(255 - ((p >> 8) & 0xFF)));
        write(reg::kTrigPosLow, static_cast<std::uint8_t>(255 - (p & 0xFF)));
    }

    // The library's read-out: start n + pre points before the write pointer
    // (with its wrap rule), stream 2n + 8 bytes, then 64 more to drop.
    std::vector<std::uint8_t> readOut(std::uint32_t n, std::uint32_t pre) {
        const std::uint32_t w =
            read(reg::kPointerHigh) << 16 | read(reg::kPointerMiddle) << 8 | read(reg::kPointerLow);
        std::uint32_t s = w - n - pre;
        if (s < 0xFFFFF800u) s += 0x40000;
        write(reg::kReadStartHigh, static_cast<std::uint8_t>(s >> 16));
        write(reg::kReadStartMiddle, static_cast<std::uint8_t>(s >> 8));
        write(reg::kReadStartLow, static_cast<std::uint8_t>(s));
        write(reg::kControl, 2);
        std::vector<std::uint8_t> data(2 * n + 8);
        for (auto& b : data) b = read(reg::kData);
        write(reg::kControl, 0);
        for (int i = 0; i < 64; ++i) read(reg::kData);
        return data;
    }

    std::vector<CaptureRequest> requests;
    Board board;
};

TEST_F(BoardTest, ArmedBoardRecordsAFiredPulse) {
    setDepth(131072, 200);
    EXPECT_EQ(board.depth(), 131072u);
    EXPECT_EQ(board.pretrigger(), 200u);
    EXPECT_FALSE(board.fire(ShotKind::Pulse, 2));  // not armed: nothing happens
    EXPECT_TRUE(requests.empty());

    write(reg::kControl, 1);
    EXPECT_EQ(read(reg::kControl), 1);  // running: the application waits
    EXPECT_EQ(read(reg::kStatus) & 0x80, 0);
    EXPECT_TRUE(board.fire(ShotKind::Pulse, 2));
    EXPECT_EQ(read(reg::kStatus) & 0x80, 0x80);
    EXPECT_NE(read(reg::kControl), 1);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].kind, ShotKind::Pulse);
    EXPECT_EQ(requests[0].pulseCode, 2);
    EXPECT_EQ(requests[0].sampleCount, Board::kRingPoints);
    EXPECT_DOUBLE_EQ(requests[0].sampleIntervalNs, 12.5);

    EXPECT_FALSE(board.fire(ShotKind::Pulse, 2));  // one capture per arming
    write(reg::kControl, 1);
    EXPECT_EQ(read(reg::kStatus) & 0x80, 0);  // arming clears the status
}

TEST_F(BoardTest, LaunchLandsAtTheSamePlaceOfEveryReadOut) {
    // Successive captures walk around the ring; the read-out must find the
    // launch at point `pre` each time, also across the wrap of the ring.
    setDepth(131072, 200);
    for (int shot = 0; shot < 6; ++shot) {
        SCOPED_TRACE(shot);
        write(reg::kControl, 1);
        ASSERT_TRUE(board.fire(ShotKind::Pulse, 2));
        const auto data = readOut(131072, 200);
        ASSERT_EQ(data.size(), 262152u);
        EXPECT_EQ(data[2 * 200], kLaunchMark);
        EXPECT_EQ(data[2 * 199], kQuiet);
        EXPECT_EQ(data[2 * 201], kQuiet);
        // Channel 2 counts the points from the launch.
        EXPECT_EQ(data[2 * 200 + 1], 0);
        EXPECT_EQ(data[2 * 1000 + 1], 800 & 0xFF);
        // The same read-out again gives the same data.
        EXPECT_EQ(readOut(131072, 200), data);
    }
}

TEST_F(BoardTest, ReadOutOfOtherDepthsAndPositions) {
    setDepth(1000, 50);
    write(reg::kControl, 1);
    board.fire(ShotKind::Pulse, 0);
    EXPECT_EQ(readOut(1000, 50)[2 * 50], kLaunchMark);
    EXPECT_EQ(readOut(1000, 80)[2 * 80], kLaunchMark);
}

TEST_F(BoardTest, ForcedTriggerCapturesWithoutAPulse) {
    write(reg::kForceStrobe, 3);  // not armed: no capture
    EXPECT_TRUE(requests.empty());
    write(reg::kControl, 1);
    write(reg::kForceStrobe, 3);
    EXPECT_EQ(read(reg::kForceStrobe), 3);  // the library checks the read-back
    write(reg::kForceStrobe, 0);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].kind, ShotKind::None);
    EXPECT_EQ(read(reg::kStatus) & 0x80, 0x80);
}

TEST_F(BoardTest, PlainRegistersReadBackWhatWasWritten) {
    for (const std::uint8_t address :
         {reg::kImage122, reg::kImage123, reg::kOutputHigh, reg::kOutputLow, std::uint8_t{177},
          reg::kUserTrigger, reg::kGenControl, reg::kGenMode}) {
        write(address, 0xA7);
        EXPECT_EQ(read(address), 0xA7) << int(address);
        write(address, 0);
        EXPECT_EQ(read(address), 0) << int(address);
    }
    EXPECT_NE(read(reg::kConfigStatus), 0);
}

TEST_F(BoardTest, FrontEndTakesEffectWithItsStrobe) {
    const ChannelSettings powerOn = board.settingsOf(1);
    EXPECT_DOUBLE_EQ(powerOn.countsPerVolt, 4);
    EXPECT_DOUBLE_EQ(powerOn.baseline, kMidScale);  // calibrated offsets at power-on

    write(reg::kImage122, 197);  // gain step 9: code 200
    write(reg::kImage123, 130);
    EXPECT_EQ(board.channel1().attenuationCode, 20000);
    write(reg::kFrontEndStrobe, 1);
    EXPECT_EQ(board.channel1().attenuationCode, 200);
    EXPECT_EQ(board.channel2().attenuationCode, 20000);
    EXPECT_DOUBLE_EQ(board.settingsOf(1).countsPerVolt, 400);

    // The application's nominal offsets 195 / 742, then the strobe.
    write(reg::kOffset124, 12);
    write(reg::kOffset125, 14);
    write(reg::kOffset126, 230);
    EXPECT_NE(board.offsets().channel1, 195);
    write(reg::kFrontEndStrobe, 2);
    EXPECT_EQ(board.offsets().channel1, 195);
    EXPECT_EQ(board.offsets().channel2, 742);
    // A code away from the calibrated one moves the baseline.
    const int calibrated =
        OffsetStore::calibratedOffset(ClockGroup::Clock8000, 1, offsetTableIndex(200));
    EXPECT_DOUBLE_EQ(board.settingsOf(1).baseline,
                     kMidScale + kCountsPerOffsetCode * (195 - calibrated));

    write(reg::kControl, 1);
    board.fire(ShotKind::Pulse, 2);
    EXPECT_DOUBLE_EQ(requests.at(0).channel1.countsPerVolt, 400);
    EXPECT_DOUBLE_EQ(requests.at(0).channel1.baseline, board.settingsOf(1).baseline);
}

TEST_F(BoardTest, SampleClockFollowsItsSelect) {
    write(reg::kClockHigh, 64);
    write(reg::kClockLow, 0);
    EXPECT_EQ(board.clockCode(), 4000);
    write(reg::kClockHigh, 3);  // not in the table: the clock stays
    write(reg::kClockLow, 0);
    EXPECT_EQ(board.clockCode(), 4000);
    write(reg::kControl, 1);
    board.fire(ShotKind::Pulse, 2);
    EXPECT_DOUBLE_EQ(requests.at(0).sampleIntervalNs, 25);
}

TEST_F(BoardTest, OffsetStoreBlockParsesAsTheLibraryReadsIt) {
    write(reg::kStoreReadMode, 2);
    std::vector<std::uint8_t> block(OffsetStore::kBlockSize);
    for (auto& b : block) b = read(reg::kStoreData);
    write(reg::kStoreReadMode, 0);
    std::string tail;
    for (std::size_t i = 0; i < OffsetStore::kTailSize; ++i)
        tail += static_cast<char>(read(reg::kStoreData));
    EXPECT_EQ(tail, "KV200SIM0001");
    // Only mode 2 reads the block; every other mode reads the tail.
    for (const std::uint8_t mode : {1, 3}) {
        write(reg::kStoreReadMode, mode);
        std::string other;
        for (std::size_t i = 0; i < OffsetStore::kTailSize; ++i)
            other += static_cast<char>(read(reg::kStoreData));
        EXPECT_EQ(other, tail) << "mode " << int{mode};
    }

    const auto entry = [&](std::size_t start, int i) {
        return block[start + 4 * i] << 8 | block[start + 4 * i + 2];
    };
    for (int i = 0; i < OffsetStore::kEntries; ++i) {
        EXPECT_EQ(entry(3, i), OffsetStore::calibratedOffset(ClockGroup::Clock8000, 1, i));
        EXPECT_EQ(entry(43, i), OffsetStore::calibratedOffset(ClockGroup::Clock8000, 2, i));
        EXPECT_EQ(entry(123, i), OffsetStore::calibratedOffset(ClockGroup::Clock4000, 1, i));
        EXPECT_EQ(entry(243, i), OffsetStore::calibratedOffset(ClockGroup::Other, 2, i));
        EXPECT_LT(entry(3, i), 1024);
    }
    // The channel-2 adjustment stays within what the library accepts however
    // the sign and magnitude bytes are combined.
    EXPECT_LE(block[111], 1);
    EXPECT_LE(block[112] + 1, 30);
    // Close to the application's nominal codes for gain steps 1 and 2.
    EXPECT_NEAR(entry(3, 0), 799, 5);
    EXPECT_NEAR(entry(3, 1), 805, 5);
    EXPECT_NEAR(entry(43, 0), 742, 5);
}

TEST_F(BoardTest, OffsetStoreTakesSixteenBitWrites) {
    // wrOffset(10, 515): 98 <- 10, 97 <- 2, 98 <- 10, 97 <- 3.
    write(reg::kStoreAddress, 10);
    write(reg::kStoreData, 2);
    write(reg::kStoreAddress, 10);
    write(reg::kStoreData, 3);
    EXPECT_EQ(board.offsetStore().block()[11], 2);
    EXPECT_EQ(board.offsetStore().block()[13], 3);
    EXPECT_EQ(board.offsetStore().entry(3, 2), 515);  // entry 2 of the first table

    // Selecting an address twice without a high byte between does not arm the
    // low byte: the next byte is still the high one.
    write(reg::kStoreAddress, 14);
    write(reg::kStoreAddress, 14);
    write(reg::kStoreData, 1);
    EXPECT_EQ(board.offsetStore().block()[15], 1);
    EXPECT_EQ(board.offsetStore().block()[17], OffsetStore().block()[17]);
}

TEST(OffsetStoreTables, ClocksChooseTheirTables) {
    EXPECT_EQ(clockGroupOf(8000), ClockGroup::Clock8000);
    EXPECT_EQ(clockGroupOf(4000), ClockGroup::Clock4000);
    for (const int other : {2000, 1000, 80, 10000})
        EXPECT_EQ(clockGroupOf(other), ClockGroup::Other);
}

TEST_F(BoardTest, GeneratorLoadsAWave) {
    // writeWave with two samples at the end of the 1024-sample frame.
    write(reg::kGenStartHigh, 3);
    write(reg::kGenStartLow, 254);
    write(reg::kGenMode, 2);
    EXPECT_EQ(read(reg::kGenMode), 2);
    for (const std::uint8_t b : {1, 44, 10, 0, 65, 10}) write(reg::kGenData, b);
    write(reg::kGenMode, 0);
    for (int i = 0; i < 32; ++i) write(reg::kGenData, 0);  // ignored outside the loading mode
    const auto& memory = board.generatorMemory();
    EXPECT_EQ(memory[3 * 1022], 1);
    EXPECT_EQ(memory[3 * 1022 + 1], 44);
    EXPECT_EQ(memory[3 * 1023 + 1], 65);
    EXPECT_EQ(memory[0], 0);
}

TEST_F(BoardTest, LogicAnalyserCapturesAndReadsOut) {
    EXPECT_EQ(read(reg::kLaStatus) & 0x80, 0);
    write(reg::kLaDepthHigh, 3);  // depth 256
    write(reg::kLaDepthMiddle, 254);
    write(reg::kLaDepthLow, 255);
    write(reg::kLaControl, 1);
    EXPECT_EQ(read(reg::kLaStatus) & 0x80, 0x80);
    EXPECT_EQ(read(reg::kLaControl) & 3, 0);  // stopped
    EXPECT_EQ(read(reg::kLaPointerLow), 0);
    EXPECT_EQ(read(reg::kLaPointerMiddle), 1);
    write(reg::kLaReadHigh, 0);
    write(reg::kLaReadMiddle, 0x12);
    write(reg::kLaReadLow, 0x34);
    write(reg::kLaControl, 2);
    EXPECT_EQ(read(reg::kLaData), 0x34);
    EXPECT_EQ(read(reg::kLaData), 0x12);
    EXPECT_EQ(read(reg::kLaData), 0x35);
}

}  // namespace
}  // namespace korvansim
