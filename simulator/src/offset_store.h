#pragma once
// The board's small store of calibrated offsets. Read as a 520-byte block (read
// mode 2) or a 12-byte tail (mode 0) through the data port; written one 16-bit
// value at a time: select the even store address, write the high byte, select
// the same address again, write the low byte.
//
// Block layout: each table holds 7 entries (one per attenuation group); entry i
// of a table starting at byte p has its high byte at p + 4i and its low byte at
// p + 4i + 2. Store address a addresses the entry whose high byte is block byte
// a + 1 (so table entries sit at even store addresses).

#include <array>
#include <cstdint>

namespace korvansim {

enum class ClockGroup { Clock8000, Clock4000, Other };

class OffsetStore {
  public:
    static constexpr std::size_t kBlockSize = 520;
    static constexpr std::size_t kTailSize = 12;
    static constexpr int kEntries = 7;

    // Table starts in the block.
    static constexpr std::size_t kCh1Clock8000 = 3;
    static constexpr std::size_t kCh2Clock8000 = 43;
    static constexpr std::size_t kSpareTable = 83;
    static constexpr std::size_t kCh2AdjustSign = 111;
    static constexpr std::size_t kCh2AdjustMagnitude = 112;
    static constexpr std::size_t kCh1Clock4000 = 123;
    static constexpr std::size_t kCh2Clock4000 = 163;
    static constexpr std::size_t kCh1Other = 203;
    static constexpr std::size_t kCh2Other = 243;

    // A store as the factory leaves it: the board's own calibrated offsets.
    OffsetStore();

    // Register traffic.
    void selectReadMode(std::uint8_t mode);    // register 99; rewinds the data port
    void selectAddress(std::uint8_t address);  // register 98
    void writeData(std::uint8_t value);        // register 97
    std::uint8_t readData();                   // register 97, streams the selected part

    // The factory calibration: the offset code that puts this board's baseline
    // at mid-scale, by clock group, channel (1 or 2) and table index. These are
    // properties of the hardware and do not change when the store is written.
    static int calibratedOffset(ClockGroup group, int channel, int index);

    // The entry as the store holds it now.
    int entry(std::size_t tableStart, int index) const;

    const std::array<std::uint8_t, kBlockSize>& block() const { return block_; }

  private:
    void putEntry(std::size_t tableStart, int index, int value);

    std::array<std::uint8_t, kBlockSize> block_{};
    std::array<std::uint8_t, kTailSize> tail_{};
    std::uint8_t readMode_ = 2;
    std::size_t cursor_ = 0;
    std::uint8_t address_ = 0;
    enum class WritePhase { High, Low } phase_ = WritePhase::High;
    bool highWritten_ = false;
};

ClockGroup clockGroupOf(int clockCode);

}  // namespace korvansim
