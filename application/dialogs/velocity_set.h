#pragma once
// VelocitySet: the list of common cables from which the operator picks the
// propagation velocity instead of typing it. A click marks a line red and
// chooses its velocity; OK makes the choice the instrument's Velocity and
// hands over to the end-cursor button; Cancel changes nothing. The choice is
// kept while the list is closed, until an OK takes it.

#include <cstdint>

#include "core/instrument.h"
#include "core/main_screen.h"
#include "dialogs/dialog_text.h"
#include "form/designed_form.h"
#include "form/desktop.h"

namespace korvan::app {

class VelocitySet : public form::DesignedForm {
  public:
    // Builds the list hidden and makes it known to the desktop, so that the
    // view gives it a window and the automation socket reaches its lines as
    // "VelocitySet.Velocity(2)". The desktop keeps a reference: the list lives
    // as long as the desktop is used.
    VelocitySet(form::Desktop& desktop, MainScreen& main, Instrument& state);

    // Loads the texts of the interface language and shows the list at its
    // place without waiting; showing it while it is up only brings it to the
    // front.
    void show();
    bool shown() const { return form().shown(); }

    // The velocity OK will take, in m/us (0 until the first click).
    std::int32_t chosenVelocity() const { return chosen_; }

  private:
    void applyLanguage();
    void lineClicked(int index);
    void accept();
    void markDesignLine();

    MainScreen& main_;
    Instrument& state_;
    std::int32_t chosen_ = 0;
};

}  // namespace korvan::app
