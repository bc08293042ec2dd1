/*
 * Counts read-outs by each 2 written to the control register. Once the chosen read-out has
 * streamed kBytesBeforeStall data-register bytes, it latches a stall that silences every later
 * read.
 */
#include "board_stall.h"

#include "board_registers.h"

namespace korvansim {
namespace {

constexpr std::uint8_t kReadOutMode = 2;

}  // namespace

void BoardStall::noteWrite(std::uint8_t address, std::span<const std::uint8_t> data) {
    if (address != reg::kControl) return;
    for (const std::uint8_t value : data) {
        if (value != kReadOutMode) continue;
        ++readoutsStarted_;
        streamed_ = 0;
    }
}

bool BoardStall::silences(std::uint8_t address, std::size_t length) {
    if (stalled_) return true;
    if (readout_ == 0 || readoutsStarted_ != readout_ || address != reg::kData) return false;
    // The threshold is tested before length is added, so the read that crosses it is still served:
    // with 40 KiB reads, the third is the first silenced.
    if (streamed_ >= kBytesBeforeStall) {
        stalled_ = true;
        return true;
    }
    streamed_ += length;
    return false;
}

}  // namespace korvansim
