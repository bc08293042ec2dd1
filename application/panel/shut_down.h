#pragma once
// Switching the instrument off and leaving the program, on the confirm panel.
// Button 12 asks "是否关掉机器？" and, on OK, takes the instrument's one way
// down: the panel controller is told first, then the system powers off. Five
// presses of the trigger-mode indicator ask whether to end the program (a
// service function) and offer the language button beside the question. The
// main form's close request ends the program only while no question is up.

#include <functional>

#include "core/instrument.h"
#include "core/log_sink.h"
#include "core/main_screen.h"
#include "core/operation.h"
#include "panel/confirm_panel.h"
#include "panel/serial_link.h"

namespace korvan::app {

// The panel's tag while the terminate prompt waits; the receive handler
// counts it as activity.
inline constexpr const char* TerminatePromptTag = "xin";

// The instrument's one way down: command 0x07 to the panel controller, then
// the system shut-down with power-off. Neither result changes the course: a
// command that could not be written is handed to `commandFailed` and the
// shut-down still follows, so a dead serial line never keeps the machine on.
void ShutDownSequence(SerialLink& serial, const Operation& systemShutDown,
                      const Operation& commandFailed);

struct ShutDownOperations {
    // The system shut-down with power-off, forced; its result is not acted on.
    Operation SystemShutDown;
    // Ends the program at once, from inside whatever waits below the caller.
    Operation EndProgram;
};

class ShutDownPrompts {
  public:
    ShutDownPrompts(Instrument& state, MainScreen& screen, SerialLink& serial, ConfirmPanel& panel,
                    ShutDownOperations operations, LogSink log);
    ShutDownPrompts(const ShutDownPrompts&) = delete;
    ShutDownPrompts& operator=(const ShutDownPrompts&) = delete;

    // Button 12, after the menu's prologue: the question, then on OK the way
    // down. Cancel closes the panel and sends nothing.
    void ShutDown();

    // The fifth (or later) press of button 15 in a row. OK ends the program
    // unless the language button was pressed meanwhile (it restarts the
    // count): then the panel only closes.
    void TerminatePrompt();

    // After the language button: the terminate question, if it is up, is
    // asked again in the new language (the caption tables give Label1 the
    // export's text).
    void LanguageChanged();

    // The main form is to be unloaded (the terminate prompt's OK, or a close
    // request from the window manager): the program ends at once unless the
    // confirm panel is up. A question on the panel is answered by the
    // operator first; the request is then refused, and logged.
    void Form_QueryUnload();

  private:
    Instrument& state_;
    MainScreen& screen_;
    MainControls& ui_;
    SerialLink& serial_;
    ConfirmPanel& panel_;
    ShutDownOperations operations_;
    LogSink log_;
};

}  // namespace korvan::app
