#pragma once
// The Linux machine's own section of korvan.ini, [Devices]: where the panel
// controller's serial line is, which board backend the library uses, what
// switching off does, and where removable disks appear. The instrument's own
// section is untouched by these keys.

#include <string>
#include <vector>

#include "services/power_off.h"
#include "services/removable_disk.h"
#include "services/settings_file.h"

namespace korvan::services {

// The instrument's settings file in its application folder; korvanscan and
// korvanlook both read [Devices] from it.
inline constexpr const char* InstrumentSettingsFileName = "korvan.ini";
inline constexpr const char* DevicesSection = "Devices";

struct DeviceSettings {
    // Serial device of the panel controller (the second serial port).
    std::string serialPort = "/dev/ttyS1";
    // Board backend as the library reads it from TARNIXIO_BRIDGE: "usb" or
    // "sim:" followed by the simulator's socket path.
    std::string board = "usb";
    PowerOffAction powerOff = PowerOffAction::System;
    // Mount point (or folder) of the removable disk the export copies to.
    std::string exportRoot = "/media/usb";
    // Repeat the USB bridge's parallel init (a pulse on the board's RST#) after
    // every bridge reset, not only when the chip has lost its mode; passed to
    // the library as TARNIXIO_PARALLEL_INIT_ON_RESET.
    bool parallelInitOnReset = false;
    // How the export tells that a disk is there (ExportDisk): "removable", a
    // removable disk mounted at or below exportRoot; "folder", exportRoot
    // itself stands in for the disk whenever it exists.
    services::DiskKind exportDisk = services::DiskKind::Removable;
};

// Reads [Devices]; every missing or empty key gives its default. A Board value
// that is neither "usb" nor "sim:PATH" falls back to "usb", and a PowerOff
// value other than system, exit or log to the instrument's "system"; each such
// fallback adds a line to `warnings`. ParallelInitOnReset takes 1, true, yes
// or on, and 0, false, no or off (any case); anything else keeps it off with
// a warning.
DeviceSettings readDeviceSettings(const SettingsFile& file, std::vector<std::string>& warnings);

// True for "usb" and for "sim:" followed by a non-empty path.
bool isValidBoardSetting(const std::string& board);

}  // namespace korvan::services
