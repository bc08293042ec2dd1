// Faults of the chip at the USB layer, through Debian's libusb: what the
// bridge and the register primitives above it make of each.

#include <algorithm>
#include <array>
#include <chrono>
#include <ctime>

#include "board_registers.h"
#include "emulated_bus.h"
#include "link/link.h"
#include "usb/ch341_protocol.h"

namespace tarnixio::testing {
namespace {

using korvansim::UsbFaultKind;
namespace reg = korvansim::reg;

constexpr std::uint8_t kOld = 0x5a;
constexpr std::uint8_t kFresh = 0xa5;

class EmulatedFaultTest : public EmulatedBusTest {
  protected:
    // A board whose register 149 holds kOld, opened; the fault strikes at the
    // third read request from now.
    std::unique_ptr<Ch341Bridge> openWithFault(UsbFaultKind kind) {
        plugBoard({kind, 3});
        auto bridge = makeBridge();
        EXPECT_TRUE(bridge->open());
        EXPECT_TRUE(bridge->selectAddress(reg::kOutputLow));
        EXPECT_TRUE(bridge->write(std::array<std::uint8_t, 1>{kOld}));
        return bridge;
    }

    // After a reset the register is given a new value: an answer left over
    // from before the fault would bring the old one back.
    static void expectFreshAnswers(Ch341Bridge& bridge) {
        ASSERT_TRUE(bridge.selectAddress(reg::kOutputLow));
        ASSERT_TRUE(bridge.write(std::array<std::uint8_t, 1>{kFresh}));
        std::vector<std::uint8_t> back(3 * 224 + 5, 0);
        ASSERT_TRUE(bridge.read(back));
        EXPECT_EQ(back, std::vector<std::uint8_t>(back.size(), kFresh));
    }
};

TEST_F(EmulatedFaultTest, AFailedReadIsRefusedUntilAResetAndNothingStaleFollows) {
    struct Case {
        UsbFaultKind kind;
        const char* name;
    };
    // A stalled bulk IN, an answer a byte short, one a byte long (the surplus
    // would open the next answer), and a chip that stops answering (the read
    // ends with the bulk time-out).
    for (const Case c : {Case{UsbFaultKind::Stall, "stall"}, Case{UsbFaultKind::Short, "short"},
                         Case{UsbFaultKind::Long, "long"}, Case{UsbFaultKind::Hang, "hang"}}) {
        SCOPED_TRACE(c.name);
        if (!bus) SetUp();
        const auto bridge = openWithFault(c.kind);
        // The third request asks for 100 bytes: a longer answer still fits
        // the room of whole packets the bridge gives it, and must fail.
        std::vector<std::uint8_t> block(2 * 224 + 100, 0);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(bridge->read(block));
        EXPECT_LT(std::chrono::steady_clock::now() - start,
                  Ch341Bridge::kBulkTimeout + std::chrono::seconds(2))
            << "the wait is bounded by the bulk time-out";
        EXPECT_FALSE(bridge->selectAddress(reg::kOutputLow)) << "no transfer before the reset";
        ASSERT_TRUE(bridge->reset());
        expectFreshAnswers(*bridge);
        bridge->close();
        bus.reset();
        boards.clear();
    }
}

std::chrono::nanoseconds processCpuTime() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

TEST_F(EmulatedFaultTest, WaitingOnAHungChipSleepsInsteadOfSpinning) {
    // libusb waits for the node to become writable before it reaps; a node
    // that always were would turn the two seconds of the bulk time-out into
    // two seconds of a busy core.
    const auto bridge = openWithFault(UsbFaultKind::Hang);
    std::vector<std::uint8_t> block(4096, 0);
    const auto cpuBefore = processCpuTime();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(bridge->read(block));
    const auto waited = std::chrono::steady_clock::now() - start;
    const auto busy = processCpuTime() - cpuBefore;
    EXPECT_GE(waited, Ch341Bridge::kBulkTimeout);
    // The client and the emulation share this process: both count.
    EXPECT_LT(busy, waited / 10) << "the wait kept the core busy";
}

TEST_F(EmulatedFaultTest, TheRegisterPrimitivesResetAndRetryAReadThatFailedOnce) {
    plugBoard({UsbFaultKind::Short, 2});
    Link link([this](std::int32_t board) -> std::unique_ptr<Bridge> { return makeBridge(board); });
    ASSERT_TRUE(link.open(0));
    ASSERT_TRUE(link.writeByte(0, reg::kOutputLow, kFresh));
    std::vector<std::uint8_t> block(1000, 0);
    EXPECT_TRUE(link.readBlock(0, reg::kOutputLow, block));
    EXPECT_EQ(block, std::vector<std::uint8_t>(block.size(), kFresh));
    bus->withChip(0, [](korvansim::Ch341Chip& c) {
        EXPECT_EQ(c.readRequests(), 5u + 5u) << "the failed read's five requests, then five again";
    });
}

TEST_F(EmulatedFaultTest, UnpluggedInTheMiddleOfAReadOutTheBoardIsGoneAndNothingHangs) {
    plugBoard({UsbFaultKind::Unplug, 40});
    Link link([this](std::int32_t board) -> std::unique_ptr<Bridge> { return makeBridge(board); });
    ASSERT_TRUE(link.open(0));
    std::vector<std::uint8_t> readOut(262'152);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(link.readBlock(0, reg::kData, readOut));
    EXPECT_FALSE(link.writeByte(0, reg::kControl, 1));
    // The reset looks for the board for a while (without pauses here).
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    const auto listed = makeLibusbTransport()->listDevices();
    EXPECT_EQ(std::ranges::count(listed, UsbDeviceId{ch341::kVendorId, ch341::kParallelProductId}),
              0)
        << "the chip has left the listing";
    link.close(0);
}

TEST_F(EmulatedFaultTest, ARefusedModeRequestIsReportedAndTheOpenGoesOn) {
    plugBoard({UsbFaultKind::RefuseMode, 1});
    const auto bridge = makeBridge();
    EXPECT_TRUE(bridge->open());
    ASSERT_EQ(diagnostics.size(), 1u);
    EXPECT_NE(diagnostics[0].find("refuses the parallel mode request"), std::string::npos)
        << diagnostics[0];
    EXPECT_TRUE(bridge->selectAddress(reg::kOutputLow));
}

TEST_F(EmulatedFaultTest, ARefusedInitFailsTheOpenAndGivesTheInterfaceBack) {
    plugBoard({UsbFaultKind::RefuseInit, 1});
    const auto bridge = makeBridge();
    EXPECT_FALSE(bridge->open());
    ASSERT_EQ(diagnostics.size(), 1u);
    EXPECT_NE(diagnostics[0].find("refuses EPP mode"), std::string::npos) << diagnostics[0];
    EXPECT_FALSE(bridge->selectAddress(reg::kOutputLow));
    bus->withChip(0, [](korvansim::Ch341Chip& c) {
        EXPECT_FALSE(c.claimed());
        EXPECT_TRUE(c.driver(0)) << "the kernel driver is back";
    });
}

}  // namespace
}  // namespace tarnixio::testing
