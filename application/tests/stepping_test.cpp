// The up and down keys' steps on the application's own screen and operations:
// pulse width with the gain floor, velocity with its warnings and resets, gain
// with its limits and floor, and the height of the second trace.

#include "display/stepping.h"

#include <gtest/gtest.h>

#include "app_fixture.h"
#include "core/acquisition.h"
#include "panel/gain_floor.h"

namespace korvan::app {
namespace {

// Each test starts the app from an ini built by iniWith(""). It then builds SettingSteps over the
// app's state, message boxes and three labels. Calculate and Drawing only count their calls, while
// ApplyGain and GainFloor run the application's own. English messages are chosen when the language
// button's caption is "中文".
class SteppingTest : public testing::AppFixture {
  protected:
    void SetUp() override {
        home.write("korvan.ini", testing::iniWith(""));
        startApp();
        steps = std::make_unique<SettingSteps>(
            app->state(), desktop.messageBoxes(),
            SteppingControls{control("lblPulseWidth"), control("lblwavespeed"),
                             control("lblVolDiv")},
            SteppingOperations{
                .Calculate = [this] { ++calculations; },
                .ApplyGain = [this] { app->acquisition().ApplyGain(); },
                .GainFloor = [this] { GainFloor(app->state()); },
                .Drawing = [this] { ++drawings; },
                .EnglishInterface = [this] { return control("cmdLangue").caption() == "中文"; }});
    }
    Instrument& s() { return app->state(); }
    // Counts the message boxes shown so far, so a test can compare before and after a step.
    std::size_t shownMessages() { return messages().size(); }

    std::unique_ptr<SettingSteps> steps;
    int calculations = 0;
    int drawings = 0;
};

// The pulse-width index is kept within 1..8. At indexes 1, 3 and 8 seen in these tests, PulseCode
// is the index minus one: 8 gives 7 and 1 gives 0. Method 3 keeps the gain floor out of the way.
TEST_F(SteppingTest, PulseWidthStepsThroughItsTableWithinOneToEight) {
    s().RangeIndex = 7;
    s().Method = 3;  // no gain floor in the way
    steps->PulseWidthUp();
    EXPECT_EQ(s().RangeIndex, 8);
    EXPECT_EQ(control("lblPulseWidth").caption(), "10us");
    EXPECT_EQ(s().PulseCode, 7);
    steps->PulseWidthUp();
    EXPECT_EQ(s().RangeIndex, 8);
    for (int i = 0; i < 7; ++i) steps->PulseWidthDown();
    EXPECT_EQ(s().RangeIndex, 1);
    EXPECT_EQ(control("lblPulseWidth").caption(), "50ns");
    EXPECT_EQ(s().PulseCode, 0);
    steps->PulseWidthDown();
    EXPECT_EQ(s().RangeIndex, 1);
}

// The label is set to the gain before each step, so the caption check starts from agreement. In
// methods 1 and 2, moving down from 2 to 1 lifts gain 1 to 3, moving from 4 to 3 lifts it to 2,
// and moving up from 4 to 5 leaves it at 1. Method 3 leaves even gain 0 alone.
TEST_F(SteppingTest, PulseWidthStepsApplyTheGainFloorInMethodsOneAndTwo) {
    struct Case {
        std::int16_t method, rangeIndex, gain;
        bool up;
        std::int16_t gainAfter;
    };
    // At index 1 Down changes nothing, not even the gain.
    for (const Case& c :
         {Case{1, 1, 1, false, 1}, Case{1, 1, 1, true, 2}, Case{2, 2, 1, false, 3},
          Case{1, 4, 1, false, 2}, Case{1, 4, 1, true, 1}, Case{3, 2, 0, false, 0}}) {
        s().Method = c.method;
        s().RangeIndex = c.rangeIndex;
        s().Gain = c.gain;
        control("lblVolDiv").setCaption(std::to_string(c.gain));
        c.up ? steps->PulseWidthUp() : steps->PulseWidthDown();
        EXPECT_EQ(s().Gain, c.gainAfter) << c.method << " " << c.rangeIndex << " " << c.up;
        EXPECT_EQ(control("lblVolDiv").caption(), std::to_string(c.gainAfter));
    }
}

// From 100 to 299 velocity steps by one without a message. Up from 299 reaches 300 with a warning,
// and up from 300 restarts at 160. Down from 101 or 100 warns, and down from 99 restarts at 160.
// Up from 99 gives 161 silently. Calculate runs exactly once on every step, warning or not.
TEST_F(SteppingTest, VelocityWarnsAtItsEndsAndStartsAgainFrom160) {
    struct Case {
        double from;
        bool up;
        double to;
        const char* message;  // nullptr: none
    };
    const Case cases[] = {
        {298, true, 299, nullptr},
        {299, true, 300, "您设定的波速度不合理，请往下调！"},
        {300, true, 160, "您设定的波速度不合理，请往下调！"},
        {99, true, 161, nullptr},
        {100, true, 101, nullptr},  // the lowest velocity that steps on
        {102, false, 101, nullptr},
        {101, false, 100, "您设定的波速度不合理，请往上调！"},
        {100, false, 99, "您设定的波速度不合理，请往上调！"},
        {99, false, 160, "您设定的波速度不合理，请往上调！"},
        {172, false, 171, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + (c.up ? " up" : " down"));
        s().Velocity = c.from;
        const std::size_t before = shownMessages();
        const int calculated = calculations;
        c.up ? steps->VelocityUp() : steps->VelocityDown();
        EXPECT_EQ(s().Velocity, c.to);
        // The caption always shows the new velocity through velocityStepText.
        EXPECT_EQ(control("lblwavespeed").caption(), velocityStepText(c.to));
        EXPECT_EQ(calculations, calculated + 1);
        if (c.message) {
            ASSERT_EQ(shownMessages(), before + 1);
            EXPECT_EQ(messages().back().text, c.message);
            EXPECT_EQ(messages().back().title, "计算波设定");
        } else {
            EXPECT_EQ(shownMessages(), before);
        }
    }
}

// The caption "中文" switches both warnings, and their titles, to English.
TEST_F(SteppingTest, VelocityMessagesInEnglish) {
    control("cmdLangue").setCaption("中文");
    s().Velocity = 300;
    steps->VelocityUp();
    EXPECT_EQ(messages().back().text, "Maximum velocity.");
    EXPECT_EQ(messages().back().title, "System tip.");
    s().Velocity = 99;
    steps->VelocityDown();
    EXPECT_EQ(messages().back().text, "Your Velocity is invalid，Please turn the velocity up ！");
    EXPECT_EQ(messages().back().title, "Velocity Setup");
}

// Velocity is rounded to a whole number: 163.5 gives 164 and 99.4 gives 99.
TEST_F(SteppingTest, VelocityIsShownInWholeMetresPerMicrosecond) {
    EXPECT_EQ(velocityStepText(163.5), "164");
    EXPECT_EQ(velocityStepText(172), "172");
    EXPECT_EQ(velocityStepText(99.4), "99");
}

// Gain is clamped to 0..9, and the label follows each change. At gain 0 all nine boxes, 0..8, show
// 0xC0FFFF.
TEST_F(SteppingTest, GainStopsAtZeroAndNine) {
    s().Method = 3;
    s().Gain = 8;
    control("lblVolDiv").setCaption("8");
    steps->GainUp();
    EXPECT_EQ(s().Gain, 9);
    EXPECT_EQ(control("lblVolDiv").caption(), "9");
    steps->GainUp();
    EXPECT_EQ(s().Gain, 9);
    s().Gain = 1;
    steps->GainDown();
    EXPECT_EQ(s().Gain, 0);
    EXPECT_EQ(control("lblVolDiv").caption(), "0");
    for (int box = 0; box < 9; ++box)
        EXPECT_EQ(control("picGainValue", box).backColor(), form::Color{0xC0FFFF}) << box;
    steps->GainDown();
    EXPECT_EQ(s().Gain, 0);
}

// In method 2 a down step below the floor is undone: gain 2 stays at range index 3, and gain 3
// stays at index 1. At index 4 gain 3 may drop to 2.
TEST_F(SteppingTest, TheGainFloorUndoesADownStepOnShortRanges) {
    s().Method = 2;
    s().RangeIndex = 3;
    s().Gain = 2;
    steps->GainDown();
    EXPECT_EQ(s().Gain, 2);
    s().RangeIndex = 1;
    s().Gain = 3;
    steps->GainDown();
    EXPECT_EQ(s().Gain, 3);
    s().RangeIndex = 4;
    steps->GainDown();
    EXPECT_EQ(s().Gain, 2);
}

// GainUp starts from the label's 2, not from the state's 0, so the result is 3. It also clears
// WaitingTrig; box 2, below the new gain, takes 0xFF0000 while box 3 keeps 0xC0FFFF.
TEST_F(SteppingTest, GainUpStartsFromTheTwoTheLabelShowsAndEndsAWaitingCapture) {
    s().Method = 3;
    s().Gain = 0;
    control("lblVolDiv").setCaption("2");
    s().WaitingTrig = true;
    steps->GainUp();
    EXPECT_EQ(s().Gain, 3);
    EXPECT_FALSE(s().WaitingTrig);
    EXPECT_EQ(control("lblVolDiv").caption(), "3");
    EXPECT_EQ(control("picGainValue", 2).backColor(), form::Color{0xFF0000});
    EXPECT_EQ(control("picGainValue", 3).backColor(), form::Color{0xC0FFFF});
}

// The offset moves by 4 and is clamped to ±64: 60 goes to 64, and a further up stays at 64.
// Drawing runs on every step, even a clamped one, giving 2 and then 4.
TEST_F(SteppingTest, TheSecondTraceMovesInStepsOfFourWithinSixtyFourAndIsAlwaysRedrawn) {
    s().WaveBOffset = 60;
    steps->WaveBUp();
    EXPECT_EQ(s().WaveBOffset, 64);
    steps->WaveBUp();
    EXPECT_EQ(s().WaveBOffset, 64);
    EXPECT_EQ(drawings, 2);
    s().WaveBOffset = -60;
    steps->WaveBDown();
    steps->WaveBDown();
    EXPECT_EQ(s().WaveBOffset, -64);
    EXPECT_EQ(drawings, 4);
}

}  // namespace
}  // namespace korvan::app

namespace korvan::app {
namespace {

// The keys as the operator meets them: after a menu button, bound in frmMain.
class StepKeysTest : public testing::AppFixture {
  protected:
    // Starts the full application from the same empty-setting ini as the fixture above.
    void SetUp() override {
        home.write("korvan.ini", testing::iniWith(""));
        startApp();
    }
};

// Gain and its label are set after the menu click and together, because GainUp starts from the
// label. Gain goes 4 → 5 → 3. After menu 7 the same keys move wave B by 4 and leave gain
// untouched. WorkSelect 8, set directly, routes the keys to nothing.
TEST_F(StepKeysTest, TheKeysStepWhatTheLastMenuButtonChose) {
    Instrument& s = app->state();
    s.Method = 3;
    control("cmdSelect", 4).click();  // gain
    s.Gain = 4;
    control("lblVolDiv").setCaption("4");
    control("cmdUp").click();
    EXPECT_EQ(s.Gain, 5);
    control("cmdDown").click();
    control("cmdDown").click();
    EXPECT_EQ(s.Gain, 3);

    control("cmdSelect", 7).click();  // vertical move of wave B
    control("cmdUp").click();
    EXPECT_EQ(s.WaveBOffset, 4);
    EXPECT_EQ(s.Gain, 3);

    s.WorkSelect = 8;  // a menu without steps
    control("cmdUp").click();
    EXPECT_EQ(s.WaveBOffset, 4);
}

// Menu 7 is chosen first, and the clock advances 5 s. Down leaves the stamp unchanged, while Up
// stamps the press's time of day. Each key turns Red on mouse down and Blue on release.
TEST_F(StepKeysTest, OnlyTheUpKeyCountsAsActivityAndBothTurnRedWhileHeld) {
    Instrument& s = app->state();
    control("cmdSelect", 7).click();
    loop.runFor(5000);
    const double stamped = s.MenuTime;
    control("cmdDown").click();
    EXPECT_EQ(s.MenuTime, stamped);
    control("cmdUp").click();
    EXPECT_GT(s.MenuTime, stamped);
    EXPECT_EQ(s.MenuTime, loop.timeOfDay());  // the moment of the press
    for (const char* key : {"cmdUp", "cmdDown"}) {
        control(key).mouseDown(form::MouseButton::Left, 1, 1);
        EXPECT_EQ(control(key).backColor(), form::colors::Red) << key;
        control(key).mouseUp(form::MouseButton::Left, 1, 1);
        EXPECT_EQ(control(key).backColor(), form::colors::Blue) << key;
    }
}

}  // namespace
}  // namespace korvan::app
