#pragma once
// frmDelay: the on-screen keypad that takes the trigger delay of the
// pulse-current method in nanoseconds (0..50,000). The menu shows it without
// waiting. OK refuses an entry of six digits or more, or above 50,000, and
// keeps the dialog open; a good entry becomes TrigDelay in samples and is
// shown on the main form under the delay's own title. Cancel changes nothing.

#include "core/instrument.h"
#include "dialogs/keypad_dialog.h"

namespace korvan::app {

class FrmDelay : public KeypadDialog {
  public:
    FrmDelay(form::Desktop& desktop, MainScreen& main, Instrument& state);

  private:
    Bilingual title() const override;
    void accept() override;

    Instrument& state_;
};

// The delay in samples: nanoseconds over the sample interval, rounded to the
// nearest whole sample with halves to the even one.
std::int32_t delayInSamples(std::int32_t nanoseconds, double sampleInterval);

}  // namespace korvan::app
