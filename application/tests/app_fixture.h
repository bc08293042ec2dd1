#pragma once
// The application on the virtual event loop with fakes for the port, the
// power-off and the library, in a temporary application folder. Message boxes
// are answered as soon as they are shown and kept in the desktop's log.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "fake_tarnixio.h"
#include "form/desktop.h"
#include "form/virtual_event_loop.h"
#include "root/frm_main.h"
#include "services/fake_power_off.h"
#include "services/fake_serial_port.h"
#include "test_support/temp_folder.h"

namespace korvan::app::testing {

using test_support::TempFolder;

// The settings the instrument is normally delivered with, plus overrides.
inline std::string iniWith(const std::string& systemLines) {
    return "[系统设置]\n" + systemLines;
}

// One instrument: frmMain with its fakes and its application folder.
class AppInstance {
  public:
    AppInstance() { desktop.messageBoxes().setAutoAcknowledge(true); }

    // Creates frmMain on the fakes (the korvan.ini and calibration file must
    // be in place), without running start-up.
    FrmMain& create() {
        FrmMainConfig config;
        config.appFolder = home.path();
        config.dataFolder = dataFolder;
        config.serialDevice = "/dev/ttyFAKE";
        config.log = [this](const std::string& line) { logLines.push_back(line); };
        config.endProgram = [this] { ++programEnds; };
        app = std::make_unique<FrmMain>(desktop, api, port, powerOff, config);
        return *app;
    }
    // Creates frmMain and runs start-up.
    FrmMain& startApp() {
        create().start();
        return *app;
    }

    form::Control& control(const std::string& name, int index = -1) {
        return app->screen()(name, index);
    }
    const std::vector<form::MessageRecord>& messages() { return desktop.messageBoxes().log(); }
    bool logged(const std::string& part) const {
        for (const auto& l : logLines)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }

    TempFolder home;
    // Where wave/ lies when not in `home` (an installed copy's data folder).
    std::string dataFolder;
    // Declared before the desktop, which refers to it.
    form::VirtualEventLoop loop;
    form::Desktop desktop{loop};
    services::FakeSerialPort port;
    services::FakePowerOff powerOff;
    FakeTarnixio api;
    std::vector<std::string> logLines;
    // Times the program was ended (it runs on in the test).
    int programEnds = 0;
    std::unique_ptr<FrmMain> app;
};

class AppFixture : public ::testing::Test, public AppInstance {};

}  // namespace korvan::app::testing
