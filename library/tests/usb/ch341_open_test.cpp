// Finding and setting up the board's chip, and giving it back.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "bridge_fixture.h"

namespace tarnixio::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Position 1 is the chip, after the root hub at 0. The seven calls are the setup path: list the
// bus, open the chip, switch on auto-detach, claim interface 0, then the version read, the mode
// request and the parallel init as vendor control transfers.
TEST_F(BridgeTest, OpenClaimsTheChipAsksItsVersionAndSetsUpTheParallelPort) {
    usb.bus = {FakeDevice{kRootHub}, FakeDevice{kParallelChip}};
    makeBridge();
    ASSERT_TRUE(bridge->open());

    ASSERT_THAT(usb.kindsSinceMark(),
                ElementsAre(CallKind::List, CallKind::Open, CallKind::AutoDetach, CallKind::Claim,
                            CallKind::Control, CallKind::Control, CallKind::Control));
    const std::vector<Call> calls = usb.callsSinceMark();
    EXPECT_EQ(calls[1].position, 1u);
    EXPECT_EQ(calls[2].number, 1) << "auto-detach switched on";
    EXPECT_EQ(calls[3].number, 0) << "interface 0";
    // 0xC0 is a vendor device-to-host request, so the version comes back as two bytes read; the
    // 0x40 requests below send with no data stage.
    EXPECT_EQ(calls[4].request, (ControlRequest{0xC0, 0x5F, 0, 0}));
    EXPECT_EQ(calls[4].length, 2u);
    // The vendor's order: "set parallel mode" (EPP in both bytes), then the init.
    EXPECT_EQ(calls[5].request, (ControlRequest{0x40, 0x9A, 0x2525, 0x0000}));
    EXPECT_EQ(calls[5].length, 0u);
    EXPECT_EQ(calls[6].request, (ControlRequest{0x40, 0xB1, 0x0002, 0}));
    EXPECT_EQ(calls[6].length, 0u);
    EXPECT_TRUE(usb.interfaceClaimed());
    EXPECT_THAT(diagnostics, IsEmpty());
}

// The second control transfer, the mode request, is the one step whose failure is only logged. It
// gives one line naming the request and the error, and the init and a working bridge still follow.
TEST_F(BridgeTest, ARefusedModeRequestIsReportedButTheOpenGoesOn) {
    for (const UsbError error : {UsbError::Pipe, UsbError::Timeout}) {
        FakeUsb fresh;
        fresh.bus = {FakeDevice{kParallelChip}};
        fresh.script(CallKind::Control, 1, Outcome::fails(error));
        std::vector<std::string> lines;
        Ch341Bridge bridge(0, fresh.transport(),
                           [&](std::string_view line) { lines.emplace_back(line); });
        EXPECT_TRUE(bridge.open()) << describe(error);
        EXPECT_EQ(fresh.requestsSinceMark().back(), ch341::kInitParallel)
            << "the init still follows";
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_THAT(lines[0], HasSubstr("parallel mode request"));
        EXPECT_THAT(lines[0], HasSubstr(describe(error)));
        EXPECT_TRUE(bridge.selectAddress(1));
    }
}

// From version 0x0020 on, a read starts with the request 0xAC 224; below it, 0xAC 31. 0x0100 reads
// as 256 and so counts as new, which shows the two bytes form one little-endian word.
TEST_F(BridgeTest, TheVersionIsOneLittleEndianWordAndFrom0x0020ReadsAre224Bytes) {
    struct Case {
        std::uint16_t version;
        std::uint8_t firstRequest;
    };
    const Case cases[] = {
        {0x001F, 31},                  // the last version before the CH341A
        {0x0020, 224},                 // the first CH341A
        {0x002F, 224},                 // once taken for an old chip
        {0x0030, 224}, {0x0100, 224},  // low byte 0, high byte 1
        {0x0000, 31},
    };
    for (const Case& c : cases) {
        FakeUsb fresh;
        fresh.bus = {FakeDevice{kParallelChip, c.version}};
        Ch341Bridge bridge(0, fresh.transport());
        ASSERT_TRUE(bridge.open());
        fresh.mark();
        std::vector<std::uint8_t> buffer(300);
        ASSERT_TRUE(bridge.read(buffer));
        EXPECT_THAT(fresh.callsSinceMark()[0].bytes, ElementsAre(0xAC, c.firstRequest))
            << "version 0x" << std::hex << c.version;
    }
}

// On this bus, 0 is a serial chip, 1 a parallel chip, 2 the root hub, 3 a 0x1a86:0x7523 device and
// 4 a parallel chip. Only parallel-mode chips are counted, so board 0 opens position 1 and board 1
// position 4. Boards 2 and -1 find none and open nothing.
TEST_F(BridgeTest, OpenFindsTheNthParallelModeChipInBusOrder) {
    struct Case {
        int board;
        std::optional<std::size_t> opened;
    };
    const Case cases[] = {{0, 1}, {1, 4}, {2, std::nullopt}, {-1, std::nullopt}};
    for (const Case& c : cases) {
        FakeUsb fresh;
        fresh.bus = {FakeDevice{kSerialChip}, FakeDevice{kParallelChip}, FakeDevice{kRootHub},
                     FakeDevice{{0x1a86, 0x7523}}, FakeDevice{kParallelChip}};
        Ch341Bridge bridge(c.board, fresh.transport());
        EXPECT_EQ(bridge.open(), c.opened.has_value()) << "board " << c.board;
        std::vector<std::size_t> opened;
        for (const Call& call : fresh.calls)
            if (call.kind == CallKind::Open) opened.push_back(call.position);
        if (c.opened)
            EXPECT_THAT(opened, ElementsAre(*c.opened)) << "board " << c.board;
        else
            EXPECT_THAT(opened, IsEmpty()) << "no other device may be opened, board " << c.board;
    }
}

// Only open and reset list the bus. Select, read and write fail at once without a USB call, and no
// diagnostic is written.
TEST_F(BridgeTest, WithoutABoardOpenFailsQuietlyAndEveryCallFails) {
    usb.bus = {FakeDevice{kRootHub}, FakeDevice{{0x1a86, 0x7523}}};
    makeBridge();
    EXPECT_FALSE(bridge->open());
    std::vector<std::uint8_t> buffer(8);
    EXPECT_FALSE(bridge->selectAddress(1));
    EXPECT_FALSE(bridge->read(buffer));
    EXPECT_FALSE(bridge->write(buffer));
    EXPECT_FALSE(bridge->read({}));
    EXPECT_FALSE(bridge->reset());
    EXPECT_THAT(usb.kindsSinceMark(), ElementsAre(CallKind::List, CallKind::List))
        << "open and reset only look at the bus";
    EXPECT_THAT(diagnostics, IsEmpty());
}

// A lone serial-mode chip is reported once and never opened.
TEST_F(BridgeTest, ASerialModeChipIsNeverTakenForTheBoard) {
    usb.bus = {FakeDevice{kSerialChip}};
    makeBridge();
    EXPECT_FALSE(bridge->open());
    EXPECT_THAT(usb.kindsSinceMark(), ElementsAre(CallKind::List));
    ASSERT_EQ(diagnostics.size(), 1u);
    EXPECT_THAT(diagnostics[0], HasSubstr("serial mode"));
}

TEST_F(BridgeTest, ASerialModeChipBesideTooFewBoardsIsNotBlamed) {
    // Board 1 is missing, but a parallel-mode chip is there: not a board
    // strapped wrong.
    usb.bus = {FakeDevice{kSerialChip}, FakeDevice{kParallelChip}};
    makeBridge(1);
    EXPECT_FALSE(bridge->open());
    EXPECT_THAT(diagnostics, IsEmpty());
}

// Auto-detach lets the claim succeed over a bound kernel driver; release and close then hand the
// chip back to that driver.
TEST_F(BridgeTest, AKernelDriverIsDetachedForTheSessionAndGivenBackOnClose) {
    openSingleBoard(kCh341aVersion, /*kernelDriverBound=*/true);
    EXPECT_FALSE(usb.openedDevice()->kernelDriverBound);
    bridge->close();
    EXPECT_THAT(usb.kindsSinceMark(), ElementsAre(CallKind::Release, CallKind::Close));
    EXPECT_TRUE(usb.bus[0].kernelDriverBound);
    EXPECT_FALSE(usb.deviceOpen());
}

// Without auto-detach, a bound driver makes the claim fail. The device is closed again and one
// line names the claim and the busy state.
TEST_F(BridgeTest, AKernelDriverThatCannotBeDetachedFailsTheOpenWithAReason) {
    usb.bus = {FakeDevice{kParallelChip, kCh341aVersion, /*kernelDriverBound=*/true}};
    usb.autoDetachSupported = false;
    makeBridge();
    EXPECT_FALSE(bridge->open());
    EXPECT_FALSE(usb.deviceOpen());
    ASSERT_EQ(diagnostics.size(), 1u);
    EXPECT_THAT(diagnostics[0], HasSubstr("claim"));
    EXPECT_THAT(diagnostics[0], HasSubstr("busy"));
}

// Each failed step gives exactly one diagnostic naming board 0 and the reason, with the device
// closed and the interface released. Control ordinal 0 is the version read and ordinal 2 the EPP
// init. A version answer of 1 byte out of 2 fails like an error; ordinal 1, the mode request, is
// not listed because its failure is not fatal.
TEST_F(BridgeTest, AFailedSetUpStepFailsTheOpenAndLeavesNothingHeld) {
    struct Case {
        const char* name;
        CallKind kind;
        int ordinal;
        Outcome outcome;
        const char* reason;
    };
    const Case cases[] = {
        {"no permission", CallKind::Open, 0, Outcome::fails(UsbError::Access), "udev rule"},
        {"claim refused", CallKind::Claim, 0, Outcome::fails(UsbError::Busy), "claim"},
        {"version times out", CallKind::Control, 0, Outcome::fails(UsbError::Timeout), "version"},
        {"version answer short", CallKind::Control, 0, Outcome::movesOnly(1), "version"},
        {"EPP init stalls", CallKind::Control, 2, Outcome::fails(UsbError::Pipe), "EPP"},
        {"unplugged while setting up", CallKind::Control, 2, Outcome::unplugs(), "disconnected"},
    };
    for (const Case& c : cases) {
        FakeUsb fresh;
        fresh.bus = {FakeDevice{kParallelChip}};
        fresh.script(c.kind, c.ordinal, c.outcome);
        std::vector<std::string> lines;
        Ch341Bridge bridge(0, fresh.transport(),
                           [&](std::string_view line) { lines.emplace_back(line); });
        EXPECT_FALSE(bridge.open()) << c.name;
        EXPECT_FALSE(fresh.deviceOpen()) << c.name;
        EXPECT_FALSE(fresh.interfaceClaimed()) << c.name;
        ASSERT_EQ(lines.size(), 1u) << c.name;
        EXPECT_THAT(lines[0], HasSubstr("board 0")) << c.name;
        EXPECT_THAT(lines[0], HasSubstr(c.reason)) << c.name;
        EXPECT_FALSE(bridge.selectAddress(1)) << c.name;
    }
}

// Opening an already open bridge first releases and closes the chip, then repeats the full setup
// from the bus listing.
TEST_F(BridgeTest, OpeningAgainStartsFromAFreshlyFoundChip) {
    openSingleBoard();
    ASSERT_TRUE(bridge->open());
    EXPECT_THAT(usb.kindsSinceMark(),
                ElementsAre(CallKind::Release, CallKind::Close, CallKind::List, CallKind::Open,
                            CallKind::AutoDetach, CallKind::Claim, CallKind::Control,
                            CallKind::Control, CallKind::Control));
}

// A second close sends nothing. A bridge whose open failed still lists the bus on reset, but a
// closed one makes no USB call at all.
TEST_F(BridgeTest, CloseIsFinalUntilTheNextOpen) {
    openSingleBoard();
    bridge->close();
    bridge->close();
    EXPECT_THAT(usb.kindsSinceMark(), ElementsAre(CallKind::Release, CallKind::Close));
    usb.mark();
    EXPECT_FALSE(bridge->selectAddress(1));
    EXPECT_FALSE(bridge->reset()) << "a closed board is not opened behind the caller's back";
    EXPECT_THAT(usb.callsSinceMark(), IsEmpty());
}

// Destruction gives the chip back as close does, kernel driver included.
TEST_F(BridgeTest, DestroyingTheBridgeGivesTheChipBack) {
    openSingleBoard(kCh341aVersion, /*kernelDriverBound=*/true);
    bridge.reset();
    EXPECT_THAT(usb.kindsSinceMark(), ElementsAre(CallKind::Release, CallKind::Close));
    EXPECT_TRUE(usb.bus[0].kernelDriverBound);
}

}  // namespace
}  // namespace tarnixio::testing
