#pragma once
// DialogLength: the on-screen keypad that takes the display range in metres.
// The menu shows it without waiting; the main form keeps answering while it is
// up. OK clamps the entry to 100..50,000 m, chooses the range step and its
// pulse, and has Timerreflesh redraw the trace for the new range; Cancel
// changes nothing.

#include "core/instrument.h"
#include "dialogs/keypad_dialog.h"

namespace korvan::app {

class DialogLength : public KeypadDialog {
  public:
    DialogLength(form::Desktop& desktop, MainScreen& main, Instrument& state);

  private:
    Bilingual title() const override;
    void accept() override;
    // lblwavespeedname(2) titles the pulse width, not the pulse-current
    // method's trigger delay.
    bool pulseWidthShown();

    Instrument& state_;
};

}  // namespace korvan::app
