#pragma once
// The command line:
//   korvansim --dir DIR --scenario FILE [--trace FILE] [--shot-times FILE]
//             [--fail-every N] [--battery LEVELS] [--battery-interval SECONDS]
//             [--seed N] [--stall-readout N] [--panel-garbage BYTES]
//             [--battery-jumps LEVELS] [--battery-log FILE]
//             [--usb [--usb-fault KIND[@N]] [--usb-serial-chip]]
//   korvansim --help | --version
// Options take their value as the next argument or after '='.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "battery_schedule.h"
#include "panel_faults.h"
#include "usb_fault.h"

namespace korvansim {

class UsageError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// --help and --version answer instead of a run.
enum class Answer { Run, Help, Version };

struct Options {
    Answer answer = Answer::Run;  // not Run: nothing else is read
    std::string dir;
    std::string scenario;
    std::optional<std::string> trace;
    std::optional<std::string> shotTimes;
    std::optional<std::string> batteryLog;
    unsigned failEvery = 0;  // 0: no failures
    BatterySchedule battery;
    double batteryInterval = 3.33;      // seconds
    std::optional<std::uint64_t> seed;  // none: a fresh seed per run

    // Fault modes, for trying the application against bad input.
    unsigned stallReadout = 0;                 // the read-out the board falls silent in; 0 none
    std::size_t panelGarbage = 0;              // bytes of noise between battery frames; 0 none
    std::optional<BatteryJumps> batteryJumps;  // replaces the battery schedule

    // The board also as a CH341 on an emulated USB bus (korvansim-usb).
    bool usb = false;
    UsbFault usbFault;
    bool usbSerialChip = false;  // a chip strapped for serial mode beside it
};

// Throws UsageError with a message fit for stderr.
Options parseOptions(const std::vector<std::string>& arguments);

// The synopsis, for a usage error.
extern const char* const kUsage;
// The synopsis and what each option does, for --help.
extern const char* const kHelp;

}  // namespace korvansim
