#include "offset_store.h"

#include <cstring>

namespace korvansim {
namespace {

using Table = std::array<int, OffsetStore::kEntries>;

// This board's calibration. The application's nominal codes (799, 805, 390,
// 402, 195 for channel 1 and 742 for channel 2) are a few codes off these, so
// a capture without the calibrated offsets shows a baseline a little away
// from mid-scale, as on a real board.
constexpr Table kCh1Offsets8000{796, 808, 393, 399, 197, 188, 183};
constexpr Table kCh2Offsets8000{740, 745, 371, 376, 186, 181, 176};
constexpr Table kCh1Offsets4000{797, 807, 392, 400, 196, 189, 184};
constexpr Table kCh2Offsets4000{741, 744, 372, 375, 187, 180, 177};
constexpr Table kCh1OffsetsOther{798, 806, 391, 401, 198, 190, 185};
constexpr Table kCh2OffsetsOther{739, 746, 370, 377, 185, 182, 175};
constexpr Table kSpareOffsets{512, 512, 512, 512, 512, 512, 512};

// Channel-2 adjustment: sign byte 0, magnitude 4 (well inside the limit of 30
// that the library's reader enforces).
constexpr std::uint8_t kAdjustSign = 0;
constexpr std::uint8_t kAdjustMagnitude = 4;

constexpr char kTail[OffsetStore::kTailSize + 1] = "KV200SIM0001";
constexpr std::uint8_t kErased = 0xFF;

const Table& tableFor(ClockGroup group, int channel) {
    switch (group) {
        case ClockGroup::Clock8000:
            return channel == 1 ? kCh1Offsets8000 : kCh2Offsets8000;
        case ClockGroup::Clock4000:
            return channel == 1 ? kCh1Offsets4000 : kCh2Offsets4000;
        case ClockGroup::Other:
            break;
    }
    return channel == 1 ? kCh1OffsetsOther : kCh2OffsetsOther;
}

}  // namespace

ClockGroup clockGroupOf(int clockCode) {
    if (clockCode == 8000) return ClockGroup::Clock8000;
    if (clockCode == 4000) return ClockGroup::Clock4000;
    return ClockGroup::Other;
}

OffsetStore::OffsetStore() {
    // Header bytes: a signature and a layout version.
    block_[0] = 0x4B;
    block_[1] = 0x56;
    block_[2] = 0x01;
    const auto fill = [&](std::size_t start, const Table& table) {
        for (int i = 0; i < kEntries; ++i) putEntry(start, i, table[static_cast<std::size_t>(i)]);
    };
    fill(kCh1Clock8000, kCh1Offsets8000);
    fill(kCh2Clock8000, kCh2Offsets8000);
    fill(kSpareTable, kSpareOffsets);
    block_[kCh2AdjustSign] = kAdjustSign;
    block_[kCh2AdjustMagnitude] = kAdjustMagnitude;
    fill(kCh1Clock4000, kCh1Offsets4000);
    fill(kCh2Clock4000, kCh2Offsets4000);
    fill(kCh1Other, kCh1OffsetsOther);
    fill(kCh2Other, kCh2OffsetsOther);
    for (std::size_t i = kCh2Other + 4 * kEntries; i < kBlockSize; ++i) block_[i] = kErased;
    std::memcpy(tail_.data(), kTail, kTailSize);
}

void OffsetStore::putEntry(std::size_t start, int index, int value) {
    const std::size_t at = start + 4 * static_cast<std::size_t>(index);
    block_[at] = static_cast<std::uint8_t>(value >> 8);
    block_[at + 2] = static_cast<std::uint8_t>(value & 0xFF);
}

int OffsetStore::entry(std::size_t start, int index) const {
    const std::size_t at = start + 4 * static_cast<std::size_t>(index);
    return block_[at] << 8 | block_[at + 2];
}

int OffsetStore::calibratedOffset(ClockGroup group, int channel, int index) {
    return tableFor(group, channel).at(static_cast<std::size_t>(index));
}

void OffsetStore::selectReadMode(std::uint8_t mode) {
    readMode_ = mode;
    cursor_ = 0;
}

void OffsetStore::selectAddress(std::uint8_t address) {
    // The second selection of the same address after a high byte arms the low byte.
    phase_ = (address == address_ && highWritten_) ? WritePhase::Low : WritePhase::High;
    highWritten_ = false;
    address_ = address;
}

void OffsetStore::writeData(std::uint8_t value) {
    const std::size_t high = static_cast<std::size_t>(address_) + 1;
    if (phase_ == WritePhase::High) {
        if (high < kBlockSize) block_[high] = value;
        highWritten_ = true;
    } else {
        if (high + 2 < kBlockSize) block_[high + 2] = value;
        phase_ = WritePhase::High;
    }
}

std::uint8_t OffsetStore::readData() {
    const bool wholeBlock = readMode_ == 2;
    const std::size_t size = wholeBlock ? kBlockSize : kTailSize;
    const std::uint8_t value =
        cursor_ < size ? (wholeBlock ? block_[cursor_] : tail_[cursor_]) : kErased;
    ++cursor_;
    return value;
}

}  // namespace korvansim
