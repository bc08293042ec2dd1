#pragma once
// A board that stops answering in the middle of a read-out, as a sampling
// board whose USB bridge hangs while it streams: from the chosen read-out on
// (counted from the start of the run, 1 = the first), once its first
// kBytesBeforeStall bytes have been streamed, no request on any connection is
// answered again. The connections stay open, so a client learns of it only by
// its own reply time-out, as it would from a hung device.

#include <cstddef>
#include <cstdint>
#include <span>

namespace korvansim {

class BoardStall {
  public:
    // A quarter of the application's read-out, so most of its buffer is still
    // due when the board falls silent.
    static constexpr std::size_t kBytesBeforeStall = 64u * 1024;

    // readout 0: the board never stalls.
    BoardStall() = default;
    explicit BoardStall(unsigned readout) : readout_(readout) {}

    // Every write the board took; a read-out starts with 2 written to the
    // scope's control register.
    void noteWrite(std::uint8_t address, std::span<const std::uint8_t> data);

    // Asked before a read of `length` bytes is served: true when the board
    // does not answer it (nor anything after it).
    bool silences(std::uint8_t address, std::size_t length);

    bool stalled() const { return stalled_; }

  private:
    unsigned readout_ = 0;
    unsigned readoutsStarted_ = 0;
    std::size_t streamed_ = 0;
    bool stalled_ = false;
};

}  // namespace korvansim
