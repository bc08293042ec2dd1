#pragma once
// The instrument's settings in korvan.ini (section "系统设置"): read once at
// start-up into the state and the screen, and the two operator actions that
// write back: the language button and the output-cable label.

#include "core/instrument.h"
#include "core/log_sink.h"
#include "core/main_screen.h"
#include "form/message_boxes.h"
#include "services/device_settings.h"
#include "services/settings_file.h"

namespace korvan::app {

inline constexpr const char* SettingsFileName = services::InstrumentSettingsFileName;
// A failed write; shown under the application's title.
inline constexpr const char* SettingsWriteFailed = "写设置出错！";
inline constexpr const char* ApplicationTitle = "KORVAN200";

class Settings {
  public:
    Settings(Instrument& state, MainScreen& screen, services::SettingsFile& file,
             form::MessageBoxes& boxes, LogSink log);

    // The start-up reading, in its order: the display language (captions and
    // cmdLangue), "自动关机" (battery display), "鼠标移动光标线", the three
    // output-cable coefficients and the output-cable length with its label.
    void readLanguage();
    void readAutoPowerOff();
    void readMouseCursorMode();
    void readOutputCable();

    // cmdLangue's click: switch to the other language, write "显示界面",
    // rebuild the output-cable label with the new prefix.
    void cmdLangue_Click();
    // lblCableOutLength's click: 5 -> 30 -> 50 -> 5, the matching correction,
    // the label, and "输出电缆长度" written back.
    void lblCableOutLength_Click();

    // lblCableOutLength := its tag (the language's prefix), OutCableLen, " m".
    void showCableOutLength();

  private:
    std::string read(const char* key) const;
    void write(const char* key, const std::string& value);

    Instrument& state_;
    MainScreen& screen_;
    MainControls& ui_;
    services::SettingsFile& file_;
    form::MessageBoxes& boxes_;
    LogSink log_;
};

}  // namespace korvan::app
