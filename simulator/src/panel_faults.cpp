/*
 * Produces the two line faults from seeded 64-bit Mersenne Twisters. GarbageBytes draws noise
 * bytes one at a time and redraws any byte that would complete 0x0F 0x0E with the one before it.
 * BatteryJumps is built by parse() from a level list or "random"; next() then cycles the list or
 * draws a random byte, and seed() only affects the random case.
 */
#include "panel_faults.h"

#include <charconv>
#include <stdexcept>
#include <string>

#include "panel_frames.h"

namespace korvansim {

std::vector<std::uint8_t> GarbageBytes::burst(std::size_t count) {
    std::uniform_int_distribution<unsigned> byte(0, 255);
    std::vector<std::uint8_t> bytes;
    bytes.reserve(count);
    while (bytes.size() < count) {
        const auto b = static_cast<std::uint8_t>(byte(random_));
        // The burst may follow anything, so it also never starts with 0x0E.
        const std::uint8_t before = bytes.empty() ? kFrameStart1 : bytes.back();
        // A rejected byte is redrawn rather than skipped, so the burst always holds exactly count
        // bytes; count 0 returns an empty vector.
        if (before == kFrameStart1 && b == kFrameStart2) continue;
        bytes.push_back(b);
    }
    return bytes;
}

BatteryJumps BatteryJumps::parse(std::string_view text) {
    BatteryJumps jumps;
    // Leaving levels_ empty is what puts next() into random mode.
    if (text == "random") return jumps;
    std::string_view rest = text;
    while (true) {
        const auto comma = rest.find(',');
        const std::string_view item = rest.substr(0, comma);
        unsigned value = 0;
        const auto [end, error] = std::from_chars(item.data(), item.data() + item.size(), value);
        // Rejects an empty item ("78,,0" or a trailing comma), a sign or leading space ("78, 0"),
        // trailing characters ("7x") and anything over 255.
        if (item.empty() || error != std::errc{} || end != item.data() + item.size() ||
            value > 255) {
            throw std::invalid_argument("bad level '" + std::string(item) + "' in '" +
                                        std::string(text) +
                                        "' (\"random\" or bytes 0..255 separated by commas)");
        }
        jumps.levels_.push_back(static_cast<std::uint8_t>(value));
        if (comma == std::string_view::npos) break;
        rest = rest.substr(comma + 1);
    }
    return jumps;
}

std::uint8_t BatteryJumps::next() {
    // Random mode keeps only the low byte of each 64-bit draw.
    if (levels_.empty()) return static_cast<std::uint8_t>(random_() & 0xFF);
    const std::uint8_t level = levels_[position_];
    // Wraps around, so "78,0,255" yields 78, 0, 255, 78, 0, ...
    position_ = (position_ + 1) % levels_.size();
    return level;
}

}  // namespace korvansim
