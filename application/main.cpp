// korvanscan: the instrument application. Reads the machine's own settings,
// chooses the board backend for the library, builds the main form on the Qt
// event loop, runs start-up and hands over to the operator.

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "binding/dynamic_api.h"
#include "files/device_settings.h"
#include "files/settings.h"
#include "form/desktop.h"
#include "qt/qt_runtime.h"
#include "root/frm_main.h"
#include "services/power_off_actions.h"
#include "services/qt/qt_serial_port.h"
#include "services/settings_file.h"

namespace {

using namespace korvan;

constexpr const char* Usage =
    "usage: korvanscan [--home DIR] [--control SOCKET] [--fullscreen]\n"
    "  --home DIR        application folder with korvan.ini, the calibration file and wave/\n"
    "                    (default: the folder of this program)\n"
    "  --control SOCKET  listen for automation requests on this Unix-domain socket\n"
    "  --fullscreen      fill the screen, as on the instrument\n";

struct Options {
    std::string home;
    std::string control;
    bool fullScreen = false;
};

// Accepts "--name VALUE" and "--name=VALUE"; nullopt after a message on error.
std::optional<Options> parseOptions(int argc, char** argv) {
    Options options;
    const std::vector<std::string> args(argv + 1, argv + argc);
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        std::optional<std::string> value;
        if (const auto eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = name.substr(eq + 1);
            name = name.substr(0, eq);
        }
        if (name == "--fullscreen" && !value) {
            options.fullScreen = true;
            continue;
        }
        if (name != "--home" && name != "--control") {
            std::cerr << "korvanscan: unknown option " << args[i] << "\n" << Usage;
            return std::nullopt;
        }
        if (!value) {
            if (i + 1 >= args.size()) {
                std::cerr << "korvanscan: " << name << " needs a value\n" << Usage;
                return std::nullopt;
            }
            value = args[++i];
        }
        if (value->empty()) {
            std::cerr << "korvanscan: " << name << " needs a non-empty value\n" << Usage;
            return std::nullopt;
        }
        (name == "--home" ? options.home : options.control) = *value;
    }
    return options;
}

std::string programFolder() {
    std::error_code error;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::current_path().string() : exe.parent_path().string();
}

void logLine(const std::string& line) {
    std::cerr << "korvanscan: " << line << std::endl;
}

}  // namespace

int main(int argc, char** argv) {
    const std::optional<Options> options = parseOptions(argc, argv);
    if (!options) return 2;

    std::error_code error;
    const std::filesystem::path home =
        std::filesystem::absolute(options->home.empty() ? programFolder() : options->home, error);
    if (error || !std::filesystem::is_directory(home)) {
        std::cerr << "korvanscan: the application folder " << options->home << " does not exist\n"
                  << Usage;
        return 2;
    }

    std::vector<std::string> warnings;
    const services::SettingsFile ini((home / app::SettingsFileName).string());
    const app::DeviceSettings devices = app::readDeviceSettings(ini, warnings);
    for (const auto& w : warnings) logLine(w);
    // The library reads its backend and its options when it opens the board,
    // so these must be in place before the first library call of start-up.
    setenv("TARNIXIO_BRIDGE", devices.board.c_str(), 1);
    setenv("TARNIXIO_PARALLEL_INIT_ON_RESET", devices.parallelInitOnReset ? "1" : "0", 1);

    // Qt sees only the program name: the options above are ours, and the
    // platform is chosen through Qt's environment variables.
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    qt::QtRuntime runtime(qtArgc, qtArgv);
    form::Desktop desktop(runtime.loop());

    services::QtSerialPort port;
    const auto powerOff = services::makePowerOff(
        devices.powerOff, [&runtime] { runtime.quit(0); }, std::cerr);
    tarnixio::DynamicApi api;

    app::FrmMainConfig config;
    config.appFolder = home.string();
    config.serialDevice = devices.serialPort;
    config.exportRoot = devices.exportRoot;
    config.exportDisk = devices.exportDisk;
    config.log = logLine;
    app::FrmMain frmMain(desktop, api, port, *powerOff, config);

    // Before start-up, so that a client can answer start-up's message boxes.
    if (!options->control.empty()) {
        std::string reason;
        if (!runtime.startAutomation(options->control, desktop, frmMain, reason)) {
            logLine("cannot listen on " + options->control + ": " + reason);
            return 1;
        }
    }
    if (!api.available()) logLine("acquisition library not loaded: " + api.loadError());

    qt::ViewOptions view;
    view.fullScreen = options->fullScreen;
    view.windowTitle = app::ApplicationTitle;
    runtime.show(desktop, view);

    frmMain.start();
    return runtime.exec();
}
