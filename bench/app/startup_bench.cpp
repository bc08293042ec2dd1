// Start-up of korvanscan as an operator meets it: from starting the program to
// the main form on screen. Each run starts the built program offscreen in a
// fresh application folder, with a pseudo-terminal as the panel controller's
// port and no board (so start-up shows its board message, which this bench
// acknowledges at once through the automation socket, as a client would).
// Reports the time until the socket first answers, until `forms` lists
// frmMain, and the resident memory (VmRSS) at that moment.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// The child's environment is copied from this list, leaving out any inherited QT_QPA_PLATFORM.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// A pseudo-terminal whose far end korvanscan opens as its serial port.
class PseudoTerminal {
  public:
    // If posix_openpt, grantpt or unlockpt fails, path_ stays empty and the ini then names an
    // empty SerialPort. The master end stays open until destruction, so the far end lasts while
    // korvanscan runs.
    PseudoTerminal() : master_(posix_openpt(O_RDWR | O_NOCTTY)) {
        if (master_ >= 0 && grantpt(master_) == 0 && unlockpt(master_) == 0)
            path_ = ptsname(master_);
    }
    ~PseudoTerminal() {
        if (master_ >= 0) close(master_);
    }
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;
    const std::string& path() const { return path_; }

  private:
    int master_;
    std::string path_;
};

// One automation connection: a request line out, a reply line back.
class Control {
  public:
    // The zeroed address plus the copy limit of sizeof sun_path - 1 keeps the path terminated; a
    // longer path is cut short. On a failed connect, fd_ becomes -1, so connected() is false and
    // the destructor does not close it twice.
    explicit Control(const std::string& socketPath) : fd_(socket(AF_UNIX, SOCK_STREAM, 0)) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        socketPath.copy(address.sun_path, sizeof address.sun_path - 1);
        if (connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            close(fd_);
            fd_ = -1;
        }
    }
    ~Control() {
        if (fd_ >= 0) close(fd_);
    }
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;
    bool connected() const { return fd_ >= 0; }

    // Returns nullopt on a short write, or when read ends before a newline. Reading one byte at a
    // time stops exactly at the newline, so no part of a later reply is taken.
    std::optional<std::string> request(const std::string& line) {
        const std::string out = line + "\n";
        if (write(fd_, out.data(), out.size()) != static_cast<ssize_t>(out.size()))
            return std::nullopt;
        std::string reply;
        char c = 0;
        while (read(fd_, &c, 1) == 1) {
            if (c == '\n') return reply;
            reply += c;
        }
        return std::nullopt;
    }

  private:
    int fd_;
};

// Skips the rest of each line until the key VmRSS: is found, then returns its figure in kB.
// Returns -1 when the file cannot be read or has no such key.
long residentKilobytes(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            long kb = 0;
            status >> kb;
            return kb;
        }
        status.ignore(4096, '\n');
    }
    return -1;
}

// An empty error marks a good run; both times are seconds since just before the spawn.
struct Run {
    double socketSeconds = 0;
    double shownSeconds = 0;
    long rssKb = -1;
    std::string error;
};

Run startOnce(const std::filesystem::path& folder) {
    Run run;
    PseudoTerminal panel;
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "korvan.ini")
        << "[系统设置]\n显示界面=English\n自动关机=YES\n"
        << "[Devices]\nSerialPort=" << panel.path() << "\n"
        << "Board=sim:" << (folder / "no-board.sock").string() << "\n"
        << "PowerOff=log\n";
    const std::string socketPath = (folder / "control.sock").string();
    // Removing a leftover socket means a connect can only succeed once the new process listens.
    std::filesystem::remove(socketPath);

    // The offscreen platform is forced, and an inherited value cannot override it.
    std::vector<std::string> env{"QT_QPA_PLATFORM=offscreen"};
    for (char** e = environ; *e != nullptr; ++e)
        if (std::string_view(*e).rfind("QT_QPA_PLATFORM=", 0) != 0) env.emplace_back(*e);
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string program = KORVANSCAN_PATH, home = folder.string();
    std::string homeOpt = "--home", controlOpt = "--control", socketArg = socketPath;
    char* argv[] = {program.data(),    homeOpt.data(),   home.data(),
                    controlOpt.data(), socketArg.data(), nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, (folder / "korvanscan.log").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    // The clock starts before posix_spawn, so process creation counts in both times.
    const auto start = Clock::now();
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        run.error = "cannot start " + program;
        return run;
    }
    const auto seconds = [&] {
        return std::chrono::duration<double>(Clock::now() - start).count();
    };

    // Each attempt builds a fresh Control, because a failed one has already closed its socket;
    // tries repeat every 2 ms for up to 60 s.
    const auto deadline = start + std::chrono::seconds(60);
    std::optional<Control> control;
    while (Clock::now() < deadline) {
        control.emplace(socketPath);
        if (control->connected()) break;
        control.reset();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (!control) run.error = "the automation socket never opened";
    bool firstReply = true;
    // Each pass asks for `forms`; the first answer gives socketSeconds. Until frmMain appears, any
    // open message box whose reply starts "OK {" is acknowledged with msgok, so start-up can go
    // past the board message.
    while (control && run.error.empty()) {
        const auto forms = control->request("forms");
        if (!forms) {
            run.error = "korvanscan closed the socket";
            break;
        }
        if (firstReply) run.socketSeconds = seconds(), firstReply = false;
        if (forms->find("\"frmMain\"") != std::string::npos) {
            run.shownSeconds = seconds();
            run.rssKb = residentKilobytes(pid);
            break;
        }
        if (const auto box = control->request("msgbox"); box && box->rfind("OK {", 0) == 0)
            control->request("msgok");
        if (Clock::now() > deadline) run.error = "the main form never came up";
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Runs on success and error alike; waitpid reaps the child before the next run starts.
    control.reset();
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    return run;
}

// Each iteration starts in its own subfolder under a per-pid temporary root, and the whole root is
// removed at the end.
void BM_KorvanscanStartup(benchmark::State& state) {
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("korvanscan-bench-" + std::to_string(getpid()));
    double socketTotal = 0, shownTotal = 0;
    long rssMax = 0;
    int runs = 0;
    for (auto _ : state) {
        const Run run = startOnce(root / std::to_string(runs));
        if (!run.error.empty()) {
            // The first failure ends the loop, yet counters are still set if earlier runs
            // succeeded.
            state.SkipWithError(run.error.c_str());
            break;
        }
        // With manual time, the reported figure is spawn to frmMain; socket_ms and shown_ms are
        // means, and VmRSS_kB is the largest seen.
        state.SetIterationTime(run.shownSeconds);
        socketTotal += run.socketSeconds;
        shownTotal += run.shownSeconds;
        rssMax = std::max(rssMax, run.rssKb);
        ++runs;
    }
    std::filesystem::remove_all(root);
    if (runs > 0) {
        state.counters["socket_ms"] = 1000 * socketTotal / runs;
        state.counters["shown_ms"] = 1000 * shownTotal / runs;
        state.counters["VmRSS_kB"] = static_cast<double>(rssMax);
    }
}

// Five fixed iterations, since each one starts a whole program.
BENCHMARK(BM_KorvanscanStartup)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
