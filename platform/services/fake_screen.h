#pragma once
// The desktop for tests: the titles of the windows that exist, a pointer that
// is wherever the test puts it, the programs that run, and the session's idle
// time as the test declares it on the test's clock.

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "pointer_position.h"
#include "running_programs.h"
#include "session_idle.h"
#include "top_level_windows.h"

namespace korvan::services {

class FakeTopLevelWindows final : public TopLevelWindows {
  public:
    bool exists(const std::string& title) override {
        ++lookups_;
        return titles_.count(title) != 0;
    }
    void open(const std::string& title) { titles_.insert(title); }
    void close(const std::string& title) { titles_.erase(title); }
    int lookups() const { return lookups_; }

  private:
    std::set<std::string> titles_;
    int lookups_ = 0;
};

class FakePointerPosition final : public PointerPosition {
  public:
    std::optional<ScreenPoint> read() override { return at_; }
    // nullopt: the position cannot be read.
    void moveTo(std::optional<ScreenPoint> at) { at_ = at; }

  private:
    std::optional<ScreenPoint> at_ = ScreenPoint{};
};

class FakeRunningPrograms final : public RunningPrograms {
  public:
    bool running(const std::string& program) override { return programs_.count(program) != 0; }
    void start(const std::string& program) { programs_.insert(program); }
    void stop(const std::string& program) { programs_.erase(program); }

  private:
    std::set<std::string> programs_;
};

class FakeSessionIdle final : public SessionIdle {
  public:
    // The clock is the test's virtual one (an event loop's monotonic time),
    // passed as a function so services need not know the form model's loops.
    explicit FakeSessionIdle(std::function<std::uint64_t()> monotonicMs)
        : monotonicMs_(std::move(monotonicMs)) {}
    std::optional<double> idleSeconds() override {
        ++queries_;
        if (!known_) return std::nullopt;
        if (!idleSinceMs_) return 0.0;
        return static_cast<double>(monotonicMs_() - *idleSinceMs_) / 1000.0;
    }
    // Nobody can tell (the start).
    void unknown() { known_ = false; }
    // In use now and until told otherwise.
    void inUse() {
        known_ = true;
        idleSinceMs_.reset();
    }
    // Unused since now, on the given monotonic clock.
    void idleFromNow() {
        known_ = true;
        idleSinceMs_ = monotonicMs_();
    }
    int queries() const { return queries_; }

  private:
    std::function<std::uint64_t()> monotonicMs_;
    bool known_ = false;
    std::optional<std::uint64_t> idleSinceMs_;
    int queries_ = 0;
};

}  // namespace korvan::services
