/*
 * Helpers that run the korvansim program as a child process and talk to it as the application
 * would. runToExit gathers the child's combined stdout and stderr until the pipe reaches end of
 * file, killing it after a time limit; SimProcess starts it in its own temporary folder, waits for
 * a single "ready" line on stdout and keeps stderr in a file for log(). BoardClient sends requests
 * over a Unix stream socket, and the requests built here are each answered by one status byte, 1
 * for success; PanelLine reads and writes the pseudo-terminal path directly. Descriptors are
 * opened close-on-exec so the child inherits only the ends it is handed.
 */
#include "sim_process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace korvansim::simtest {
namespace {

// How long SimProcess waits for the child's first stdout line.
constexpr auto kReadyTimeout = std::chrono::seconds(10);
// A simulator that should end by itself but runs on (the very fault a test
// may be looking for) is killed after this long, so the test fails instead of
// hanging.
constexpr auto kExitTimeout = std::chrono::seconds(60);

// The pointers point into the strings' own buffers, so the strings must outlive the vector and
// stay unchanged; the trailing null pointer ends execv's list.
std::vector<char*> argvOf(std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    for (auto& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);
    return argv;
}

// Starts korvansim with stdout on a pipe and stderr into a file (or the pipe).
pid_t spawn(std::vector<std::string> arguments, int stdoutFd, int stderrFd) {
    // The program path becomes argv[0], which execv uses both as the file to run and as the
    // program's name.
    arguments.insert(arguments.begin(), KORVANSIM_PATH);
    auto argv = argvOf(arguments);
    const pid_t pid = ::fork();
    // In the child, dup2 gives descriptors 1 and 2 copies without close-on-exec, so they survive
    // exec while the originals close; exit code 127 means exec itself failed.
    if (pid == 0) {
        ::dup2(stdoutFd, 1);
        ::dup2(stderrFd, 2);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    return pid;
}

int exitCodeOf(int status) {
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

ExitResult runToExit(const std::vector<std::string>& arguments) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return {};
    // One pipe serves stdout and stderr so their text interleaves in the order written.
    const pid_t pid = spawn(arguments, fds[1], fds[1]);
    ::close(fds[1]);
    ExitResult result;
    char buffer[4096];
    const auto deadline = std::chrono::steady_clock::now() + kExitTimeout;
    bool ended = false;
    while (!ended && std::chrono::steady_clock::now() < deadline) {
        pollfd p{fds[0], POLLIN, 0};
        // The 100 ms poll lets the deadline be rechecked; a timeout or poll error just loops.
        if (::poll(&p, 1, 100) <= 0) continue;
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n > 0)
            result.output.append(buffer, static_cast<std::size_t>(n));
        else
            ended = n == 0;  // every writer closed: the simulator is gone
    }
    ::close(fds[0]);
    // The wait below reaps the child whether it ended or was just killed.
    if (!ended) {
        ::kill(pid, SIGKILL);
        result.output += "\n[korvansim did not end by itself; killed]";
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A timed-out run reports -1 even though the killed child has a status.
    result.code = ended ? exitCodeOf(status) : -1;
    return result;
}

SimProcess::SimProcess(const std::string& scenarioText, std::vector<std::string> extra) {
    const std::string scenario = temp_.write("scenario.ini", scenarioText);
    // The extra arguments come after --dir and --scenario.
    std::vector<std::string> arguments{"--dir", runDir(), "--scenario", scenario};
    arguments.insert(arguments.end(), extra.begin(), extra.end());

    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) return;
    // Stderr goes to a file so log() can read it at any moment without a pipe that must be
    // drained.
    const int err =
        ::open(file("stderr.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    pid_ = spawn(arguments, out[1], err);
    ::close(out[1]);
    ::close(err);

    std::string line;
    const auto deadline = std::chrono::steady_clock::now() + kReadyTimeout;
    // Reads one byte at a time so nothing past the first newline is consumed; it also stops on the
    // deadline, end of file or a read error.
    while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        pollfd p{out[0], POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0) continue;
        char c;
        if (::read(out[0], &c, 1) != 1) break;
        line += c;
    }
    ::close(out[0]);
    // Anything but exactly "ready\n", including a partial line at the deadline, counts as not
    // ready; ADD_FAILURE records the failure but lets construction finish.
    ready_ = line == "ready\n";
    if (!ready_) ADD_FAILURE() << "korvansim did not get ready: '" << line << "'\n" << log();
}

SimProcess::~SimProcess() {
    // running() reaps a child that already ended, so only a live one is sent SIGTERM.
    if (pid_ > 0 && running()) stop();
}

bool SimProcess::running() {
    if (pid_ <= 0) return false;
    int status = 0;
    // WNOHANG reaps an ended child without blocking; setting pid_ to -1 keeps later calls from
    // signalling or waiting on a reused process id.
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return false;
    }
    return true;
}

bool SimProcess::signal(int number) {
    return pid_ > 0 && ::kill(pid_, number) == 0;
}

// Sends SIGTERM and blocks until the child ends; returns its exit code, or -1 if it was already
// reaped or died by a signal.
int SimProcess::stop() {
    if (pid_ <= 0) return -1;
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    return exitCodeOf(status);
}

std::string SimProcess::log() const {
    std::ifstream in(temp_.path() + "/stderr.log");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The value-initialised address keeps its last byte zero, so a path too long for sun_path is cut
// short rather than left unterminated; a failed connect leaves fd_ at -1, which every send and
// receive checks.
BoardClient::BoardClient(const std::string& socketPath) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
    fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ >= 0 &&
        ::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

BoardClient::~BoardClient() {
    if (fd_ >= 0) ::close(fd_);
}

// MSG_NOSIGNAL turns a write to a closed peer into a failed send instead of a SIGPIPE that would
// end the test; the loop covers partial sends.
bool BoardClient::sendAll(const Bytes& bytes) {
    std::size_t sent = 0;
    while (fd_ >= 0 && sent < bytes.size()) {
        const ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += static_cast<std::size_t>(n);
    }
    return fd_ >= 0;
}

// recv returning 0 means the peer closed, reported as failure like an error.
bool BoardClient::receiveAll(std::uint8_t* into, std::size_t size) {
    std::size_t got = 0;
    while (fd_ >= 0 && got < size) {
        const ssize_t n = ::recv(fd_, into + got, size - got, 0);
        if (n <= 0) return false;
        got += static_cast<std::size_t>(n);
    }
    return fd_ >= 0;
}

bool BoardClient::simple(const Bytes& request) {
    std::uint8_t status = 0;
    return sendAll(request) && receiveAll(&status, 1) && status == 1;
}

bool BoardClient::close() {
    return simple({'C'});
}

// 'W', the length as four little-endian bytes, then the data: 20 bytes go out as 'W', 20, 0, 0, 0
// followed by the 20 bytes.
bool BoardClient::write(const Bytes& data) {
    const auto n = static_cast<std::uint32_t>(data.size());
    Bytes request{'W', static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(n >> 8),
                  static_cast<std::uint8_t>(n >> 16), static_cast<std::uint8_t>(n >> 24)};
    request.insert(request.end(), data.begin(), data.end());
    return simple(request);
}

// The n data bytes follow only after a status of 1; anything else returns empty without reading
// further.
std::optional<Bytes> BoardClient::read(std::uint32_t n) {
    const Bytes request{'r', static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(n >> 8),
                        static_cast<std::uint8_t>(n >> 16), static_cast<std::uint8_t>(n >> 24)};
    std::uint8_t status = 0;
    if (!sendAll(request) || !receiveAll(&status, 1) || status != 1) return std::nullopt;
    Bytes data(n);
    if (!receiveAll(data.data(), n)) return std::nullopt;
    return data;
}

// Returns the byte as 0 .. 255, or -1 if the select or the read fails, so a failure cannot be
// mistaken for a register value.
int BoardClient::readRegister(std::uint8_t address) {
    if (!select(address)) return -1;
    const auto data = read(1);
    return data ? (*data)[0] : -1;
}

bool BoardClient::writeRegister(std::uint8_t address, std::uint8_t value) {
    return select(address) && write({value});
}

// O_NOCTTY keeps the test process from taking the pseudo-terminal as its controlling terminal.
PanelLine::PanelLine(const std::string& path)
    : fd_(::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC)) {}

PanelLine::~PanelLine() {
    if (fd_ >= 0) ::close(fd_);
}

// A single write; a short write counts as failure.
bool PanelLine::send(const Bytes& bytes) {
    return fd_ >= 0 &&
           ::write(fd_, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
}

// Stops once atLeast bytes have come, at the deadline, on a quiet poll, or on end of file or an
// error; reads of up to 256 bytes can return more than atLeast.
Bytes PanelLine::receive(std::chrono::milliseconds within, std::size_t atLeast) {
    Bytes got;
    const auto deadline = std::chrono::steady_clock::now() + within;
    while (fd_ >= 0 && got.size() < atLeast) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
        std::uint8_t buffer[256];
        const ssize_t n = ::read(fd_, buffer, sizeof buffer);
        if (n <= 0) break;
        got.insert(got.end(), buffer, buffer + n);
    }
    return got;
}

// FIONREAD gives the bytes waiting to be read; -1 for a closed line or a failed ioctl.
int PanelLine::unread() const {
    int count = 0;
    return fd_ >= 0 && ::ioctl(fd_, FIONREAD, &count) == 0 ? count : -1;
}

Bytes PanelLine::takeUnread() {
    // Only what waits now: frames that arrive while it reads are not counted.
    const int waiting = unread();
    // A negative count becomes zero, so nothing is read.
    Bytes got(static_cast<std::size_t>(std::max(waiting, 0)));
    std::size_t have = 0;
    while (have < got.size()) {
        const ssize_t n = ::read(fd_, got.data() + have, got.size() - have);
        if (n <= 0) break;
        have += static_cast<std::size_t>(n);
    }
    got.resize(have);
    return got;
}

}  // namespace korvansim::simtest
