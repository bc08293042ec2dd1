/*
 * Gives both keypad dialogs their shared behaviour. The constructor wires every key, the typed-key
 * filter, Clear, Cancel and OK to this form, then registers it with the desktop. OK hands over to
 * the derived accept. The two string helpers at the end prepare the entry for those accept
 * handlers.
 */
#include "dialogs/keypad_dialog.h"

#include <algorithm>

namespace korvan::app {

namespace {

constexpr Bilingual kClear = {"清零", "CLR"};

}  // namespace

KeypadDialog::KeypadDialog(form::Desktop& desktop, MainScreen& main, const form::FormSpec& design,
                           std::span<const form::ControlSpec> rows, const KeypadTexts& texts)
    : DesignedForm(design, rows, desktop.loop()),
      boxes_(desktop.messageBoxes()),
      main_(main),
      texts_(texts) {
    for (int i = 0; i < kKeypadKeys; ++i) {
        form::Control& key = (*this)("cmdKey", i);
        // The key is captured by reference to the form's own control, and its whole caption is
        // appended, so "000" adds three zeros at once.
        key.onClick = [this, &key] { entry().setText(entry().text() + key.caption()); };
    }
    entry().onKeyPress = [this](int& keyAscii) { filterTypedKey(keyAscii); };
    (*this)("Command1").onClick = [this] { entry().setText(""); };
    (*this)("CancelButton").onClick = [this] { close(); };
    (*this)("OKButton").onClick = [this] { accept(); };
    desktop.registerForm(form());
}

void KeypadDialog::show() {
    // Loading happens only when the dialog is hidden, so the entry is cleared and the language
    // reapplied on each fresh opening, while a show over an open dialog keeps what was typed.
    if (!form().shown()) load();
    form().show();
    form().bringToFront();
}

void KeypadDialog::load() {
    entry().setText("");
    applyLanguage();
    centreOver(main_.form());
}

void KeypadDialog::applyLanguage() {
    form().setCaption(inLanguage(title()));
    (*this)("Label2").setCaption(inLanguage(texts_.prompt));
    (*this)("Label1").setCaption(inLanguage(texts_.validRange));
    (*this)("OKButton").setCaption(inLanguage(kDialogOk));
    (*this)("CancelButton").setCaption(inLanguage(kDialogCancel));
    (*this)("Command1").setCaption(inLanguage(kClear));
}

void KeypadDialog::filterTypedKey(int& keyAscii) {
    if (keyAscii >= '0' && keyAscii <= '9') return;
    // The refused key itself does not land in the emptied entry: what the
    // entry holds is always digits only.
    keyAscii = 0;
    tell(kNotANumber);
    entry().setText("");
}

void KeypadDialog::tell(const Bilingual& message) {
    boxes_.show(inLanguage(message), main_.form().title());
}

std::string withoutLeadingZeros(std::string_view text) {
    constexpr std::size_t kLooked = 20;
    // find_first_not_of gives npos when every character is '0', and the min then takes the size.
    // So "0000" loses all four and becomes "0", and "007" loses two and becomes "7". At most 20
    // zeros are dropped.
    const std::size_t zeros = std::min(text.find_first_not_of('0'), std::min(text.size(), kLooked));
    text.remove_prefix(zeros);
    return text.empty() ? std::string("0") : std::string(text);
}

bool onlyDigits(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace korvan::app
