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

namespace korvan::automation {
namespace {

namespace fs = std::filesystem;

int connectTo(const std::string& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

class SocketServerTest : public ::testing::Test {
  protected:
    SocketServerTest() {
        folder = fs::temp_directory_path() / ("korvan_socket_" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        path = (folder / "control").string();
    }
    ~SocketServerTest() override {
        for (int fd : clients) ::close(fd);
        fs::remove_all(folder);
    }

    // The handler echoes; "nested" lets the loop run while it is answered.
    SocketServer::LineHandler handler = [this](const std::string& line) {
        handled.push_back(line);
        if (line == "nested") {
            for (int i = 0; i < 20; ++i) watcher.runOnce(5);
        }
        return "OK " + line;
    };

    int client() {
        const int fd = connectTo(path);
        if (fd >= 0) clients.push_back(fd);
        return fd;
    }
    void send(int fd, const std::string& bytes) {
        ASSERT_EQ(::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL),
                  static_cast<ssize_t>(bytes.size()));
    }
    // Runs the loop until `fd` has a whole line to read (or end of stream).
    std::string readLine(int fd) {
        std::string line;
        for (int pass = 0; pass < 400; ++pass) {
            char c;
            const ssize_t n = ::recv(fd, &c, 1, MSG_DONTWAIT);
            if (n == 1) {
                if (c == '\n') return line;
                line.push_back(c);
                continue;
            }
            if (n == 0) return line.empty() ? "<closed>" : line;
            watcher.runOnce(5);
        }
        return "<timeout>";
    }
    bool closedByServer(int fd) {
        for (int pass = 0; pass < 200; ++pass) {
            char c;
            const ssize_t n = ::recv(fd, &c, 1, MSG_DONTWAIT);
            if (n == 0 || (n < 0 && errno != EAGAIN)) return true;
            watcher.runOnce(5);
        }
        return false;
    }

    fs::path folder;
    std::string path;
    testing::PollWatcher watcher;
    std::vector<std::string> handled;
    std::vector<int> clients;
    SocketServer server{watcher, handler};
};

TEST_F(SocketServerTest, ListensOwnerOnlyAndAnswersEachLineInOrder) {
    std::string error;
    ASSERT_TRUE(server.listen(path, error)) << error;
    struct stat st {};
    ASSERT_EQ(::lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    const int a = client();
    const int b = client();
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    send(a, "get picmain.drawn\r\nclick cmdSelect(5)\n");
    send(b, "forms\n");
    EXPECT_EQ(readLine(a), "OK get picmain.drawn");
    EXPECT_EQ(readLine(a), "OK click cmdSelect(5)");
    EXPECT_EQ(readLine(b), "OK forms");
    // A request split over several writes is one request.
    send(a, "get lbl");
    watcher.runOnce(5);
    send(a, "default.caption 波\n");
    EXPECT_EQ(readLine(a), "OK get lbldefault.caption 波");
    EXPECT_EQ(server.clientCount(), 2u);
}

TEST_F(SocketServerTest, RefusesPathsThatAreNotStaleSockets) {
    std::string error;
    std::ofstream(path) << "precious";
    EXPECT_FALSE(server.listen(path, error));
    EXPECT_EQ(error, path + " exists and is not a socket");
    EXPECT_EQ(fs::file_size(path), 8u);

    const std::string link = (folder / "link").string();
    fs::create_symlink(folder / "elsewhere", link);
    EXPECT_FALSE(server.listen(link, error));
    EXPECT_TRUE(fs::is_symlink(link));

    EXPECT_FALSE(server.listen(std::string(200, 'x'), error));
    EXPECT_FALSE(server.listen((folder / "missing" / "control").string(), error));
}

TEST_F(SocketServerTest, ReplacesAStaleSocketButNotALiveOne) {
    const std::string other = (folder / "other").string();
    {
        SocketServer first(watcher, handler);
        std::string error;
        ASSERT_TRUE(first.listen(other, error)) << error;
        SocketServer second(watcher, handler);
        EXPECT_FALSE(second.listen(other, error));
        EXPECT_EQ(error, "another program listens on " + other);
    }
    // The first server removed its file when it ended; leave a stale one.
    EXPECT_FALSE(fs::exists(other));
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
    for (std::size_t at = 0; at < huge.size(); at += 8192) {
        send(a, huge.substr(at, 8192));
        watcher.runOnce(0);
    }
    EXPECT_EQ(readLine(a), "ERR request line longer than 65536 bytes");
    EXPECT_TRUE(closedByServer(a));
    send(b, "still here\n");
    EXPECT_EQ(readLine(b), "OK still here");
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
    for (int i = 0; i < 10; ++i) watcher.runOnce(1);
    EXPECT_EQ(server.clientCount(), 0u);
    const int a = client();
    send(a, "ping\n");
    EXPECT_EQ(readLine(a), "OK ping");
}

TEST_F(SocketServerTest, OthersAreServedWhileARequestRunsEventsItsClientWaits) {
    std::string error;
    ASSERT_TRUE(server.listen(path, error));
    const int a = client();
    const int b = client();
    watcher.runOnce(0);  // accept both
    watcher.runOnce(0);
    send(b, "inside\n");
    send(a, "nested\nafter\n");
    EXPECT_EQ(readLine(a), "OK nested");
    EXPECT_EQ(readLine(a), "OK after");
    EXPECT_EQ(readLine(b), "OK inside");
    // b was answered inside a's nested request; a's second line only after.
    EXPECT_EQ(handled, (std::vector<std::string>{"nested", "inside", "after"}));
}

TEST_F(SocketServerTest, EndingTheServerRemovesItsSocketFile) {
    {
        SocketServer own(watcher, handler);
        std::string error;
        ASSERT_TRUE(own.listen(path, error));
        EXPECT_TRUE(fs::exists(path));
    }
    EXPECT_FALSE(fs::exists(path));
}

}  // namespace
}  // namespace korvan::automation
