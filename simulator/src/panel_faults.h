#pragma once
// Faults of the panel controller's serial line, for trying the application
// against bad input:
// - GarbageBytes: bursts of noise between the frames. The bytes never hold
//   0x0F followed by 0x0E, so a burst can spoil a frame it runs into but never
//   poses as one: what the application makes of the line stays predictable.
// - BatteryJumps: a level byte that jumps from frame to frame, through a list
//   of levels in turn ("78,0,255") or at random over the whole byte ("random").

#include <cstdint>
#include <optional>
#include <random>
#include <string_view>
#include <vector>

namespace korvansim {

class GarbageBytes {
  public:
    explicit GarbageBytes(std::uint64_t seed) : random_(seed) {}

    std::vector<std::uint8_t> burst(std::size_t count);

  private:
    std::mt19937_64 random_;
};

class BatteryJumps {
  public:
    // "random" or levels 0..255 separated by commas. Throws
    // std::invalid_argument with a message for anything else.
    static BatteryJumps parse(std::string_view text);

    // The level of the next frame. seed feeds the random levels.
    std::uint8_t next();
    void seed(std::uint64_t seed) { random_.seed(seed); }

  private:
    std::vector<std::uint8_t> levels_;  // empty: random
    std::size_t position_ = 0;
    std::mt19937_64 random_;
};

}  // namespace korvansim
