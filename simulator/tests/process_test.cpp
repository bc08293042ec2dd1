// The korvansim program as a whole, over its real socket and pseudo-terminal,
// driven by the small clients of sim_process.h.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <regex>
#include <set>

#include "board_registers.h"
#include "sim_process.h"

namespace korvansim {
namespace {

using namespace std::chrono_literals;
using simtest::BoardClient;
using simtest::Bytes;
using simtest::eventually;
using simtest::PanelLine;
using simtest::SimProcess;

const char* const kShortScenario = R"(
[cable]
velocity = 172
length = 1850
end = open
[fault]
distance = 730
kind = short
)";

std::vector<std::string> readLines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Collects the line into `received` until its last frame is a battery report
// of this level (within 10 s).
bool frameWithLevelArrives(PanelLine& panel, std::uint8_t level, Bytes& received) {
    const Bytes frame{0x0F, 0x0E, 0x0C, level, 0x0D};
    return eventually(
        [&] {
            const Bytes more = panel.receive(100ms, 5);
            received.insert(received.end(), more.begin(), more.end());
            return received.size() >= 5 && Bytes(received.end() - 5, received.end()) == frame;
        },
        10s);
}

bool arm(BoardClient& board) {
    return board.writeRegister(reg::kControl, 1);
}
bool triggered(BoardClient& board) {
    return (board.readRegister(reg::kStatus) & 0x80) != 0;
}

TEST(ProcessTest, StartsServesAndCleansUp) {
    SimProcess sim(kShortScenario);
    ASSERT_TRUE(sim.ready());
    namespace fs = std::filesystem;
    ASSERT_TRUE(fs::is_symlink(sim.panelPath()));
    EXPECT_EQ(fs::read_symlink(sim.panelPath()).string().rfind("/dev/pts/", 0), 0u);
    struct stat st {};
    ASSERT_EQ(::stat(sim.socketPath().c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    BoardClient board(sim.socketPath());
    ASSERT_TRUE(board.connected());
    EXPECT_TRUE(board.open());
    EXPECT_NE(board.readRegister(reg::kConfigStatus), 0);
    EXPECT_TRUE(board.close());

    EXPECT_EQ(sim.stop(), 0);
    EXPECT_FALSE(fs::exists(fs::symlink_status(sim.panelPath())));
    EXPECT_FALSE(fs::exists(fs::symlink_status(sim.socketPath())));
}

TEST(ProcessTest, TheUsbFrontPutsTheChipOnABusAndTakesItAwayAgain) {
    SimProcess sim(kShortScenario, {"--usb", "--usb-serial-chip"});
    ASSERT_TRUE(sim.ready()) << sim.log();
    namespace fs = std::filesystem;
    const std::string envFile = sim.runDir() + "/usb.env";
    std::ifstream in(envFile);
    std::map<std::string, std::string> variables;
    for (std::string line; std::getline(in, line);) {
        const auto eq = line.find('=');
        ASSERT_NE(eq, std::string::npos) << line;
        const std::string value = line.substr(eq + 1);
        ASSERT_GE(value.size(), 2u) << line;
        EXPECT_EQ(value.front(), '\'') << "shell-quoted: " << line;
        EXPECT_EQ(value.back(), '\'') << "shell-quoted: " << line;
        variables[line.substr(0, eq)] = value.substr(1, value.size() - 2);
    }
    EXPECT_EQ(variables["LD_PRELOAD"], "libumockdev-preload.so.0");
    const std::string testbed = variables["UMOCKDEV_DIR"];
    ASSERT_FALSE(testbed.empty());
    // The chips are listed where libusb looks: the board's 1a86:5512, and
    // the one strapped for serial mode.
    std::multiset<std::string> products;
    for (const auto& device : fs::directory_iterator(testbed + "/sys/bus/usb/devices")) {
        std::ifstream product(device.path() / "idProduct");
        std::string id;
        product >> id;
        products.insert(id);
    }
    EXPECT_EQ(products, (std::multiset<std::string>{"5512", "5523"}));

    EXPECT_EQ(sim.stop(), 0);
    EXPECT_FALSE(fs::exists(envFile));
    EXPECT_FALSE(fs::exists(testbed)) << "the testbed goes with the simulator";
}

TEST(ProcessTest, BadArgumentsEndWithCodeTwo) {
    simtest::TempFolder temp;
    const std::string good = temp.write("good.ini", kShortScenario);
    const std::string bad = temp.write("bad.ini", "[cable]\nvelocity = 172\n");
    const std::string run = temp.path() + "/run";
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    const std::vector<Case> cases{
        {{"--scenario", good}, "--dir DIR is required"},
        {{"--dir", run, "--scenario", good, "--bogus", "1"}, "unknown argument"},
        {{"--dir", run, "--scenario", temp.path() + "/missing.ini"}, "cannot read scenario file"},
        {{"--dir", run, "--scenario", bad}, "needs 'length'"},
        {{"--dir", good, "--scenario", good}, "is not a folder"},
        {{"--dir", run, "--scenario", good, "--trace", temp.path() + "/no/such/trace"},
         "cannot open trace file"},
        {{"--dir", run, "--scenario", good, "--battery", "0:80,x"}, "--battery"},
        {{"--dir", run + "/" + std::string(120, 'd'), "--scenario", good},
         "too long for a socket path"},
    };
    for (const auto& c : cases) {
        const auto result = simtest::runToExit(c.args);
        EXPECT_EQ(result.code, 2) << c.message << ": " << result.output;
        EXPECT_NE(result.output.find(c.message), std::string::npos) << result.output;
    }
}

TEST(ProcessTest, RefusesARunFolderAnotherSimulatorServes) {
    SimProcess first(kShortScenario);
    ASSERT_TRUE(first.ready());
    simtest::TempFolder temp;
    const auto result = simtest::runToExit(
        {"--dir", first.runDir(), "--scenario", temp.write("s.ini", kShortScenario)});
    EXPECT_EQ(result.code, 2);
    EXPECT_NE(result.output.find("served by another simulator"), std::string::npos)
        << result.output;
    // The first one is unharmed.
    BoardClient board(first.socketPath());
    EXPECT_TRUE(board.open());
}

TEST(ProcessTest, PanelCommandFiresTheArmedBoard) {
    SimProcess sim(kShortScenario, {"--seed", "5"});
    ASSERT_TRUE(sim.ready());
    BoardClient board(sim.socketPath());
    PanelLine panel(sim.panelPath());
    ASSERT_TRUE(panel.isOpen());
    ASSERT_TRUE(arm(board));
    EXPECT_FALSE(triggered(board));
    ASSERT_TRUE(panel.sendCommand(0x0C, 2));
    EXPECT_TRUE(eventually([&] { return triggered(board); }));
    EXPECT_EQ(board.readRegister(reg::kControl), 0);
    EXPECT_TRUE(eventually([&] {
        return sim.log().find("pulse 0x0C, 200 ns, captured") != std::string::npos;
    })) << sim.log();

    ASSERT_TRUE(panel.sendCommand(0x07, 2));
    EXPECT_TRUE(eventually([&] {
        return sim.log().find("shut-down request") != std::string::npos;
    })) << sim.log();
}

TEST(ProcessTest, NoiseOnThePanelLineNeitherHangsNorStopsIt) {
    SimProcess sim(kShortScenario);
    ASSERT_TRUE(sim.ready());
    BoardClient board(sim.socketPath());
    std::mt19937 random(3);
    {
        PanelLine panel(sim.panelPath());
        Bytes noise(3000);
        for (auto& b : noise) b = static_cast<std::uint8_t>(random());
        for (int i = 0; i < 10; ++i) ASSERT_TRUE(panel.send(noise));
    }
    // The application opens and closes the port again and again.
    for (int i = 0; i < 20; ++i) PanelLine reopened(sim.panelPath());

    PanelLine panel(sim.panelPath());
    ASSERT_TRUE(arm(board));
    ASSERT_TRUE(panel.send({0x0F, 0x0E, 0x0C, 0x0F, 0x0E, 0x0C, 0x01, 0x0D}));
    EXPECT_TRUE(eventually([&] { return triggered(board); })) << sim.log();
    EXPECT_TRUE(sim.running());
}

TEST(ProcessTest, BatteryFramesFollowTheSchedule) {
    // The step comes late enough that a slow start still sees level 80 first.
    SimProcess sim(kShortScenario, {"--battery", "0:80,3:71", "--battery-interval", "0.05"});
    ASSERT_TRUE(sim.ready());
    PanelLine panel(sim.panelPath());
    const Bytes early = panel.receive(10s, 10);
    ASSERT_GE(early.size(), 10u);
    EXPECT_EQ(Bytes(early.begin(), early.begin() + 5), (Bytes{0x0F, 0x0E, 0x0C, 80, 0x0D}));
    // Later the new level shows.
    Bytes late;
    EXPECT_TRUE(frameWithLevelArrives(panel, 71, late));
    EXPECT_EQ(late.size() % 5, 0u);  // whole frames only
}

TEST(ProcessTest, NoisyLineAndJumpingLevelReachTheApplicationsEnd) {
    SimProcess sim(kShortScenario, {"--panel-garbage", "7", "--battery-jumps", "200,71",
                                    "--battery-interval", "0.05", "--seed", "1"});
    ASSERT_TRUE(sim.ready());
    PanelLine panel(sim.panelPath());
    Bytes line;
    ASSERT_TRUE(eventually(
        [&] {
            const Bytes more = panel.receive(100ms, 1);
            line.insert(line.end(), more.begin(), more.end());
            return line.size() >= 120;
        },
        20s));
    // Frames wherever 0x0F 0x0E starts one; everything else is noise.
    std::set<int> levels;
    std::size_t frames = 0, noise = 0;
    for (std::size_t i = 0; i < line.size();) {
        if (i + 1 < line.size() && line[i] == 0x0F && line[i + 1] == 0x0E) {
            if (i + 5 > line.size()) break;  // a frame still on its way
            EXPECT_EQ(line[i + 2], 0x0C);
            EXPECT_EQ(line[i + 4], 0x0D);
            levels.insert(line[i + 3]);
            ++frames;
            i += 5;
        } else {
            ++noise;
            ++i;
        }
    }
    EXPECT_GE(frames, 4u);
    EXPECT_GE(noise, 7u * (frames - 1)) << "a burst between every two frames";
    EXPECT_EQ(levels, (std::set<int>{71, 200}));
}

TEST(ProcessTest, SigusrOneFlattensTheBatteryAndTheSimulatorCarriesOn) {
    SimProcess sim(kShortScenario, {"--battery", "80", "--battery-interval", "0.05"});
    ASSERT_TRUE(sim.ready());
    PanelLine panel(sim.panelPath());
    const Bytes before = panel.receive(10s, 5);
    ASSERT_GE(before.size(), 5u);
    EXPECT_EQ(before[3], 80);
    ASSERT_TRUE(sim.signal(SIGUSR1));
    Bytes late;
    EXPECT_TRUE(frameWithLevelArrives(panel, 0, late)) << sim.log();
    EXPECT_TRUE(sim.running());
    // A second SIGUSR1 finds the battery flat already: still no reason to end.
    // Three fresh frames (0.15 s) leave it time to act on the signal.
    ASSERT_TRUE(sim.signal(SIGUSR1));
    for (int i = 0; i < 3; ++i) {
        Bytes later;
        EXPECT_TRUE(frameWithLevelArrives(panel, 0, later)) << sim.log();
    }
    EXPECT_TRUE(sim.running());
    EXPECT_EQ(sim.stop(), 0);
}

TEST(ProcessTest, UnreadBatteryFramesDoNotPileUp) {
    simtest::TempFolder temp;
    const std::string batteryLog = temp.path() + "/battery.log";
    SimProcess sim(kShortScenario,
                   {"--battery", "77", "--battery-interval", "0.02", "--battery-log", batteryLog});
    ASSERT_TRUE(sim.ready());
    // The line is open but nobody reads it, which the simulator cannot tell
    // apart from a closed port. First the frames must really be coming...
    PanelLine panel(sim.panelPath());
    ASSERT_TRUE(eventually([&] { return panel.unread() > 0; }, 10s)) << "no frame was sent";
    // ...then at least 20 more fall due while they stay unread, however slow
    // the machine.
    const std::size_t dueBefore = readLines(batteryLog).size();
    ASSERT_TRUE(eventually([&] { return readLines(batteryLog).size() >= dueBefore + 20; }, 60s))
        << "frames stopped falling due";
    const Bytes waiting = panel.takeUnread();
    // Each due frame is logged with its level, and with what it found unread
    // and dropped.
    const std::vector<std::string> due = readLines(batteryLog);
    const std::regex logLine("77( dropped [1-9][0-9]*)?");
    std::size_t withDrops = 0;
    for (const std::string& line : due) {
        EXPECT_TRUE(std::regex_match(line, logLine)) << line;
        if (line.find("dropped") != std::string::npos) ++withDrops;
    }
    EXPECT_GE(withDrops, 1u);
    // Only the newest frame waits; the line's own hand-over between its two
    // ends may hold one more. A pile would be 100 bytes or more.
    EXPECT_LE(waiting.size(), 10u);
    EXPECT_EQ(waiting.size() % 5, 0u) << "whole frames only";
    const Bytes frame{0x0F, 0x0E, 0x0C, 77, 0x0D};
    for (std::size_t i = 0; i + 5 <= waiting.size(); i += 5)
        EXPECT_EQ(Bytes(waiting.begin() + i, waiting.begin() + i + 5), frame);
    // And the frames keep coming to a reader.
    const Bytes fresh = panel.receive(10s, 5);
    ASSERT_GE(fresh.size(), 5u);
    EXPECT_EQ(Bytes(fresh.begin(), fresh.begin() + 5), frame);
}

TEST(ProcessTest, ConcurrentConnectionsKeepTheirOwnAddress) {
    SimProcess sim(kShortScenario);
    ASSERT_TRUE(sim.ready());
    BoardClient a(sim.socketPath()), b(sim.socketPath());
    ASSERT_TRUE(a.open() && b.open());
    ASSERT_TRUE(a.select(reg::kImage122));
    ASSERT_TRUE(b.select(reg::kImage123));
    ASSERT_TRUE(a.write({0x11}));
    ASSERT_TRUE(b.write({0x22}));
    EXPECT_EQ(a.read(1), Bytes{0x11});
    EXPECT_EQ(b.read(1), Bytes{0x22});
    // A client that vanishes mid-request does not disturb the others.
    {
        BoardClient c(sim.socketPath());
        c.select(1);
    }
    EXPECT_EQ(a.readRegister(reg::kImage123), 0x22);
    // Sequential connections after a close.
    EXPECT_TRUE(a.close());
    BoardClient d(sim.socketPath());
    EXPECT_EQ(d.readRegister(reg::kImage122), 0x11);
}

TEST(ProcessTest, TraceRecordsEveryRequestAndTheFailures) {
    simtest::TempFolder temp;
    const std::string trace = temp.path() + "/trace.log";
    SimProcess sim(kShortScenario, {"--trace", trace, "--fail-every", "2"});
    ASSERT_TRUE(sim.ready());
    BoardClient board(sim.socketPath());
    EXPECT_TRUE(board.open());
    EXPECT_TRUE(board.select(122));   // selection 1
    EXPECT_FALSE(board.select(123));  // selection 2 fails
    EXPECT_TRUE(board.reset());
    EXPECT_TRUE(board.select(123));             // selection 3
    EXPECT_TRUE(board.write(Bytes(20, 0xAB)));  // transfer 1
    EXPECT_FALSE(board.read(4));                // transfer 2 fails
    EXPECT_TRUE(board.read(4));                 // transfer 3
    EXPECT_TRUE(board.close());
    // Each line is flushed as it is written: no need to stop the simulator.
    EXPECT_EQ(readLines(trace),
              (std::vector<std::string>{"open", "addr 122", "addr 123 fail", "reset", "addr 123",
                                        "write 123 20 abababababababababababababababab",
                                        "read 123 4 fail", "read 123 4", "close"}));
}

}  // namespace
}  // namespace korvansim
