/*
 * Simulates the sampling board behind byte-wide registers. write() stores every value in the
 * register array first, then lets strobe, control and store addresses act on the front end, offset
 * store, scope ring, analyser or generator memory; read() returns live state for status, pointer
 * and data addresses and the stored byte elsewhere. Multi-byte values are assembled from the
 * register array when used, so their bytes must be written before the strobe or control write that
 * uses them.
 */
#include "board.h"

#include <utility>

#include "board_registers.h"

namespace korvansim {
namespace {

constexpr std::uint8_t kTriggeredBit = 0x80;
constexpr std::uint8_t kForce = 3;
constexpr std::uint8_t kApplyImages = 1;
constexpr std::uint8_t kApplyOffsets = 2;
constexpr std::uint8_t kGenLoading = 2;
// Logic-analyser control as read back: the simulated analyser completes its
// capture at once, so it reads "done" (bits 0 and 1 clear) after a run.
constexpr std::uint8_t kAnalyserDone = 4;
// Ring bytes and the wrap point of both data ports: two per point, 0x80000 in all.
constexpr std::uint32_t kStreamBytes = Board::kRingPoints * 2;
// Power-on front end: both channels at code 20000, DC, not grounded.
constexpr std::uint8_t kPowerOn122 = 165;
constexpr std::uint8_t kPowerOn123 = 128;

}  // namespace

// The ring starts at mid-scale on both channels; the offsets start at the calibrated value for the
// 8000 clock group and table index 0.
Board::Board(CaptureRenderer renderer)
    : renderer_(std::move(renderer)), ring_(static_cast<std::size_t>(kStreamBytes), kMidScale) {
    ch1_ = decodeChannel1(kPowerOn122, kPowerOn123);
    ch2_ = decodeChannel2(kPowerOn122, kPowerOn123);
    offsets_.channel1 = OffsetStore::calibratedOffset(ClockGroup::Clock8000, 1, 0);
    offsets_.channel2 = OffsetStore::calibratedOffset(ClockGroup::Clock8000, 2, 0);
}

std::uint32_t Board::threeBytes(std::uint8_t high, std::uint8_t middle, std::uint8_t low) const {
    // Only the low 18 bits survive: bytes 0x05, 0x00, 0x10 give 0x050010 & 0x3FFFF = 0x10010.
    return (static_cast<std::uint32_t>(registers_[high]) << 16 | registers_[middle] << 8 |
            registers_[low]) &
           kRingMask;
}

// A depth of 1000 is written as 0x3FFFF - 1000 = 0x3FC17; a written 0 reads as 262143.
std::uint32_t Board::depth() const {
    // The depth is written as its complement against the top of the ring.
    return kRingMask - threeBytes(reg::kDepthHigh, reg::kDepthMiddle, reg::kDepthLow);
}

std::uint32_t Board::pretrigger() const {
    // The trigger position register holds 2 * position - 1, complemented.
    const std::uint32_t written =
        kRingMask - threeBytes(reg::kTrigPosHigh, reg::kTrigPosMiddle, reg::kTrigPosLow);
    // A trigger position of 100 is stored as the complement of 199, and (199 + 1) / 2 gives 100.
    return (written + 1) / 2;
}

ChannelSettings Board::settingsOf(int channel) const {
    // Any channel other than 1 reads channel 2's front end and offset code.
    const ChannelFrontEnd& fe = channel == 1 ? ch1_ : ch2_;
    const int offset = channel == 1 ? offsets_.channel1 : offsets_.channel2;
    const int calibrated = OffsetStore::calibratedOffset(clockGroupOf(clockCode_), channel,
                                                         offsetTableIndex(fe.attenuationCode));
    // The baseline moves kCountsPerOffsetCode counts per code of difference between written and
    // calibrated offset; equal codes give mid-scale.
    return {countsPerVolt(fe.attenuationCode),
            kMidScale + kCountsPerOffsetCode * (offset - calibrated), fe.grounded};
}

bool Board::fire(ShotKind kind, int pulseCode) {
    if (!armed()) return false;
    trigger(kind, pulseCode);
    return true;
}

void Board::trigger(ShotKind kind, int pulseCode) {
    const std::uint32_t recorded = depth();
    const std::uint32_t launch = (writePointer_ + pretrigger()) & kRingMask;
    CaptureRequest request;
    request.kind = kind;
    request.pulseCode = pulseCode;
    request.sampleIntervalNs = sampleIntervalNs(clockCode_);
    // The request covers the whole ring, ending at the new write pointer: with depth 1000, samples
    // run from 1000 - 262144 = -261144 to 999 relative to the launch.
    request.firstSample =
        static_cast<std::int64_t>(recorded) - static_cast<std::int64_t>(kRingPoints);
    request.sampleCount = kRingPoints;
    request.channel1 = settingsOf(1);
    request.channel2 = settingsOf(2);
    const CaptureRecord record = renderer_(request);

    // The record fills the whole ring; its oldest point is the new write pointer.
    writePointer_ = (launch + recorded) & kRingMask;
    // Point k goes to W + k, so sample 0 lands at W + 262144 - depth, the launch address; points
    // the renderer did not return read as mid-scale.
    for (std::size_t k = 0; k < kRingPoints; ++k) {
        const std::size_t point = (writePointer_ + k) & kRingMask;
        ring_[2 * point] = k < record.channel1.size() ? record.channel1[k] : kMidScale;
        ring_[2 * point + 1] = k < record.channel2.size() ? record.channel2[k] : kMidScale;
    }
    triggered_ = true;
    // Idle disarms the board until run is written again.
    control_ = kIdle;
}

std::uint8_t Board::read(std::uint8_t address) {
    switch (address) {
        case reg::kStoreData:
            return store_.readData();
        case reg::kConfigStatus:
            return kConfigStatus;
        default:
            break;
    }
    // Addresses from 224 up go to the scope, 163 to 186 to the analyser; the rest read back their
    // last written value.
    if (address >= reg::kPointerHigh) return readScope(address);
    if (address >= reg::kLaStatus && address <= reg::kLaPointerLow) return readAnalyser(address);
    return registers_[address];
}

std::uint8_t Board::readScope(std::uint8_t address) {
    switch (address) {
        case reg::kPointerHigh:
            return static_cast<std::uint8_t>(writePointer_ >> 16);
        case reg::kPointerMiddle:
            return static_cast<std::uint8_t>(writePointer_ >> 8);
        case reg::kPointerLow:
            return static_cast<std::uint8_t>(writePointer_);
        case reg::kStatus:
            return triggered_ ? kTriggeredBit : 0;
        case reg::kControl:
            return control_;
        case reg::kData: {
            // Each read takes the next ring byte, channel 1 then channel 2 per point, wrapping at
            // the ring's end.
            const std::uint8_t value = ring_[streamByte_];
            streamByte_ = (streamByte_ + 1) % kStreamBytes;
            return value;
        }
        default:
            return registers_[address];
    }
}

std::uint8_t Board::readAnalyser(std::uint8_t address) {
    switch (address) {
        case reg::kLaStatus:
            return analyserCaptured_ ? kTriggeredBit : 0;
        case reg::kLaControl:
            // After any run this reads kAnalyserDone instead of the written value.
            return analyserCaptured_ ? kAnalyserDone : registers_[address];
        case reg::kLaData: {
            // The analyser's inputs carry a counter: each point holds the low
            // 16 bits of its own ring address, low byte first.
            const std::uint32_t point = analyserStreamByte_ / 2;
            const std::uint8_t value =
                static_cast<std::uint8_t>(analyserStreamByte_ % 2 ? point >> 8 : point);
            analyserStreamByte_ = (analyserStreamByte_ + 1) % kStreamBytes;
            return value;
        }
        case reg::kLaPointerHigh:
            return static_cast<std::uint8_t>(analyserWritePointer_ >> 16);
        case reg::kLaPointerMiddle:
            return static_cast<std::uint8_t>(analyserWritePointer_ >> 8);
        case reg::kLaPointerLow:
            return static_cast<std::uint8_t>(analyserWritePointer_);
        default:
            return registers_[address];
    }
}

void Board::write(std::uint8_t address, std::uint8_t value) {
    // Stored first, so the strobe, clock and read-out handling below already sees the new value.
    registers_[address] = value;
    switch (address) {
        case reg::kStoreData:
            store_.writeData(value);
            return;
        case reg::kStoreAddress:
            store_.selectAddress(value);
            return;
        case reg::kStoreReadMode:
            store_.selectReadMode(value);
            return;
        case reg::kFrontEndStrobe:
            // The images and offset codes take effect only with their strobe.
            if (value == kApplyImages) {
                ch1_ = decodeChannel1(registers_[reg::kImage122], registers_[reg::kImage123]);
                ch2_ = decodeChannel2(registers_[reg::kImage122], registers_[reg::kImage123]);
            } else if (value == kApplyOffsets) {
                offsets_ = decodeOffsets(registers_[reg::kOffset124], registers_[reg::kOffset125],
                                         registers_[reg::kOffset126]);
            }
            return;
        default:
            break;
    }
    if (address >= reg::kPointerHigh) {
        writeScope(address, value);
    } else if (address >= reg::kLaStatus && address <= reg::kLaPointerLow &&
               address != reg::kUserTrigger) {
        writeAnalyser(address, value);
    } else if (address >= reg::kGenControl && address <= reg::kGenStartLow) {
        writeGenerator(address, value);
    }
}

void Board::writeScope(std::uint8_t address, std::uint8_t value) {
    switch (address) {
        case reg::kForceStrobe:
            // Only the exact value 3 on an armed board forces a capture.
            if (value == kForce && armed()) trigger(ShotKind::None, 0);
            return;
        case reg::kClockLow:
            // The low byte applies the pair with the high byte written before it; a pair
            // clockCodeFromSelect refuses keeps the previous code.
            if (const auto code = clockCodeFromSelect(registers_[reg::kClockHigh], value))
                clockCode_ = *code;
            return;
        case reg::kControl:
            // Any value is kept, but only 1 arms; read-out sets the data position to twice the
            // read start, two bytes per point.
            control_ = value;
            if (value == kRun) triggered_ = false;
            if (value == kReadOut) {
                streamByte_ =
                    2 * threeBytes(reg::kReadStartHigh, reg::kReadStartMiddle, reg::kReadStartLow);
            }
            return;
        default:
            return;
    }
}

void Board::writeAnalyser(std::uint8_t address, std::uint8_t value) {
    if (address != reg::kLaControl) return;
    if (value == kRun) {
        const std::uint32_t depth =
            kRingMask - threeBytes(reg::kLaDepthHigh, reg::kLaDepthMiddle, reg::kLaDepthLow);
        // The analyser pointer advances by its complemented depth: a written 0x3FFFF - 500 moves
        // it 500 points.
        analyserWritePointer_ = (analyserWritePointer_ + depth) & kRingMask;
        analyserCaptured_ = true;
    } else if (value == kReadOut) {
        analyserStreamByte_ = 2 * threeBytes(reg::kLaReadHigh, reg::kLaReadMiddle, reg::kLaReadLow);
    }
}

void Board::writeGenerator(std::uint8_t address, std::uint8_t value) {
    if (address == reg::kGenMode && value == kGenLoading) {
        // Start 0x0010 gives byte 48, so the start registers must be written before entering
        // loading mode.
        generatorCursor_ = 3 * static_cast<std::size_t>(registers_[reg::kGenStartHigh] << 8 |
                                                        registers_[reg::kGenStartLow]);
    } else if (address == reg::kGenData && registers_[reg::kGenMode] == kGenLoading) {
        // Data outside loading mode or past the 3072 bytes is dropped.
        if (generatorCursor_ < generator_.size()) generator_[generatorCursor_++] = value;
    }
}

}  // namespace korvansim
