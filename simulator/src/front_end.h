#pragma once
// The board's analogue front end and converter: how the register images of the
// attenuators, the offset codes and the sample-clock select turn into the scale,
// baseline and timing of the 8-bit samples, and the conversion itself.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "normal_noise.h"

namespace korvansim {

inline constexpr int kMidScale = 128;

struct ChannelFrontEnd {
    int attenuationCode = 20000;  // 20000 .. 80; a larger code is a smaller gain
    bool grounded = false;
    bool acCoupled = false;
};

// Decoding of the attenuation/coupling images written to registers 122 and 123.
// A bit pattern that no attenuation code produces reads as code 20000, the
// least sensitive setting, as the board's decoder falls back to it.
ChannelFrontEnd decodeChannel1(std::uint8_t image122, std::uint8_t image123);
ChannelFrontEnd decodeChannel2(std::uint8_t image122, std::uint8_t image123);

struct OffsetCodes {
    int channel1 = 0;  // 10-bit offset codes
    int channel2 = 0;
};
// Unpacks the offset codes from registers 124, 125 and 126.
OffsetCodes decodeOffsets(std::uint8_t reg124, std::uint8_t reg125, std::uint8_t reg126);

// Index of an attenuation code in the offset calibration tables (0..6).
int offsetTableIndex(int attenuationCode);

// Converter counts per volt at the input: 4 at code 20000, proportional to
// 1 / code, so the application's gain steps 1..9 span a factor of 100.
double countsPerVolt(int attenuationCode);

// Baseline counts move this much per offset code away from the calibrated code.
inline constexpr double kCountsPerOffsetCode = 0.5;

// The clock code selected by registers 250 and 251, nullopt for a pattern the
// clock table does not contain.
std::optional<int> clockCodeFromSelect(std::uint8_t reg250, std::uint8_t reg251);

// Code 8000 samples every 12.5 ns; the others scale in proportion.
double sampleIntervalNs(int clockCode);

struct ChannelConversion {
    double countsPerVolt = 4;
    double baseline = kMidScale;  // counts for 0 V
    bool grounded = false;
    double noiseCounts = 0;  // rms
};

// Converts volts to 8-bit samples: scale, baseline, gaussian noise, rounding,
// clipping at 0 and 255.
std::vector<std::uint8_t> digitize(std::span<const double> volts,
                                   const ChannelConversion& conversion, NormalNoise& noise);

}  // namespace korvansim
