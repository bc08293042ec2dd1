/*
 * Tests PanelFrameParser, which finds five-byte frames (0x0F, 0x0E, code, argument, 0x0D) in a
 * byte stream fed in pieces and appends each one to a caller's vector. It also tests
 * PanelController, which takes frame bytes, asks the Board to capture for shot codes and logs each
 * outcome through a callback. The parser cases check that it recovers after noise and broken
 * frames, and that feeding byte by byte matches feeding all at once. The controller tests share a
 * fixture whose board records each capture request.
 */
#include <gtest/gtest.h>

#include <random>

#include "board_registers.h"
#include "panel_controller.h"
#include "panel_frames.h"

namespace korvansim {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Feeds the whole buffer to a fresh parser in a single call.
std::vector<PanelFrame> parseAll(const Bytes& bytes) {
    PanelFrameParser parser;
    std::vector<PanelFrame> frames;
    parser.feed(bytes, frames);
    return frames;
}

struct StreamCase {
    const char* name;
    Bytes bytes;
    std::vector<PanelFrame> frames;
};

void PrintTo(const StreamCase& c, std::ostream* os) {
    *os << c.name;
}

class FrameStreamTest : public testing::TestWithParam<StreamCase> {};

TEST_P(FrameStreamTest, FindsTheFrames) {
    const auto& c = GetParam();
    EXPECT_EQ(parseAll(c.bytes), c.frames);
    // Byte by byte gives the same frames.
    PanelFrameParser parser;
    std::vector<PanelFrame> frames;
    // One-byte spans must give the same frames, so the parser keeps a partial frame between feed
    // calls.
    for (const std::uint8_t b : c.bytes) parser.feed(std::span(&b, 1), frames);
    EXPECT_EQ(frames, c.frames);
}

// A repeated 0x0F is skipped. A 0x0F standing where the end byte should be drops the broken frame
// and begins the next one. Truncated frames and frames missing their end byte give nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, FrameStreamTest,
    testing::Values(
        StreamCase{"single", {0x0F, 0x0E, 0x0C, 0x02, 0x0D}, {{0x0C, 0x02}}},
        StreamCase{"two",
                   {0x0F, 0x0E, 0x0C, 0x02, 0x0D, 0x0F, 0x0E, 0x07, 0x07, 0x0D},
                   {{0x0C, 2}, {0x07, 7}}},
        StreamCase{
            "noiseFirst", {0x00, 0xFF, 0x0E, 0x0D, 0x0F, 0x0E, 0x0A, 0x01, 0x0D}, {{0x0A, 1}}},
        StreamCase{"doubledStart", {0x0F, 0x0F, 0x0E, 0x0B, 0x03, 0x0D}, {{0x0B, 3}}},
        StreamCase{
            "badEndThenFrame", {0x0F, 0x0E, 0x0C, 0x02, 0x0F, 0x0E, 0x0C, 0x05, 0x0D}, {{0x0C, 5}}},
        StreamCase{
            "startInsideBrokenFrame", {0x0F, 0x0E, 0x0F, 0x0E, 0x0C, 0x04, 0x0D}, {{0x0C, 4}}},
        // Start, end and length right, but the second byte is not 0x0E.
        StreamCase{"wrongSecondByte", {0x0F, 0x33, 0x0C, 0x02, 0x0D}, {}},
        StreamCase{"truncated", {0x0F, 0x0E, 0x0C}, {}},
        StreamCase{"endMissing", {0x0F, 0x0E, 0x0C, 0x02, 0x0E}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Even trials draw noise only from the frame's own bytes, and odd trials from any byte. Noise may
// form frames of its own, so only the last frame, the appended one with argument trial % 8, is
// checked.
TEST(FrameParserTest, AFrameAfterAnyNoiseIsFound) {
    std::mt19937 random(7);
    std::uniform_int_distribution<int> byte(0, 255), length(0, 40);
    // Noise made mostly of the frame bytes themselves is the hard case.
    const Bytes tricky{0x0F, 0x0E, 0x0D, 0x0C, 0x07};
    for (int trial = 0; trial < 2000; ++trial) {
        Bytes stream;
        const int n = length(random);
        for (int i = 0; i < n; ++i) {
            stream.push_back(trial % 2
                                 ? static_cast<std::uint8_t>(byte(random))
                                 : tricky[static_cast<std::size_t>(byte(random)) % tricky.size()]);
        }
        const Bytes frame{0x0F, 0x0E, 0x0C, static_cast<std::uint8_t>(trial % 8), 0x0D};
        stream.insert(stream.end(), frame.begin(), frame.end());
        const auto frames = parseAll(stream);
        ASSERT_FALSE(frames.empty()) << "trial " << trial;
        EXPECT_EQ(frames.back(), (PanelFrame{0x0C, static_cast<std::uint8_t>(trial % 8)}))
            << "trial " << trial;
    }
}

// A megabyte of random bytes in one feed must not leave the parser stuck. The vector is cleared so
// that only frames from the second feed count.
TEST(FrameParserTest, LongNoiseStreamIsConsumed) {
    std::mt19937 random(11);
    Bytes noise(1 << 20);
    for (auto& b : noise) b = static_cast<std::uint8_t>(random());
    PanelFrameParser parser;
    std::vector<PanelFrame> frames;
    parser.feed(noise, frames);
    const Bytes frame{0x0F, 0x0E, 0x07, 0x00, 0x0D};
    frames.clear();
    parser.feed(frame, frames);
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames.back(), (PanelFrame{0x07, 0x00}));
}

// A battery frame carries code 0x0C with the level as its argument.
TEST(FrameParserTest, BatteryFrameLayout) {
    const auto frame = batteryFrame(78);
    EXPECT_EQ(Bytes(frame.begin(), frame.end()), (Bytes{0x0F, 0x0E, 0x0C, 78, 0x0D}));
}

// The board starts armed. Its capture callback records each request and returns an empty
// CaptureRecord, and the controller's log lines are kept in order.
class PanelControllerTest : public testing::Test {
  protected:
    PanelControllerTest() {
        board.write(reg::kControl, 1);  // armed
    }
    void send(std::uint8_t code, std::uint8_t argument) {
        const Bytes frame{0x0F, 0x0E, code, argument, 0x0D};
        controller.receive(frame);
    }

    std::vector<CaptureRequest> requests;
    std::vector<std::string> log;
    Board board{[this](const CaptureRequest& r) {
        requests.push_back(r);
        return CaptureRecord{};
    }};
    PanelController controller{board, [this](const std::string& line) { log.push_back(line); }};
};

// The board is re-armed before each code so that every shot starts from the same state. The
// argument 5 becomes the request's pulseCode.
TEST_F(PanelControllerTest, CommandCodesFireTheirShots) {
    struct Case {
        std::uint8_t code;
        ShotKind kind;
    };
    for (const Case c : {Case{0x0C, ShotKind::Pulse}, Case{0x0A, ShotKind::ArcPulse},
                         Case{0x0B, ShotKind::ImpulseCurrent}}) {
        requests.clear();
        board.write(reg::kControl, 1);
        send(c.code, 5);
        ASSERT_EQ(requests.size(), 1u) << int(c.code);
        EXPECT_EQ(requests[0].kind, c.kind);
        EXPECT_EQ(requests[0].pulseCode, 5);
    }
    EXPECT_NE(log.back().find("2000 ns, captured"), std::string::npos) << log.back();
}

// Code 0x07 only counts a shut-down request.
TEST_F(PanelControllerTest, ShutdownIsLoggedAndFiresNothing) {
    send(0x07, 2);
    EXPECT_EQ(controller.shutdownRequests(), 1);
    EXPECT_TRUE(requests.empty());
    EXPECT_NE(log.back().find("shut-down request"), std::string::npos);
}

// Argument 8 is refused as a pulse-width code, while 5 and 2 are taken elsewhere. Neither ignored
// frame disarms the board.
TEST_F(PanelControllerTest, UnknownCommandsAndBadCodesAreIgnored) {
    send(0x33, 2);
    send(0x0C, 8);
    EXPECT_TRUE(requests.empty());
    ASSERT_EQ(log.size(), 2u);
    EXPECT_NE(log[0].find("ignored unknown command 0x33"), std::string::npos);
    EXPECT_NE(log[1].find("pulse-width code 0x08"), std::string::npos);
    EXPECT_TRUE(board.armed());
}

// A shot code on a board that is not armed sends no request and only leaves a note in the log.
TEST_F(PanelControllerTest, PulseWhileNotArmedIsNoted) {
    board.write(reg::kControl, 0);
    send(0x0C, 2);
    EXPECT_TRUE(requests.empty());
    EXPECT_NE(log.back().find("board not armed"), std::string::npos);
}

}  // namespace
}  // namespace korvansim
