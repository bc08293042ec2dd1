// Reset after a failed call, a pulled cable, and a board that comes back.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "bridge_fixture.h"

namespace tarnixio::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

const std::vector<CallKind> kFreshOpen{CallKind::List,  CallKind::Open,    CallKind::AutoDetach,
                                       CallKind::Claim, CallKind::Control, CallKind::Control};

TEST_F(BridgeTest, ResetIsAUsbResetFollowedByClaimAndEppSetUp) {
    openSingleBoard(kOldChipVersion);
    ASSERT_TRUE(bridge->reset());
    const std::vector<Call> calls = usb.callsSinceMark();
    ASSERT_THAT(usb.kindsSinceMark(),
                ElementsAre(CallKind::Reset, CallKind::Claim, CallKind::Control));
    EXPECT_EQ(calls[1].number, 0);
    EXPECT_EQ(calls[2].request, (ControlRequest{0x40, 0xB1, 0x0002, 0}));

    // The chip is the same one, so reads keep its unit.
    usb.mark();
    std::vector<std::uint8_t> buffer(40);
    ASSERT_TRUE(bridge->read(buffer));
    EXPECT_EQ(usb.callsSinceMark()[0].bytes, (std::vector<std::uint8_t>{0xAC, 31}));
    EXPECT_THAT(diagnostics, IsEmpty());
}

TEST_F(BridgeTest, AResetThatLosesTheDeviceFindsTheBoardAgain) {
    struct Case {
        const char* name;
        int failingStep;  // ordinal of the reset's own claim/control, or -1 for the USB reset
        UsbError error;
    };
    const Case cases[] = {
        {"re-enumerated by the reset", -1, UsbError::NotFound},
        {"claim lost after the reset", 0, UsbError::NotFound},
        {"EPP set-up refused after the reset", 0, UsbError::Pipe},
    };
    for (const Case& c : cases) {
        FakeUsb fresh;
        fresh.bus = {FakeDevice{kParallelChip}};
        Ch341Bridge bridge(0, fresh.transport());
        ASSERT_TRUE(bridge.open()) << c.name;
        if (c.failingStep < 0)
            fresh.script(CallKind::Reset, 0, Outcome::fails(c.error));
        else if (c.error == UsbError::NotFound)
            fresh.script(CallKind::Claim, 1, Outcome::fails(c.error));
        else
            fresh.script(CallKind::Control, 2, Outcome::fails(c.error));
        fresh.mark();
        EXPECT_TRUE(bridge.reset()) << c.name;
        const std::vector<CallKind> kinds = fresh.kindsSinceMark();
        ASSERT_GE(kinds.size(), kFreshOpen.size()) << c.name;
        EXPECT_EQ(std::vector<CallKind>(kinds.end() - long(kFreshOpen.size()), kinds.end()),
                  kFreshOpen)
            << c.name;
        EXPECT_TRUE(fresh.interfaceClaimed()) << c.name;
        EXPECT_TRUE(bridge.selectAddress(3)) << c.name;
    }
}

TEST_F(BridgeTest, UnpluggingDuringABlockReadFailsItAndLaterCallsFailFast) {
    openSingleBoard();
    usb.script(CallKind::BulkIn, 5, Outcome::unplugs());
    std::vector<std::uint8_t> buffer(4096);
    EXPECT_FALSE(bridge->read(buffer));
    EXPECT_EQ(usb.callsSinceMark().size(), 12u) << "no request after the failure";

    usb.mark();
    EXPECT_FALSE(bridge->reset());
    EXPECT_THAT(usb.kindsSinceMark(),
                ElementsAre(CallKind::Reset, CallKind::Release, CallKind::Close, CallKind::List));
    EXPECT_FALSE(usb.deviceOpen());

    usb.mark();
    EXPECT_FALSE(bridge->selectAddress(255));
    EXPECT_FALSE(bridge->read(buffer));
    EXPECT_FALSE(bridge->write(buffer));
    EXPECT_THAT(usb.callsSinceMark(), IsEmpty()) << "nothing held, nothing sent";
}

TEST_F(BridgeTest, ABoardPluggedBackInIsTakenUpByTheNextReset) {
    openSingleBoard(kOldChipVersion);
    usb.script(CallKind::BulkOut, 0, Outcome::unplugs());
    EXPECT_FALSE(bridge->selectAddress(97));
    EXPECT_FALSE(bridge->reset());

    usb.plugBackIn(FakeDevice{kParallelChip, kCh341aVersion});
    usb.mark();
    ASSERT_TRUE(bridge->reset());
    EXPECT_EQ(usb.kindsSinceMark(), kFreshOpen);
    EXPECT_TRUE(bridge->selectAddress(97));

    // The chip now in place decides the read unit.
    usb.mark();
    std::vector<std::uint8_t> buffer(100);
    ASSERT_TRUE(bridge->read(buffer));
    EXPECT_EQ(usb.callsSinceMark()[0].bytes, (std::vector<std::uint8_t>{0xAC, 100}));
}

TEST_F(BridgeTest, ABoardThatAppearsAfterAFailedOpenIsTakenUpByReset) {
    makeBridge();
    EXPECT_FALSE(bridge->open());
    usb.bus = {FakeDevice{kParallelChip}};
    EXPECT_TRUE(bridge->reset());
    EXPECT_TRUE(bridge->selectAddress(1));
}

TEST_F(BridgeTest, ResetNeverOpensABridgeThatWasNotOpened) {
    usb.bus = {FakeDevice{kParallelChip}};
    makeBridge();
    EXPECT_FALSE(bridge->reset());
    EXPECT_THAT(usb.calls, IsEmpty());
}

}  // namespace
}  // namespace tarnixio::testing
