#include "options.h"

#include <charconv>
#include <cmath>
#include <functional>
#include <map>

namespace korvansim {

const char* const kUsage =
    "usage: korvansim --dir DIR --scenario FILE [--trace FILE] [--shot-times FILE]\n"
    "                 [--fail-every N] [--battery LEVELS] [--battery-interval SECONDS]\n"
    "                 [--seed N] [--stall-readout N] [--panel-garbage BYTES]\n"
    "                 [--battery-jumps LEVELS] [--battery-log FILE]\n";

namespace {

// One burst fits the serial port's input buffer (1024 characters) with room to spare.
constexpr std::size_t kMaxGarbageBurst = 512;

template <typename Number>
Number parseNumber(const std::string& option, const std::string& text) {
    Number value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size()) {
        throw UsageError(option + " expects a number, got '" + text + "'");
    }
    return value;
}

}  // namespace

Options parseOptions(const std::vector<std::string>& arguments) {
    Options options;
    const std::map<std::string, std::function<void(const std::string&, const std::string&)>>
        handlers{
            {"--dir", [&](const std::string&, const std::string& v) { options.dir = v; }},
            {"--scenario", [&](const std::string&, const std::string& v) { options.scenario = v; }},
            {"--trace", [&](const std::string&, const std::string& v) { options.trace = v; }},
            {"--shot-times",
             [&](const std::string&, const std::string& v) { options.shotTimes = v; }},
            {"--battery-log",
             [&](const std::string&, const std::string& v) { options.batteryLog = v; }},
            {"--fail-every",
             [&](const std::string& o, const std::string& v) {
                 options.failEvery = parseNumber<unsigned>(o, v);
                 if (options.failEvery == 0) throw UsageError(o + " expects a count of 1 or more");
             }},
            {"--battery",
             [&](const std::string& o, const std::string& v) {
                 try {
                     options.battery = BatterySchedule::parse(v);
                 } catch (const std::invalid_argument& e) {
                     throw UsageError(o + ": " + e.what());
                 }
             }},
            {"--battery-interval",
             [&](const std::string& o, const std::string& v) {
                 options.batteryInterval = parseNumber<double>(o, v);
                 if (!std::isfinite(options.batteryInterval) || options.batteryInterval < 0.01 ||
                     options.batteryInterval > 86400) {
                     throw UsageError(o + " expects seconds between 0.01 and 86400, got '" + v +
                                      "'");
                 }
             }},
            {"--seed",
             [&](const std::string& o, const std::string& v) {
                 options.seed = parseNumber<std::uint64_t>(o, v);
             }},
            {"--stall-readout",
             [&](const std::string& o, const std::string& v) {
                 options.stallReadout = parseNumber<unsigned>(o, v);
                 if (options.stallReadout == 0)
                     throw UsageError(o + " expects a read-out of 1 or more");
             }},
            {"--panel-garbage",
             [&](const std::string& o, const std::string& v) {
                 options.panelGarbage = parseNumber<std::size_t>(o, v);
                 if (options.panelGarbage == 0 || options.panelGarbage > kMaxGarbageBurst) {
                     throw UsageError(o + " expects 1 to " + std::to_string(kMaxGarbageBurst) +
                                      " bytes, got '" + v + "'");
                 }
             }},
            {"--battery-jumps",
             [&](const std::string& o, const std::string& v) {
                 try {
                     options.batteryJumps = BatteryJumps::parse(v);
                 } catch (const std::invalid_argument& e) {
                     throw UsageError(o + ": " + e.what());
                 }
             }},
        };

    std::map<std::string, bool> seen;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        std::string name = arguments[i];
        std::optional<std::string> value;
        if (const auto eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = name.substr(eq + 1);
            name = name.substr(0, eq);
        }
        const auto handler = handlers.find(name);
        if (handler == handlers.end()) throw UsageError("unknown argument '" + arguments[i] + "'");
        if (seen[name]) throw UsageError(name + " given twice");
        seen[name] = true;
        if (!value) {
            if (i + 1 >= arguments.size()) throw UsageError(name + " needs a value");
            value = arguments[++i];
        }
        handler->second(name, *value);
    }
    if (options.dir.empty()) throw UsageError("--dir DIR is required");
    if (options.scenario.empty()) throw UsageError("--scenario FILE is required");
    if (seen["--battery"] && seen["--battery-jumps"])
        throw UsageError("--battery and --battery-jumps exclude each other");
    return options;
}

}  // namespace korvansim
