#pragma once
// Frames of the panel controller's serial line: 0x0F 0x0E code argument 0x0D.
// The parser finds frames in any byte stream: bytes that do not form a frame
// are dropped and it falls back in step on the next 0x0F 0x0E, with bounded
// work per byte, so noise on the line can neither hang nor confuse it for long.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace korvansim {

inline constexpr std::uint8_t kFrameStart1 = 0x0F;
inline constexpr std::uint8_t kFrameStart2 = 0x0E;
inline constexpr std::uint8_t kFrameEnd = 0x0D;
inline constexpr std::size_t kFrameSize = 5;

// Command codes from the application, and the battery report's code.
inline constexpr std::uint8_t kCommandShutdown = 0x07;
inline constexpr std::uint8_t kCommandArcShot = 0x0A;
inline constexpr std::uint8_t kCommandImpulseShot = 0x0B;
inline constexpr std::uint8_t kCommandPulse = 0x0C;
inline constexpr std::uint8_t kBatteryReport = 0x0C;

struct PanelFrame {
    std::uint8_t code = 0;
    std::uint8_t argument = 0;
    bool operator==(const PanelFrame&) const = default;
};

class PanelFrameParser {
  public:
    // Appends every frame completed by these bytes to frames.
    void feed(std::span<const std::uint8_t> bytes, std::vector<PanelFrame>& frames);

  private:
    std::array<std::uint8_t, kFrameSize> pending_{};
    std::size_t size_ = 0;
};

std::array<std::uint8_t, kFrameSize> batteryFrame(std::uint8_t level);

}  // namespace korvansim
