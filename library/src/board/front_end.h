#pragma once
// The two input channels' front end (attenuator, ground and AC switches,
// offsets) and the board's offset store. This is the library's only state:
// the packed register images and the calibrated offset tables, kept between
// calls and applied to whichever board is named.

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <span>

#include "link/link.h"

namespace tarnixio {

using Sleeper = std::function<void(std::chrono::milliseconds)>;

// One calibrated offset per attenuation step (see offsetIndex).
using OffsetTable = std::array<std::uint16_t, 7>;

// Table index of an attenuation code: -1 for a code of 100 or more that has
// no calibrated step of its own.
int offsetIndex(std::int32_t attenuationCode);

// Register 124..126 values for two 10-bit offset codes.
std::array<std::uint8_t, 3> packOffsets(std::int32_t code1, std::int32_t code2);

class FrontEnd {
  public:
    FrontEnd(Link& link, Sleeper sleep);

    std::int32_t setZoomRate(std::int32_t rate1, std::int32_t rate2);
    std::int32_t setGND(std::int32_t flag1, std::int32_t flag2);
    std::int32_t setAC(std::int32_t flag1, std::int32_t flag2);
    std::int32_t setZoomRateHW(std::int32_t board);
    std::int32_t setOffset(std::int32_t code1, std::int32_t code2, std::int32_t board);
    std::int32_t rdOffset(std::int32_t board);
    std::int32_t upDataOffset(std::int32_t clockCode, std::int32_t board);
    std::int32_t getCh2Adj() const { return ch2Adjust_; }
    std::int32_t wrOffset(std::int32_t storeAddress, std::int32_t value, std::int32_t board);

    static constexpr std::size_t kBlockSize = 520;

  private:
    struct ChannelPair {
        OffsetTable ch1{};
        OffsetTable ch2{};
    };

    void computeImages();
    // Parses the block in its fixed order; false when it is refused part-way.
    bool acceptBlock(std::span<const std::uint8_t, kBlockSize> block);

    Link& link_;
    Sleeper sleep_;

    std::int32_t rate1_ = 0, rate2_ = 0;
    std::uint8_t gnd1_ = 0, gnd2_ = 0;
    std::uint8_t ac1_ = 0, ac2_ = 0;
    std::uint8_t image122_ = 0, image123_ = 0;

    ChannelPair offsets8000_, offsets4000_, offsetsOther_;
    OffsetTable unusedTable_{};  // read with the block, used by no operation
    ChannelPair working_;
    std::uint16_t ch1Offset_ = 0, ch2Offset_ = 0;
    std::int32_t ch2Adjust_ = 0;
};

}  // namespace tarnixio
