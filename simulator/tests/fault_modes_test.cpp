// The simulator's fault modes on their own: the board that falls silent in a
// read-out, the noise bursts of the panel line and the jumping battery level.

#include <gtest/gtest.h>

#include <set>

#include "board_registers.h"
#include "board_stall.h"
#include "bridge_session.h"
#include "panel_faults.h"
#include "panel_frames.h"

namespace korvansim {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t kChunk = 4096;

// Builds a five-byte request: the command byte, then n as a 32-bit little-endian number. For n =
// 4096 = 0x1000 the bytes are code, 0x00, 0x10, 0x00, 0x00.
Bytes lengthRequest(char code, std::uint32_t n) {
    return {static_cast<std::uint8_t>(code), static_cast<std::uint8_t>(n),
            static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(n >> 16),
            static_cast<std::uint8_t>(n >> 24)};
}

// A board whose every capture fills both channels with the value 100. Each test calls start before
// it uses service or session.
class StallingBoard : public testing::Test {
  protected:
    // The argument picks which read-out stalls, counting from 1: with 2 the first read-out is
    // whole and the second falls silent, and with 1 the first one stalls. With 0 no read-out
    // stalls.
    void start(unsigned readout) {
        service = std::make_unique<BridgeService>(board, 0, nullptr, BoardStall(readout));
        session = std::make_unique<BridgeSession>(*service);
    }

    // One request; nullopt when the board gave no reply at all.
    std::optional<Bytes> ask(BridgeSession& s, const Bytes& request) {
        // An empty reply means silence. This is why the stalled cases below expect nullopt rather
        // than an empty vector.
        Bytes reply;
        const auto outcome = s.serve(request, reply);
        // Even a silent board reports every request byte as consumed, so the session never waits
        // for more input.
        EXPECT_EQ(outcome.consumed, request.size()) << "a stalled board still takes the bytes";
        if (reply.empty()) return std::nullopt;
        return reply;
    }
    // Selects the register and writes one value byte, all in a single request. It is true only
    // when the reply is exactly the two bytes 1, 1.
    bool writeRegister(BridgeSession& s, std::uint8_t address, std::uint8_t value) {
        Bytes request{'A', address};
        const Bytes w = lengthRequest('W', 1);
        request.insert(request.end(), w.begin(), w.end());
        request.push_back(value);
        return ask(s, request) == Bytes({1, 1});
    }
    // Starts a read-out and reads chunks of it until the board stops
    // answering; the number of chunks it answered.
    std::size_t chunksUntilSilent(BridgeSession& s, std::size_t most) {
        // Writing 2 to the control register starts a read-out. Writing 1 arms the board and does
        // not, as the second test shows.
        EXPECT_TRUE(writeRegister(s, reg::kControl, 2));
        // Selects the data register, which is answered with the single byte 1.
        EXPECT_EQ(ask(s, {'A', reg::kData}), Bytes{1});
        for (std::size_t n = 0; n < most; ++n) {
            const auto reply = ask(s, lengthRequest('r', kChunk));
            if (!reply) return n;
            // Each answered chunk carries kChunk data bytes plus one more byte.
            EXPECT_EQ(reply->size(), kChunk + 1);
        }
        return most;
    }

    // The capture callback sizes both channels from the request's sampleCount, so any read-out
    // length can be served.
    Board board{[](const CaptureRequest& r) {
        return CaptureRecord{Bytes(r.sampleCount, 100), Bytes(r.sampleCount, 100)};
    }};
    std::unique_ptr<BridgeService> service;
    std::unique_ptr<BridgeSession> session;
};

TEST_F(StallingBoard, FallsSilentAQuarterIntoTheChosenReadOutAndStaysSilent) {
    start(2);
    // The number of whole chunks the stalling read-out answers before the board goes silent.
    const std::size_t quarter = BoardStall::kBytesBeforeStall / kChunk;
    EXPECT_EQ(chunksUntilSilent(*session, 64), 64u) << "the first read-out is whole";
    EXPECT_EQ(chunksUntilSilent(*session, 64), quarter);
    EXPECT_TRUE(service->stall.stalled());

    // Nothing is answered any more, on this connection or a new one.
    EXPECT_EQ(ask(*session, {'R'}), std::nullopt);
    // The stall is kept in the service, not in the session, so a fresh session on the same service
    // is silent too.
    BridgeSession other(*service);
    EXPECT_EQ(ask(other, {'O'}), std::nullopt);
    EXPECT_EQ(ask(other, {'A', reg::kStatus}), std::nullopt);
}

TEST_F(StallingBoard, OtherRegistersAndFailedWritesDoNotCountAsReadOuts) {
    start(1);
    // Reads of other registers before any read-out are served as usual.
    EXPECT_EQ(ask(*session, {'A', reg::kData}), Bytes{1});
    // Forty chunk reads before any read-out is started. None of them count towards the chosen
    // read-out.
    for (int i = 0; i < 40; ++i) EXPECT_TRUE(ask(*session, lengthRequest('r', kChunk)));
    EXPECT_TRUE(writeRegister(*session, reg::kControl, 1));  // arming is not a read-out
    EXPECT_FALSE(service->stall.stalled());
    // With start(1) this read-out is the first one, so it stalls at the same point as in the test
    // above.
    EXPECT_EQ(chunksUntilSilent(*session, 64), BoardStall::kBytesBeforeStall / kChunk);
}

TEST_F(StallingBoard, OnlyTheChosenReadOutStallsNotTheOnesAfter) {
    start(1);
    // The first read-out ends early, before the stall would come.
    EXPECT_EQ(chunksUntilSilent(*session, 2), 2u);
    EXPECT_EQ(chunksUntilSilent(*session, 64), 64u) << "the second read-out is whole";
    EXPECT_FALSE(service->stall.stalled());
}

TEST_F(StallingBoard, WithoutAReadOutChosenTheBoardNeverStalls) {
    start(0);
    for (int readout = 0; readout < 3; ++readout) EXPECT_EQ(chunksUntilSilent(*session, 64), 64u);
    EXPECT_FALSE(service->stall.stalled());
}

TEST(GarbageBytesTest, BurstsHaveTheirSizeSpreadOverAllBytesAndNeverStartAFrame) {
    GarbageBytes garbage(7);
    std::set<std::uint8_t> seen;
    for (int i = 0; i < 200; ++i) {
        const Bytes burst = garbage.burst(64);
        ASSERT_EQ(burst.size(), 64u);
        // A burst never begins with kFrameStart2, so it cannot finish a start pair with a
        // kFrameStart1 byte sent just before it.
        EXPECT_NE(burst.front(), kFrameStart2);
        for (std::size_t k = 0; k + 1 < burst.size(); ++k)
            ASSERT_FALSE(burst[k] == kFrameStart1 && burst[k + 1] == kFrameStart2) << "burst " << i;
        seen.insert(burst.begin(), burst.end());
    }
    // Over 200 bursts of 64 bytes (12800 bytes), each of the 256 byte values must appear at least
    // once.
    EXPECT_EQ(seen.size(), 256u) << "every byte value turns up, 0x0F and 0x0E too";

    // The same seed gives the same noise.
    GarbageBytes a(99), b(99);
    EXPECT_EQ(a.burst(32), b.burst(32));
}

TEST(GarbageBytesTest, TheSimulatorsOwnParserFindsNoFrameInNoise) {
    GarbageBytes garbage(3);
    PanelFrameParser parser;
    std::vector<PanelFrame> frames;
    // The bursts are fed back to back, so start pairs that span the joins between bursts are
    // checked as well.
    for (int i = 0; i < 100; ++i) parser.feed(garbage.burst(50), frames);
    EXPECT_TRUE(frames.empty());
}

TEST(BatteryJumpsTest, ListedLevelsComeInTurn) {
    BatteryJumps jumps = BatteryJumps::parse("78,0,255");
    std::vector<int> levels;
    // Seven calls over three listed levels wrap back to the first level twice.
    for (int i = 0; i < 7; ++i) levels.push_back(jumps.next());
    EXPECT_EQ(levels, (std::vector<int>{78, 0, 255, 78, 0, 255, 78}));
}

TEST(BatteryJumpsTest, RandomLevelsCoverTheWholeByteAndFollowTheSeed) {
    BatteryJumps a = BatteryJumps::parse("random");
    BatteryJumps b = BatteryJumps::parse("random");
    a.seed(5);
    b.seed(5);
    bool low = false, gauge = false, high = false;
    for (int i = 0; i < 1000; ++i) {
        const std::uint8_t level = a.next();
        ASSERT_EQ(level, b.next());
        // The three flags need values below 72, within 72 to 81 and from 128 up among the thousand
        // draws.
        low = low || level < 72;
        gauge = gauge || (level >= 72 && level <= 81);
        high = high || level >= 128;
    }
    EXPECT_TRUE(low && gauge && high);
}

TEST(BatteryJumpsTest, MalformedLevelsAreRefused) {
    // Refused inputs: empty text, a value above 255, a leading or trailing comma, a separator
    // other than a comma, a negative value, the wrong case of "random", and an embedded space.
    for (const char* text : {"", "256", "78,", ",78", "78;80", "-1", "Random", "7 8"}) {
        EXPECT_THROW(BatteryJumps::parse(text), std::invalid_argument) << text;
    }
}

}  // namespace
}  // namespace korvansim
