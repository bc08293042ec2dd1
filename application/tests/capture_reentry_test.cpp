// The whole program when "波形A" is pressed again while its capture pass still
// waits for the trigger: the second press runs inside the first pass's wait,
// and both passes, and the timer's pass after them, end on the one recording.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "app_fixture.h"
#include "core/menu_button.h"
#include "core/preprocess.h"
#include "synthetic_shot.h"

namespace korvan::app::testing {
namespace {

constexpr form::Color Yellow{0xFFFF00};
const std::string CaptureCommand("\x0F\x0E\x0C\x02\x0D", 5);

class CaptureReentryTest : public AppFixture {
  protected:
    int callsOf(const std::string& name) const {
        const auto names = api.callNames();
        return static_cast<int>(std::count(names.begin(), names.end(), name));
    }
    int captureCommandsSent() const {
        return static_cast<int>(
            std::count(port.writes().begin(), port.writes().end(), CaptureCommand));
    }
};

TEST_F(CaptureReentryTest, WaveAPressedAgainDuringTheTriggerWaitEndsBothPassesOnOneTrigger) {
    api.boardPresent();
    startApp();
    Instrument& s = app->state();
    form::Control& waveA = control("cmdSelect", indexOf(MenuButton::WaveA));
    // The fake's read leaves RawBuf as it is: the recording is put there.
    const auto shot = syntheticShot();
    std::copy(shot.begin(), shot.end(), s.RawBuf.begin());
    api.answer("isDsoTriged", 0);  // armed, no trigger yet
    api.answer("isDone", 0);       // and once it comes, the recording is complete
    api.clearCalls();
    const std::size_t messagesBefore = messages().size();

    bool pressedWhileWaiting = false;
    bool secondPressReturned = false;
    loop.after(50, [&] {
        pressedWhileWaiting = s.WaitingTrig;
        waveA.click();  // runs inside the first pass's wait
        secondPressReturned = true;
    });
    loop.after(120, [&] { api.answer("isDsoTriged", 1); });
    waveA.click();

    ASSERT_TRUE(pressedWhileWaiting) << "the second press came after the first pass";
    EXPECT_TRUE(secondPressReturned) << "the first pass ended before the nested one";
    EXPECT_EQ(captureCommandsSent(), 2);
    EXPECT_EQ(callsOf("readDsoData"), 2) << "each pass read the recording once";
    EXPECT_FALSE(s.WaitingTrig);
    EXPECT_EQ(waveA.backColor(), Yellow);
    // Drawn with the pulse lined up: the first sample off the rest level of 128
    // is at index 11.
    EXPECT_NEAR(s.WaveA[preprocess::OnsetIndex], 128, preprocess::OnsetThreshold);
    EXPECT_GT(s.WaveA[preprocess::OnsetIndex + 1], 128 + preprocess::OnsetThreshold);

    // The second press restarted the capture timer: one more pass reads the
    // board again, then the fault location runs and releases the button.
    loop.runFor(5000);
    EXPECT_EQ(callsOf("readDsoData"), 3);
    EXPECT_FALSE(s.WaitingTrig);
    EXPECT_EQ(waveA.tag(), "OK");
    EXPECT_EQ(messages().size(), messagesBefore) << messages().back().text;
}

}  // namespace
}  // namespace korvan::app::testing
