// The pipelined read: how many requests are in flight, what a failure at any
// point of the pipeline leaves behind, and answers longer than asked for.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "bridge_fixture.h"

namespace tarnixio::testing {
namespace {

using ::testing::IsEmpty;

// The bytes the fake chip's data port gives next, from `first` on.
std::vector<std::uint8_t> countingFrom(std::uint8_t first, std::size_t size) {
    std::vector<std::uint8_t> bytes(size);
    for (std::uint8_t& byte : bytes) byte = first++;
    return bytes;
}

TEST_F(BridgeTest, KeepsUpToTheDepthOfRequestsInFlightAndFillsTheBufferInOrder) {
    struct Case {
        std::size_t depth;
        std::size_t size;
        std::size_t inFlight;
    };
    const Case cases[] = {
        {8, 4096, 8},  // 19 requests
        {8, 1000, 5},  // every request at once
        {8, 224, 1},  {8, 1, 1}, {3, 4096, 3}, {1, 4096, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "depth " << c.depth << ", " << c.size << " bytes");
        FakeUsb fresh;
        fresh.bus = {FakeDevice{kParallelChip}};
        Ch341Options options;
        options.readDepth = c.depth;
        Ch341Bridge bridge(0, fresh.transport(), {}, options);
        ASSERT_TRUE(bridge.open());
        std::vector<std::uint8_t> buffer(c.size);
        ASSERT_TRUE(bridge.read(buffer));
        EXPECT_EQ(fresh.mostReadsInFlight(), c.inFlight);
        EXPECT_EQ(buffer, countingFrom(0, c.size));
        EXPECT_EQ(fresh.transfersInFlight(), 0u);
        EXPECT_EQ(fresh.answersWaiting(), 0u);
    }
}

// A 4096-byte read is 19 requests of at most 224 bytes; each one's request or
// answer fails in turn, while up to eight are in flight.
TEST_F(BridgeTest, AFailureAnywhereInThePipelineLeavesNoStaleAnswerForTheNextRead) {
    constexpr std::size_t kRequests = 19;
    struct Failure {
        const char* name;
        CallKind kind;
        Outcome outcome;
    };
    const Failure failures[] = {
        {"request times out", CallKind::BulkOut, Outcome::fails(UsbError::Timeout)},
        {"request short", CallKind::BulkOut, Outcome::movesOnly(1)},
        {"answer times out", CallKind::BulkIn, Outcome::fails(UsbError::Timeout)},
        {"answer short", CallKind::BulkIn, Outcome::movesOnly(10)},
        {"endpoint stalls", CallKind::BulkIn, Outcome::fails(UsbError::Pipe)},
    };
    for (const Failure& failure : failures) {
        for (std::size_t at = 0; at < kRequests; ++at) {
            SCOPED_TRACE(::testing::Message() << failure.name << " at request " << at);
            FakeUsb fresh;
            fresh.bus = {FakeDevice{kParallelChip}};
            Ch341Bridge bridge(0, fresh.transport());
            ASSERT_TRUE(bridge.open());
            fresh.script(failure.kind, static_cast<int>(at), failure.outcome);
            std::vector<std::uint8_t> buffer(4096);
            EXPECT_FALSE(bridge.read(buffer));
            EXPECT_EQ(fresh.transfersInFlight(), 0u) << "every transfer ended before returning";
            EXPECT_EQ(fresh.kindsSinceMark().back(), CallKind::Cancel);
            if (failure.kind == CallKind::BulkIn) {
                EXPECT_GT(fresh.answersWaiting(), 0u) << "the chip still holds an answer";
            }

            // Until a reset clears the chip, no transfer may take its answers.
            fresh.mark();
            EXPECT_FALSE(bridge.selectAddress(255));
            EXPECT_FALSE(bridge.read(buffer));
            EXPECT_FALSE(bridge.write(buffer));
            EXPECT_THAT(fresh.callsSinceMark(), IsEmpty());

            ASSERT_TRUE(bridge.reset());
            EXPECT_EQ(fresh.answersWaiting(), 0u);
            const std::uint8_t next = fresh.nextByte();
            ASSERT_TRUE(bridge.selectAddress(255));
            ASSERT_TRUE(bridge.read(buffer));
            EXPECT_EQ(buffer, countingFrom(next, buffer.size())) << "only fresh answers";
        }
    }
}

TEST_F(BridgeTest, AnAnswerLongerThanAskedForFailsTheReadAndIsClearedByTheReset) {
    struct Case {
        const char* name;
        std::uint16_t version;
        std::size_t size;
        int request;
        Outcome outcome;
    };
    const Case cases[] = {
        // 32 bytes fit the room of a 31-byte request: seen, not overflowed.
        {"old chip, 32 for 31", kOldChipVersion, 100, 1, Outcome::answers(32)},
        {"tail of 1 answered with 2", kCh341aVersion, 1, 0, Outcome::answers(2)},
        {"100 answered with 101", kCh341aVersion, 100, 0, Outcome::answers(101)},
        // A full room: the surplus spills into the next answer, which is then wrong.
        {"224 answered with 225", kCh341aVersion, 448, 0, Outcome::answers(225)},
        {"the bus overflows", kCh341aVersion, 4096, 3, Outcome::fails(UsbError::Overflow)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeUsb fresh;
        fresh.bus = {FakeDevice{kParallelChip, c.version}};
        Ch341Bridge bridge(0, fresh.transport());
        ASSERT_TRUE(bridge.open());
        fresh.script(c.outcome.error == UsbError::None ? CallKind::BulkOut : CallKind::BulkIn,
                     c.request, c.outcome);
        std::vector<std::uint8_t> buffer(c.size, 0xEE);
        EXPECT_FALSE(bridge.read(buffer));
        EXPECT_FALSE(bridge.selectAddress(1)) << "a reset must come first";

        ASSERT_TRUE(bridge.reset());
        const std::uint8_t next = fresh.nextByte();
        ASSERT_TRUE(bridge.read(buffer));
        EXPECT_EQ(buffer, countingFrom(next, c.size));
    }
}

TEST_F(BridgeTest, ASubmissionRefusedByAGoneDeviceEndsTheReadAtOnce) {
    openSingleBoard();
    usb.script(CallKind::BulkOut, 2, Outcome::unplugs());
    std::vector<std::uint8_t> buffer(4096);
    EXPECT_FALSE(bridge->read(buffer));
    EXPECT_EQ(usb.transfersInFlight(), 0u);
    // The request that pulled the cable, then one refused submission, then the cancel.
    const std::vector<CallKind> kinds = usb.kindsSinceMark();
    ASSERT_EQ(kinds.size(), 7u);
    EXPECT_EQ(kinds[5], CallKind::BulkIn);
    EXPECT_EQ(kinds[6], CallKind::Cancel);
}

}  // namespace
}  // namespace tarnixio::testing
