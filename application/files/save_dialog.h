#pragma once
// frmSaveFile: the save dialog with an on-screen keyboard of digits and
// capital letters. The file name is built automatically from the date and
// time of each key press (and again of the OK press, so the saved file carries
// the moment of saving), followed by the operator's characters and the
// method's extension. The menu shows it without waiting; the main form keeps
// answering while it is up.

#include <string>

#include "core/instrument.h"
#include "core/log_sink.h"
#include "core/main_screen.h"
#include "files/save_wave.h"
#include "form/designed_form.h"
#include "form/desktop.h"

namespace korvan::app {

class FrmSaveFile : public form::DesignedForm {
  public:
    // Builds the dialog hidden and makes it known to the desktop, so that the
    // automation socket reaches its controls as "frmSaveFile.cmdKey(10)". The
    // desktop keeps a reference: it must not be used after the dialog is gone.
    // The save writes and flushes through `disk`.
    FrmSaveFile(form::Desktop& desktop, MainScreen& main, Instrument& state, std::string appFolder,
                LogSink log, wavefile::DiskCalls& disk = wavefile::systemDiskCalls());

    // Loads the dialog as the operator first sees it (no characters added,
    // the extension of the method, texts of the interface language, centred
    // over the main form) and shows it without waiting. Showing it while it
    // is up only brings it to the front.
    void show();
    bool shown() const { return form().shown(); }

    // The events, also raised through the controls.
    void cmdKey_Click(int index);
    void cmdCancle_Click();
    void OKButton_Click();
    void CancelButton_Click();

  private:
    void load();
    void applyLanguage();
    void showAutomaticName();
    std::string automaticName() const;
    // A save that did not happen: the reason in the log, the message in the
    // interface language; the dialog stays up so the operator can try again
    // or quit.
    void refuse(SaveProblem problem, const std::string& detail);

    form::Desktop& desktop_;
    MainScreen& main_;
    Instrument& state_;
    std::string appFolder_;
    LogSink log_;
    wavefile::DiskCalls& disk_;
};

}  // namespace korvan::app
