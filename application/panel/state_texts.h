#pragma once
// The texts on frmMain that show a state rather than name a control: the
// method, the roles buttons 2, 6 and 7 have in it, the cursor buttons' cycle,
// the trigger indicator, the browser's back button, the fault search's word
// and the confirm panel's cancel button. The caption tables of a language
// switch give every control its resting text; these are then put back, each
// as the same state in the new language. The menu recognises some roles by
// their captions (button 7 and the output cable), so the roles stay too.

#include <cstddef>
#include <utility>
#include <vector>

#include "core/main_screen.h"

namespace korvan::app {

class StateTexts {
  public:
    // The state texts the screen shows now, in whichever language.
    static StateTexts of(MainScreen& screen);
    // Each control that showed a state text shows it again, in the display
    // language the screen has now; the others keep the caption tables' text.
    void showIn(MainScreen& screen) const;

  private:
    // A control of the state texts' table and which of its texts it showed.
    std::vector<std::pair<std::size_t, std::size_t>> shown_;
};

}  // namespace korvan::app
