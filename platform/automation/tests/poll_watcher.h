#pragma once
// An FdWatcher over poll(), standing in for the program's event loop.

#include <poll.h>

#include <map>
#include <utility>
#include <vector>

#include "automation/fd_watcher.h"

namespace korvan::automation::testing {

class PollWatcher : public FdWatcher {
  public:
    void watch(int fd, Readiness direction, std::function<void()> ready) override {
        watches_[{fd, direction}] = std::move(ready);
    }
    void unwatch(int fd, Readiness direction) override { watches_.erase({fd, direction}); }

    // Waits up to `timeoutMs` for readiness and runs the callbacks of what is
    // ready, as one pass of an event loop would.
    void runOnce(int timeoutMs) {
        std::vector<pollfd> fds;
        std::vector<std::pair<int, Readiness>> keys;
        for (const auto& [key, ready] : watches_) {
            fds.push_back({key.first,
                           static_cast<short>(key.second == Readiness::Read ? POLLIN : POLLOUT),
                           0});
            keys.push_back(key);
        }
        if (::poll(fds.data(), fds.size(), timeoutMs) <= 0) return;
        for (std::size_t i = 0; i < fds.size(); ++i) {
            if (fds[i].revents == 0) continue;
            // A callback run earlier in this pass may have unwatched it.
            const auto it = watches_.find(keys[i]);
            if (it == watches_.end()) continue;
            const auto ready = it->second;
            ready();
        }
    }

    bool watching(int fd, Readiness direction) const {
        return watches_.count({fd, direction}) != 0;
    }

  private:
    std::map<std::pair<int, Readiness>, std::function<void()>> watches_;
};

}  // namespace korvan::automation::testing
