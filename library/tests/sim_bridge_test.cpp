// The sim backend against a tiny board-socket server.

#include "sim/sim_bridge.h"

#include <gtest/gtest.h>

#include "board_socket_server.h"
#include "library.h"

namespace tarnixio::testing {
namespace {

using namespace std::chrono_literals;
using Misbehave = BoardSocketServer::Misbehave;

class SimClient : public ::testing::Test {
  protected:
    std::vector<char> ops() const {
        std::vector<char> result;
        for (const ServedRequest& r : server.requests()) result.push_back(r.op);
        return result;
    }

    // The in-process server answers at once; the deadline only matters when
    // it is told to stay silent, so it is generous for a loaded machine.
    static constexpr std::chrono::milliseconds Generous{30000};

    BoardSocketServer server;
    SimBridge bridge{server.path(), Generous};
};

TEST_F(SimClient, SpeaksOneRequestPerCallWithLittleEndianLengths) {
    ASSERT_TRUE(bridge.open());
    EXPECT_TRUE(bridge.selectAddress(122));
    const std::vector<std::uint8_t> data{1, 2, 3, 0x42};
    EXPECT_TRUE(bridge.write(data));
    // Three length bytes in use, so each byte's place shows.
    std::vector<std::uint8_t> back(0x010203, 0);
    EXPECT_TRUE(bridge.read(back));
    EXPECT_EQ(back, std::vector<std::uint8_t>(0x010203, 0x42));
    EXPECT_TRUE(bridge.reset());
    bridge.close();

    const auto requests = server.requests();
    EXPECT_EQ(ops(), (std::vector<char>{'O', 'A', 'W', 'r', 'R', 'C'}));
    EXPECT_EQ(requests[1].address, 122);
    EXPECT_EQ(requests[2].length, 4u);
    EXPECT_EQ(requests[2].data, data);
    EXPECT_EQ(requests[3].length, 0x010203u);
}

TEST_F(SimClient, StatusZeroIsAFailureAndTheStreamStaysInStep) {
    ASSERT_TRUE(bridge.open());
    server.failRequest(1);
    std::vector<std::uint8_t> buffer(8, 0xEE);
    EXPECT_FALSE(bridge.read(buffer));  // a failed read carries no data
    EXPECT_EQ(buffer, std::vector<std::uint8_t>(8, 0xEE));
    EXPECT_TRUE(bridge.selectAddress(5));
    EXPECT_TRUE(bridge.read(buffer));
}

TEST_F(SimClient, ZeroLengthTransfersAreRequestsToo) {
    ASSERT_TRUE(bridge.open());
    EXPECT_TRUE(bridge.write({}));
    EXPECT_TRUE(bridge.read({}));
    EXPECT_EQ(ops(), (std::vector<char>{'O', 'W', 'r'}));
}

TEST(SimClientAlone, NoServerMeansNoBoard) {
    SimBridge bridge{"/nonexistent/korvan/board.sock", 100ms};
    EXPECT_FALSE(bridge.open());
    EXPECT_FALSE(bridge.selectAddress(1));
    SimBridge tooLong{std::string(200, 'x'), 100ms};
    EXPECT_FALSE(tooLong.open());
}

TEST_F(SimClient, CallsBeforeOpenFailWithoutTraffic) {
    EXPECT_FALSE(bridge.selectAddress(1));
    EXPECT_FALSE(bridge.reset());
    EXPECT_TRUE(server.requests().empty());
}

class SimClientBroken : public SimClient, public ::testing::WithParamInterface<Misbehave> {};

TEST_P(SimClientBroken, DropsTheConnectionAndFailsUntilOpenedAgain) {
    // A silent server is only noticed when the deadline passes: a short one
    // keeps the test quick, and a late answer can only fail the call, as
    // expected here anyway. The reopened connection below answers at once.
    SimBridge client{server.path(), GetParam() == Misbehave::answerNothing ? 2000ms : Generous};
    ASSERT_TRUE(client.open());
    server.misbehaveFrom(1, GetParam());
    EXPECT_FALSE(client.selectAddress(1));
    const auto seen = server.requests().size();
    EXPECT_FALSE(client.selectAddress(2));
    EXPECT_FALSE(client.reset());
    EXPECT_EQ(server.requests().size(), seen) << "nothing more is sent on a dropped connection";

    server.misbehaveFrom(1, Misbehave::none);
    ASSERT_TRUE(client.open());
    EXPECT_TRUE(client.selectAddress(3));
}

INSTANTIATE_TEST_SUITE_P(Ways, SimClientBroken,
                         ::testing::Values(Misbehave::hangUp, Misbehave::answerNothing,
                                           Misbehave::badStatus));

TEST_F(SimClient, OversizedTransferIsRefusedWithoutSendingIt) {
    ASSERT_TRUE(bridge.open());
    std::vector<std::uint8_t> huge(SimBridge::kMaxTransfer + 1);
    EXPECT_FALSE(bridge.write(huge));
    EXPECT_FALSE(bridge.read(huge));
    EXPECT_TRUE(bridge.selectAddress(9));
    EXPECT_EQ(ops(), (std::vector<char>{'O', 'A'}));
}

// The whole library on the sim backend: primitives, chunks and a retry.
TEST_F(SimClient, LibraryRunsItsPrimitivesOverTheSocket) {
    Library lib{[&](std::int32_t) { return std::make_unique<SimBridge>(server.path(), Generous); },
                [](auto) {}};
    ASSERT_EQ(lib.openhw(0), 1);
    EXPECT_EQ(lib.wrzqb(159, 0x2A, 0), 1);
    EXPECT_EQ(lib.isConfig(0), 0x2A);

    server.failRequest(1);  // the next selection
    EXPECT_EQ(lib.rdzqb(159, 0), 0x2A);

    std::vector<std::uint8_t> block(5000);
    const std::int32_t length = 5000;
    EXPECT_EQ(lib.rdzq(159, block.data(), &length, 0), 1);
    EXPECT_EQ(block, std::vector<std::uint8_t>(5000, 0x2A));
    EXPECT_EQ(lib.closehw(0), 1);

    std::vector<std::string> log;
    for (const ServedRequest& r : server.requests())
        log.push_back(std::string(1, r.op) +
                      (r.op == 'r' || r.op == 'W' ? std::to_string(r.length) : ""));
    EXPECT_EQ(log, (std::vector<std::string>{"O", "A", "W1", "A", "r1", "A", "R", "A", "r1", "A",
                                             "r4096", "r904", "C"}));
}

}  // namespace
}  // namespace tarnixio::testing
