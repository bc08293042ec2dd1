// The bridge's open, select, write and read through Debian's libusb and the
// emulated chip, compared with the board model it reaches.

#include <array>
#include <numeric>
#include <set>

#include "board_registers.h"
#include "emulated_bus.h"

namespace tarnixio::testing {
namespace {

using korvansim::Board;
namespace reg = korvansim::reg;

TEST_F(EmulatedBusTest, OpenDetachesTheKernelDriverAndSetsUpEppInTheVendorsOrder) {
    const std::size_t chip = plugBoard();
    const auto bridge = makeBridge();
    ASSERT_TRUE(bridge->open()) << ::testing::PrintToString(diagnostics);
    bus->withChip(chip, [](korvansim::Ch341Chip& c) {
        EXPECT_TRUE(c.claimed());
        EXPECT_FALSE(c.driver(0)) << "the kernel driver must be off interface 0 while held";
        EXPECT_EQ(c.controlLog(),
                  (std::vector<std::string>{"c0/5f 0000 0000 2", "40/9a 2525 0000 0",
                                            "40/b1 0002 0000 0"}));
    });
    bridge->close();
    bus->withChip(chip, [](korvansim::Ch341Chip& c) {
        EXPECT_FALSE(c.claimed());
        EXPECT_EQ(c.driver(0), std::string(korvansim::Ch341Chip::kKernelDriver))
            << "libusb hands the interface back to the driver it took it from";
    });
    EXPECT_TRUE(diagnostics.empty()) << ::testing::PrintToString(diagnostics);
}

}  // namespace
}  // namespace tarnixio::testing

namespace tarnixio::testing {
namespace {

using korvansim::Board;
namespace reg = korvansim::reg;

// Arms the board, forces a trigger and starts a read-out at ring point 0;
// through the bridge or straight on a board model.
template <typename WriteRegister>
void captureAndStartReadOut(WriteRegister&& write) {
    write(reg::kControl, 1);
    write(reg::kForceStrobe, 3);
    write(reg::kReadStartHigh, 0);
    write(reg::kReadStartMiddle, 0);
    write(reg::kReadStartLow, 0);
    write(reg::kControl, 2);
}

TEST_F(EmulatedBusTest, SelectWriteAndReadReachTheBoardsRegisters) {
    plugBoard();
    const auto bridge = makeBridge();
    ASSERT_TRUE(bridge->open());
    // Sizes around a write unit (31 data bytes) and a 4096-byte transfer.
    for (const std::size_t size : std::array<std::size_t, 6>{1, 31, 32, 62, 4096, 4097}) {
        std::vector<std::uint8_t> data(size);
        std::iota(data.begin(), data.end(), static_cast<std::uint8_t>(size));
        ASSERT_TRUE(bridge->selectAddress(reg::kImage122));
        ASSERT_TRUE(bridge->write(data)) << size;
        // The register keeps the last byte written to it.
        const std::scoped_lock lock(boardLock);
        EXPECT_EQ(boards[0]->read(reg::kImage122), data.back()) << size;
    }
    ASSERT_TRUE(bridge->selectAddress(reg::kOutputLow));
    ASSERT_TRUE(bridge->write(std::array<std::uint8_t, 1>{0x5a}));
    // Sizes around a packet and around the 224-byte read request.
    for (const std::size_t size : std::array<std::size_t, 6>{1, 31, 32, 223, 224, 225}) {
        std::vector<std::uint8_t> back(size, 0);
        ASSERT_TRUE(bridge->read(back)) << size;
        EXPECT_EQ(back, std::vector<std::uint8_t>(size, 0x5a)) << size;
    }
}

TEST_F(EmulatedBusTest, AWholeReadOutMatchesTheBoardModelByteForByte) {
    plugBoard();
    const auto bridge = makeBridge();
    ASSERT_TRUE(bridge->open());
    captureAndStartReadOut([&](std::uint8_t address, std::uint8_t value) {
        ASSERT_TRUE(bridge->selectAddress(address));
        ASSERT_TRUE(bridge->write(std::array<std::uint8_t, 1>{value}));
    });
    ASSERT_TRUE(bridge->selectAddress(reg::kData));
    // The application's read-out: two channels of 131,076 points.
    constexpr std::size_t kReadOut = 262'152;
    std::vector<std::uint8_t> got(kReadOut);
    for (std::size_t at = 0; at < kReadOut; at += 4096) {
        const std::size_t chunk = std::min<std::size_t>(4096, kReadOut - at);
        ASSERT_TRUE(bridge->read(std::span(got).subspan(at, chunk))) << "at " << at;
    }

    Board twin(patternedCapture);
    captureAndStartReadOut(
        [&](std::uint8_t address, std::uint8_t value) { twin.write(address, value); });
    std::vector<std::uint8_t> expected(kReadOut);
    for (std::uint8_t& b : expected) b = twin.read(reg::kData);
    EXPECT_TRUE(got == expected) << "the read-out differs from the board model";
    bus->withChip(0, [](korvansim::Ch341Chip& c) {
        // 65 reads of up to 4096 bytes, each in requests of up to 224 bytes.
        EXPECT_EQ(c.readRequests(), 64u * 19 + 1);
    });
}

TEST_F(EmulatedBusTest, TheNthBoardIsTheNthParallelModeChipNeverTheSerialOne) {
    plugSerialChip();
    plugBoard();
    plugSerialChip();
    plugBoard();
    for (const int board : {0, 1}) {
        const auto bridge = makeBridge(board);
        ASSERT_TRUE(bridge->open()) << board;
        ASSERT_TRUE(bridge->selectAddress(reg::kOutputLow));
        ASSERT_TRUE(
            bridge->write(std::array<std::uint8_t, 1>{static_cast<std::uint8_t>(board + 1)}));
        bridge->close();
    }
    // libusb lists the bus in an order of its own; the two indexes must
    // reach the two boards, one each.
    const std::scoped_lock lock(boardLock);
    const std::set<std::uint8_t> reached{boards[0]->read(reg::kOutputLow),
                                         boards[1]->read(reg::kOutputLow)};
    EXPECT_EQ(reached, (std::set<std::uint8_t>{1, 2}));
    bus->withChip(0, [](korvansim::Ch341Chip& c) { EXPECT_TRUE(c.controlLog().empty()); });
    bus->withChip(2, [](korvansim::Ch341Chip& c) { EXPECT_TRUE(c.controlLog().empty()); });

    const auto third = makeBridge(2);
    EXPECT_FALSE(third->open()) << "only two parallel-mode chips are on the bus";
}

TEST_F(EmulatedBusTest, ASerialModeChipAloneIsNamedAndNeverOpened) {
    plugSerialChip();
    const auto bridge = makeBridge();
    EXPECT_FALSE(bridge->open());
    ASSERT_EQ(diagnostics.size(), 1u);
    EXPECT_NE(diagnostics[0].find("serial mode"), std::string::npos) << diagnostics[0];
    bus->withChip(0, [](korvansim::Ch341Chip& c) {
        EXPECT_TRUE(c.controlLog().empty());
        EXPECT_FALSE(c.claimed());
    });
}

}  // namespace
}  // namespace tarnixio::testing
