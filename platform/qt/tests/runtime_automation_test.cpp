// The automation socket end to end on the Qt loop: a client in another
// thread, the requests answered between the loop's events.

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QApplication>
#include <QImage>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

#include "qt/qt_runtime.h"
#include "sample_forms.h"

namespace korvan::qt {
namespace {

namespace fs = std::filesystem;

class NoState : public automation::StateSource {
  public:
    std::optional<std::string> stateJson(const std::string& name) const override {
        if (name == "Velocity") return "160";
        return std::nullopt;
    }
};

// A blocking client: one request, one reply line.
class Client {
  public:
    // Opens a close-on-exec Unix stream socket and connects it to path. sun_path is copied with at
    // most size minus one bytes, so the zeroed address keeps a terminator. connected_ is true only
    // when connect returned 0.
    explicit Client(const std::string& path)
        : fd_(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        connected_ =
            ::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    }
    ~Client() { ::close(fd_); }
    bool connected() const { return connected_; }
    // Ends a read that waits for a reply that does not come.
    void hangUp() { ::shutdown(fd_, SHUT_RDWR); }
    // Sends the request and a newline in one send; MSG_NOSIGNAL turns a closed peer into an error
    // instead of SIGPIPE. It then reads one byte at a time up to the newline and returns the line
    // without it. It returns "<send>" when the whole line was not sent, and "<closed>" when recv
    // stops first, as after hangUp.
    std::string ask(const std::string& request) {
        const std::string line = request + "\n";
        if (::send(fd_, line.data(), line.size(), MSG_NOSIGNAL) !=
            static_cast<ssize_t>(line.size()))
            return "<send>";
        std::string reply;
        char c;
        while (::recv(fd_, &c, 1, 0) == 1) {
            if (c == '\n') return reply;
            reply.push_back(c);
        }
        return "<closed>";
    }

  private:
    int fd_;
    bool connected_ = false;
};

// The runtime takes the QApplication that already exists. The client thread blocks on each reply,
// while this thread runs the loop that serves the requests.
TEST(RuntimeAutomation, ClientsDriveTheFormsThroughTheSocket) {
    int argc = 1;
    char name[] = "qt_view_tests";
    char* argv[] = {name, nullptr};
    QtRuntime runtime(argc, argv);  // uses the test's QApplication
    testing::SampleForms forms(runtime.loop());
    NoState state;
    // The process id keeps the socket folders of concurrent test runs apart.
    const fs::path folder =
        fs::temp_directory_path() / ("korvan_runtime_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const std::string path = (folder / "control").string();
    std::string error;
    ASSERT_TRUE(runtime.startAutomation(path, forms.desktop, state, error)) << error;
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // A second listener at a path already in use is refused.
    EXPECT_FALSE(runtime.startAutomation(path, forms.desktop, state, error));

    runtime.show(forms.desktop, {});
    forms.main.show();
    int clicks = 0;
    // Runs on the loop thread when the click request is served. The next get on lblFaultType must
    // therefore read the new caption.
    forms.waveA.onClick = [&] {
        ++clicks;
        forms.fault.setCaption("开路");
    };

    // Written only by the client thread and read only after join, so it needs no lock.
    std::vector<std::string> replies;
    std::atomic<bool> done = false;
    Client a(path);
    Client b(path);
    ASSERT_TRUE(a.connected() && b.connected());
    // Requests go over two connections, a and b, one at a time. The replies therefore arrive in
    // request order.
    std::thread client([&] {
        replies.push_back(a.ask("get cmdSelect(5).caption"));
        replies.push_back(a.ask("click cmdSelect(5)"));
        replies.push_back(a.ask("wait 100"));
        replies.push_back(b.ask("get lblFaultType.caption"));
        replies.push_back(b.ask("state Velocity"));
        replies.push_back(b.ask("forms"));
        replies.push_back(a.ask("screenshot " + (folder / "shot.png").string()));
        // Nothing is stored: a failed or short write is no picture.
        replies.push_back(a.ask("screenshot /proc/self/mem"));
        replies.push_back(a.ask("screenshot /dev/full"));
        replies.push_back(a.ask("bogus"));
        done = true;
    });
    // The program's loop: requests are served while it runs events. A server
    // that stops answering ends the client's reads, so the test fails, not hangs.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!done && std::chrono::steady_clock::now() < deadline) runtime.loop().doEvents();
    // Shutting both sockets ends any ask still waiting in recv, so join returns even when the
    // deadline passed first.
    a.hangUp();
    b.hangUp();
    client.join();

    // Each ask pushes exactly one string, an error marker included, so ten requests give ten
    // replies.
    ASSERT_EQ(replies.size(), 10u);
    // Captions come back as quoted JSON strings and the state text comes back bare. The forms
    // request lists only frmMain here.
    const std::vector<std::string> expected{"OK \"波形A\"",     "OK", "OK", "OK \"开路\"", "OK 160",
                                            "OK [\"frmMain\"]", "OK"};
    EXPECT_EQ(std::vector<std::string>(replies.begin(), replies.begin() + 7), expected);
    // rfind with position 0 tests for a prefix; the system's own error text follows it.
    EXPECT_EQ(replies[7].rfind("ERR screenshot failed: cannot write /proc/self/mem: ", 0), 0u)
        << replies[7];
    EXPECT_EQ(replies[8].rfind("ERR screenshot failed: cannot write /dev/full: ", 0), 0u)
        << replies[8];
    EXPECT_EQ(replies[9], "ERR unknown command: bogus");
    EXPECT_EQ(clicks, 1);
    // Reading the PNG back shows that a whole, decodable file was written.
    const QImage shot(QString::fromStdString((folder / "shot.png").string()));
    EXPECT_FALSE(shot.isNull());
    fs::remove_all(folder);
}

}  // namespace
}  // namespace korvan::qt
