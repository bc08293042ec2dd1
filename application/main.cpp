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
#include "files/settings.h"
#include "form/desktop.h"
#include "qt/qt_runtime.h"
#include "root/frm_main.h"
#include "services/device_settings.h"
#include "services/power_off_actions.h"
#include "services/program_options.h"
#include "services/qt/qt_logind.h"
#include "services/qt/qt_serial_port.h"
#include "services/settings_file.h"

namespace {

using namespace korvan;

constexpr const char* Usage =
    "usage: korvanscan [--home DIR] [--control SOCKET] [--fullscreen]\n"
    "  --home DIR        application folder with korvan.ini, the calibration file and wave/\n"
    "                    (default: the folder of this program; installed, ~/.config/korvan\n"
    "                    and ~/.local/share/korvan)\n"
    "  --control SOCKET  listen for automation requests on this Unix-domain socket\n"
    "  --fullscreen      fill the screen, as on the instrument\n"
    "  --help            show this text; --version: the program's version\n";

void logLine(const std::string& line) {
    std::cerr << "korvanscan: " << line << std::endl;
}

}  // namespace

int main(int argc, char** argv) {
    const auto options = services::parseProgramOptions({argv + 1, argv + argc}, "korvanscan", Usage,
                                                       {"--fullscreen"}, std::cerr);
    if (!options) return 2;
    if (options->answer) {
        std::cout << *options->answer;
        return 0;
    }
    const std::filesystem::path& home = options->home;

    std::vector<std::string> warnings;
    const services::SettingsFile ini((home / app::SettingsFileName).string());
    const services::DeviceSettings devices = services::readDeviceSettings(ini, warnings);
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
    services::QtLogind logind;
    // "exit" ends the program at once, like the terminate prompt: a shut-down
    // question or a trigger wait below must not hold it up.
    const auto powerOff = services::makePowerOff(
        devices.powerOff, [&runtime] { runtime.endProcess(0); }, std::cerr, &logind);
    tarnixio::DynamicApi api;

    app::FrmMainConfig config;
    config.appFolder = home.string();
    config.dataFolder = options->data.string();
    config.serialDevice = devices.serialPort;
    config.exportRoot = devices.exportRoot;
    config.exportDisk = devices.exportDisk;
    config.log = logLine;
    // The main form unloaded (the terminate prompt, the window closed): the
    // program ends at once, whatever waits below are still running.
    config.endProgram = [&runtime] {
        logLine("ending the program");
        runtime.endProcess(0);
    };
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
    view.fullScreen = options->flags.count("--fullscreen") != 0;
    view.windowTitle = app::ApplicationTitle;
    runtime.show(desktop, view);

    frmMain.start();
    return runtime.exec();
}
