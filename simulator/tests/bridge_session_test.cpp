/*
 * Tests a session that serves a byte-stream request protocol over a simulated board. Requests are
 * one code byte, optionally followed by an address byte or a 32-bit little-endian length. The
 * fixture wires a Board, a TraceLog in a temporary file, a BridgeService and a BridgeSession in
 * that order. Each test checks the reply bytes, which hold a status (1 ok, 0 failed) and then any
 * read data, and the lines written to the trace.
 */
#include "bridge_session.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "board_registers.h"

namespace korvansim {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes op(char code) {
    return {static_cast<std::uint8_t>(code)};
}
// Selection request: 'A' followed by a single address byte.
Bytes selectAddress(std::uint8_t a) {
    return {'A', a};
}
// Length is sent low byte first, so n = 0x01020304 encodes as code, 4, 3, 2, 1.
Bytes withLength(char code, std::uint32_t n) {
    return {static_cast<std::uint8_t>(code), static_cast<std::uint8_t>(n),
            static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(n >> 16),
            static_cast<std::uint8_t>(n >> 24)};
}
Bytes writeData(const Bytes& data) {
    Bytes r = withLength('W', static_cast<std::uint32_t>(data.size()));
    r.insert(r.end(), data.begin(), data.end());
    return r;
}
Bytes readData(std::uint32_t n) {
    return withLength('r', n);
}
Bytes join(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

class BridgeSessionTest : public testing::Test {
  protected:
    void SetUp() override { start(0); }

    // Builds the trace before the service, which is given its raw pointer, and the service before
    // the session, which holds it by reference. The path carries the process id and test name so
    // concurrent runs write separate files.
    void start(unsigned failEvery) {
        tracePath = std::filesystem::temp_directory_path() /
                    ("korvansim-trace-" + std::to_string(::getpid()) + "-" +
                     testing::UnitTest::GetInstance()->current_test_info()->name());
        trace = std::make_unique<TraceLog>(tracePath.string());
        service = std::make_unique<BridgeService>(board, failEvery, trace.get());
        session = std::make_unique<BridgeSession>(*service);
    }
    void TearDown() override { std::filesystem::remove(tracePath); }

    // Every request in the input must be complete, since the helper expects all of it consumed.
    Bytes serve(const Bytes& input, bool* closed = nullptr) {
        Bytes reply;
        const auto outcome = session->serve(input, reply);
        EXPECT_EQ(outcome.consumed, input.size());
        if (closed) *closed = outcome.close;
        return reply;
    }

    std::vector<std::string> traceLines() const {
        std::ifstream in(tracePath);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

    // Channel 1 counts the points of the record, so the data port's stream
    // shows where it stands.
    Board board{[](const CaptureRequest& r) {
        // Channel 1 stores the sample index cut to a byte, so it wraps after 255; channel 2 is the
        // constant 0x55.
        CaptureRecord record;
        for (std::size_t k = 0; k < r.sampleCount; ++k) {
            record.channel1.push_back(static_cast<std::uint8_t>(k));
            record.channel2.push_back(0x55);
        }
        return record;
    }};
    std::filesystem::path tracePath;
    std::unique_ptr<TraceLog> trace;
    std::unique_ptr<BridgeService> service;
    std::unique_ptr<BridgeSession> session;
};

TEST_F(BridgeSessionTest, RequestsAreAnsweredInOrderAndTraced) {
    const Bytes reply = serve(join({op('O'), selectAddress(122), writeData({0xA5}), readData(1),
                                    op('R'), selectAddress(reg::kConfigStatus), readData(3)}));
    EXPECT_EQ(reply, (Bytes{1, 1, 1, 1, 0xA5, 1, 1, 1, Board::kConfigStatus, Board::kConfigStatus,
                            Board::kConfigStatus}));
    EXPECT_EQ(traceLines(),
              (std::vector<std::string>{"open", "addr 122", "write 122 1 a5", "read 122 1", "reset",
                                        "addr 159", "read 159 3"}));
}

// Entry 0 of the trace is the selection, so the writes are entries 1 and 2.
TEST_F(BridgeSessionTest, WriteTraceShowsTheFirstSixteenBytes) {
    Bytes data(4096);
    // i * 17 makes the first sixteen bytes 00, 11, ... ff, which is easy to recognise in hex.
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 17);
    serve(join({selectAddress(reg::kGenData), writeData(data), writeData({})}));
    EXPECT_EQ(traceLines().at(1), "write 197 4096 00112233445566778899aabbccddeeff");
    EXPECT_EQ(traceLines().at(2), "write 197 0");
}

TEST_F(BridgeSessionTest, RequestsSplitAnywhereAreServedWhenComplete) {
    const Bytes stream = join({selectAddress(122), writeData({1, 2, 3}), readData(2), op('C')});
    Bytes reply, pending;
    bool closed = false;
    // Feeds one byte at a time and drops only the consumed prefix, so a partial request stays
    // pending until its last byte arrives.
    for (const std::uint8_t byte : stream) {
        pending.push_back(byte);
        const auto outcome = session->serve(pending, reply);
        pending.erase(pending.begin(),
                      pending.begin() + static_cast<std::ptrdiff_t>(outcome.consumed));
        closed = closed || outcome.close;
    }
    EXPECT_TRUE(pending.empty());
    EXPECT_TRUE(closed);
    // The replies are the selection, the write, the read (status, then 3, 3, the last byte
    // written, repeated), and the close.
    EXPECT_EQ(reply, (Bytes{1, 1, 1, 3, 3, 1}));
}

TEST_F(BridgeSessionTest, CloseEndsTheConnection) {
    Bytes reply;
    const Bytes input = join({op('C'), op('O')});
    // Close stops serving at once, so the 'O' after it is neither consumed nor answered.
    const auto outcome = session->serve(input, reply);
    EXPECT_TRUE(outcome.close);
    EXPECT_EQ(outcome.consumed, 1u);
    EXPECT_EQ(reply, Bytes{1});
}

TEST_F(BridgeSessionTest, EveryNthSelectionAndTransferFails) {
    // Selections and transfers keep separate counts, and the reset is counted in neither.
    // Transfers go write 7, write 9, then the failing read; the read after the reset is the fourth
    // transfer and succeeds.
    start(3);
    // Selections: 1 ok, 2 ok, 3 fails (the address stays 122).
    const Bytes reply =
        serve(join({selectAddress(122), writeData({7}), selectAddress(123), writeData({9}),
                    selectAddress(124), readData(1), op('R'), readData(1)}));
    EXPECT_EQ(reply, (Bytes{1, 1, 1, 1, 0, /* third transfer fails */ 0, 1, 1, 9}));
    EXPECT_EQ(traceLines(), (std::vector<std::string>{"addr 122", "write 122 1 07", "addr 123",
                                                      "write 123 1 09", "addr 124 fail",
                                                      "read 123 1 fail", "reset", "read 123 1"}));
}

TEST_F(BridgeSessionTest, FailedTransfersLeaveTheBoardAsItWas) {
    // Transfers here: write 5 (1st), read (2nd), write 6 (3rd, fails).
    start(3);
    // The third transfer, a write, fails: the register keeps its value.
    EXPECT_EQ(serve(join({selectAddress(122), writeData({5}), readData(1), writeData({6})})),
              (Bytes{1, 1, 1, 5, 0}));
    EXPECT_EQ(board.read(122), 5);

    // A failed read of the data port does not move the stream: the read after
    // it continues where the last good one ended.
    board.write(reg::kControl, 1);
    board.fire(ShotKind::Pulse, 0);
    board.write(reg::kControl, 2);
    // These reads are transfers 4 to 7, so the third of them (the 6th overall) fails.
    const Bytes r = serve(
        join({selectAddress(reg::kData), readData(2), readData(2), readData(2), readData(2)}));
    // 11 bytes: the selection status, then three successful reads of 3 bytes each and one failed
    // read of 1 byte.
    ASSERT_EQ(r.size(), 11u);
    // Replies: selection, then status and two bytes (channels 1 and 2) per read.
    EXPECT_EQ(Bytes(r.begin(), r.begin() + 2), (Bytes{1, 1}));
    EXPECT_EQ(r[4], 1);
    EXPECT_EQ(r[7], 0);  // the sixth transfer failed, with no data
    EXPECT_EQ(r[8], 1);
    EXPECT_EQ(r[5], static_cast<std::uint8_t>(r[2] + 1));
    EXPECT_EQ(r[9], static_cast<std::uint8_t>(r[2] + 2));
}

TEST_F(BridgeSessionTest, OversizedTransfersAreRefused) {
    bool closed = false;
    // The oversized read is refused with 0 and nothing more. The next read answers 1 and then
    // register 1's byte, 0.
    const Bytes read = serve(
        join({selectAddress(1), readData(BridgeSession::kMaxTransfer + 1), readData(1)}), &closed);
    EXPECT_EQ(read, (Bytes{1, 0, 1, 0}));
    EXPECT_FALSE(closed);
    // A write that long cannot be skipped: the connection ends.
    Bytes reply;
    const Bytes write = withLength('W', BridgeSession::kMaxTransfer + 1);
    const auto outcome = session->serve(write, reply);
    EXPECT_TRUE(outcome.close);
    EXPECT_EQ(reply, Bytes{0});
}

TEST_F(BridgeSessionTest, TransfersOfExactlyTheLimitAreServed) {
    // A write of 16 MiB waits for its payload instead of ending the connection.
    Bytes reply;
    // The header alone is not consumed: the session waits for the full payload.
    const Bytes header = withLength('W', BridgeSession::kMaxTransfer);
    const auto waiting = session->serve(header, reply);
    EXPECT_FALSE(waiting.close);
    EXPECT_EQ(waiting.consumed, 0u);
    EXPECT_TRUE(reply.empty());
    // A read of 16 MiB is answered whole (register 1 is a plain register).
    const Bytes read = serve(join({selectAddress(1), readData(BridgeSession::kMaxTransfer)}));
    // The selection status, the read status, then kMaxTransfer data bytes.
    ASSERT_EQ(read.size(), 2 + std::size_t{BridgeSession::kMaxTransfer});
    EXPECT_EQ(read[1], 1);
}

TEST_F(BridgeSessionTest, UnknownRequestEndsTheConnection) {
    Bytes reply;
    // The bytes after the unknown code are never parsed.
    const Bytes garbage{'X', 'A', 1};
    const auto outcome = session->serve(garbage, reply);
    EXPECT_TRUE(outcome.close);
    EXPECT_EQ(reply, Bytes{0});
}

TEST_F(BridgeSessionTest, ReplyLimitHoldsBackFurtherRequests) {
    Bytes reply;
    const Bytes input = join({selectAddress(1), readData(100), readData(100)});
    // The limit stops new requests once the reply reaches it, but does not cut a request short.
    // The first read brings the reply to 1 + 1 + 100 = 102 bytes, so the second read (5 bytes)
    // stays unconsumed: 2 + 5 = 7 bytes consumed.
    const auto outcome = session->serve(input, reply, 50);
    EXPECT_EQ(outcome.consumed, 7u);  // the selection and the first read
    EXPECT_EQ(reply.size(), 102u);
}

}  // namespace
}  // namespace korvansim
