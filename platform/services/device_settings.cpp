/*
 * Reads the [Devices] section of the settings file into DeviceSettings, keeping the struct's
 * defaults for keys that are empty or absent and adding one warning for each value it does not
 * recognise. Board must be "usb" or "sim:" followed by something; the switch, power-off and
 * export-disk texts are parsed, and the warning for an unknown text names the value used instead.
 */
#include "services/device_settings.h"

#include <optional>

#include "services/text_encoding.h"

namespace korvan::services {

namespace {

// On or off as an installer may write it; nothing for anything else.
std::optional<bool> switchValue(const std::string& text) {
    // Matching ignores ASCII case, so "ON" and "Yes" count; surrounding spaces are not removed.
    const std::string lower = lowerAscii(text);
    if (lower == "1" || lower == "true" || lower == "yes" || lower == "on") return true;
    if (lower == "0" || lower == "false" || lower == "no" || lower == "off") return false;
    return std::nullopt;
}

}  // namespace

bool isValidBoardSetting(const std::string& board) {
    if (board == "usb") return true;
    constexpr std::string_view sim = "sim:";
    // "sim:" alone is rejected because something must follow the prefix; "sim:x" passes.
    return board.size() > sim.size() && board.compare(0, sim.size(), sim) == 0;
}

DeviceSettings readDeviceSettings(const SettingsFile& file, std::vector<std::string>& warnings) {
    DeviceSettings s;
    auto value = [&](const char* key, const std::string& fallback) {
        // A key present but empty behaves like a missing key.
        std::string v = file.read(DevicesSection, key);
        return v.empty() ? fallback : v;
    };
    s.serialPort = value("SerialPort", s.serialPort);
    s.exportRoot = value("ExportRoot", s.exportRoot);
    const std::string board = value("Board", s.board);
    if (isValidBoardSetting(board)) {
        s.board = board;
    } else {
        // An invalid board leaves s.board at its default, which the warning calls "usb".
        warnings.push_back("korvan.ini [Devices] Board=" + board +
                           " is neither \"usb\" nor \"sim:PATH\"; using \"usb\"");
    }
    const std::string initOnReset = file.read(DevicesSection, "ParallelInitOnReset");
    if (!initOnReset.empty()) {
        const std::optional<bool> on = switchValue(initOnReset);
        // Unrecognised text turns the switch off and is reported below.
        s.parallelInitOnReset = on.value_or(false);
        if (!on)
            warnings.push_back("korvan.ini [Devices] ParallelInitOnReset=" + initOnReset +
                               " is neither on nor off; leaving it off");
    }
    const std::string powerOff = file.read(DevicesSection, "PowerOff");
    if (!powerOff.empty()) {
        // The value is parsed whatever it says; the check below only decides whether to warn,
        // ignoring ASCII case.
        s.powerOff = parsePowerOffAction(powerOff);
        const std::string lower = lowerAscii(powerOff);
        if (lower != "system" && lower != "exit" && lower != "log")
            warnings.push_back("korvan.ini [Devices] PowerOff=" + powerOff +
                               " is not system, exit or log; using \"system\"");
    }
    const std::string exportDisk = file.read(DevicesSection, "ExportDisk");
    if (!exportDisk.empty()) {
        // As with PowerOff, parsing and the warning's accepted names are separate; "Folder" is
        // accepted without warning.
        s.exportDisk = services::parseDiskKind(exportDisk);
        const std::string lower = lowerAscii(exportDisk);
        if (lower != "removable" && lower != "folder")
            warnings.push_back("korvan.ini [Devices] ExportDisk=" + exportDisk +
                               " is neither removable nor folder; using \"removable\"");
    }
    return s;
}

}  // namespace korvan::services
