#pragma once
// The panel controller's end of the serial line: the master side of a
// pseudo-terminal whose slave the application opens as its serial port.
//
// The simulator keeps a slave descriptor of its own open for its whole life.
// The application may then open and close the slave as often as it likes
// without the master ever seeing a hang-up, and the simulator can tell whether
// anyone reads what it sends: bytes still waiting in the slave's input when the
// next frame is due were read by no one and are dropped, as a serial line with
// no listener would lose them, so an application that opens the port later
// does not find a pile of old battery frames.

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "poll_source.h"
#include "unique_fd.h"

namespace korvansim {

class PanelPort : public PollSource {
  public:
    using Receiver = std::function<void(std::span<const std::uint8_t>)>;

    // Allocates the pseudo-terminal, sets it raw at 9600 baud. Throws
    // std::system_error.
    explicit PanelPort(Receiver receiver);

    const std::string& slavePath() const { return slavePath_; }

    // Sends bytes to whoever has the slave open; returns how many bytes of
    // earlier sends were still unread and were dropped first.
    std::size_t send(std::span<const std::uint8_t> bytes);

    void collect(std::vector<pollfd>& fds) override;
    void dispatch(std::span<const pollfd> fds) override;

  private:
    Receiver receiver_;
    UniqueFd master_;
    UniqueFd heldSlave_;
    std::string slavePath_;
};

}  // namespace korvansim
