// The register primitives: reset-and-retry, chunking, and what they refuse.

#include <gtest/gtest.h>

#include <numeric>

#include "library_fixture.h"

namespace tarnixio::testing {
namespace {

using Primitives = LibraryOnFakeBoard;

// One byte primitive under scripted bridge failures. Calls are counted from 1:
// a byte write is selection 1, transfer 1; a retry takes the next number.
struct RetryCase {
    // Names the parameterised test.
    const char* name;
    // Which select calls fail, counted from 1 across the whole operation, retries included.
    std::vector<int> failingSelections;
    // Which data transfers fail, counted the same way.
    std::vector<int> failingTransfers;
    // Whether the write returns 1 and the read returns the stored byte.
    bool succeeds;
    // Bridge resets expected, the same for the write and the read.
    int resets;
};

class ByteRetry : public Primitives, public ::testing::WithParamInterface<RetryCase> {};

// One failure of a selection or a transfer costs one reset and a retry. A second failure of the
// same step gives up. Because each step retries on its own, an operation can see two resets.
TEST_P(ByteRetry, WriteAndReadFollowTheResetAndRetryRule) {
    const RetryCase& c = GetParam();
    for (int n : c.failingSelections) board.failSelection(n);
    for (int n : c.failingTransfers) board.failTransfer(n);
    EXPECT_EQ(lib.wrzqb(10, 0x55, 0), c.succeeds ? 1 : 0);
    EXPECT_EQ(board.count(Op::reset), c.resets);

    // A second board and library start their call counters from 1, so the same failure numbers
    // apply to the read.
    FakeBoard reader;
    for (int n : c.failingSelections) reader.failSelection(n);
    for (int n : c.failingTransfers) reader.failTransfer(n);
    reader.setRegister(10, 0x55);
    // The read side discards its settling waits.
    Library readLib{[&](std::int32_t) { return reader.makeBridge(); }, [](auto) {}};
    ASSERT_EQ(readLib.openhw(0), 1);
    EXPECT_EQ(readLib.rdzqb(10, 0), c.succeeds ? 0x55 : -1);
    EXPECT_EQ(reader.count(Op::reset), c.resets);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ByteRetry,
    ::testing::Values(RetryCase{"clean", {}, {}, true, 0},
                      RetryCase{"selectionOnceThenOk", {1}, {}, true, 1},
                      RetryCase{"selectionTwice", {1, 2}, {}, false, 1},
                      RetryCase{"transferOnceThenOk", {}, {1}, true, 1},
                      RetryCase{"transferTwice", {}, {1, 2}, false, 1},
                      RetryCase{"selectionRetriedThenTransferTwice", {1}, {1, 2}, false, 2},
                      RetryCase{"selectionRetriedThenTransferRetried", {1}, {1}, true, 2}),
    [](const auto& info) { return std::string(info.param.name); });

// After the failed selection, the library resets and selects again. After the failed transfer, it
// resets and repeats the same write without selecting again. Both arguments are cut to their low
// byte: 0x1FF becomes 0xFF and 0x1AB becomes 0xAB. Only the write that went through is recorded.
TEST_F(Primitives, RetrySelectsAgainAndRepeatsTheSameTransfer) {
    board.failSelection(1);
    board.failTransfer(1);
    ASSERT_EQ(lib.wrzqb(0x1FF, 0x1AB, 0), 1);  // low bytes of both arguments
    std::vector<Op> ops;
    for (const BridgeCall& call : board.calls()) ops.push_back(call.op);
    EXPECT_EQ(
        ops, (std::vector<Op>{Op::select, Op::reset, Op::select, Op::write, Op::reset, Op::write}));
    EXPECT_EQ(board.calls()[2].address, 0xFF);
    EXPECT_EQ(board.calls()[3].bytes, board.calls()[5].bytes);
    EXPECT_EQ(board.byteWrites(), (std::vector<ByteWrite>{{0xFF, 0xAB}}));
}

// A block length and the transfer sizes it should produce.
struct ChunkCase {
    std::int32_t length;
    std::vector<std::size_t> transfers;
};

class Chunking : public Primitives, public ::testing::WithParamInterface<ChunkCase> {};

// Gives `full` transfers of 4096 bytes followed by one of `rest`.
std::vector<std::size_t> chunks(std::size_t full, std::size_t rest) {
    std::vector<std::size_t> sizes(full, 4096);
    sizes.push_back(rest);
    return sizes;
}

// A block read selects once, then sends full 4096-byte chunks followed by the remainder. A length
// that is an exact multiple still ends with a 0-byte transfer: 4096 gives 4096 and 0, and 0 gives
// a single 0. 262152 is 64 × 4096 + 8.
TEST_P(Chunking, BlockReadSelectsOnceAndSendsFullChunksThenTheRemainder) {
    const ChunkCase& c = GetParam();
    std::vector<std::uint8_t> data(static_cast<std::size_t>(c.length));
    // As bytes, the counting values wrap at 256 for the long cases.
    std::iota(data.begin(), data.end(), std::uint8_t{0});
    board.script(255, data);
    std::vector<std::uint8_t> buffer(data.size(), 0xEE);
    ASSERT_EQ(lib.rdzq(255, buffer.data(), &c.length, 0), 1);
    EXPECT_EQ(board.count(Op::select), 1);
    EXPECT_EQ(board.transferLengths(), c.transfers);
    EXPECT_EQ(buffer, data);
}

// Writes split the same way, and the written bytes joined together equal the caller's buffer in
// order.
TEST_P(Chunking, BlockWriteSendsTheSameChunksFromTheCallersBytes) {
    const ChunkCase& c = GetParam();
    std::vector<std::uint8_t> data(static_cast<std::size_t>(c.length));
    std::iota(data.begin(), data.end(), std::uint8_t{7});
    ASSERT_EQ(lib.wrzq(197, data.data(), &c.length, 0), 1);
    EXPECT_EQ(board.transferLengths(), c.transfers);
    std::vector<std::uint8_t> sent;
    for (const BridgeCall& call : board.calls())
        if (call.op == Op::write) sent.insert(sent.end(), call.bytes.begin(), call.bytes.end());
    EXPECT_EQ(sent, data);
}

INSTANTIATE_TEST_SUITE_P(Lengths, Chunking,
                         ::testing::Values(ChunkCase{64, {64}}, ChunkCase{4096, {4096, 0}},
                                           ChunkCase{0, {0}}, ChunkCase{4097, {4096, 1}},
                                           ChunkCase{262152, chunks(64, 8)}));

// The second chunk fails and so does its retry, so the third chunk is never sent and only one
// reset happens.
TEST_F(Primitives, BlockStopsAtTheFirstChunkThatFailsTwice) {
    board.failTransfer(2);  // second chunk
    board.failTransfer(3);  // and its retry
    std::vector<std::uint8_t> buffer(3 * 4096);
    const std::int32_t length = static_cast<std::int32_t>(buffer.size());
    EXPECT_EQ(lib.rdzq(255, buffer.data(), &length, 0), 0);
    EXPECT_EQ(board.transferLengths(), (std::vector<std::size_t>{4096, 4096, 4096}));
    EXPECT_EQ(board.count(Op::reset), 1);
}

// The second chunk succeeds on its retry, so the block goes on to the third chunk and the 3-byte
// remainder, and returns 1.
TEST_F(Primitives, ChunkRetriedOnceStillCompletesTheBlock) {
    board.failTransfer(2);
    std::vector<std::uint8_t> buffer(2 * 4096 + 3);
    const std::int32_t length = static_cast<std::int32_t>(buffer.size());
    EXPECT_EQ(lib.rdzq(255, buffer.data(), &length, 0), 1);
    EXPECT_EQ(board.transferLengths(), (std::vector<std::size_t>{4096, 4096, 4096, 3}));
}

// A negative length, a null buffer with length 1, or a null length pointer each return 0 with no
// bridge call.
TEST_F(Primitives, BlockArgumentsThatDescribeNoBufferAreRefusedWithoutTouchingTheBoard) {
    std::uint8_t byte = 0;
    const std::int32_t negative = -5;
    const std::int32_t one = 1;
    EXPECT_EQ(lib.rdzq(255, &byte, &negative, 0), 0);
    EXPECT_EQ(lib.wrzq(255, &byte, &negative, 0), 0);
    EXPECT_EQ(lib.rdzq(255, nullptr, &one, 0), 0);
    EXPECT_EQ(lib.wrzq(255, nullptr, &one, 0), 0);
    EXPECT_EQ(lib.rdzq(255, &byte, nullptr, 0), 0);
    EXPECT_TRUE(board.calls().empty());
}

// isConfig returns register 159, so 0 can mean either a board reporting 0 or a failed read.
TEST_F(Primitives, IsConfigIsZeroForABoardReportingZeroAndForAnUnreadableOne) {
    board.setRegister(159, 0x2A);
    EXPECT_EQ(lib.isConfig(0), 0x2A);
    board.setRegister(159, 0);
    EXPECT_EQ(lib.isConfig(0), 0);
    board.failRegister(159);
    EXPECT_EQ(lib.isConfig(0), 0);
}

// Only board 0 was opened, so board 1 fails with 0 and -1 without reaching the bridge.
TEST_F(Primitives, AnotherBoardIndexIsNotOpenAndTouchesNothing) {
    EXPECT_EQ(lib.wrzqb(10, 1, 1), 0);
    EXPECT_EQ(lib.rdzqb(10, 1), -1);
    EXPECT_TRUE(board.calls().empty());
}

// SetUp's open was forgotten. The closehw is close 1. The second openhw closes first (close 2) and
// then opens (open 2). After the refused open, reads on board 0 fail.
TEST_F(Primitives, CloseEndsTheDeviceAndReopeningAsksTheBridgeAgain) {
    EXPECT_EQ(lib.closehw(0), 1);
    EXPECT_EQ(lib.closehw(0), 0);
    EXPECT_EQ(lib.rdzqb(10, 0), -1);
    EXPECT_EQ(lib.openhw(0), 1);
    EXPECT_EQ(lib.openhw(0), 1);  // an open board is closed and opened afresh
    EXPECT_EQ(board.count(Op::open), 2);
    EXPECT_EQ(board.count(Op::close), 2);
    board.refuseOpen();
    EXPECT_EQ(lib.openhw(0), 0);
    EXPECT_EQ(lib.rdzqb(10, 0), -1);
}

}  // namespace
}  // namespace tarnixio::testing
