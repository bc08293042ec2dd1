#pragma once
// A sampling board for the acquisition tests: every call is recorded by the
// FakeTarnixio inside (answers set there hold for all other exports), and on
// top of it the board
// - reports its trigger after a given number of polls of isDsoTriged (or
//   reports -1 from then on, a board that has gone away),
// - answers isDone with a chosen value,
// - delivers a scripted read-out into the caller's buffer on readDsoData.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "fake_tarnixio.h"
#include "forwarding_tarnixio.h"

namespace korvan::app::testing {

// Every export it does not answer itself goes to `fake`, as the recording fake
// answers it.
class ScriptedBoard final : public ForwardingTarnixio {
  public:
    FakeTarnixio fake;

    ScriptedBoard() : ForwardingTarnixio(fake) { fake.boardPresent(); }

    // isDsoTriged answers 0 for the next `polls` calls, then `answer` (1 a
    // trigger, -1 a board that cannot be read).
    void triggerAfterPolls(int polls, std::int32_t answer = 1) {
        pollsLeft_ = polls;
        triggerAnswer_ = answer;
    }
    // No trigger ever comes.
    void neverTrigger() { pollsLeft_ = -1; }
    void setIsDone(std::int32_t value) { isDone_ = value; }
    // readDsoData copies this into the buffer (as far as the read-out length
    // goes) and answers 1; without a shot it fails and leaves the buffer.
    void deliver(std::vector<std::uint8_t> shot) { shot_ = std::move(shot); }
    void removeShot() { shot_.reset(); }
    // The board stops answering after this many bytes of the read-out: they
    // are in the buffer, and readDsoData fails.
    void breakOffAfter(std::optional<std::size_t> bytes) { breakOff_ = bytes; }

    int polls() const { return polls_; }
    int reads() const { return reads_; }
    const std::uint8_t* lastReadBuffer() const { return lastReadBuffer_; }

    std::int32_t isDsoTriged(std::int32_t b) override {
        fake.isDsoTriged(b);
        ++polls_;
        if (pollsLeft_ < 0) return 0;
        if (pollsLeft_ > 0) {
            --pollsLeft_;
            return 0;
        }
        return triggerAnswer_;
    }
    std::int32_t isDone(std::int32_t b) override {
        fake.isDone(b);
        return isDone_;
    }
    std::int32_t readDsoData(std::uint8_t* buffer, std::int32_t n, std::int32_t pre,
                             std::int32_t b) override {
        fake.readDsoData(buffer, n, pre, b);
        ++reads_;
        lastReadBuffer_ = buffer;
        if (!shot_) return 0;
        const std::size_t length = std::min(
            {shot_->size(), static_cast<std::size_t>(2 * n + 8), breakOff_.value_or(SIZE_MAX)});
        std::memcpy(buffer, shot_->data(), length);
        return breakOff_ ? 0 : 1;
    }

  private:
    int pollsLeft_ = 0;
    std::int32_t triggerAnswer_ = 1;
    std::int32_t isDone_ = 0;
    std::optional<std::vector<std::uint8_t>> shot_;
    std::optional<std::size_t> breakOff_;
    int polls_ = 0;
    int reads_ = 0;
    const std::uint8_t* lastReadBuffer_ = nullptr;
};

}  // namespace korvan::app::testing
