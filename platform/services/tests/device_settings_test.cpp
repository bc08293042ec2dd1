// The [Devices] section: defaults, accepted values and fallbacks.

#include "services/device_settings.h"

#include <gtest/gtest.h>

#include "test_support/temp_folder.h"

namespace korvan::services::testing {
namespace {

using test_support::TempFolder;

// Reads [Devices] from a korvan.ini with the given content (none for nullopt).
DeviceSettings readFrom(const std::optional<std::string>& content,
                        std::vector<std::string>& warnings) {
    // Each call gets a fresh temporary folder, so no file carries over between cases; with nullopt
    // no korvan.ini is written at all.
    TempFolder home;
    if (content) home.write("korvan.ini", *content);
    return readDeviceSettings(SettingsFile(home.file("korvan.ini")), warnings);
}

TEST(DeviceSettingsTest, MissingFileGivesTheDefaults) {
    std::vector<std::string> warnings;
    const DeviceSettings s = readFrom(std::nullopt, warnings);
    EXPECT_EQ(s.serialPort, "/dev/ttyS1");
    EXPECT_EQ(s.board, "usb");
    EXPECT_EQ(s.powerOff, PowerOffAction::System);
    EXPECT_EQ(s.exportRoot, "/media/usb");
    EXPECT_FALSE(s.parallelInitOnReset);
    EXPECT_TRUE(warnings.empty());
}

TEST(DeviceSettingsTest, ReadsEveryKeyAndLeavesTheInstrumentSectionAlone) {
    std::vector<std::string> warnings;
    // Section and key names match in any case ([devices], serialport), and the SerialPort key
    // under another section is ignored, so only [Devices] is read.
    const DeviceSettings s = readFrom(
        "[系统设置]\nSerialPort=/dev/wrong\n[devices]\nserialport=/run/sim/panel\n"
        "Board=sim:/run/sim/board.sock\nPowerOff=EXIT\nExportRoot=/tmp/export\n",
        warnings);
    // The sim: board keeps its whole socket path, and PowerOff=EXIT matches Exit in upper case.
    EXPECT_EQ(s.serialPort, "/run/sim/panel");
    EXPECT_EQ(s.board, "sim:/run/sim/board.sock");
    EXPECT_EQ(s.powerOff, PowerOffAction::Exit);
    EXPECT_EQ(s.exportRoot, "/tmp/export");
    EXPECT_TRUE(warnings.empty());
}

TEST(DeviceSettingsTest, RejectedValuesFallBackWithAWarning) {
    // Accepted Board forms are "usb" and "sim:" followed by a path. "sim:" with nothing after it,
    // "USB" in upper case and unknown schemes each give one warning and fall back to usb. An empty
    // value counts as unset and warns nothing.
    const struct {
        const char* lines;
        const char* board;
        PowerOffAction powerOff;
        std::size_t warnings;
    } cases[] = {
        {"Board=usb\nPowerOff=log\n", "usb", PowerOffAction::Log, 0},
        {"Board=sim:\n", "usb", PowerOffAction::System, 1},
        {"Board=USB\n", "usb", PowerOffAction::System, 1},
        {"Board=tcp:host\n", "usb", PowerOffAction::System, 1},
        {"Board=\nPowerOff=\n", "usb", PowerOffAction::System, 0},
        {"PowerOff=halt\n", "usb", PowerOffAction::System, 1},
        {"Board=x\nPowerOff=y\n", "usb", PowerOffAction::System, 2},
    };
    for (const auto& c : cases) {
        // Tags any failure with the lines of the case that produced it.
        SCOPED_TRACE(c.lines);
        std::vector<std::string> warnings;
        const DeviceSettings s = readFrom(std::string("[Devices]\n") + c.lines, warnings);
        EXPECT_EQ(s.board, c.board);
        EXPECT_EQ(s.powerOff, c.powerOff);
        // The last case has two bad keys and expects two warnings, so each rejected key is
        // reported on its own.
        EXPECT_EQ(warnings.size(), c.warnings);
    }
}

TEST(DeviceSettingsTest, ParallelInitOnResetIsOffUnlessSwitchedOn) {
    // Accepted spellings match in any case (TRUE, On). Only unrecognised values such as 2 or
    // sometimes warn, and an empty value means off without a warning.
    const struct {
        const char* value;
        bool on;
        std::size_t warnings;
    } cases[] = {
        {"", false, 0},  {"1", true, 0},          {"TRUE", true, 0},   {"yes", true, 0},
        {"On", true, 0}, {"0", false, 0},         {"false", false, 0}, {"off", false, 0},
        {"2", false, 1}, {"sometimes", false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        std::vector<std::string> warnings;
        const DeviceSettings s =
            readFrom(std::string("[Devices]\nParallelInitOnReset=") + c.value + "\n", warnings);
        EXPECT_EQ(s.parallelInitOnReset, c.on);
        EXPECT_EQ(warnings.size(), c.warnings);
    }
}

TEST(DeviceSettingsTest, ExportDiskIsARemovableMountUnlessAFolderIsAsked) {
    // Folder is recognised in any case. An unknown word such as stick falls back to Removable with
    // one warning, and a missing key is Removable with none.
    const struct {
        const char* lines;
        services::DiskKind kind;
        std::size_t warnings;
    } cases[] = {
        {"", services::DiskKind::Removable, 0},
        {"ExportDisk=removable\n", services::DiskKind::Removable, 0},
        {"ExportDisk=Folder\n", services::DiskKind::Folder, 0},
        {"ExportDisk=stick\n", services::DiskKind::Removable, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines);
        std::vector<std::string> warnings;
        const DeviceSettings s = readFrom(std::string("[Devices]\n") + c.lines, warnings);
        EXPECT_EQ(s.exportDisk, c.kind);
        EXPECT_EQ(warnings.size(), c.warnings);
    }
}

}  // namespace
}  // namespace korvan::services::testing
