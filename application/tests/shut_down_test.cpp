// Switching off and leaving the program on the running instrument: button 12's
// question with Cancel and OK (the controller told first, then the power-off),
// the terminate prompt of five presses of the trigger-mode indicator with its
// language button, questions put up while another one waits, and the main
// window's close request.

#include "panel/shut_down.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app_fixture.h"
#include "core/menu_button.h"

namespace korvan::app::testing {
namespace {

constexpr int ShutDownButton = indexOf(MenuButton::ShutDown);
constexpr int TrigModeButton = indexOf(MenuButton::TriggerMode);

// What the panel shows while a question waits.
struct PanelView {
    bool panel = false;
    bool pcstatus = false;
    bool label1 = false;
    bool cmdLangue = false;
    std::string label1Caption;
    std::string tag;
};

class ShutDownTest : public AppFixture {
  protected:
    // The instrument up on an open line; commands are counted from here.
    void startWith() {
        startApp();
        ASSERT_TRUE(port.isOpen());
        writesAtStart = port.writes().size();
        powerOff.onShutDown = [this] { writesAtPowerOff.push_back(commandsSent()); };
    }
    void press(int index) { control("cmdSelect", index).click(); }
    void pressTrigModeTimes(int times) {
        for (int i = 0; i < times; ++i) press(TrigModeButton);
    }
    // Steps the operator takes while a question waits, 50 ms apart, the first
    // 50 ms from now. They run inside the wait that the next press starts.
    void meanwhile(std::vector<std::function<void()>> steps) {
        std::uint64_t at = 0;
        for (auto& step : steps) loop.after(at += 50, std::move(step));
    }
    std::function<void()> clickOn(const std::string& name) {
        return [this, name] { control(name).click(); };
    }
    std::function<void()> look(PanelView& into) {
        return [this, &into] {
            into = {control("fileoutput").visible(), control("pcstatus").visible(),
                    control("Label1").visible(),     control("cmdLangue").visible(),
                    control("Label1").caption(),     control("fileoutput").tag()};
        };
    }
    std::vector<std::string> commandsSent() {
        return {port.writes().begin() + static_cast<long>(writesAtStart), port.writes().end()};
    }
    std::string shutDownFrame() {
        return std::string{0x0F, 0x0E, 0x07, static_cast<char>(app->state().PulseCode), 0x0D};
    }

    std::size_t writesAtStart = 0;
    // The commands sent by the time of each power-off request.
    std::vector<std::vector<std::string>> writesAtPowerOff;
};

TEST_F(ShutDownTest, CancelClosesTheQuestionAndSendsNothing) {
    startWith();
    PanelView asked;
    meanwhile({look(asked), clickOn("fileoutputcancel")});
    press(ShutDownButton);

    EXPECT_TRUE(asked.panel);
    EXPECT_TRUE(asked.pcstatus);
    EXPECT_FALSE(asked.label1);
    EXPECT_FALSE(asked.cmdLangue);
    EXPECT_FALSE(control("fileoutput").visible());
    EXPECT_FALSE(control("cmdSelect", indexOf(MenuButton::Difference)).visible());
    EXPECT_TRUE(app->state().ConfirmCancelled);
    EXPECT_TRUE(commandsSent().empty());
    EXPECT_EQ(powerOff.calls(), 0);
    EXPECT_EQ(programEnds, 0);
}

TEST_F(ShutDownTest, OkTellsTheControllerFirstThenPowersOff) {
    startWith();
    app->state().PulseCode = 3;
    meanwhile({clickOn("fileoutputok")});
    press(ShutDownButton);

    ASSERT_EQ(powerOff.calls(), 1);
    EXPECT_EQ(writesAtPowerOff[0], std::vector<std::string>{shutDownFrame()});
    EXPECT_EQ(commandsSent(), std::vector<std::string>{shutDownFrame()});
    EXPECT_FALSE(app->state().ConfirmCancelled);
    EXPECT_EQ(programEnds, 0);
}

// A power-off that does not happen leaves the question up; its cancel button
// is the way back. The automatic switch-offs wait while it is up.
TEST_F(ShutDownTest, ARefusedPowerOffLeavesTheQuestionUntilCancel) {
    startWith();
    powerOff.setResult(false);
    meanwhile({clickOn("fileoutputok")});
    press(ShutDownButton);
    EXPECT_EQ(powerOff.calls(), 1);
    EXPECT_TRUE(control("fileoutput").visible());
    EXPECT_TRUE(control("pcstatus").visible());

    app->state().LowVoltCount = 80;
    port.inject(std::string{0x0F, 0x0E, 0x0C, 71, 0x0D});
    EXPECT_EQ(powerOff.calls(), 1);

    control("fileoutputcancel").click();
    EXPECT_FALSE(control("fileoutput").visible());
}

TEST_F(ShutDownTest, AControllerThatCannotBeToldDoesNotKeepTheMachineOn) {
    startWith();
    port.close();
    const std::size_t shownBefore = messages().size();
    meanwhile({clickOn("fileoutputok")});
    press(ShutDownButton);
    EXPECT_EQ(powerOff.calls(), 1);
    EXPECT_TRUE(logged("could not be written"));
    EXPECT_EQ(messages().size(), shownBefore) << "the operator asked for it; nothing to confirm";
}

TEST_F(ShutDownTest, TheTerminatePromptAsksInTheDisplayLanguageAndOkEndsTheProgram) {
    const struct {
        const char* settings;
        const char* question;
    } cases[] = {
        {"", "是否终止软件运行？"},
        {"显示界面=中文\n", "Terminate ? "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.question);
        AppInstance instance;
        if (*c.settings) instance.home.write("korvan.ini", iniWith(c.settings));
        instance.startApp();
        PanelView asked;
        std::int16_t pressesWhileAsked = 0;
        auto& loop = instance.loop;
        loop.after(50, [&] {
            asked = {
                instance.control("fileoutput").visible(), instance.control("pcstatus").visible(),
                instance.control("Label1").visible(),     instance.control("cmdLangue").visible(),
                instance.control("Label1").caption(),     instance.control("fileoutput").tag()};
            pressesWhileAsked = instance.app->state().TrigModePresses;
        });
        loop.after(100, [&] { instance.control("fileoutputok").click(); });
        for (int i = 0; i < 5; ++i) instance.control("cmdSelect", TrigModeButton).click();

        EXPECT_TRUE(asked.panel);
        EXPECT_FALSE(asked.pcstatus);
        EXPECT_TRUE(asked.label1);
        EXPECT_TRUE(asked.cmdLangue);
        EXPECT_EQ(asked.label1Caption, c.question);
        EXPECT_EQ(asked.tag, TerminatePromptTag);
        EXPECT_EQ(pressesWhileAsked, 5);

        EXPECT_EQ(instance.programEnds, 1);
        EXPECT_FALSE(instance.control("fileoutput").visible());
        EXPECT_FALSE(instance.control("cmdLangue").visible());
        EXPECT_EQ(instance.app->state().TrigModePresses, 0);
        EXPECT_EQ(instance.powerOff.calls(), 0);
        EXPECT_EQ(instance.port.writes().size(), 0u) << "leaving the program tells no one";
    }
}

TEST_F(ShutDownTest, TheLanguageButtonOnThePromptSwitchesAndOkThenOnlyCloses) {
    startWith();
    PanelView afterSwitch;
    meanwhile({clickOn("cmdLangue"), look(afterSwitch), clickOn("fileoutputok")});
    pressTrigModeTimes(5);

    EXPECT_EQ(control("cmdLangue").caption(), "中文");
    EXPECT_EQ(control("lblMethod").caption(), "TDR");
    // The question stays the question, now in English.
    EXPECT_TRUE(afterSwitch.panel);
    EXPECT_EQ(afterSwitch.label1Caption, "Terminate ? ");
    EXPECT_EQ(programEnds, 0);
    EXPECT_FALSE(control("fileoutput").visible());
    EXPECT_FALSE(control("cmdLangue").visible());
    EXPECT_EQ(control("fileoutput").tag(), "no");
}

TEST_F(ShutDownTest, CancelOnThePromptKeepsTheProgram) {
    startWith();
    meanwhile({clickOn("fileoutputcancel")});
    pressTrigModeTimes(5);
    EXPECT_EQ(programEnds, 0);
    EXPECT_FALSE(control("fileoutput").visible());
    EXPECT_FALSE(control("cmdLangue").visible());
    EXPECT_EQ(control("fileoutput").tag(), "no");
}

// The prompt put up over the wave-file browser: Cancel leaves the browser as
// it was, its list and its menu with it; and the prompt had its own texts.
TEST_F(ShutDownTest, CancelOnThePromptOverTheBrowserKeepsTheFileList) {
    startWith();
    std::filesystem::create_directory(home.file("wave"));
    home.write("wave/a.tdr", "not a wave file");
    press(indexOf(MenuButton::WaveFiles));
    ASSERT_TRUE(control("wavefilelist").visible());
    control("fileoutputcancel").setCaption("返回");
    std::string okCaption, cancelCaption;
    meanwhile({[&] {
                   okCaption = control("fileoutputok").caption();
                   cancelCaption = control("fileoutputcancel").caption();
               },
               clickOn("fileoutputcancel")});
    pressTrigModeTimes(5);
    EXPECT_FALSE(control("fileoutput").visible());
    EXPECT_TRUE(control("wavefilelist").visible());
    EXPECT_EQ(app->screen().fileList("wavefilelist").entries(), std::vector<std::string>{"a.tdr"});
    EXPECT_TRUE(control("cmdSelect", indexOf(MenuButton::BrowserOk)).visible());
    EXPECT_EQ(okCaption, "确定");
    EXPECT_EQ(cancelCaption, "取消");
}

// A sixth press while the prompt waits asks again inside the first; the
// inner answer decides, and the outer prompt adds nothing to it.
TEST_F(ShutDownTest, ASixthPressAsksAgainInsideTheFirstPrompt) {
    const struct {
        const char* answer;
        int programEnds;
    } cases[] = {{"fileoutputok", 1}, {"fileoutputcancel", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        AppInstance instance;
        instance.startApp();
        auto pressTrigMode = [&instance] { instance.control("cmdSelect", TrigModeButton).click(); };
        instance.loop.after(50, [&] {
            instance.loop.after(50, [&] { instance.control(c.answer).click(); });
            pressTrigMode();
        });
        for (int i = 0; i < 5; ++i) pressTrigMode();
        EXPECT_EQ(instance.programEnds, c.programEnds);
        EXPECT_FALSE(instance.control("fileoutput").visible());
    }
}

// The shut-down question waits; five presses of the indicator in the top bar
// put the terminate prompt over it. Its answers belong to it alone: the
// language switch and OK close the panel, and the machine stays on.
TEST_F(ShutDownTest, AnswersToAPromptOverTheShutDownQuestionNeverPowerOff) {
    const struct {
        const char* name;
        std::vector<std::string> answers;
        int programEnds;
    } cases[] = {
        {"language, then OK", {"cmdLangue", "fileoutputok"}, 0},
        {"cancel", {"fileoutputcancel"}, 0},
        {"OK", {"fileoutputok"}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AppInstance instance;
        instance.startApp();
        auto& loop = instance.loop;
        loop.after(50, [&] {
            std::uint64_t at = 0;
            for (const auto& name : c.answers)
                loop.after(at += 50, [&instance, name] { instance.control(name).click(); });
            for (int i = 0; i < 5; ++i) instance.control("cmdSelect", TrigModeButton).click();
        });
        instance.control("cmdSelect", ShutDownButton).click();

        EXPECT_EQ(instance.powerOff.calls(), 0);
        EXPECT_EQ(instance.port.writes().size(), 0u);
        EXPECT_EQ(instance.programEnds, c.programEnds);
        EXPECT_FALSE(instance.control("fileoutput").visible());
    }
}

TEST_F(ShutDownTest, ClosingTheWindowEndsTheProgramOnlyWithNoQuestionUp) {
    startWith();
    bool endedWhileAsked = true;
    meanwhile({[this] { app->screen().form().requestClose(); },
               [this, &endedWhileAsked] { endedWhileAsked = programEnds != 0; },
               clickOn("fileoutputcancel")});
    press(ShutDownButton);
    EXPECT_FALSE(endedWhileAsked);
    EXPECT_TRUE(logged("close request refused"));
    EXPECT_EQ(powerOff.calls(), 0);

    app->screen().form().requestClose();
    EXPECT_EQ(programEnds, 1);
    EXPECT_EQ(powerOff.calls(), 0);
    EXPECT_TRUE(commandsSent().empty());
}

}  // namespace
}  // namespace korvan::app::testing
