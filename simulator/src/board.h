#pragma once
// The sampling board as its registers show it: ring memory with write pointer
// and trigger status, read-out through the data port, depth and trigger
// position, front end and offsets, offset store, generator and logic analyser.
// Pure state: no I/O, no clock. What a triggered capture records comes from a
// renderer (cable physics and converter in the program, a fake in tests).
//
// Capture cycle. Writing 1 to the control register (254) arms the board and
// clears the trigger status. A pulse fired while armed (or a forced trigger,
// 238 <- 3) triggers it: the launch is recorded at ring address
// T = W + pretrigger, where W is the write pointer before and the pretrigger is
// the programmed trigger position; the board records `depth` points from the
// launch on, so afterwards W = T + depth, bit 7 of the status (239) is set and
// the control register reads 0. A read-out of n = depth points that starts
// `pre` points before W - n (as the library does) therefore has the launch at
// point index `pre` of the read-out. The whole ring is rewritten at each
// trigger, the points before the launch with the quiet baseline.

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "cable_physics.h"
#include "front_end.h"
#include "offset_store.h"

namespace korvansim {

struct ChannelSettings {
    double countsPerVolt = 4;
    double baseline = kMidScale;
    bool grounded = false;
};

struct CaptureRequest {
    ShotKind kind = ShotKind::None;
    int pulseCode = 0;  // 0..7
    double sampleIntervalNs = 12.5;
    std::int64_t firstSample = 0;  // relative to the launch sample
    std::size_t sampleCount = 0;
    ChannelSettings channel1;
    ChannelSettings channel2;
};

struct CaptureRecord {
    std::vector<std::uint8_t> channel1;  // sampleCount samples each
    std::vector<std::uint8_t> channel2;
};

using CaptureRenderer = std::function<CaptureRecord(const CaptureRequest&)>;

class Board {
  public:
    static constexpr std::uint32_t kRingPoints = 0x40000;
    static constexpr std::uint32_t kRingMask = kRingPoints - 1;
    static constexpr std::size_t kGeneratorBytes = 1024 * 3;
    static constexpr std::uint8_t kConfigStatus = 0x01;  // register 159: configuration loaded

    explicit Board(CaptureRenderer renderer);

    std::uint8_t read(std::uint8_t address);
    void write(std::uint8_t address, std::uint8_t value);

    // A pulse fired by the panel controller; records it when the board is
    // armed. Returns whether it triggered a capture.
    bool fire(ShotKind kind, int pulseCode);

    bool armed() const { return control_ == kRun && !triggered_; }
    bool triggered() const { return triggered_; }
    std::uint32_t writePointer() const { return writePointer_; }
    std::uint32_t depth() const;
    std::uint32_t pretrigger() const;
    int clockCode() const { return clockCode_; }
    ChannelFrontEnd channel1() const { return ch1_; }
    ChannelFrontEnd channel2() const { return ch2_; }
    OffsetCodes offsets() const { return offsets_; }
    ChannelSettings settingsOf(int channel) const;
    const OffsetStore& offsetStore() const { return store_; }
    const std::array<std::uint8_t, kGeneratorBytes>& generatorMemory() const { return generator_; }

  private:
    static constexpr std::uint8_t kIdle = 0, kRun = 1, kReadOut = 2;

    void trigger(ShotKind kind, int pulseCode);
    std::uint32_t threeBytes(std::uint8_t high, std::uint8_t middle, std::uint8_t low) const;
    std::uint8_t readScope(std::uint8_t address);
    std::uint8_t readAnalyser(std::uint8_t address);
    void writeScope(std::uint8_t address, std::uint8_t value);
    void writeAnalyser(std::uint8_t address, std::uint8_t value);
    void writeGenerator(std::uint8_t address, std::uint8_t value);

    CaptureRenderer renderer_;
    std::array<std::uint8_t, 256> registers_{};  // last value written to each address
    std::vector<std::uint8_t> ring_;             // 2 bytes per point: channel 1, channel 2

    std::uint8_t control_ = kIdle;
    bool triggered_ = false;
    std::uint32_t writePointer_ = 0;
    std::uint32_t streamByte_ = 0;  // data port position, in bytes

    int clockCode_ = 8000;
    ChannelFrontEnd ch1_{};
    ChannelFrontEnd ch2_{};
    OffsetCodes offsets_;
    OffsetStore store_;

    std::array<std::uint8_t, kGeneratorBytes> generator_{};
    std::size_t generatorCursor_ = 0;

    bool analyserCaptured_ = false;
    std::uint32_t analyserWritePointer_ = 0;
    std::uint32_t analyserStreamByte_ = 0;
};

}  // namespace korvansim
