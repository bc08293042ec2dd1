#include "panel/confirm_panel.h"

#include <vector>

#include "core/activity.h"
#include "core/menu_texts.h"

namespace korvan::app {

namespace {

// The panel's own tag after either button: no prompt is waiting any more.
constexpr const char* NoPrompt = "no";

bool pressed(const form::Control& button) {
    return button.tag() == PanelButtonPressed;
}

}  // namespace

ConfirmPanel::ConfirmPanel(Instrument& state, MainScreen& screen, form::EventLoop& loop)
    : state_(state), screen_(screen), ui_(screen.ui()), loop_(loop) {}

void ConfirmPanel::connect() {
    ui_.fileoutputok.onClick = [this] { fileoutputok_Click(); };
    ui_.fileoutputcancel.onClick = [this] { fileoutputcancel_Click(); };
}

void ConfirmPanel::fileoutputok_Click() {
    StampActivity(state_, loop_);
    ui_.fileoutputok.setTag(PanelButtonPressed);
    ui_.fileoutput.setTag(NoPrompt);
}

void ConfirmPanel::fileoutputcancel_Click() {
    ui_.fileoutputcancel.setTag(PanelButtonPressed);
    ui_.fileoutput.setTag(NoPrompt);
    state_.ConfirmCancelled = true;
    // The list goes with the export's lists; a question put up over the
    // browser (the terminate prompt) leaves the browser its list.
    if (state_.ExportMode) ui_.wavefilelist.setVisible(false);
    state_.ExportMode = false;
    for (form::Control* c : std::vector<form::Control*>{
             &ui_.File1, &ui_.File2, &ui_.Label4, &ui_.Label5, &ui_.FrameCopyFileBar,
             &ui_.picCopyFileBar, &ui_.fileoutput, &ui_.cmdLangue})
        c->setVisible(false);
}

PanelAnswer ConfirmPanel::WaitForAnswer() {
    // Each question has OK and Cancel, whatever the panel showed before (the
    // finished export leaves "Back" on the cancel button).
    ui_.fileoutputok.setCaption(inLanguage(screen_, menu_text::PanelOk));
    ui_.fileoutputcancel.setCaption(inLanguage(screen_, menu_text::PanelCancel));
    ui_.fileoutputok.setTag("");
    ui_.fileoutputcancel.setTag("");
    const unsigned question = ++questionsAsked_;
    for (;;) {
        if (questionsAsked_ != question) return PanelAnswer::Cancel;
        if (pressed(ui_.fileoutputok)) return PanelAnswer::Ok;
        if (pressed(ui_.fileoutputcancel)) return PanelAnswer::Cancel;
        loop_.doEvents();
        loop_.idle();
    }
}

void ConfirmPanel::WaitForCancel() {
    ui_.fileoutputcancel.setTag("");
    while (!pressed(ui_.fileoutputcancel)) {
        loop_.doEvents();
        loop_.idle();
    }
}

}  // namespace korvan::app
