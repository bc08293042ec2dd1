/*
 * Runs the power prompts on the shared confirm panel. ShutDown and TerminatePrompt set up the
 * panel's labels, block in WaitForAnswer and act only when the answer is not Cancel.
 * ShutDownSequence sends the shut-down command to the panel controller and then runs the system
 * shut-down whatever the write did; a failed write only triggers the commandFailed report.
 * Form_QueryUnload ends the program only while the confirm panel is hidden.
 */
#include "panel/shut_down.h"

#include "core/menu_texts.h"
#include "panel/command_menu.h"

namespace korvan::app {

void ShutDownSequence(SerialLink& serial, const Operation& systemShutDown,
                      const Operation& commandFailed) {
    if (!serial.SendPanelCommand(panel::ShutDown)) run(commandFailed);
    run(systemShutDown);
}

ShutDownPrompts::ShutDownPrompts(Instrument& state, MainScreen& screen, SerialLink& serial,
                                 ConfirmPanel& panel, ShutDownOperations operations, LogSink log)
    : state_(state),
      screen_(screen),
      ui_(screen.ui()),
      serial_(serial),
      panel_(panel),
      operations_(std::move(operations)),
      log_(std::move(log)) {}

void ShutDownPrompts::ShutDown() {
    ui_.cmdSelect[MenuButton::Difference].setVisible(false);
    ui_.pcstatus.setVisible(true);
    state_.ConfirmCancelled = false;
    ui_.Label1.setVisible(false);
    ui_.fileoutput.setVisible(true);
    if (panel_.WaitForAnswer() == PanelAnswer::Cancel) return;

    // The operator asked for the machine to go off: a controller that cannot
    // be told does not keep it on. The panel stays up with its question, so a
    // refused power-off leaves the operator the cancel button.
    ShutDownSequence(serial_, operations_.SystemShutDown, [this] {
        if (log_) log_("shut-down: the command to the panel controller could not be written");
    });
}

void ShutDownPrompts::TerminatePrompt() {
    ui_.pcstatus.setVisible(false);
    ui_.cmdSelect[MenuButton::Difference].setVisible(false);
    ui_.Label1.setVisible(true);
    ui_.fileoutput.setVisible(true);
    ui_.fileoutput.setTag(TerminatePromptTag);
    ui_.Label1.setCaption(inLanguage(screen_, power_text::TerminateQuestion));
    ui_.cmdLangue.setVisible(true);
    ui_.cmdLangue.bringToFront();
    if (panel_.WaitForAnswer() == PanelAnswer::Cancel) return;

    // The program ends only after at least TerminatePresses presses have been counted; with fewer,
    // the answer goes to the panel's cancel handler instead.
    if (state_.TrigModePresses >= TerminatePresses) {
        ui_.cmdLangue.setVisible(false);
        state_.TrigModePresses = 0;
        // The panel is hidden first because Form_QueryUnload refuses to end the program while
        // fileoutput is visible.
        ui_.fileoutput.setVisible(false);
        Form_QueryUnload();
    } else {
        panel_.fileoutputcancel_Click();
    }
}

void ShutDownPrompts::LanguageChanged() {
    // Updates the question's language only while the terminate prompt is showing, which is
    // recognised by the tag TerminatePrompt set.
    if (ui_.fileoutput.visible() && ui_.fileoutput.tag() == TerminatePromptTag)
        ui_.Label1.setCaption(inLanguage(screen_, power_text::TerminateQuestion));
}

void ShutDownPrompts::Form_QueryUnload() {
    if (ui_.fileoutput.visible()) {
        if (log_) log_("close request refused: the confirm panel waits for an answer");
        return;
    }
    run(operations_.EndProgram);
}

}  // namespace korvan::app
