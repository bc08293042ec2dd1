#include "simulator.h"

#include <poll.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <random>
#include <system_error>

namespace korvansim {
namespace {

std::uint64_t freshSeed() {
    std::random_device device;
    return (static_cast<std::uint64_t>(device()) << 32) ^ device();
}

}  // namespace

Simulator::Simulator(const Options& options, Scenario scenario, Log log)
    : log_(std::move(log)),
      battery_(options.battery),
      batteryInterval_(options.batteryInterval),
      renderer_(std::move(scenario), options.seed.value_or(freshSeed())),
      board_([this](const CaptureRequest& request) { return renderTimed(request); }),
      trace_(options.trace ? std::make_unique<TraceLog>(*options.trace) : nullptr),
      shotTimes_(options.shotTimes ? std::make_unique<TraceLog>(*options.shotTimes) : nullptr),
      service_(board_, options.failEvery, trace_.get()),
      controller_(board_, log_),
      dir_(options.dir),
      port_([this](std::span<const std::uint8_t> bytes) { controller_.receive(bytes); }) {
    dir_.linkPanel(port_.slavePath());
    dir_.clearSocket();
    server_ = std::make_unique<BoardSocketServer>(dir_.socketPath(), service_);
}

CaptureRecord Simulator::renderTimed(const CaptureRequest& request) {
    if (!shotTimes_) return renderer_.render(request);
    // The benchmarks take the simulator's own share out of the application's
    // press-to-picture time with these figures.
    const auto start = std::chrono::steady_clock::now();
    CaptureRecord record = renderer_.render(request);
    const auto took = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now() - start);
    shotTimes_->line(std::to_string(took.count()));
    return record;
}

void Simulator::sendBatteryReport(double secondsSinceStart) {
    const auto frame = batteryFrame(battery_.levelAt(secondsSinceStart));
    port_.send(frame);
}

void Simulator::run(int stopFd) {
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    const auto interval = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(batteryInterval_));
    auto nextReport = start + interval;

    std::array<PollSource*, 2> sources{&port_, server_.get()};
    std::vector<pollfd> fds;
    while (true) {
        fds.clear();
        fds.push_back({stopFd, POLLIN, 0});
        std::array<std::size_t, 3> bounds{};
        bounds[0] = fds.size();
        for (std::size_t i = 0; i < sources.size(); ++i) {
            sources[i]->collect(fds);
            bounds[i + 1] = fds.size();
        }

        const auto wait =
            std::chrono::ceil<std::chrono::milliseconds>(nextReport - Clock::now()).count();
        const int ready =
            ::poll(fds.data(), fds.size(), static_cast<int>(std::max<decltype(wait)>(wait, 0)));
        if (ready < 0 && errno != EINTR)
            throw std::system_error(errno, std::generic_category(), "poll");
        if (ready > 0 && (fds[0].revents & POLLIN)) return;

        if (ready > 0) {
            for (std::size_t i = 0; i < sources.size(); ++i) {
                sources[i]->dispatch(
                    std::span<const pollfd>(fds).subspan(bounds[i], bounds[i + 1] - bounds[i]));
            }
        }
        const auto now = Clock::now();
        if (now >= nextReport) {
            sendBatteryReport(std::chrono::duration<double>(now - start).count());
            nextReport += interval;
            // After a long stall (a suspended process) carry on from now
            // instead of sending a burst of overdue reports.
            if (nextReport <= now) nextReport = now + interval;
        }
    }
}

}  // namespace korvansim
