#pragma once
// The server side of the board socket protocol (docs/board-socket.md), without
// any I/O: a session turns the bytes a client sent into replies and board
// register traffic. One session per connection; the board, the failure plan and
// the trace are shared by all of them.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <vector>

#include "board.h"
#include "board_stall.h"
#include "trace_log.h"

namespace korvansim {

// Makes every n-th call fail (n = 0: none).
class EveryNth {
  public:
    explicit EveryNth(unsigned n) : n_(n) {}
    bool nextFails() { return n_ != 0 && ++count_ % n_ == 0; }

  private:
    unsigned n_;
    unsigned long long count_ = 0;
};

class BridgeService {
  public:
    // trace may be null. Register selections and transfers have separate
    // failure counters, so the library's reset-and-retry is met by both.
    BridgeService(Board& board, unsigned failEvery, TraceLog* trace,
                  BoardStall stall = BoardStall())
        : board(board),
          failSelection(failEvery),
          failTransfer(failEvery),
          stall(stall),
          trace(trace) {}

    Board& board;
    EveryNth failSelection;
    EveryNth failTransfer;
    BoardStall stall;
    TraceLog* trace;
};

class BridgeSession {
  public:
    static constexpr std::uint32_t kMaxTransfer = 16u * 1024 * 1024;

    explicit BridgeSession(BridgeService& service) : service_(service) {}

    struct Outcome {
        std::size_t consumed = 0;  // bytes of input used by complete requests
        bool close = false;        // the connection ends after the reply
    };

    // Serves the complete requests at the front of input, appending their
    // replies to reply, until reply holds replyLimit bytes or more. An
    // incomplete request is left for the next call. A stalled board takes
    // every byte and answers nothing.
    Outcome serve(std::span<const std::uint8_t> input, std::vector<std::uint8_t>& reply,
                  std::size_t replyLimit = SIZE_MAX);

  private:
    void trace(const std::string& text, bool failed) const;

    BridgeService& service_;
    std::uint8_t address_ = 0;
};

}  // namespace korvansim
