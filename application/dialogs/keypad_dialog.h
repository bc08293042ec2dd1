#pragma once
// What the two keypad dialogs (the display range and the trigger delay) have
// in common: an entry TxtInput, the keys cmdKey(0..11) that append their
// captions, Clear (Command1), Cancel and OK; typed keys other than digits are
// refused with a message; each loads with an empty entry in the interface
// language, centred over the main form, and is shown without waiting.

#include <span>
#include <string>
#include <string_view>

#include "core/main_screen.h"
#include "dialogs/dialog_text.h"
#include "form/designed_form.h"
#include "form/desktop.h"

namespace korvan::app {

inline constexpr int kKeypadKeys = 12;

// What a keypad asks for: the prompt Label2 and the valid range Label1.
struct KeypadTexts {
    Bilingual prompt;
    Bilingual validRange;
};

// The message for a typed key that is not a digit.
inline constexpr Bilingual kNotANumber = {"对不起，请输入数值",
                                          "Sorry，please input numeric value."};

class KeypadDialog : public form::DesignedForm {
  public:
    // Loads the dialog as the operator first sees it and shows it without
    // waiting; showing it while it is up only brings it to the front.
    void show();
    bool shown() const { return form().shown(); }

  protected:
    // Builds the dialog hidden and makes it known to the desktop, so that the
    // view gives it a window and the automation socket reaches its controls
    // under "NAME.cmdKey(3)". The desktop keeps a reference: the dialog lives
    // as long as the desktop is used.
    KeypadDialog(form::Desktop& desktop, MainScreen& main, const form::FormSpec& design,
                 std::span<const form::ControlSpec> rows, const KeypadTexts& texts);

    // The dialog's title as it loads.
    virtual Bilingual title() const = 0;
    // OK: checks the entry and writes it into the instrument, or keeps the
    // dialog open.
    virtual void accept() = 0;

    form::Control& entry() { return (*this)("TxtInput"); }
    MainScreen& main() { return main_; }
    const char* inLanguage(const Bilingual& text) const { return inDialogLanguage(main_, text); }
    // A message box with OK only and the application's title; returns once
    // the operator has pressed OK.
    void tell(const Bilingual& message);
    void close() { form().hide(); }

  private:
    void load();
    void applyLanguage();
    void filterTypedKey(int& keyAscii);

    form::MessageBoxes& boxes_;
    MainScreen& main_;
    KeypadTexts texts_;
};

// The entry as both OK handlers take it: its leading zeros dropped, looking at
// no more than its first 20 characters, and "0" when nothing is left.
std::string withoutLeadingZeros(std::string_view text);

// Only the digits 0..9: what the keys and the typed-key filter let in.
bool onlyDigits(std::string_view text);

}  // namespace korvan::app
