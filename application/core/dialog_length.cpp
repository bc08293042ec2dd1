/*
 * Runs the on-screen keypad for the display range, built from the designed form and layout. The
 * constructor wires every digit key, Clear, Cancel and OK, then registers the form with the
 * desktop. show() loads the dialog only when it is hidden, and load() clears the entry, sets the
 * texts in the main form's current language and centres the dialog over the main form. Cancel and
 * OK both end by hiding the form.
 */
#include "core/dialog_length.h"

#include <string>

#include "core/dialog_length_layout.h"

namespace korvan::app {

namespace {

// One text of the dialog, in both interface languages; the pick lambda in applyLanguage chooses
// which one to use.
struct DialogText {
    const char* chinese;
    const char* english;
};

// Methods other than pulse current ask for 1.2 cable lengths, pulse current for
// three; the English title names three for every method.
constexpr DialogText kTitle = {"请输入大于1.2倍以上电缆长度的显示范围值",
                               "Please input display range of three cable length"};
constexpr DialogText kTitlePulseCurrent = {"请输入大于三倍以上电缆长度的显示范围值",
                                           "Please input display range of three cable length"};
constexpr DialogText kPrompt = {"请输入显示范围值：", "Display Range："};
constexpr DialogText kValidRange = {"输入范围值应在100～50,000(m)", "Valid range：100～50,000(m)"};
constexpr DialogText kOk = {"确定", "OK"};
constexpr DialogText kCancel = {"取消", "Cancel"};
constexpr DialogText kClear = {"清零", "CLR"};

// The dialogs read the language once, when they load, from the main form's
// language button, which names the other language: "English" there means the
// Chinese display.
constexpr const char* kChineseDisplayMark = "English";

// This Method value selects the three-cable-length title.
constexpr std::int16_t kPulseCurrentMethod = 3;

}  // namespace

DialogLength::DialogLength(form::Desktop& desktop, MainScreen& main, Instrument& state)
    : DesignedForm(dialogLengthForm(), dialogLengthLayout(), desktop.loop()),
      main_(main),
      state_(state) {
    for (int i = 0; i < kDialogLengthKeys; ++i) {
        form::Control& key = (*this)("cmdKey", i);
        // Each key is captured by reference and appends its own caption, so pressing 1, 0, 0
        // leaves "100" in TxtInput.
        key.onClick = [this, &key] {
            form::Control& entry = (*this)("TxtInput");
            entry.setText(entry.text() + key.caption());
        };
    }
    (*this)("Command1").onClick = [this] { (*this)("TxtInput").setText(""); };
    (*this)("CancelButton").onClick = [this] { close(); };
    (*this)("OKButton").onClick = [this] { acceptRange(); };
    desktop.registerForm(form());
}

void DialogLength::show() {
    // Showing the dialog while it is up skips load, so the typed entry, the language and the
    // position all stay.
    if (!form().shown()) load();
    form().show();
    form().bringToFront();
}

void DialogLength::load() {
    (*this)("TxtInput").setText("");
    applyLanguage();
    centreOver(main_.form());
}

void DialogLength::applyLanguage() {
    // The language is read only here, at load. A language switch while the dialog is up does not
    // change its texts.
    const bool chinese = main_("cmdLangue").caption() == kChineseDisplayMark;
    const auto pick = [chinese](const DialogText& text) {
        return chinese ? text.chinese : text.english;
    };
    form().setCaption(pick(state_.Method == kPulseCurrentMethod ? kTitlePulseCurrent : kTitle));
    (*this)("Label2").setCaption(pick(kPrompt));
    (*this)("Label1").setCaption(pick(kValidRange));
    (*this)("OKButton").setCaption(pick(kOk));
    (*this)("CancelButton").setCaption(pick(kCancel));
    (*this)("Command1").setCaption(pick(kClear));
}

void DialogLength::close() {
    form().hide();
}

void DialogLength::acceptRange() {
    close();
}

}  // namespace korvan::app
