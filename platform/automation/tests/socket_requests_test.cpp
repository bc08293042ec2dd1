// The request handler behind the real socket server, on the virtual loop: the
// socket is looked at on every pass of the loop, also inside the instrument's
// own nested waits, as the Qt loop's socket notifiers are.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>

#include "automation/request_handler.h"
#include "automation/socket_server.h"
#include "form/timer.h"
#include "form/virtual_event_loop.h"
#include "poll_watcher.h"
#include "socket_client.h"

namespace korvan::automation {
namespace {

namespace fs = std::filesystem;

class NoState : public StateSource {
  public:
    std::optional<std::string> stateJson(const std::string&) const override { return std::nullopt; }
};

struct Reply {
    int client;
    std::string text;
    std::uint64_t atMs;
};

class SocketRequestsTest : public ::testing::Test {
  protected:
    SocketRequestsTest() {
        desktop.registerForm(main);
        label.setCaption("开路");
        main.show();
        fs::remove_all(folder);
        fs::create_directories(folder);
        std::string error;
        EXPECT_TRUE(server.listen(path, error)) << error;
        lookAtTheSocketOnEveryPass();
    }
    ~SocketRequestsTest() override {
        for (int fd : clients) ::close(fd);
        fs::remove_all(folder);
    }

    // A timer of 1 ms fires on every pass, also inside nested waits, where
    // events queued before the wait began are not run until it ends.
    void lookAtTheSocketOnEveryPass() {
        socketNotifier.onTimer = [this] {
            watcher.runOnce(0);
            if (collect) collect();
        };
        socketNotifier.setInterval(1);
    }

    int client() {
        const int fd = testing::connectTo(path);
        EXPECT_GE(fd, 0);
        clients.push_back(fd);
        loop.doEvents();  // accepted, so the listen queue never fills
        return fd;
    }
    void send(int fd, const std::string& bytes) { ASSERT_TRUE(testing::sendAll(fd, bytes)); }
    std::string readLine(int fd) { return testing::readLine(fd, pump); }

    // Reads the reply lines of `fds` on every pass of the loop, also inside
    // nested waits, noting each with its client's place in `fds` and the
    // loop's time since `start`.
    void collectReplies(std::vector<int> fds, std::uint64_t start) {
        collect = [this, fds = std::move(fds), start] {
            for (std::size_t i = 0; i < fds.size(); ++i) {
                char buffer[64 * 1024];
                ssize_t n;
                while ((n = ::recv(fds[i], buffer, sizeof buffer, MSG_DONTWAIT)) > 0) {
                    std::string& bytes = partial[fds[i]];
                    bytes.append(buffer, static_cast<std::size_t>(n));
                    for (auto end = bytes.find('\n'); end != std::string::npos;
                         end = bytes.find('\n')) {
                        got.push_back(
                            {static_cast<int>(i), bytes.substr(0, end), loop.nowMs() - start});
                        bytes.erase(0, end + 1);
                    }
                }
            }
        };
    }
    bool awaitReplies(std::size_t count, std::uint64_t limitMs = 20'000) {
        return loop.runUntil([&] { return got.size() >= count; }, limitMs);
    }

    const fs::path folder =
        fs::temp_directory_path() / ("korvan_requests_" + std::to_string(::getpid()));
    const std::string path = (folder / "control").string();
    form::VirtualEventLoop loop;
    form::Desktop desktop{loop};
    form::Form main{"frmMain"};
    form::Control& run = main.add(form::ControlKind::Button, "cmdRun", -1, main);
    form::Control& label = main.add(form::ControlKind::Label, "lblFaultType", -1, main);
    NoState state;
    RequestHandler handler{desktop, state};
    testing::PollWatcher watcher;
    SocketServer server{watcher, [this](const std::string& line, SocketServer::Reply reply) {
                            handler.handle(line, std::move(reply));
                        }};
    std::vector<int> clients;
    std::vector<Reply> got;
    std::map<int, std::string> partial;
    std::function<void()> collect;
    form::Timer socketNotifier{"SocketNotifier", -1, nullptr, loop};
    const std::function<void()> pump = [this] { loop.doEvents(); };
};

TEST_F(SocketRequestsTest, OverlappingWaitsOfTwoClientsEndOnTimeInsideTheInstrumentsWait) {
    // A press whose handler waits for a trigger that comes only at 10 s; the
    // test's own steps are events of the loop, so they happen inside it.
    bool triggered = false;
    run.onClick = [&] {
        while (!triggered) loop.doEvents();
    };
    const int a = client();
    const int b = client();
    const std::uint64_t start = loop.nowMs();
    loop.at(start + 10'000, [&] { triggered = true; });
    collectReplies({a, b}, start);
    send(a, "click cmdRun\nwait 300\nget lblFaultType.caption\n");
    loop.at(start + 50, [&] { send(b, "wait 100\nforms\n"); });
    ASSERT_TRUE(awaitReplies(5));
    const std::vector<std::pair<int, std::string>> order{
        {0, "OK"}, {1, "OK"}, {1, R"(OK ["frmMain"])"}, {0, "OK"}, {0, R"(OK "开路")"}};
    // Each request is taken at the loop's next pass; its wait starts then.
    const std::uint64_t at[] = {1, 150, 150, 300, 300};
    ASSERT_EQ(got.size(), order.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        EXPECT_EQ(std::make_pair(got[i].client, got[i].text), order[i]) << i;
        EXPECT_GE(got[i].atMs, at[i]) << i;
        EXPECT_LE(got[i].atMs, at[i] + 3) << i << ": the reply waited for the instrument";
    }
}

TEST_F(SocketRequestsTest, ClientsThatHangUpMidRequestAreDroppedQuietly) {
    const int waiting = client();
    send(waiting, "wait 200\n");
    const int halfLine = client();
    send(halfLine, "get lblFaultType.capt");
    const int stays = client();
    loop.runFor(10);
    ::shutdown(waiting, SHUT_RDWR);
    ::shutdown(halfLine, SHUT_RDWR);
    loop.runFor(300);
    EXPECT_EQ(server.clientCount(), 1u);
    send(stays, "get lblFaultType.caption\n");
    EXPECT_EQ(readLine(stays), R"(OK "开路")");
    const int later = client();
    send(later, "forms\n");
    EXPECT_EQ(readLine(later), R"(OK ["frmMain"])");
}

TEST_F(SocketRequestsTest, ClientsBeyondTheLimitAreTurnedAwayUntilOneLeaves) {
    std::vector<int> admitted;
    for (std::size_t i = 0; i < SocketServer::MaxClients; ++i) admitted.push_back(client());
    EXPECT_EQ(server.clientCount(), SocketServer::MaxClients);
    const int turnedAway = client();
    EXPECT_TRUE(testing::closedByPeer(turnedAway, pump));
    for (int fd : admitted) send(fd, "forms\n");
    for (int fd : admitted) EXPECT_EQ(readLine(fd), R"(OK ["frmMain"])");
    ::shutdown(admitted.front(), SHUT_RDWR);
    loop.runFor(10);
    const int next = client();
    send(next, "get lblFaultType.caption\n");
    EXPECT_EQ(readLine(next), R"(OK "开路")");
}

TEST_F(SocketRequestsTest, AClientThatLeavesItsRepliesUnreadIsDroppedAtTheCap) {
    // Every `msglog` answers with this megabyte again.
    desktop.messageBoxes().setAutoAcknowledge(true);
    desktop.messageBoxes().show(std::string(1024 * 1024, 'x'), "KORVAN200");
    std::string expected;
    handler.handle("msglog", [&](std::string r) { expected = std::move(r); });
    const std::size_t replyBytes = expected.size() + 1;

    // Below the cap nothing is lost, however slowly the client reads.
    const int slow = client();
    const std::size_t below = SocketServer::MaxPendingReplyBytes / replyBytes / 2;
    for (std::size_t i = 0; i < below; ++i) send(slow, "msglog\n");
    collectReplies({slow}, loop.nowMs());
    ASSERT_TRUE(awaitReplies(below));
    for (const Reply& r : got) EXPECT_TRUE(r.text == expected) << r.text.size() << " bytes";

    // Beyond it the client is dropped; the others carry on.
    const int deaf = client();
    const int other = client();
    const std::size_t beyond = SocketServer::MaxPendingReplyBytes / replyBytes + 4;
    for (std::size_t i = 0; i < beyond && testing::sendAll(deaf, "msglog\n"); ++i) loop.doEvents();
    EXPECT_TRUE(testing::closedByPeer(deaf, pump));
    EXPECT_EQ(server.clientCount(), 2u);
    send(other, "forms\n");
    EXPECT_EQ(readLine(other), R"(OK ["frmMain"])");
}

}  // namespace
}  // namespace korvan::automation
