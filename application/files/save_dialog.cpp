/*
 * Runs the save dialog. The constructor wires each key and button to its handler and registers the
 * form; show loads the dialog on its first appearance. Every key press or clear rebuilds the
 * automatic name from the time, TxtInput and txtBack. OK refuses a method without an extension,
 * then saves under a name built at that moment. Success narrows the main browser to the method's
 * files and hides the dialog; failure goes through refuse and leaves it up.
 */
#include "files/save_dialog.h"

#include "core/menu_texts.h"
#include "files/save_dialog_layout.h"
#include "files/settings.h"
#include "files/wave_browser.h"

namespace korvan::app {

namespace {

// The dialogs read the language once, when they load, from the main form's
// language button, which names the other language: "English" there means the
// Chinese display.
constexpr const char* kChineseDisplayMark = "English";

// The extension box keeps its design text when the method has no file type.
constexpr const char* kNoExtension = "Text1";

// Any problem not listed, None and Other included, gets the general failure text.
Bilingual messageFor(SaveProblem problem) {
    switch (problem) {
        case SaveProblem::NameLeavesFolder:
            return save_text::NameLeavesFolder;
        case SaveProblem::UnknownMethod:
            return save_text::UnknownMethod;
        case SaveProblem::MissingFolder:
            return save_text::MissingFolder;
        case SaveProblem::DiskFull:
            return save_text::DiskFull;
        case SaveProblem::ReadOnly:
            return save_text::ReadOnly;
        case SaveProblem::BadName:
            return save_text::BadName;
        case SaveProblem::None:
        case SaveProblem::Other:
            break;
    }
    return save_text::Failed;
}

}  // namespace

FrmSaveFile::FrmSaveFile(form::Desktop& desktop, MainScreen& main, Instrument& state,
                         std::string appFolder, LogSink log, wavefile::DiskCalls& disk)
    : DesignedForm(saveDialogForm(), saveDialogLayout(), desktop.loop()),
      desktop_(desktop),
      main_(main),
      state_(state),
      appFolder_(std::move(appFolder)),
      log_(std::move(log)),
      disk_(disk) {
    // Each lambda captures its own index, so key i appends the caption of cmdKey(i). The handlers
    // capture this, so they must not be raised once the dialog is gone.
    for (int i = 0; i < kSaveDialogKeys; ++i)
        (*this)("cmdKey", i).onClick = [this, i] { cmdKey_Click(i); };
    (*this)("cmdCancle").onClick = [this] { cmdCancle_Click(); };
    (*this)("OKButton").onClick = [this] { OKButton_Click(); };
    (*this)("CancelButton").onClick = [this] { CancelButton_Click(); };
    // Registered last, once every handler is in place.
    desktop.registerForm(form());
}

void FrmSaveFile::show() {
    // load runs only while the dialog is hidden, so showing it again keeps the typed characters
    // and the name.
    if (!form().shown()) load();
    form().show();
    form().bringToFront();
}

void FrmSaveFile::load() {
    const auto extension = waveExtension(state_.Method);
    (*this)("txtBack").setText(extension ? *extension : kNoExtension);
    (*this)("TxtInput").setText("");
    applyLanguage();
    (*this)("filename").setCaption(automaticWaveName(desktop_.loop(), "", ""));
    centreOver(main_.form());
}

void FrmSaveFile::applyLanguage() {
    // The language is read on each load, not on each click. A switch made while the dialog is up
    // shows only after the dialog is hidden and shown again.
    const bool chinese = main_.ui().cmdLangue.caption() == kChineseDisplayMark;
    const auto text = [chinese](const Bilingual& t) { return chinese ? t.chinese : t.english; };
    form().setCaption(text(save_text::Title));
    (*this)("Label1").setCaption(text(save_text::FileName));
    (*this)("cmdCancle").setCaption(text(save_text::Clear));
    (*this)("OKButton").setCaption(text(save_text::Save));
    (*this)("CancelButton").setCaption(text(save_text::Quit));
}

std::string FrmSaveFile::automaticName() const {
    return automaticWaveName(desktop_.loop(), (*this)("TxtInput").text(),
                             (*this)("txtBack").text());
}

void FrmSaveFile::showAutomaticName() {
    (*this)("filename").setCaption(automaticName());
}

void FrmSaveFile::cmdKey_Click(int index) {
    form::Control& entry = (*this)("TxtInput");
    // Worked case: "A1" followed by key 11 gives "A1B". The name is rebuilt, so its time moves
    // with each press.
    entry.setText(entry.text() + (*this)("cmdKey", index).caption());
    showAutomaticName();
}

void FrmSaveFile::cmdCancle_Click() {
    (*this)("TxtInput").setText("");
    showAutomaticName();
}

void FrmSaveFile::OKButton_Click() {
    // Without a file type of its own the file would end in the box's design
    // text and no browser pattern would ever list it: refused.
    if (!waveExtension(state_.Method)) {
        refuse(SaveProblem::UnknownMethod, "method " + std::to_string(state_.Method));
        return;
    }
    const SaveOutcome outcome =
        SaveNewFiles(state_, automaticName(), main_.ui().lbltestdate.caption(), appFolder_, disk_);
    if (!outcome.ok()) {
        refuse(outcome.problem, outcome.detail);
        return;
    }
    // A successful save that reports a detail is logged as a partial result; without a log sink
    // the detail is dropped.
    if (!outcome.detail.empty() && log_) log_("wave saved, but " + outcome.detail);
    main_.ui().wavefilelist.setPattern(waveFilePattern(state_.Method));
    form().hide();
}

void FrmSaveFile::CancelButton_Click() {
    form().hide();
}

void FrmSaveFile::refuse(SaveProblem problem, const std::string& detail) {
    if (log_) log_("wave not saved: " + detail);
    desktop_.messageBoxes().show(inLanguage(main_, messageFor(problem)), ApplicationTitle);
}

}  // namespace korvan::app
