#pragma once
// Something the main loop polls: it lists its descriptors, and is handed back
// the same entries with their events after poll().

#include <poll.h>

#include <span>
#include <vector>

namespace korvansim {

class PollSource {
  public:
    virtual ~PollSource() = default;
    virtual void collect(std::vector<pollfd>& fds) = 0;
    // fds: exactly the entries this source appended in collect().
    virtual void dispatch(std::span<const pollfd> fds) = 0;
};

}  // namespace korvansim
