// Reset after a failed call: what it sends to the chip, a pulled cable, a
// chip that re-enumerates, and a board that comes back.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "bridge_fixture.h"

namespace tarnixio::testing {
namespace {

using namespace std::chrono_literals;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

// Counts how often one kind of call occurs in a recorded list; the reset tests use it to check how
// many times the bridge listed, opened or closed the device.
std::size_t count(const std::vector<CallKind>& kinds, CallKind kind) {
    return static_cast<std::size_t>(std::ranges::count(kinds, kind));
}

// A reset must first send a USB reset and then claim interface 0. The parallel init is sent only
// when the option asks for it or the chip reports a mode other than 0x0000. A single nonzero byte
// is enough, as in 0x0100. A mode query that fails sends no init and logs one diagnostic line.
TEST_F(BridgeTest, ResetIsAUsbResetAndClaimAndTheInitOnlyWhereTheChipNeedsIt) {
    struct Case {
        const char* name;
        bool initOnReset;              // the installation's setting
        std::uint16_t modeAfterReset;  // what the chip reports
        std::optional<UsbError> modeQueryFails;
        bool initialised;
    };
    const Case cases[] = {
        {"chip keeps EPP", false, 0x0000, std::nullopt, false},
        {"chip reports MEM mode", false, 0x0202, std::nullopt, true},
        {"chip reports EPP 1.9", false, 0x0101, std::nullopt, true},
        {"chip reports EPP in one byte only", false, 0x0100, std::nullopt, true},
        {"chip does not say", false, 0x0202, UsbError::Pipe, false},
        {"init asked for on every reset", true, 0x0000, std::nullopt, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeUsb fresh;
        fresh.bus = {FakeDevice{kParallelChip, kOldChipVersion}};
        fresh.bus[0].modeAfterReset = c.modeAfterReset;
        std::vector<std::string> lines;
        Ch341Options options;
        options.parallelInitOnReset = c.initOnReset;
        options.sleep = fresh.sleeper();
        Ch341Bridge bridge(
            0, fresh.transport(), [&](std::string_view line) { lines.emplace_back(line); },
            options);
        ASSERT_TRUE(bridge.open());
        // The failure is scripted at control call 3, which the cases expect to be the mode query
        // made by the reset; a Pipe error there must leave the reset successful.
        if (c.modeQueryFails) fresh.script(CallKind::Control, 3, Outcome::fails(*c.modeQueryFails));
        fresh.mark();
        ASSERT_TRUE(bridge.reset());

        const std::vector<Call> calls = fresh.callsSinceMark();
        ASSERT_GE(calls.size(), 2u);
        EXPECT_EQ(calls[0].kind, CallKind::Reset);
        EXPECT_EQ(calls[1].kind, CallKind::Claim);
        EXPECT_EQ(calls[1].number, 0);
        const std::vector<ControlRequest> requests = fresh.requestsSinceMark();
        if (c.initialised) {
            // The init must be the last control request of the reset, with the set-mode request
            // among those before it, and the chip must end up in mode 0x0000.
            EXPECT_EQ(requests.back(), ch341::kInitParallel);
            EXPECT_THAT(requests, Contains(ch341::kSetParallelMode));
            EXPECT_EQ(fresh.bus[0].mode, 0x0000) << "back in EPP mode";
        } else {
            EXPECT_THAT(requests, Not(Contains(ch341::kInitParallel))) << "no RST# pulse";
        }
        // Exactly one diagnostic line when the mode query fails, and none otherwise.
        EXPECT_EQ(lines.size(), c.modeQueryFails ? 1u : 0u);

        // The chip is the same one, so reads keep its unit.
        fresh.mark();
        std::vector<std::uint8_t> buffer(40);
        ASSERT_TRUE(bridge.read(buffer));
        // The old chip's read unit is 31 bytes, so a 40-byte read starts with the request 0xAC,
        // 31. This shows the unit survives the reset.
        EXPECT_EQ(fresh.callsSinceMark()[0].bytes, (std::vector<std::uint8_t>{0xAC, 31}));
    }
}

// Each case loses the device at a different step of the reset. The reset must close once and open
// once, send no init, leave the interface claimed, and make the bridge usable again.
TEST_F(BridgeTest, AResetThatLosesTheDeviceFindsTheBoardAgainWithoutTheInit) {
    struct Case {
        const char* name;
        CallKind kind;
        int ordinal;
        UsbError error;
    };
    const Case cases[] = {
        {"re-enumerated by the reset", CallKind::Reset, 0, UsbError::NotFound},
        {"claim lost after the reset", CallKind::Claim, 1, UsbError::NotFound},
        {"mode query unplugged", CallKind::Control, 3, UsbError::NoDevice},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeUsb fresh;
        fresh.bus = {FakeDevice{kParallelChip}};
        Ch341Options options;
        options.sleep = fresh.sleeper();
        Ch341Bridge bridge(0, fresh.transport(), {}, options);
        ASSERT_TRUE(bridge.open());
        fresh.script(c.kind, c.ordinal, Outcome::fails(c.error));
        fresh.mark();
        EXPECT_TRUE(bridge.reset());
        const std::vector<CallKind> kinds = fresh.kindsSinceMark();
        EXPECT_EQ(count(kinds, CallKind::Close), 1u);
        EXPECT_EQ(count(kinds, CallKind::Open), 1u);
        EXPECT_THAT(fresh.requestsSinceMark(), Not(Contains(ch341::kInitParallel)));
        EXPECT_TRUE(fresh.interfaceClaimed());
        EXPECT_TRUE(bridge.selectAddress(3));
    }
}

// Mode 0x0202 makes the reset send the init, and control call 5 refuses it. The reset must still
// succeed by reopening the board once.
TEST_F(BridgeTest, AnInitRefusedAfterAResetFindsTheBoardAfresh) {
    openSingleBoard();
    usb.bus[0].modeAfterReset = 0x0202;
    usb.script(CallKind::Control, 5, Outcome::fails(UsbError::Pipe));  // the init after the reset
    ASSERT_TRUE(bridge->reset());
    EXPECT_EQ(count(usb.kindsSinceMark(), CallKind::Open), 1u);
    EXPECT_EQ(usb.bus[0].mode, 0x0000);
    EXPECT_TRUE(bridge->selectAddress(3));
}

// The chip reappears 300 ms after the reset. The bridge must find it on the first look at or after
// 300 ms, so the wait stays below 300 ms plus one poll interval.
TEST_F(BridgeTest, AChipThatReEnumeratesWithin300MsIsTakenUpByTheSameReset) {
    openSingleBoard();
    usb.reenumerationOnReset = 300ms;
    const auto start = usb.now();
    ASSERT_TRUE(bridge->reset());
    const auto waited = usb.now() - start;
    EXPECT_GE(waited, 300ms);
    EXPECT_LT(waited, 300ms + Ch341Bridge::kReenumerationPoll);
    const std::vector<CallKind> kinds = usb.kindsSinceMark();
    // Looks at 0, 50, 100, 150, 200, 250 and 300 ms make seven listings.
    EXPECT_EQ(count(kinds, CallKind::List), 7u) << "a look every 50 ms from 0 to 300 ms";
    EXPECT_EQ(count(kinds, CallKind::Open), 1u);
    EXPECT_THAT(usb.requestsSinceMark(), Not(Contains(ch341::kInitParallel)));
    EXPECT_TRUE(bridge->selectAddress(3));
    EXPECT_THAT(diagnostics, IsEmpty());
}

// The cable is pulled at the sixth answer of a 4096-byte read. The read must end with a cancel and
// no transfer left pending.
TEST_F(BridgeTest, UnpluggingDuringABlockReadFailsItAndOnlyTheFirstResetWaitsForTheBoard) {
    openSingleBoard();
    usb.script(CallKind::BulkIn, 5, Outcome::unplugs());
    std::vector<std::uint8_t> buffer(4096);
    EXPECT_FALSE(bridge->read(buffer));
    EXPECT_EQ(usb.kindsSinceMark().back(), CallKind::Cancel) << "nothing sent after the failure";
    EXPECT_EQ(usb.transfersInFlight(), 0u);

    usb.mark();
    auto start = usb.now();
    EXPECT_FALSE(bridge->reset());
    // With the board gone, the first reset waits the full kReenumerationWait on the fake clock,
    // over which 21 listings are expected.
    EXPECT_EQ(usb.now() - start, Ch341Bridge::kReenumerationWait);
    std::vector<CallKind> kinds = usb.kindsSinceMark();
    ASSERT_GE(kinds.size(), 3u);
    // A reset that fails must first release the interface and close the handle, so nothing stays
    // held while the bridge searches.
    EXPECT_THAT(std::vector(kinds.begin(), kinds.begin() + 3),
                ElementsAre(CallKind::Reset, CallKind::Release, CallKind::Close));
    EXPECT_EQ(count(kinds, CallKind::List), 21u);
    EXPECT_FALSE(usb.deviceOpen());

    usb.mark();
    start = usb.now();
    EXPECT_FALSE(bridge->selectAddress(255));
    EXPECT_FALSE(bridge->read(buffer));
    EXPECT_FALSE(bridge->write(buffer));
    // While closed, every call fails without reaching the fake bus.
    EXPECT_THAT(usb.callsSinceMark(), IsEmpty()) << "nothing held, nothing sent";
    EXPECT_FALSE(bridge->reset());
    // A second failed reset makes a single listing and no pause, so the fake clock does not move.
    EXPECT_THAT(usb.kindsSinceMark(), ElementsAre(CallKind::List)) << "one look, no wait";
    EXPECT_EQ(usb.now(), start);
}

TEST_F(BridgeTest, ABoardPluggedBackInIsTakenUpByTheNextReset) {
    openSingleBoard(kOldChipVersion);
    usb.script(CallKind::BulkOut, 0, Outcome::unplugs());
    EXPECT_FALSE(bridge->selectAddress(97));
    EXPECT_FALSE(bridge->reset());

    // The board returns with a different chip version than before the unplug.
    usb.plugBackIn(FakeDevice{kParallelChip, kCh341aVersion});
    usb.mark();
    ASSERT_TRUE(bridge->reset());
    // The reset must reopen from a listing, detach the kernel driver, claim the interface, and
    // make exactly two control requests.
    EXPECT_THAT(usb.kindsSinceMark(),
                ElementsAre(CallKind::List, CallKind::Open, CallKind::AutoDetach, CallKind::Claim,
                            CallKind::Control, CallKind::Control));
    // The version (it may be another chip), and the mode read back instead of an init.
    EXPECT_THAT(usb.requestsSinceMark(), ElementsAre(ch341::kGetVersion, ch341::kReadParallelMode));
    EXPECT_TRUE(bridge->selectAddress(97));

    // The chip now in place decides the read unit.
    usb.mark();
    std::vector<std::uint8_t> buffer(100);
    ASSERT_TRUE(bridge->read(buffer));
    // The CH341A's unit is 224 bytes, so 100 bytes go in one request (0xAC, 100), where the old
    // chip would have asked for 31.
    EXPECT_EQ(usb.callsSinceMark()[0].bytes, (std::vector<std::uint8_t>{0xAC, 100}));
}

// Open fails on an empty bus; a board added afterwards is found by reset.
TEST_F(BridgeTest, ABoardThatAppearsAfterAFailedOpenIsTakenUpByReset) {
    makeBridge();
    EXPECT_FALSE(bridge->open());
    usb.bus = {FakeDevice{kParallelChip}};
    EXPECT_TRUE(bridge->reset());
    EXPECT_TRUE(bridge->selectAddress(1));
}

// A bridge that was never opened stays closed on reset and makes no USB calls.
TEST_F(BridgeTest, ResetNeverOpensABridgeThatWasNotOpened) {
    usb.bus = {FakeDevice{kParallelChip}};
    makeBridge();
    EXPECT_FALSE(bridge->reset());
    EXPECT_THAT(usb.calls, IsEmpty());
}

}  // namespace
}  // namespace tarnixio::testing
