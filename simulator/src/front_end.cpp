/*
 * Turns the register images written to the board into front-end settings and converts analog
 * samples to 8-bit codes. Both channel decoders mask their decade bits of register 122 and step
 * bits of 123, then match them against one shared attenuation table. decodeOffsets reassembles two
 * 10-bit offset codes from bits spread over registers 124 to 126, and clockCodeFromSelect maps the
 * selects in 250 and 251 to a clock code. digitize applies baseline, gain and noise per sample.
 */
#include "front_end.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace korvansim {
namespace {

// One row per attenuation code, giving the bits that select it. Both channels share the codes but
// place their bits differently.
struct AttenuationBits {
    int code;
    std::uint8_t ch1Decade;  // register 122
    std::uint8_t ch1Step;    // register 123
    std::uint8_t ch2Decade;  // register 122
    std::uint8_t ch2Step;    // register 123
};

constexpr std::array<AttenuationBits, 11> kAttenuationBits{{
    {20000, 32, 0, 4, 0},
    {10000, 32, 8, 4, 16},
    {5000, 32, 4, 4, 64},
    {2500, 32, 12, 4, 80},
    {2000, 64, 0, 2, 0},
    {1000, 64, 8, 2, 16},
    {500, 64, 4, 2, 64},
    {250, 64, 12, 2, 80},
    {200, 64, 2, 2, 32},
    {100, 64, 10, 2, 48},
    {80, 64, 14, 2, 112},
}};

// Used when the masked bits match no row: an all-zero image gives 20000 on either channel.
constexpr int kFallbackCode = 20000;

int bit(std::uint8_t value, int n) {
    return (value >> n) & 1;
}

}  // namespace

ChannelFrontEnd decodeChannel1(std::uint8_t image122, std::uint8_t image123) {
    // Channel 1 uses bits 5 and 6 of register 122 and bits 1 to 3 of register 123: 0x40 with 0x08
    // matches the 1000 row.
    const std::uint8_t decade = image122 & 0x60;
    const std::uint8_t step = image123 & 0x0E;
    ChannelFrontEnd ch;
    const auto found =
        std::find_if(kAttenuationBits.begin(), kAttenuationBits.end(),
                     [&](const auto& b) { return b.ch1Decade == decade && b.ch1Step == step; });
    ch.attenuationCode = found != kAttenuationBits.end() ? found->code : kFallbackCode;
    ch.grounded = bit(image122, 4) != 0;
    // Coupling is AC while bit 7 is clear; channel 2 takes this bit from register 123 instead.
    ch.acCoupled = bit(image122, 7) == 0;
    return ch;
}

ChannelFrontEnd decodeChannel2(std::uint8_t image122, std::uint8_t image123) {
    // Channel 2 uses bits 1 and 2 of register 122 and bits 4 to 6 of register 123: 0x02 with 0x10
    // gives 1000.
    const std::uint8_t decade = image122 & 0x06;
    const std::uint8_t step = image123 & 0x70;
    ChannelFrontEnd ch;
    const auto found =
        std::find_if(kAttenuationBits.begin(), kAttenuationBits.end(),
                     [&](const auto& b) { return b.ch2Decade == decade && b.ch2Step == step; });
    ch.attenuationCode = found != kAttenuationBits.end() ? found->code : kFallbackCode;
    ch.grounded = bit(image122, 3) != 0;
    ch.acCoupled = bit(image123, 7) == 0;
    return ch;
}

OffsetCodes decodeOffsets(std::uint8_t r124, std::uint8_t r125, std::uint8_t r126) {
    // The packing scatters the bits: see the register layout in docs/simulator.md.
    OffsetCodes codes;
    // Bit 0 of register 124 becomes bit 9 of the code; the two lowest bits come from bits 2 and 3
    // of register 125 in swapped order.
    codes.channel1 = bit(r124, 0) << 9 | bit(r124, 1) << 8 | bit(r124, 2) << 7 | bit(r124, 3) << 6 |
                     bit(r125, 7) << 5 | bit(r125, 6) << 4 | bit(r125, 5) << 3 | bit(r125, 4) << 2 |
                     bit(r125, 2) << 1 | bit(r125, 3);
    codes.channel2 = bit(r125, 1) << 9 | bit(r125, 0) << 8 | bit(r126, 7) << 7 | bit(r126, 6) << 6 |
                     bit(r126, 5) << 5 | bit(r126, 4) << 4 | bit(r126, 0) << 3 | bit(r126, 1) << 2 |
                     bit(r126, 2) << 1 | bit(r126, 3);
    return codes;
}

// Codes a decade apart share a row: 20000 and 2000 both give 0. Codes below 100 give 6, and any
// other unlisted code gives 0.
int offsetTableIndex(int code) {
    switch (code) {
        case 20000:
        case 2000:
            return 0;
        case 10000:
        case 1000:
            return 1;
        case 5000:
        case 500:
            return 2;
        case 2500:
        case 250:
            return 3;
        case 200:
            return 4;
        case 100:
            return 5;
        default:
            return code < 100 ? 6 : 0;
    }
}

// 4 counts per volt at 20000, rising inversely with the code: 80 gives 1000. Codes below 1 are
// treated as 1.
double countsPerVolt(int attenuationCode) {
    return 4.0 * 20000.0 / std::max(attenuationCode, 1);
}

// Only one register may be non-zero: with 251 zero, 250 picks from the high table (32 gives 2000);
// with 250 zero, 251 picks from the low one (16 gives 10). Both zero, both set, or an unlisted
// value gives nullopt.
std::optional<int> clockCodeFromSelect(std::uint8_t r250, std::uint8_t r251) {
    static constexpr std::array<std::pair<int, int>, 8> kHigh{
        {{1, 100}, {2, 200}, {4, 400}, {8, 800}, {16, 1000}, {32, 2000}, {64, 4000}, {128, 8000}}};
    static constexpr std::array<std::pair<int, int>, 6> kLow{
        {{4, 4}, {8, 8}, {16, 10}, {32, 20}, {64, 40}, {128, 80}}};
    const auto lookUp = [](const auto& table, int value) -> std::optional<int> {
        for (const auto& [select, code] : table) {
            if (select == value) return code;
        }
        return std::nullopt;
    };
    if (r251 == 0) return lookUp(kHigh, r250);
    if (r250 == 0) return lookUp(kLow, r251);
    return std::nullopt;
}

// Code 8000 gives 12.5 ns and code 4 gives 25000 ns; codes below 1 count as 1.
double sampleIntervalNs(int clockCode) {
    return 12.5 * 8000.0 / std::max(clockCode, 1);
}

std::vector<std::uint8_t> digitize(std::span<const double> volts,
                                   const ChannelConversion& conversion, NormalNoise& noise) {
    std::vector<std::uint8_t> out(volts.size());
    const bool noisy = conversion.noiseCounts > 0;
    for (std::size_t i = 0; i < volts.size(); ++i) {
        double counts =
            conversion.baseline + (conversion.grounded ? 0.0 : volts[i] * conversion.countsPerVolt);
        if (noisy) counts += conversion.noiseCounts * noise.next();
        // Rounded to the nearest count and clamped, so voltages out of range saturate at 0 or 255.
        out[i] = static_cast<std::uint8_t>(std::clamp(std::nearbyint(counts), 0.0, 255.0));
    }
    return out;
}

}  // namespace korvansim
