// The range, delay and velocity dialogs as the menu opens them in the running
// program, and what their OK leaves on the main form.

#include <gtest/gtest.h>

#include <string>

#include "app_fixture.h"

namespace korvan::app::testing {
namespace {

class DialogMenuTest : public AppFixture {
  protected:
    void press(MenuButton button) { control("cmdSelect", indexOf(button)).click(); }
    form::Form& dialog(const char* name) { return *desktop.findForm(name); }
    form::Control& on(const char* path) { return *desktop.findControl(path); }
    // Opens DialogLength from the range button and takes `metres`.
    void enterRange(const std::string& metres) {
        press(MenuButton::DisplayRange);
        on("DialogLength.TxtInput").setText(metres);
        on("DialogLength.OKButton").click();
    }
    MainControls& ui() { return app->screen().ui(); }
};

TEST_F(DialogMenuTest, RangeButtonOpensTheDialogWithoutSideKeysOrWaitingCapture) {
    startApp();
    Instrument& s = app->state();
    press(MenuButton::Gain);  // offers the up/down keys
    ASSERT_TRUE(ui().cmdUp.visible());
    s.WaitingTrig = true;
    s.T2 = 1234;
    press(MenuButton::DisplayRange);
    EXPECT_TRUE(dialog("DialogLength").shown());
    EXPECT_FALSE(s.WaitingTrig);
    EXPECT_EQ(s.T2, 0);
    for (form::Control* key : {&ui().cmdUp, &ui().cmdDown, &ui().cmdLeft, &ui().cmdRight,
                               &ui().cmdStopLineMove, &ui().cmdRun})
        EXPECT_FALSE(key->visible()) << key->name();
    // The main form keeps answering beside it.
    EXPECT_TRUE(ui().cmdSelect[MenuButton::WaveA].reachable());
}

TEST_F(DialogMenuTest, TheRangeFigureOpensTheDialogToo) {
    startApp();
    ui().lblcablelength.click();
    EXPECT_TRUE(dialog("DialogLength").shown());
}

TEST_F(DialogMenuTest, OkRedrawsTheTraceForTheNewRangeAMomentLater) {
    startApp();
    Instrument& s = app->state();
    s.Line1Old = 40;
    enterRange("2000");
    EXPECT_FALSE(dialog("DialogLength").shown());
    EXPECT_EQ(ui().Timerreflesh.interval(), 100);
    EXPECT_NE(ui().lblcablelength.caption(), "2000") << "not before Timerreflesh fires";

    ASSERT_TRUE(loop.runUntil([&] { return ui().Timerreflesh.interval() == 0; }, 1000));
    EXPECT_EQ(ui().lblcablelength.caption(), "2000");
    EXPECT_EQ(s.sWidth, 2000);  // 160 m/us: one sample per metre of range
    EXPECT_EQ(ui().picmain.scaleWidth(), 2000);
    EXPECT_EQ(s.MoveStep, 6);
    EXPECT_EQ(ui().Line2.x1(), 0.75 * 2000 + 40);
    EXPECT_EQ(s.Line2Old, 1540);
}

TEST_F(DialogMenuTest, PulseWidthButtonOpensTheDelayDialogOnlyInThePulseCurrentMethod) {
    startApp();
    press(MenuButton::PulseWidth);
    EXPECT_FALSE(dialog("frmDelay").shown());
    EXPECT_TRUE(ui().cmdUp.visible());
    for (int presses = 0; presses < 3 && app->state().Method != 3; ++presses)
        press(MenuButton::Method);
    ASSERT_EQ(app->state().Method, 3) << "the method button never reached pulse current";
    press(MenuButton::PulseWidth);
    EXPECT_TRUE(dialog("frmDelay").shown());
    EXPECT_FALSE(ui().cmdUp.visible());

    on("frmDelay.TxtInput").setText("1250");
    on("frmDelay.OKButton").click();
    EXPECT_FALSE(dialog("frmDelay").shown());
    EXPECT_EQ(app->state().TrigDelay, static_cast<int>(1250 / app->state().SampleInterval));
    EXPECT_EQ(ui().lblPulseWidth.caption(), "1250ns");
    EXPECT_EQ(ui().lblwavespeedname[2].caption(), "采样延时：");
    EXPECT_TRUE(ui().lblPulseWidth.visible());

    // A range change keeps the delay on screen; the pulse still follows.
    enterRange("5000");
    EXPECT_EQ(app->state().PulseCode, 4);
    EXPECT_EQ(ui().lblPulseWidth.caption(), "1250ns");
}

TEST_F(DialogMenuTest, VelocityListOpensInTheFirstTwoMethodsAndItsOkPressesTheEndCursor) {
    startApp();
    press(MenuButton::Velocity);  // the velocity submenu
    press(MenuButton::VelocityList);
    ASSERT_TRUE(dialog("VelocitySet").shown());
    on("VelocitySet.Velocity(9)").click();
    on("VelocitySet.OKButton").click();
    EXPECT_FALSE(dialog("VelocitySet").shown());
    EXPECT_EQ(app->state().Velocity, 182);
    EXPECT_EQ(ui().lblwavespeed.caption(), "182");
    EXPECT_TRUE(selects(app->state().WorkSelect, MenuButton::EndCursor));
    EXPECT_EQ(ui().cmdSelect[MenuButton::EndCursor].backColor(), form::colors::Red);

    for (int presses = 0; presses < 3 && app->state().Method != 3; ++presses)
        press(MenuButton::Method);
    ASSERT_EQ(app->state().Method, 3) << "the method button never reached pulse current";
    press(MenuButton::VelocityList);
    EXPECT_FALSE(dialog("VelocitySet").shown());
}

// In English the caption table titles the pulse width "Pulse:", a method
// switch "Pulse Width:"; after either, a new range shows its pulse width.
TEST_F(DialogMenuTest, EnglishRangeChangeAfterAMethodSwitchShowsTheNewPulseWidth) {
    home.write("korvan.ini", iniWith("显示界面=中文\n"));
    startApp();
    ASSERT_EQ(ui().cmdLangue.caption(), "中文");
    EXPECT_EQ(ui().lblwavespeedname[2].caption(), "Pulse:");
    enterRange("300");
    EXPECT_EQ(ui().lblPulseWidth.caption(), "100ns");

    press(MenuButton::Method);  // to the stable-arc method
    ASSERT_EQ(ui().lblwavespeedname[2].caption(), "Pulse Width:");
    enterRange("5000");
    EXPECT_EQ(ui().lblPulseWidth.caption(), "1us");
    EXPECT_EQ(on("DialogLength.OKButton").caption(), "OK");
}

}  // namespace
}  // namespace korvan::app::testing
