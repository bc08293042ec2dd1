// korvanlook: the battery and idle monitor. Holds the panel controller's
// serial line while the instrument application is not running, warns about a
// low battery and switches the machine off when the battery is exhausted or
// nobody has used it for ten minutes. One instance per user.

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "form/desktop.h"
#include "korvan_look.h"
#include "look_state.h"
#include "qt/qt_runtime.h"
#include "services/device_settings.h"
#include "services/instance_lock.h"
#include "services/power_off_actions.h"
#include "services/process_table.h"
#include "services/program_options.h"
#include "services/qt/qt_logind.h"
#include "services/qt/qt_serial_port.h"
#include "services/qt/qt_session_idle.h"
#include "services/settings_file.h"
#include "services/x11/x11_session.h"
#include "tick_option.h"

namespace {

using namespace korvan;

constexpr const char* Usage =
    "usage: korvanlook [--home DIR] [--control SOCKET]\n"
    "  --home DIR        the instrument's application folder with korvan.ini\n"
    "                    (default: the folder of this program; installed, ~/.config/korvan)\n"
    "  --control SOCKET  listen for automation requests on this Unix-domain socket\n"
    "  --help            show this text; --version: the program's version\n";

// The lock's name in the runtime folder.
constexpr const char* LockFileName = "korvanlook.lock";

void logLine(const std::string& line) {
    std::cerr << "korvanlook: " << line << std::endl;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string tickError;
    const auto tickMs = look::takeTickOption(args, tickError);
    if (!tickMs) {
        std::cerr << "korvanlook: " << tickError << "\n" << Usage;
        return 2;
    }
    const auto options = services::parseProgramOptions(args, "korvanlook", Usage, {}, std::cerr);
    if (!options) return 2;
    if (options->answer) {
        std::cout << *options->answer;
        return 0;
    }
    const std::filesystem::path& home = options->home;

    // Before anything else: a second monitor would fight the first for the port.
    std::string reason;
    const std::string runtime = services::runtimeFolder(reason);
    if (runtime.empty()) {
        logLine("no runtime folder for the instance lock: " + reason);
        return 1;
    }
    const services::InstanceLock lock(runtime + "/" + LockFileName);
    if (!lock.held()) {
        logLine(lock.heldElsewhere() ? "korvanlook is running already; this one ends"
                                     : "cannot take the instance lock: " + lock.reason());
        return 1;
    }

    std::vector<std::string> warnings;
    const services::SettingsFile ini((home / services::InstrumentSettingsFileName).string());
    const services::DeviceSettings devices = services::readDeviceSettings(ini, warnings);
    for (const auto& w : warnings) logLine(w);

    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    qt::QtRuntime qtRuntime(qtArgc, qtArgv);
    form::Desktop desktop(qtRuntime.loop());

    services::QtSerialPort port;
    services::X11Session x11;
    services::QtLogind logind;
    services::QtSessionIdle sessionIdle;
    services::ProcessTable programs;
    // In a Wayland session an X11 client sees the pointer move only over X11
    // windows; the session's own idle time tells there instead.
    services::UnknownPointer unknownPointer;
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    services::PointerPosition& pointer =
        wayland != nullptr && wayland[0] != '\0'
            ? static_cast<services::PointerPosition&>(unknownPointer)
            : x11;
    const auto powerOff = services::makePowerOff(
        devices.powerOff, [&qtRuntime] { qtRuntime.quit(0); }, std::cerr, &logind);

    look::LookConfig config;
    config.serialDevice = devices.serialPort;
    config.tickMs = *tickMs;
    config.endProgram = [&qtRuntime] { qtRuntime.quit(0); };
    config.log = logLine;
    look::KorvanLook look(desktop, {port, *powerOff, x11, pointer, sessionIdle, programs}, config);
    look.Form_Load();
    const look::LookState state(look, port);

    if (!options->control.empty() &&
        !qtRuntime.startAutomation(options->control, desktop, state, reason)) {
        logLine("cannot listen on " + options->control + ": " + reason);
        return 1;
    }

    qt::ViewOptions view;
    view.windowTitle.clear();
    view.centred = true;
    view.toolWindow = true;
    qtRuntime.show(desktop, view);
    return qtRuntime.exec();
}
