/*
 * Tests the automation socket server with real Unix-domain clients in a temporary folder, turning
 * the server's event loop by hand through a polling watcher. Each test listens on a path, connects
 * clients, writes raw bytes and reads replies, so the server acts only while the test or a helper
 * turns the watcher. The fixture's handler records every line it gets and echoes it with "OK ". It
 * keeps back the reply to "later" so that a test can answer it itself. Teardown closes the
 * recorded client descriptors and deletes the folder.
 */
#include "automation/socket_server.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "poll_watcher.h"
#include "socket_client.h"

namespace korvan::automation {
namespace {

namespace fs = std::filesystem;

using testing::connectTo;

class SocketServerTest : public ::testing::Test {
  protected:
    SocketServerTest() {
        // The folder is named by process id, so separate test processes get separate folders.
        // Anything left under the same name is cleared first.
        folder = fs::temp_directory_path() / ("korvan_socket_" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        path = (folder / "control").string();
    }
    ~SocketServerTest() override {
        // Only descriptors opened through client() are recorded and closed here. Tests that call
        // connectTo directly close their own.
        for (int fd : clients) ::close(fd);
        fs::remove_all(folder);
    }

    // The handler echoes; "later" is answered when the test says so.
    SocketServer::LineHandler handler = [this](const std::string& line, SocketServer::Reply reply) {
        handled.push_back(line);
        if (line == "later") {
            later.push_back(std::move(reply));
            return;
        }
        reply("OK " + line);
    };

    int client() {
        const int fd = connectTo(path);
        // A failed connection returns a negative value and is not recorded.
        if (fd >= 0) clients.push_back(fd);
        return fd;
    }
    void send(int fd, const std::string& bytes) { ASSERT_TRUE(testing::sendAll(fd, bytes)); }
    std::string readLine(int fd) { return testing::readLine(fd, pump, 400); }
    bool closedByServer(int fd) { return testing::closedByPeer(fd, pump, 200); }

    fs::path folder;
    std::string path;
    testing::PollWatcher watcher;
    std::vector<std::string> handled;
    std::vector<SocketServer::Reply> later;
    std::vector<int> clients;
    // Members are built in declaration order, so the watcher and handler exist before the server
    // uses them. They are also destroyed after it.
    SocketServer server{watcher, handler};
    // Each turn of the watcher waits up to 5 at most; the read helpers call this repeatedly until
    // data arrives or their limit passes.
    const std::function<void()> pump = [this] { watcher.runOnce(5); };
};

TEST_F(SocketServerTest, ListensOwnerOnlyAndAnswersEachLineInOrder) {
    std::string error;
    ASSERT_TRUE(server.listen(path, error)) << error;
    struct stat st {};
    ASSERT_EQ(::lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    // Read and write for the owner only; group and others get nothing.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    const int a = client();
    const int b = client();
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    // Two lines in one write are answered in order. The missing "\r" in the reply shows that a
    // CRLF line end is stripped like a bare LF.
    send(a, "get picmain.drawn\r\nclick cmdSelect(5)\n");
    send(b, "forms\n");
    EXPECT_EQ(readLine(a), "OK get picmain.drawn");
    EXPECT_EQ(readLine(a), "OK click cmdSelect(5)");
    EXPECT_EQ(readLine(b), "OK forms");
    // A request split over several writes is one request.
    send(a, "get lbl");
    // One turn between the writes lets the server read the first fragment alone. The reply then
    // joins both fragments, and the multi-byte character passes through unchanged.
    watcher.runOnce(5);
    send(a, "default.caption 波\n");
    EXPECT_EQ(readLine(a), "OK get lbldefault.caption 波");
    EXPECT_EQ(server.clientCount(), 2u);
}

TEST_F(SocketServerTest, RefusesPathsThatAreNotStaleSockets) {
    std::string error;
    // An 8-byte regular file. Listen must fail and leave it intact, which the size check confirms.
    std::ofstream(path) << "precious";
    EXPECT_FALSE(server.listen(path, error));
    EXPECT_EQ(error, path + " exists and is not a socket");
    EXPECT_EQ(fs::file_size(path), 8u);

    const std::string link = (folder / "link").string();
    // A dangling symlink is refused and left in place rather than followed or removed.
    fs::create_symlink(folder / "elsewhere", link);
    EXPECT_FALSE(server.listen(link, error));
    EXPECT_TRUE(fs::is_symlink(link));

    // 200 characters cannot fit in a sockaddr_un path.
    EXPECT_FALSE(server.listen(std::string(200, 'x'), error));
    EXPECT_FALSE(server.listen((folder / "missing" / "control").string(), error));
}

TEST_F(SocketServerTest, ReplacesAStaleSocketButNotALiveOne) {
    const std::string other = (folder / "other").string();
    {
        // Both servers share the fixture's watcher. The second fails because the first still
        // accepts on the path.
        SocketServer first(watcher, handler);
        std::string error;
        ASSERT_TRUE(first.listen(other, error)) << error;
        SocketServer second(watcher, handler);
        EXPECT_FALSE(second.listen(other, error));
        EXPECT_EQ(error, "another program listens on " + other);
    }
    // The first server removed its file when it ended; leave a stale one.
    EXPECT_FALSE(fs::exists(other));
    // Binding and then closing without listening leaves a socket file that nobody accepts on. The
    // server must treat it as stale and replace it.
    const int stale = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(stale, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ::close(stale);
    std::string error;
    ASSERT_TRUE(server.listen(path, error)) << error;
    const int a = client();
    send(a, "hello\n");
    EXPECT_EQ(readLine(a), "OK hello");
}

TEST_F(SocketServerTest, OverlongLineIsRefusedAndItsClientDropped) {
    std::string error;
    ASSERT_TRUE(server.listen(path, error));
    const int a = client();
    const int b = client();
    const std::string huge(SocketServer::MaxLineBytes + 1, 'x');
    // Sent in 8192-byte pieces with a turn after each, so the server drains the socket as the data
    // arrives.
    for (std::size_t at = 0; at < huge.size(); at += 8192) {
        send(a, huge.substr(at, 8192));
        watcher.runOnce(0);
    }
    // The expected text pins the limit at 65536 bytes.
    EXPECT_EQ(readLine(a), "ERR request line longer than 65536 bytes");
    EXPECT_TRUE(closedByServer(a));
    send(b, "still here\n");
    EXPECT_EQ(readLine(b), "OK still here");
    // The overlong line never reaches the handler.
    EXPECT_TRUE(handled == std::vector<std::string>{"still here"});
}

TEST_F(SocketServerTest, ClientsThatLeaveDoNotDisturbTheServer) {
    std::string error;
    ASSERT_TRUE(server.listen(path, error));
    // Gone before its reply could be written.
    const int gone = connectTo(path);
    send(gone, "one\ntwo\n");
    ::close(gone);
    // Done writing, last line without its line end: still answered.
    const int halfClosed = client();
    send(halfClosed, "last words");
    ::shutdown(halfClosed, SHUT_WR);
    EXPECT_EQ(readLine(halfClosed), "OK last words");
    EXPECT_TRUE(closedByServer(halfClosed));
    // Ten turns give the server time to notice both closures before the count is checked.
    for (int i = 0; i < 10; ++i) watcher.runOnce(1);
    EXPECT_EQ(server.clientCount(), 0u);
    const int a = client();
    send(a, "ping\n");
    EXPECT_EQ(readLine(a), "OK ping");
}

TEST_F(SocketServerTest, OthersAreServedWhileARequestWaitsForItsReplyItsClientWaits) {
    std::string error;
    ASSERT_TRUE(server.listen(path, error));
    const int a = client();
    const int b = client();
    // A turn here accepts both pending connections before any data is sent.
    watcher.runOnce(0);  // accept both
    send(a, "later\nafter\n");
    send(b, "inside\n");
    EXPECT_EQ(readLine(b), "OK inside");
    for (int i = 0; i < 10; ++i) watcher.runOnce(1);
    // a's second line is not even read before its first is answered.
    EXPECT_EQ(handled, (std::vector<std::string>{"later", "inside"}));
    // While a reply is outstanding, the server stops reading from that client, so "after" stays
    // unread in the socket.
    EXPECT_FALSE(watcher.watching(a, Readiness::Read));
    ASSERT_EQ(later.size(), 1u);
    // A line end inside a reply comes out as a space, so one reply remains one line.
    later[0]("OK later\nwith a line end");
    EXPECT_EQ(readLine(a), "OK later with a line end");
    EXPECT_EQ(readLine(a), "OK after");
    EXPECT_EQ(handled, (std::vector<std::string>{"later", "inside", "after"}));
    // A second answer to one request is not a reply to the next.
    later[0]("OK again");
    send(a, "ping\n");
    EXPECT_EQ(readLine(a), "OK ping");
}

TEST_F(SocketServerTest, AReplyAfterTheServerHasGoneIsDropped) {
    SocketServer::Reply pending;
    {
        // This handler keeps the Reply beyond the server's lifetime.
        SocketServer own(watcher, [&](const std::string&, SocketServer::Reply reply) {
            pending = std::move(reply);
        });
        std::string error;
        ASSERT_TRUE(own.listen(path, error));
        const int a = client();
        send(a, "wait 100\n");
        for (int i = 0; i < 10 && !pending; ++i) watcher.runOnce(5);
        ASSERT_TRUE(pending);
    }
    // Calling a Reply after its server is destroyed must do nothing. The test passes if this
    // returns without harm.
    pending("OK");
}

TEST_F(SocketServerTest, EndingTheServerRemovesItsSocketFile) {
    {
        SocketServer own(watcher, handler);
        std::string error;
        ASSERT_TRUE(own.listen(path, error));
        EXPECT_TRUE(fs::exists(path));
    }
    // The server's destructor unlinks the socket file.
    EXPECT_FALSE(fs::exists(path));
}

}  // namespace
}  // namespace korvan::automation
