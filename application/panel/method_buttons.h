#pragma once
// The four buttons that decide what the instrument measures and which traces
// it shows: the method cycle (button 0), the single capture of wave A (5), the
// reference wave B or the X-axis overlay (6) and the near-end difference L1-L2
// (16). Each runs after the menu's common prologue.

#include <cstdint>

#include "core/menu_texts.h"
#include "panel/menu_context.h"
#include "panel/menu_operations.h"

namespace korvan::app {

// The longest the wave-A button waits for the previous shot's fault search.
inline constexpr std::uint32_t PreviousShotWaitMs = 5000;
// The pause of L1-L2 before it touches the wave, without events.
inline constexpr std::uint32_t DifferencePauseMs = 50;
// Samples of wave A that L1-L2 corrects: the near end, where the output
// cable's own reflection hides a close fault.
inline constexpr int DifferenceFirst = 6;
inline constexpr int DifferenceLast = 100;

// "50ns" .. "10us" for RangeIndex 1..8; nullptr for any other index.
const char* pulseWidthLabel(std::int16_t rangeIndex);

// The capture command of a method and the indicator caption shown with it;
// code 0 for a method that has none.
struct CaptureCommand {
    std::uint8_t code = 0;
    Bilingual indicator{"", ""};
};
CaptureCommand captureCommandOf(std::int16_t method);

class MethodButtons {
  public:
    MethodButtons(MenuContext& ctx, const AcquisitionOperations& ops);

    // Button 0: the next method of the cycle 1 -> 2 -> 3 -> 1 and its set-up.
    void SwitchMethod();
    // Button 5: arm, send the capture command, run a capture pass.
    void CaptureWaveA();
    // Button 6: hold or release wave B; in method 3 the X-axis overlay.
    void HoldWaveB();
    // Button 16: subtract the reference from the near end, once per capture.
    void SubtractWaveB();

  private:
    void setUpLowVoltagePulse();
    void setUpStableArc();
    void setUpPulseCurrent();
    void showPulseWidthLine();
    void showPulseWidthTexts();
    void waitForPreviousShot();
    bool sendCaptureCommand();
    void copyWaveAToB();
    void caption(form::Control& control, Bilingual text);

    MenuContext& ctx_;
    MainControls& ui_;
    const AcquisitionOperations& ops_;
};

}  // namespace korvan::app
