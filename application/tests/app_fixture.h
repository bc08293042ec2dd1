#pragma once
// The application on the virtual event loop with fakes for the port, the
// power-off and the library, in a temporary application folder. Message boxes
// are answered as soon as they are shown and kept in the desktop's log.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/frm_main.h"
#include "fake_tarnixio.h"
#include "form/desktop.h"
#include "form/virtual_event_loop.h"
#include "services/fake_power_off.h"
#include "services/fake_serial_port.h"

namespace korvan::app::testing {

// A fresh folder under the system's temporary folder, removed with its content.
class TempFolder {
  public:
    TempFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "korvan-app-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    void write(const std::string& name, const std::string& bytes) const {
        std::ofstream(file(name), std::ios::binary) << bytes;
    }
    std::string read(const std::string& name) const {
        std::ifstream in(file(name), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

  private:
    std::string path_;
};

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
        config.serialDevice = "/dev/ttyFAKE";
        config.log = [this](const std::string& line) { logLines.push_back(line); };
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
    // Declared before the desktop, which refers to it.
    form::VirtualEventLoop loop;
    form::Desktop desktop{loop};
    services::FakeSerialPort port;
    services::FakePowerOff powerOff;
    FakeTarnixio api;
    std::vector<std::string> logLines;
    std::unique_ptr<FrmMain> app;
};

class AppFixture : public ::testing::Test, public AppInstance {};

}  // namespace korvan::app::testing
