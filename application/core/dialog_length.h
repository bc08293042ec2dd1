#pragma once
// DialogLength: the on-screen keypad that takes the display range in metres.
// The menu shows it without waiting; the main form keeps answering while it is
// up. Each key appends its caption to the entry, Clear empties it, Cancel
// closes it and changes nothing, OK takes the entry and closes it.

#include "core/instrument.h"
#include "core/main_screen.h"
#include "form/designed_form.h"
#include "form/desktop.h"

namespace korvan::app {

class DialogLength : public form::DesignedForm {
  public:
    // Builds the dialog hidden and makes it known to the desktop, so that the
    // view gives it a window and the automation socket reaches its controls
    // as "DialogLength.cmdKey(3)". The desktop keeps a reference: it must not
    // be used after the dialog is gone.
    DialogLength(form::Desktop& desktop, MainScreen& main, Instrument& state);

    // Loads the dialog as the operator first sees it (empty entry, texts of
    // the interface language, centred over the main form) and shows it
    // without waiting. Showing it while it is up only brings it to the front.
    void show();
    bool shown() const { return form().shown(); }

  private:
    void load();
    void applyLanguage();
    void close();

    // OK: the entry becomes the display range. The range steps (clamping to
    // 100..50,000, RangeIndex, PulseCode, the pulse-width label and the
    // redraw through Timerreflesh) come with the measuring work and belong
    // here; until then OK only closes the dialog.
    void acceptRange();

    MainScreen& main_;
    Instrument& state_;
};

}  // namespace korvan::app
