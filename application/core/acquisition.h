#pragma once
// The acquisition cycle: setting the board up and arming it, the single-shot
// key cmdRun, one capture pass from the trigger wait to the aligned and drawn
// wave, the gain as the board sees it, and the one-shot timers TimerXin,
// TimerFault and Timerreflesh.
//
// The wait for the trigger is a polling loop around doEvents(): handlers run
// inside it, and a second pass started by TimerXin may run inside the first
// one's wait; both then finish on the same trigger. Clearing WaitingTrig while
// no trigger has come ends the wait: the pass is given up (nothing read, nothing
// drawn), which is how the menu takes the screen over from a waiting capture.
//
// Every buffer lives in Instrument and is sized once; a pass allocates nothing.

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "binding/tarnixio_api.h"
#include "core/instrument.h"
#include "core/main_screen.h"
#include "form/event_loop.h"
#include "form/message_boxes.h"

namespace korvan::app {

// What the cycle calls in other subsystems. Unset hooks do nothing (and an
// unset SendPanelCommand counts as a failed write); the program binds them all.
struct AcquisitionHooks {
    // Drawing(picmain, pic, WaveA, False).
    std::function<void()> Drawing;
    // Writes the panel-controller frame with this code and PulseCode; false
    // when the port is closed or the write failed.
    std::function<bool(std::uint8_t code)> SendPanelCommand;
    // Sets OutCableCoef for the new method.
    std::function<void()> LoadCalibration;
    // The automatic fault location run by TimerFault.
    std::function<void()> FindFault;
};

template <class Visit>
void forEachSlot(AcquisitionHooks& h, Visit visit) {
    visit("Drawing", h.Drawing);
    visit("SendPanelCommand", h.SendPanelCommand);
    visit("LoadCalibration", h.LoadCalibration);
    visit("FindFault", h.FindFault);
}

// How OnlyGetWave ended.
enum class ShotResult {
    // A recording was read and pre-processed into WaveRaw.
    Read,
    // The board reported its capture still running: nothing was read and the
    // buffers keep what they held.
    NotRead,
    // WaitingTrig was cleared while no trigger had come: the pass is given up.
    GivenUp,
};

// lblnum: this, then the number of captures drawn.
inline constexpr const char* CaptureCountPrefix = "Num: ";
inline constexpr int TimerXinIntervalMs = 200;
inline constexpr int TimerFaultIntervalMs = 3000;
// The panel-controller command of the single-shot key in the stable-arc method.
inline constexpr std::uint8_t SingleShotCommand = 0x0C;

class Acquisition {
  public:
    Acquisition(Instrument& state, MainScreen& screen, tarnixio::Api& api, form::EventLoop& loop,
                form::MessageBoxes& boxes, AcquisitionHooks hooks);
    Acquisition(const Acquisition&) = delete;
    Acquisition& operator=(const Acquisition&) = delete;

    // Wires TimerXin, TimerFault, Timerreflesh and cmdRun's click and mouse events.
    void connect();
    // What the cycle calls in other subsystems, for the composition check.
    AcquisitionHooks& hooks() { return hooks_; }

    // The board set up in full, started, and TimerXin armed (methods 1..3).
    void ArmAcquisition();
    // Re-arms the trigger with the current settings: run at every menu press.
    void RearmTrigger();
    // Gain 1..9 to the board's attenuation and offset codes; every gain to
    // lblVolDiv and the gain bar.
    void ApplyGain();
    // One capture, from the trigger wait to the drawn wave.
    void CapturePass();
    // Waits for the trigger, then reads and pre-processes the recording into
    // WaveRaw (channel 1 as the screen shows it, not yet aligned).
    ShotResult OnlyGetWave();
    // After the operator changed Method.
    void MethodChanged();

    void cmdRun_Click();
    void cmdRun_MouseDown();
    void cmdRun_MouseUp();
    void TimerXin_Timer();
    void TimerFault_Timer();
    void Timerreflesh_Timer();

  private:
    void preprocessShot();
    // sWidth for the range, the velocity and the interval of the wave shown,
    // and picmain scaled to it.
    void takeRangeWidth();
    // Reads the recording; RawBuf takes it only when the whole read-out came.
    void readRecording();
    // The shift that puts the first sample leaving the baseline at index 11,
    // or nothing when the pass cannot be aligned.
    std::optional<std::int64_t> alignmentShift();
    // One more drawn capture counted, and lblnum shows the count.
    void showCaptureCount();

    Instrument& s_;
    MainScreen& screen_;
    MainControls& ui_;
    tarnixio::Api& api_;
    form::EventLoop& loop_;
    form::MessageBoxes& boxes_;
    AcquisitionHooks hooks_;
    // The read-out lands here first. A board that stops answering part-way
    // leaves a buffer that is half this shot and half the last; RawBuf must
    // keep the last whole recording instead, as it does when no board answers
    // at all. Swapped with RawBuf after a good read, so no pass copies or
    // allocates.
    std::vector<std::uint8_t> readOut_;
};

}  // namespace korvan::app
