/*
 * Reads and writes the system section of the settings file for the main screen. Every read goes
 * through ReadIniValue, and every write goes through one helper that logs and shows a message box
 * when the file refuses. The start-up readers put the language, battery display, cursor mode and
 * output-cable values into the instrument state and controls. The two click handlers change the
 * language or the cable length and store the new value. Settings keeps references to the state,
 * screen, file and boxes, so those must outlive it.
 */
#include "files/settings.h"

#include "core/calibration.h"
#include "core/ini_values.h"
#include "files/captions.h"
#include "services/text_encoding.h"

namespace korvan::app {

namespace {

// Whole numbers as the design writes them: a blank where a plus sign would be.
std::string withSignBlank(int value) {
    // For example, 30 becomes " 30" and -5 stays "-5".
    return (value < 0 ? "" : " ") + std::to_string(value);
}

}  // namespace

Settings::Settings(Instrument& state, MainScreen& screen, services::SettingsFile& file,
                   form::MessageBoxes& boxes, LogSink log)
    : state_(state),
      screen_(screen),
      ui_(screen.ui()),
      file_(file),
      boxes_(boxes),
      log_(std::move(log)) {}

std::string Settings::read(const char* key) const {
    return ReadIniValue(file_, SystemSection, key);
}

void Settings::write(const char* key, const std::string& value) {
    // A failed write is not retried: the log gets the key and file path if a sink is set, then the
    // operator sees the message box.
    if (file_.write(SystemSection, key, value)) return;
    if (log_) log_("cannot write " + std::string(key) + " to " + file_.path());
    boxes_.show(SettingsWriteFailed, ApplicationTitle);
}

void Settings::readLanguage() {
    form::Control& button = ui_.cmdLangue;
    // The stored value names the other language, as the button caption does: "中文" (blanks trimmed)
    // means English captions with "中文" on the button; any other value, empty included, gives
    // Chinese.
    if (services::trimBlanks(read(KeyLanguage)) == "中文") {
        button.setCaption("中文");
        applyEnglishCaptions(screen_);
    } else {
        button.setCaption("English");
        applyChineseCaptions(screen_);
    }
}

void Settings::readAutoPowerOff() {
    // Any "NO" in the upper-cased value, such as "no" or "None", hides the battery display;
    // otherwise its visibility is left as it was.
    if (services::upperAscii(read(KeyAutoPowerOff)).find("NO") != std::string::npos) {
        ui_.BatShowl6.setVisible(false);
        for (int i = 0; i <= 4; ++i) ui_.BatValue[i].setVisible(false);
    }
    // The status text follows BatShowl6 in either case, so it also hides when the battery display
    // was already hidden.
    ui_.BatStatusText.setVisible(ui_.BatShowl6.visible());
}

void Settings::readMouseCursorMode() {
    state_.MouseCursorMode = services::upperAscii(services::trimBlanks(read(KeyMouseCursor)));
}

void Settings::readOutputCable() {
    state_.OutCable5Coef = static_cast<float>(leadingNumber(read(KeyCable5Coef)));
    state_.OutCable30Coef = static_cast<float>(leadingNumber(read(KeyCable30Coef)));
    state_.OutCable50Coef = static_cast<float>(leadingNumber(read(KeyCable50Coef)));
    const std::string length = read(KeyCableLength);
    // roundToInt16 gives nothing for a value beyond 16 bits, which takes the fallback branch
    // below.
    if (const auto metres = roundToInt16(leadingNumber(length))) {
        state_.OutCableLen = *metres;
    } else {
        // Beyond a 16-bit number: read as if the key were missing.
        state_.OutCableLen = 0;
        if (log_)
            log_(std::string(KeyCableLength) + "=" + length + " in " + file_.path() +
                 " is out of range; using 0");
    }
    showCableOutLength();
}

void Settings::showCableOutLength() {
    form::Control& label = ui_.lblCableOutLength;
    label.setCaption(label.tag() + std::to_string(state_.OutCableLen) + " m");
}

void Settings::cmdLangue_Click() {
    state_.TrigModePresses = 0;
    form::Control& button = ui_.cmdLangue;
    // The caption before the press decides: "English" switches to English and leaves "中文" on the
    // button, and that caption is written, which readLanguage reads back as English.
    if (button.caption() == "English") {
        button.setCaption("中文");
        applyEnglishCaptions(screen_);
    } else {
        button.setCaption("English");
        applyChineseCaptions(screen_);
    }
    write(KeyLanguage, button.caption());
    showCableOutLength();
}

void Settings::lblCableOutLength_Click() {
    // The 5 m coefficient is the default: any length other than 5 or 30, including the 0 from a
    // missing or out-of-range key, moves to 5.
    float coefficient = state_.OutCable5Coef;
    switch (state_.OutCableLen) {
        case 5:
            state_.OutCableLen = 30;
            coefficient = state_.OutCable30Coef;
            break;
        case 30:
            state_.OutCableLen = 50;
            coefficient = state_.OutCable50Coef;
            break;
        default:
            state_.OutCableLen = 5;
            break;
    }
    // Only this click sets OutCableCoef; readOutputCable loads the coefficients and the length but
    // does not compute it.
    state_.OutCableCoef = cableCorrectionNs(coefficient, log_);
    showCableOutLength();
    ui_.lblCableOutLength.setVisible(true);
    // The length is stored with a leading blank, for example " 50".
    write(KeyCableLength, withSignBlank(state_.OutCableLen));
}

}  // namespace korvan::app
