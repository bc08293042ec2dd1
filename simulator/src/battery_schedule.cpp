/*
 * Turns the battery levels text into a list of steps with rising times and looks the level up by
 * elapsed seconds. parse() throws std::invalid_argument for anything it cannot read, so every
 * schedule holds at least one step, which levelAt relies on.
 */
#include "battery_schedule.h"

#include <charconv>
#include <cmath>
#include <string>

namespace korvansim {
namespace {

double parseSeconds(std::string_view text, std::string_view levels) {
    double value = 0;
    // The whole text must parse: "1.5" gives 1.5, while "1.5s", "inf", "nan" and "-2" are refused.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() || !std::isfinite(value) ||
        value < 0) {
        throw std::invalid_argument("bad time '" + std::string(text) + "' in battery levels '" +
                                    std::string(levels) + "' (seconds, 0 or more)");
    }
    return value;
}

std::uint8_t parseLevel(std::string_view text, std::string_view levels) {
    unsigned value = 0;
    // Unsigned parsing refuses a sign, and values from 256 up throw instead of wrapping.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() || value > 255) {
        throw std::invalid_argument("bad level '" + std::string(text) + "' in battery levels '" +
                                    std::string(levels) + "' (a byte, 0..255)");
    }
    return static_cast<std::uint8_t>(value);
}

}  // namespace

BatterySchedule BatterySchedule::parse(std::string_view levels) {
    BatterySchedule schedule;
    // The default full-battery step is dropped so only parsed steps remain.
    schedule.steps_.clear();
    // Text without a colon is one level from time 0: "78" gives the single step {0, 78}; an empty
    // text fails in parseLevel.
    if (levels.find(':') == std::string_view::npos) {
        schedule.steps_.push_back({0.0, parseLevel(levels, levels)});
        return schedule;
    }
    std::string_view rest = levels;
    while (true) {
        const auto comma = rest.find(',');
        // A trailing comma leaves an empty last item, which has no colon and throws.
        const std::string_view item = rest.substr(0, comma);
        const auto colon = item.find(':');
        if (colon == std::string_view::npos) {
            throw std::invalid_argument("battery step '" + std::string(item) + "' in '" +
                                        std::string(levels) + "' is not SECONDS:LEVEL");
        }
        const double from = parseSeconds(item.substr(0, colon), levels);
        // "0:80,0:70" and "60:80,30:70" both throw here.
        if (!schedule.steps_.empty() && from <= schedule.steps_.back().from) {
            throw std::invalid_argument("battery steps in '" + std::string(levels) +
                                        "' must have rising times");
        }
        schedule.steps_.push_back({from, parseLevel(item.substr(colon + 1), levels)});
        if (comma == std::string_view::npos) break;
        rest = rest.substr(comma + 1);
    }
    return schedule;
}

std::uint8_t BatterySchedule::levelAt(double seconds) const {
    // Before the first step the first level holds.
    std::uint8_t level = steps_.front().level;
    for (const auto& step : steps_) {
        // The last step reached wins: for "0:80,60:71", 59.9 s gives 80 and 60 s gives 71.
        if (seconds >= step.from) level = step.level;
    }
    return level;
}

}  // namespace korvansim
