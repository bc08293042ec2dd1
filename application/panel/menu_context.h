#pragma once
// What the command menu and the method and capture buttons work on: the shared
// state, the main screen, the event loop with its message boxes, the panel
// controller's serial link and the settings (the output-cable cycle).

#include "core/instrument.h"
#include "core/log_sink.h"
#include "core/main_screen.h"
#include "files/settings.h"
#include "form/event_loop.h"
#include "form/message_boxes.h"
#include "panel/serial_link.h"

namespace korvan::app {

struct MenuContext {
    Instrument& state;
    MainScreen& screen;
    form::EventLoop& loop;
    form::MessageBoxes& boxes;
    SerialLink& serial;
    Settings& settings;
    LogSink log;
};

}  // namespace korvan::app
