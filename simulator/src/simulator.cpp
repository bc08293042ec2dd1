/*
 * Puts the simulator together around one seed, which is shared by the renderer and, through fixed
 * XOR masks, by the garbage bytes and the battery jumps. The board renders each shot through
 * renderTimed, which can record its time. run polls a signalfd, the panel port and the socket
 * server in one list, split into a slice per source. It dispatches ready sources under boardLock_,
 * then sends battery reports and noise bursts when their clock times fall due.
 */
#include "simulator.h"

#include <poll.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <random>
#include <system_error>

namespace korvansim {
namespace {

// Two 32-bit draws are joined into 64 bits; this is used only when the options carry no seed.
std::uint64_t freshSeed() {
    std::random_device device;
    return (static_cast<std::uint64_t>(device()) << 32) ^ device();
}

// The line's faults draw from streams of their own, so turning one on does
// not change the noise of the shots a seed gives.
constexpr std::uint64_t kGarbageStream = 0x9e3779b97f4a7c15u;
// XORing the seed with these masks gives the garbage and battery generators seeds unlike the
// renderer's.
constexpr std::uint64_t kBatteryStream = 0xc2b2ae3d27d4eb4fu;
// This is the level reported once SIGUSR1 has flattened the battery.
constexpr std::uint8_t kFlatBattery = 0;

// The next signal waiting on a signalfd, 0 when none.
int nextSignal(int signalFd) {
    signalfd_siginfo info{};
    // A short or failed read counts as no signal, and run treats 0 as nothing to act on.
    if (::read(signalFd, &info, sizeof info) != static_cast<ssize_t>(sizeof info)) return 0;
    return static_cast<int>(info.ssi_signo);
}

}  // namespace

// Delegating means the seed is worked out once, so the renderer, the garbage bytes and the battery
// jumps all derive from the same value.
Simulator::Simulator(const Options& options, Scenario scenario, Log log)
    : Simulator(options, std::move(scenario), std::move(log), options.seed.value_or(freshSeed())) {}

// Members start in the order the header declares them, so trace_ exists before service_ takes its
// pointer, and board_ exists before service_ and controller_ bind to it.
Simulator::Simulator(const Options& options, Scenario scenario, Log log, std::uint64_t seed)
    : log_(std::move(log)),
      battery_(options.battery),
      batteryInterval_(options.batteryInterval),
      batteryJumps_(options.batteryJumps),
      garbageBytes_(options.panelGarbage),
      garbage_(seed ^ kGarbageStream),
      renderer_(std::move(scenario), seed),
      board_([this](const CaptureRequest& request) { return renderTimed(request); }),
      dirPath_(options.dir),
      trace_(options.trace ? std::make_unique<TraceLog>(*options.trace) : nullptr),
      shotTimes_(options.shotTimes ? std::make_unique<TraceLog>(*options.shotTimes) : nullptr),
      batteryLog_(options.batteryLog ? std::make_unique<TraceLog>(*options.batteryLog) : nullptr),
      service_(board_, options.failEvery, trace_.get(), BoardStall(options.stallReadout)),
      controller_(board_, log_),
      dir_(options.dir),
      port_([this](std::span<const std::uint8_t> bytes) { controller_.receive(bytes); }) {
    // This runs in the body because it needs both dir_ and port_ built.
    dir_.linkPanel(port_.slavePath());
    // A socket file left behind is cleared before the server binds its path.
    dir_.clearSocket();
    server_ = std::make_unique<BoardSocketServer>(dir_.socketPath(), service_);
    // Battery jumps get their own derived seed, so enabling them leaves the shot noise unchanged.
    if (batteryJumps_) batteryJumps_->seed(seed ^ kBatteryStream);
}

CaptureRecord Simulator::renderTimed(const CaptureRequest& request) {
    // Without a shot-times file, no clock is read.
    if (!shotTimes_) return renderer_.render(request);
    // The benchmarks take the simulator's own share out of the application's
    // press-to-picture time with these figures.
    const auto start = std::chrono::steady_clock::now();
    CaptureRecord record = renderer_.render(request);
    const auto took = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now() - start);
    // Each shot writes one line holding whole microseconds.
    shotTimes_->line(std::to_string(took.count()));
    return record;
}

void Simulator::sendBatteryReport(double secondsSinceStart) {
    // A flat battery overrides both the jumps and the schedule, and jumps override the schedule.
    const std::uint8_t level = batteryFlat_    ? kFlatBattery
                               : batteryJumps_ ? batteryJumps_->next()
                                               : battery_.levelAt(secondsSinceStart);
    // port_.send returns how many bytes it dropped, and that count goes to the battery log.
    const std::size_t dropped = port_.send(batteryFrame(level));
    if (batteryLog_)
        batteryLog_->line(std::to_string(level) +
                          (dropped > 0 ? " dropped " + std::to_string(dropped) : ""));
}

void Simulator::sendGarbage() {
    port_.send(garbage_.burst(garbageBytes_));
}

void Simulator::run(int signalFd) {
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    // The interval in seconds, possibly fractional such as 2.5, is converted to the clock's own
    // tick.
    const auto interval = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(batteryInterval_));
    auto nextReport = start + interval;
    // Noise comes half-way between two reports, so it reaches the application
    // as a burst of its own rather than glued to a frame.
    auto nextGarbage = garbageBytes_ > 0 ? start + interval / 2 : Clock::time_point::max();

    // The order here fixes which slice of fds each source gets back in dispatch.
    std::array<PollSource*, 2> sources{&port_, server_.get()};
    std::vector<pollfd> fds;
    while (true) {
        fds.clear();
        fds.push_back({signalFd, POLLIN, 0});
        // Slice i runs from bounds[i] to bounds[i+1]. bounds[0] is 1 because the signalfd sits at
        // index 0.
        std::array<std::size_t, 3> bounds{};
        bounds[0] = fds.size();
        for (std::size_t i = 0; i < sources.size(); ++i) {
            sources[i]->collect(fds);
            bounds[i + 1] = fds.size();
        }

        // Rounding up keeps poll from waking just short of the deadline and spinning. For example,
        // 1.2 ms waits 2 ms, and a deadline already past waits 0.
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(
                              std::min(nextReport, nextGarbage) - Clock::now())
                              .count();
        const int ready =
            ::poll(fds.data(), fds.size(), static_cast<int>(std::max<decltype(wait)>(wait, 0)));
        // An interrupted poll just goes round the loop again.
        if (ready < 0 && errno != EINTR)
            throw std::system_error(errno, std::generic_category(), "poll");
        if (ready > 0 && (fds[0].revents & POLLIN)) {
            const int signal = nextSignal(signalFd);
            // Only the first SIGUSR1 logs and flattens the battery; a repeat is ignored. Any other
            // real signal ends run.
            if (signal == SIGUSR1 && !batteryFlat_) {
                log_("battery flat (SIGUSR1): level 0 from now on");
                batteryFlat_ = true;
            } else if (signal != 0 && signal != SIGUSR1) {
                return;
            }
        }

        // Dispatch runs under boardLock_ because another thread may serve the board through
        // board() at the same time.
        if (ready > 0) {
            const std::scoped_lock lock(boardLock_);
            for (std::size_t i = 0; i < sources.size(); ++i) {
                sources[i]->dispatch(
                    std::span<const pollfd>(fds).subspan(bounds[i], bounds[i + 1] - bounds[i]));
            }
        }
        const auto now = Clock::now();
        // The timers are checked after every wake, whether poll timed out or a source woke it.
        if (now >= nextReport) {
            sendBatteryReport(std::chrono::duration<double>(now - start).count());
            nextReport += interval;
            // After a long stall (a suspended process) carry on from now
            // instead of sending a burst of overdue reports.
            if (nextReport <= now) nextReport = now + interval;
        }
        if (now >= nextGarbage) {
            sendGarbage();
            nextGarbage += interval;
            // This applies the same catch-up rule as the reports.
            if (nextGarbage <= now) nextGarbage = now + interval;
        }
    }
}

}  // namespace korvansim
