/*
 * Turns the argument list into an Options value, throwing UsageError with a message meant for
 * stderr on any bad input. Each option that takes a value has a handler in a table keyed by its
 * name. The loop splits "--name=value", otherwise takes the next argument as the value, rejects
 * unknown or repeated names and runs the handler, which parses and range-checks the text. The
 * flags --usb and --usb-serial-chip and the answers --help and --version are handled before the
 * table. Checks that span several options run after the loop.
 */
#include "options.h"

#include <charconv>
#include <cmath>
#include <functional>
#include <map>

namespace korvansim {

// Printed by main after a usage error's message; it should stay in step with the handlers below
// and the synopsis in options.h.
const char* const kUsage =
    "usage: korvansim --dir DIR --scenario FILE [--trace FILE] [--shot-times FILE]\n"
    "                 [--fail-every N] [--battery LEVELS] [--battery-interval SECONDS]\n"
    "                 [--seed N] [--stall-readout N] [--panel-garbage BYTES]\n"
    "                 [--battery-jumps LEVELS] [--battery-log FILE]\n"
    "                 [--usb [--usb-fault KIND[@N]] [--usb-serial-chip]]\n"
    "       korvansim --help | --version\n";

// The exit statuses listed at the end are the ones main returns: kFailure is 1 and kBadUsage is 2.
const char* const kHelp =
    "usage: korvansim --dir DIR --scenario FILE [OPTIONS]\n"
    "Simulates the instrument's panel controller (DIR/panel, a pseudo-terminal), its\n"
    "sampling board (DIR/board.sock) and a cable under test; prints \"ready\" when both\n"
    "are up and runs until SIGINT or SIGTERM.\n"
    "\n"
    "  --dir DIR                 run folder, made owner-only when missing\n"
    "  --scenario FILE           the cable under test (an INI file)\n"
    "  --trace FILE              log every bridge request to FILE\n"
    "  --shot-times FILE         log the time each shot took to render\n"
    "  --fail-every N            fail every N-th register selection and transfer\n"
    "  --battery LEVELS          battery level byte: 78, or steps SECONDS:LEVEL,...\n"
    "  --battery-interval S      seconds between battery frames (default 3.33)\n"
    "  --seed N                  seed of the noise (default: a fresh one per run)\n"
    "  --stall-readout N         fault mode: the board falls silent in read-out N\n"
    "  --panel-garbage BYTES     fault mode: noise bursts on the panel line\n"
    "  --battery-jumps LEVELS    fault mode: jumping battery levels, or \"random\"\n"
    "  --battery-log FILE        log each battery frame as it falls due\n"
    "  --usb                     also serve the board as a CH341 on an emulated USB bus\n"
    "                            and write DIR/usb.env for its clients (build tree only)\n"
    "  --usb-fault KIND[@N]      fault mode of the USB chip: stall, short, long, unplug or\n"
    "                            hang at its N-th read request (default 1), or\n"
    "                            refuse-mode, refuse-init\n"
    "  --usb-serial-chip         put a CH341 strapped for serial mode on the bus too\n"
    "  --help                    show this text and exit\n"
    "  --version                 show the version and exit\n"
    "\n"
    "Exit status: 0 after SIGINT or SIGTERM, 1 a system failure, 2 a usage error or a\n"
    "bad scenario or run folder.\n";

namespace {

// One burst fits the serial port's input buffer (1024 characters) with room to spare.
constexpr std::size_t kMaxGarbageBurst = 512;

// The text must parse whole as Number: empty text, a value from_chars rejects or finds out of
// range for the type, and trailing characters all throw. For example, "12x" stops at 'x' and "-1"
// as unsigned fails. from_chars also skips no whitespace and takes no leading '+'.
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
    // Each handler gets the option's name, for its messages, and the value text, and writes
    // straight into options through the reference capture.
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
                 // 0 is refused because Options reads 0 as no failures; leaving the option out
                 // gives that.
                 if (options.failEvery == 0) throw UsageError(o + " expects a count of 1 or more");
             }},
            {"--battery",
             [&](const std::string& o, const std::string& v) {
                 // The parser reports bad text as std::invalid_argument; rethrowing it as
                 // UsageError makes main print the synopsis and exit with 2.
                 try {
                     options.battery = BatterySchedule::parse(v);
                 } catch (const std::invalid_argument& e) {
                     throw UsageError(o + ": " + e.what());
                 }
             }},
            {"--battery-interval",
             [&](const std::string& o, const std::string& v) {
                 options.batteryInterval = parseNumber<double>(o, v);
                 // from_chars for double accepts "inf" and "nan", so isfinite runs first; a NaN
                 // would fail neither comparison and would otherwise get through.
                 if (!std::isfinite(options.batteryInterval) || options.batteryInterval < 0.01 ||
                     options.batteryInterval > 86400) {
                     throw UsageError(o + " expects seconds between 0.01 and 86400, got '" + v +
                                      "'");
                 }
             }},
            {"--seed",
             [&](const std::string& o, const std::string& v) {
                 // Any 64-bit value, 0 included, is a seed; giving one fills the optional, so the
                 // run repeats the same noise.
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
                 // 0 would mean no noise, and kMaxGarbageBurst (512) keeps a burst inside the
                 // serial input buffer.
                 if (options.panelGarbage == 0 || options.panelGarbage > kMaxGarbageBurst) {
                     throw UsageError(o + " expects 1 to " + std::to_string(kMaxGarbageBurst) +
                                      " bytes, got '" + v + "'");
                 }
             }},
            {"--usb-fault",
             [&](const std::string& o, const std::string& v) {
                 // For "stall@3", at is 5, the kind comes from "stall" and atRead becomes 3.
                 // Without '@', substr takes the whole text and atRead keeps its default. "stall@"
                 // leaves empty text, which parseNumber rejects.
                 const auto at = v.find('@');
                 const auto kind = usbFaultKindNamed(std::string_view(v).substr(0, at));
                 if (!kind) throw UsageError(o + ": unknown fault '" + v + "'");
                 options.usbFault.kind = *kind;
                 if (at != std::string::npos) {
                     options.usbFault.atRead = parseNumber<unsigned>(o, v.substr(at + 1));
                     if (options.usbFault.atRead == 0)
                         throw UsageError(o + " counts read requests from 1");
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

    // operator[] gives false for a name not yet seen. The map serves both the repeat checks in the
    // loop and the checks that follow it.
    std::map<std::string, bool> seen;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        std::string name = arguments[i];
        std::optional<std::string> value;
        // Only arguments starting with "--" are split, at the first '='. So "--trace=a=b" names
        // "--trace" with value "a=b". An argument without "--" stays whole and fails below as
        // unknown.
        if (const auto eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = name.substr(eq + 1);
            name = name.substr(0, eq);
        }
        // These flags take no value. "--usb=1" has one, misses the table and is reported as an
        // unknown argument.
        if ((name == "--usb" || name == "--usb-serial-chip") && !value) {
            if (seen[name]) throw UsageError(name + " given twice");
            seen[name] = true;
            (name == "--usb" ? options.usb : options.usbSerialChip) = true;
            continue;
        }
        // Returns at once, so arguments after it are never checked: "--help --bogus" prints the
        // help, while "--bogus --help" throws first.
        if ((name == "--help" || name == "--version") && !value) {
            options.answer = name == "--help" ? Answer::Help : Answer::Version;
            return options;
        }
        const auto handler = handlers.find(name);
        if (handler == handlers.end()) throw UsageError("unknown argument '" + arguments[i] + "'");
        // The repeat check comes after the lookup, so an unknown name is reported as unknown, not
        // as given twice.
        if (seen[name]) throw UsageError(name + " given twice");
        seen[name] = true;
        if (!value) {
            // The next argument is taken as it stands, even if it looks like an option: "--dir
            // --scenario" sets dir to "--scenario".
            if (i + 1 >= arguments.size()) throw UsageError(name + " needs a value");
            value = arguments[++i];
        }
        handler->second(name, *value);
    }
    // These are checked after the loop, so options may come in any order.
    if (options.dir.empty()) throw UsageError("--dir DIR is required");
    if (options.scenario.empty()) throw UsageError("--scenario FILE is required");
    // seen is tested, not the values, because a given --usb-fault is otherwise hard to tell from
    // its default.
    for (const char* usbOption : {"--usb-fault", "--usb-serial-chip"})
        if (seen[usbOption] && !options.usb)
            throw UsageError(std::string(usbOption) + " needs --usb");
    if (seen["--battery"] && seen["--battery-jumps"])
        throw UsageError("--battery and --battery-jumps exclude each other");
    return options;
}

}  // namespace korvansim
