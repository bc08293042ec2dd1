#pragma once
// Start-up of the main form: the time stamp, the load phase L1..L14 (screen
// state, range and velocity, calibration, serial port) and the rest of the
// initialisation I1..I9 (language and settings, acquisition defaults, board
// set-up), in the order the instrument has always run them.

#include <string>

#include "binding/tarnixio_api.h"
#include "core/instrument.h"
#include "core/log_sink.h"
#include "core/main_screen.h"
#include "files/settings.h"
#include "form/event_loop.h"
#include "form/message_boxes.h"
#include "panel/serial_link.h"

namespace korvan::app {

inline constexpr const char* HelpFileName = "JS.chm";
inline constexpr const char* SerialFailedText =
    "通讯端口打开失败,请检查通讯端口!!\r\nOpenning the serial port is Failuer, Please check it !";
inline constexpr const char* SerialFailedTitle = "KORVAN出错提示";
inline constexpr const char* NoBoardChinese = "没有发现采样设备，请检查！现在进入软件演示模式！";
inline constexpr const char* NoBoardEnglish = "No checkup sampling device！";

struct StartupContext {
    Instrument& state;
    MainScreen& screen;
    form::EventLoop& loop;
    form::MessageBoxes& boxes;
    tarnixio::Api& api;
    SerialLink& serial;
    Settings& settings;
    // The application folder: korvan.ini, the calibration file, wave/.
    std::string appFolder;
    LogSink log;
};

// Stamps MenuTime, then runs the load phase and the rest of initialisation.
void RunStartup(StartupContext& ctx);
void LoadPhase(StartupContext& ctx);
void InitialiseRest(StartupContext& ctx);

// Shows the grid lines Line3 and Line4 when they are hidden, hides them when shown.
void ToggleGrid(Instrument& state, MainScreen& screen);

// A date as the test-date label shows it and wave files store it: mm-dd-yyyy.
std::string dateText(const form::Date& date);

}  // namespace korvan::app
