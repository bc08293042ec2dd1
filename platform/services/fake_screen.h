#pragma once
// The desktop for tests: the titles of the windows that exist, and a pointer
// that is wherever the test puts it.

#include <optional>
#include <set>
#include <string>

#include "pointer_position.h"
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

}  // namespace korvan::services
