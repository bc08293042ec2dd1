#pragma once
// The command menu on the virtual event loop: the main screen in its design
// state, a fake serial port (closed until a test opens it), a settings file in
// a temporary folder, and every operation of the other subsystems recorded in
// `calls` in the order the menu starts them. Message boxes are answered at once
// and kept in the log.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/instrument.h"
#include "core/main_screen.h"
#include "files/captions.h"
#include "files/settings.h"
#include "form/message_boxes.h"
#include "form/virtual_event_loop.h"
#include "panel/command_menu.h"
#include "panel/serial_link.h"
#include "services/fake_serial_port.h"
#include "services/settings_file.h"
#include "test_support/temp_folder.h"

namespace korvan::app::testing {

class MenuFixture : public ::testing::Test {
  protected:
    MenuFixture() {
        boxes.setAutoAcknowledge(true);
        menu.connect();
    }

    void press(int index) { screen("cmdSelect", index).click(); }
    form::Control& button(int index) { return screen("cmdSelect", index); }
    void openPort() { ASSERT_TRUE(port.open("/dev/ttyFAKE", PanelPortSettings)); }
    void useEnglish() {
        screen("cmdLangue").setCaption("中文");
        applyEnglishCaptions(screen);
    }
    // Makes Method the given one by the method button itself, as an operator would.
    void selectMethod(int method) {
        // The button cycles through the three methods: a fourth press would
        // mean it never reaches this one, and the test must fail, not hang.
        for (int presses = 0; presses < 3 && state.Method != method; ++presses) press(0);
        ASSERT_EQ(state.Method, method) << "the method button never reached it";
        calls.clear();
    }
    int count(const std::string& name) const {
        int n = 0;
        for (const auto& c : calls) n += c == name;
        return n;
    }
    // An operation that records its name; `also` runs after the record.
    Operation recorder(const std::string& name, std::function<void()> also = {}) {
        return [this, name, also] {
            calls.push_back(name);
            if (also) also();
        };
    }

    AcquisitionOperations recordingAcquisition() {
        AcquisitionOperations ops;
        ops.RearmTrigger = recorder("RearmTrigger");
        ops.ApplyGain = recorder("ApplyGain", [this] { gainsApplied.push_back(state.Gain); });
        ops.ArmAcquisition = recorder("ArmAcquisition");
        ops.CapturePass = recorder("CapturePass");
        ops.MethodChanged = recorder("MethodChanged");
        ops.Drawing = recorder("Drawing");
        ops.ShowGainBar = recorder("ShowGainBar");
        return ops;
    }
    LaterActions recordingLater() {
        LaterActions later;
        later.DisplayRange = recorder("DisplayRange");
        later.DialogLength = recorder("DialogLength");
        later.frmDelay = recorder("frmDelay");
        later.ShowCursors = recorder("ShowCursors");
        later.RestoreCursors = recorder("RestoreCursors");
        later.Calculate = recorder("Calculate");
        later.SaveWave = recorder("SaveWave");
        later.StartCursor = recorder("StartCursor");
        later.EndCursor = recorder("EndCursor");
        later.ShutDown = recorder("ShutDown");
        later.OpenWaveBrowser = recorder("OpenWaveBrowser");
        later.ExportFiles = recorder("ExportFiles");
        later.TerminatePrompt = recorder("TerminatePrompt");
        later.VelocitySet = recorder("VelocitySet");
        later.BrowserBack = recorder("BrowserBack");
        later.ConfirmWaveBrowser = recorder("ConfirmWaveBrowser");
        later.DeleteFile = recorder("DeleteFile");
        return later;
    }

    test_support::TempFolder folder;
    form::VirtualEventLoop loop;
    form::MessageBoxes boxes{loop};
    Instrument state;
    MainScreen screen{loop};
    services::FakeSerialPort port;
    SerialLink serial{port, loop, state};
    services::SettingsFile ini{folder.file(SettingsFileName)};
    Settings settings{state, screen, ini, boxes, {}};
    std::vector<std::string> calls;
    std::vector<std::int16_t> gainsApplied;
    CommandMenu menu{MenuContext{state, screen, loop, boxes, serial, settings, {}},
                     recordingAcquisition(), recordingLater()};
};

}  // namespace korvan::app::testing
