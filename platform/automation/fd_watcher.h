#pragma once
// How the socket server learns that a descriptor is ready, from whatever event
// loop the program runs: the Qt loop uses socket notifiers, the tests poll().

#include <functional>

namespace korvan::automation {

enum class Readiness { Read, Write };

class FdWatcher {
  public:
    virtual ~FdWatcher() = default;
    // Calls `ready` on the loop's thread while `fd` is ready in that direction.
    // Watching again replaces the earlier callback.
    virtual void watch(int fd, Readiness direction, std::function<void()> ready) = 0;
    // Safe from inside the callback and for a descriptor not watched.
    virtual void unwatch(int fd, Readiness direction) = 0;
};

}  // namespace korvan::automation
