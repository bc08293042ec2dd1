/*
 * Keeps the two channels' front-end settings and calibrated offsets between calls and writes them
 * to whichever board is named. setZoomRate, setGND and setAC only store their arguments and
 * recompute the images for registers 122 and 123; setZoomRateHW later writes those images and the
 * apply code. rdOffset reads the 520-byte calibration block from the board's store and parses it
 * into three pairs of offset tables. upDataOffset then picks the pair for a clock code, takes each
 * channel's entry for its attenuation step, and writes the packed result through setOffset. Until
 * a block is accepted, the tables hold zeros.
 */
#include "board/front_end.h"

#include <utility>

#include "board/registers.h"

namespace tarnixio {
namespace {

enum : std::uint8_t {
    kStoreData = 97,
    kStoreAddress = 98,
    kStoreReadMode = 99,
    kApply = 120,
    kImage122 = 122,
    kImage123 = 123,
    kOffsetA = 124,
    kOffsetB = 125,
    kOffsetC = 126,
};

constexpr std::uint8_t kApplyZoom = 1;
constexpr std::uint8_t kApplyOffsets = 2;
constexpr std::uint8_t kReadBlock = 2;
constexpr std::uint8_t kReadTail = 0;
constexpr std::size_t kTailSize = 12;
constexpr auto kSettle = std::chrono::milliseconds(50);
constexpr std::int32_t kMaxCh2Adjust = 30;
constexpr std::int32_t kMaxStoreValue = 1023;

// Where each table of the calibration block starts.
constexpr std::size_t kCh1At8000 = 3, kCh2At8000 = 43, kUnusedAt = 83, kCh1At4000 = 123,
                      kCh2At4000 = 163, kCh1AtOther = 203, kCh2AtOther = 243;
constexpr std::size_t kCh2AdjustSign = 111, kCh2AdjustMagnitude = 112;

struct Attenuation {
    std::int32_t code;
    std::uint8_t ch1To122, ch1To123, ch2To122, ch2To123;
    int offsetIndex;
};

// Each code adds its channel-1 or channel-2 bits to images 122 and 123. Codes a factor of ten
// apart share an offset step and differ in bit 32 or 64 of image 122: 20000 and 2000 both use step
// 0.
constexpr std::array<Attenuation, 11> kAttenuations{{
    {20000, 32, 0, 4, 0, 0},
    {10000, 32, 8, 4, 16, 1},
    {5000, 32, 4, 4, 64, 2},
    {2500, 32, 12, 4, 80, 3},
    {2000, 64, 0, 2, 0, 0},
    {1000, 64, 8, 2, 16, 1},
    {500, 64, 4, 2, 64, 2},
    {250, 64, 12, 2, 80, 3},
    {200, 64, 2, 2, 32, 4},
    {100, 64, 10, 2, 48, 5},
    {80, 64, 14, 2, 112, 6},
}};

const Attenuation* findAttenuation(std::int32_t code) {
    for (const Attenuation& a : kAttenuations)
        if (a.code == code) return &a;
    return nullptr;
}

// Moves bit n of value to bit position to, giving 0 or a single bit: bit(0x200, 9, 0) is 1.
constexpr std::uint8_t bit(std::int32_t value, int n, int to) {
    return static_cast<std::uint8_t>(((value >> n) & 1) << to);
}

// A table holds 7 entries spaced 4 bytes apart, so it spans 27 bytes: from start 3 it reads bytes
// 3 and 5, then 7 and 9, up to 27 and 29.
OffsetTable parseTable(std::span<const std::uint8_t> block, std::size_t start) {
    // Each entry: high byte, then two bytes later the low byte.
    OffsetTable table{};
    for (std::size_t i = 0; i < table.size(); ++i)
        table[i] = static_cast<std::uint16_t>(block[start + 4 * i] << 8 | block[start + 4 * i + 2]);
    return table;
}

}  // namespace

// Every code below 100 maps to step 6 without a lookup, including 0 and negative codes; a code of
// 100 or more that is not in the table gives -1.
int offsetIndex(std::int32_t attenuationCode) {
    if (attenuationCode < 100) return 6;
    const Attenuation* a = findAttenuation(attenuationCode);
    return a ? a->offsetIndex : -1;
}

// Bits above bit 9 of either code are dropped. For example, c1 = 512 (bit 9) makes register 124
// equal 1, and c2 = 1 makes register 126 equal 8.
std::array<std::uint8_t, 3> packOffsets(std::int32_t c1, std::int32_t c2) {
    // The board's wiring of the two 10-bit codes over three registers.
    return {
        static_cast<std::uint8_t>(bit(c1, 6, 3) | bit(c1, 7, 2) | bit(c1, 8, 1) | bit(c1, 9, 0)),
        static_cast<std::uint8_t>(bit(c1, 5, 7) | bit(c1, 4, 6) | bit(c1, 3, 5) | bit(c1, 2, 4) |
                                  bit(c1, 0, 3) | bit(c1, 1, 2) | bit(c2, 9, 1) | bit(c2, 8, 0)),
        static_cast<std::uint8_t>(bit(c2, 7, 7) | bit(c2, 6, 6) | bit(c2, 5, 5) | bit(c2, 4, 4) |
                                  bit(c2, 0, 3) | bit(c2, 1, 2) | bit(c2, 2, 1) | bit(c2, 3, 0)),
    };
}

// The link is held by reference and must outlive this object; sleep_ is the only way this class
// waits.
FrontEnd::FrontEnd(Link& link, Sleeper sleep) : link_(link), sleep_(std::move(sleep)) {}

// A flag counts only when its low byte is exactly 1, and an AC bit is set when its flag is not 1,
// so the zeroed defaults set both 0x80 bits. A rate missing from the table adds nothing. Example:
// AC flags 1, ground flags 0, rates 1000 and 100 give image 122 = 1 + 64 + 2 = 67 and image 123 =
// 8 + 48 = 56.
void FrontEnd::computeImages() {
    std::uint8_t i122 = 0x01;
    std::uint8_t i123 = 0x00;
    if (gnd2_ == 1) i122 |= 0x08;
    if (gnd1_ == 1) i122 |= 0x10;
    if (ac1_ != 1) i122 |= 0x80;
    if (ac2_ != 1) i123 |= 0x80;
    if (const Attenuation* a = findAttenuation(rate1_)) {
        i122 = static_cast<std::uint8_t>(i122 + a->ch1To122);
        i123 = static_cast<std::uint8_t>(i123 + a->ch1To123);
    }
    if (const Attenuation* a = findAttenuation(rate2_)) {
        i122 = static_cast<std::uint8_t>(i122 + a->ch2To122);
        i123 = static_cast<std::uint8_t>(i123 + a->ch2To123);
    }
    image122_ = i122;
    image123_ = i123;
}

// The board is untouched here; the rates also choose the offset steps in upDataOffset.
std::int32_t FrontEnd::setZoomRate(std::int32_t rate1, std::int32_t rate2) {
    rate1_ = rate1;
    rate2_ = rate2;
    computeImages();
    return 1;
}

std::int32_t FrontEnd::setGND(std::int32_t flag1, std::int32_t flag2) {
    gnd1_ = lowByte(flag1);
    gnd2_ = lowByte(flag2);
    computeImages();
    return 1;
}

std::int32_t FrontEnd::setAC(std::int32_t flag1, std::int32_t flag2) {
    ac1_ = lowByte(flag1);
    ac2_ = lowByte(flag2);
    computeImages();
    return 1;
}

// The writes stop at the first failure, so a failed check of 122 leaves 123 and the apply register
// unwritten, and there is no settle pause on failure.
std::int32_t FrontEnd::setZoomRateHW(std::int32_t board) {
    if (!writeAndVerify(link_, board, kImage122, image122_) ||
        !writeAndVerify(link_, board, kImage123, image123_) ||
        !link_.writeByte(board, kApply, kApplyZoom))
        return 0;
    sleep_(kSettle);  // relays settle before the next capture
    return 1;
}

// The three packed registers are written before the apply code 2, and the chain stops at the first
// failed write.
std::int32_t FrontEnd::setOffset(std::int32_t code1, std::int32_t code2, std::int32_t board) {
    const auto packed = packOffsets(code1, code2);
    if (!writeAll(link_, board,
                  {{kOffsetA, packed[0]},
                   {kOffsetB, packed[1]},
                   {kOffsetC, packed[2]},
                   {kApply, kApplyOffsets}}))
        return 0;
    sleep_(kSettle);
    return 1;
}

// The 8000-clock and unused tables are stored before the adjustment check, so a refused block
// still replaces offsets8000_ while the 4000 and other tables keep their earlier values. Only a
// positive adjustment above 30 is refused: a sign byte of 1 with magnitude 40 gives -40 and is
// accepted, while a sign byte of 0 with magnitude 31 is refused.
bool FrontEnd::acceptBlock(std::span<const std::uint8_t, kBlockSize> block) {
    offsets8000_.ch1 = parseTable(block, kCh1At8000);
    offsets8000_.ch2 = parseTable(block, kCh2At8000);
    unusedTable_ = parseTable(block, kUnusedAt);
    // Sign and magnitude: an odd sign byte makes the adjustment negative.
    const std::int32_t magnitude = block[kCh2AdjustMagnitude];
    ch2Adjust_ = (block[kCh2AdjustSign] & 1) != 0 ? -magnitude : magnitude;
    if (ch2Adjust_ > kMaxCh2Adjust) return false;  // a block no calibration would produce
    offsets4000_.ch1 = parseTable(block, kCh1At4000);
    offsets4000_.ch2 = parseTable(block, kCh2At4000);
    offsetsOther_.ch1 = parseTable(block, kCh1AtOther);
    offsetsOther_.ch2 = parseTable(block, kCh2AtOther);
    return true;
}

// Reads in read mode 2 for the 520-byte block, then in mode 0 for a 12-byte tail that is read but
// never parsed. Any failed step skips the parsing and returns 0.
std::int32_t FrontEnd::rdOffset(std::int32_t board) {
    std::array<std::uint8_t, kBlockSize> block{};
    std::array<std::uint8_t, kTailSize> tail{};
    const bool read = link_.writeByte(board, kStoreReadMode, kReadBlock) &&
                      link_.readBlock(board, kStoreData, block) &&
                      link_.writeByte(board, kStoreReadMode, kReadTail) &&
                      link_.readBlock(board, kStoreData, tail);
    return status(read && acceptBlock(block));
}

// Clock codes 8000 and 4000 choose their own tables, and every other code chooses the third pair.
// For example, rate1 = 1000 takes ch1[1], rate2 = 5 takes ch2[6], and a rate of 3000 gives -1 and
// keeps the previous offset, which starts at 0.
std::int32_t FrontEnd::upDataOffset(std::int32_t clockCode, std::int32_t board) {
    working_ = clockCode == 8000 ? offsets8000_ : clockCode == 4000 ? offsets4000_ : offsetsOther_;
    // An attenuation code without a calibrated step keeps the offset in use.
    if (const int i = offsetIndex(rate1_); i >= 0)
        ch1Offset_ = working_.ch1[static_cast<std::size_t>(i)];
    if (const int i = offsetIndex(rate2_); i >= 0)
        ch2Offset_ = working_.ch2[static_cast<std::size_t>(i)];
    return setOffset(ch1Offset_, ch2Offset_, board);
}

// Only the low byte of storeAddress is used, so 0x102 writes store address 2. Each half is written
// as an address followed by a data byte: 700 (0x2BC) sends 2 and then 188.
std::int32_t FrontEnd::wrOffset(std::int32_t storeAddress, std::int32_t value, std::int32_t board) {
    // The store holds 16-bit words at even addresses, 10 bits of them used.
    if ((lowByte(storeAddress) & 1) != 0 || value < 0 || value > kMaxStoreValue) return 0;
    // A board that does not open returns 0 with nothing written.
    if (!link_.open(board)) return 0;
    const std::uint8_t address = lowByte(storeAddress);
    if (!writeAll(link_, board,
                  {{kStoreAddress, address},
                   {kStoreData, byteOf(value, 8)},
                   {kStoreAddress, address},
                   {kStoreData, byteOf(value, 0)}}))
        return 0;  // the board stays open, as the caller may retry
    link_.close(board);
    return 1;
}

}  // namespace tarnixio
