// VelocitySet as the operator meets it: the cable lines of both languages,
// the red mark that follows a click, the choice kept while the list is
// closed and reset by OK, and OK handing over to the end-cursor button.
#include "dialogs/velocity_set.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "dialog_fixture.h"

namespace korvan::app {
namespace {

using form::Color;

// Red is the mark of the clicked line, Line the colour every other line of the Velocity array
// carries; colour() is compared against these two.
constexpr Color Red{0xFF0000};
constexpr Color Line{0xC0FFFF};

class VelocitySetTest : public testing::DialogFixture {
  protected:
    // Hooks the end-cursor button so each test can count its presses and see which velocity the
    // state already held at the moment of the press.
    VelocitySetTest() {
        screen.ui().cmdSelect[MenuButton::EndCursor].onClick = [this] {
            ++endCursorPresses;
            velocityAtEndCursorPress = state.Velocity;
        };
    }
    // click() acts on one element of the Velocity control array by index, while press() clicks a
    // single control by its design name.
    void click(int line) { list("Velocity", line).click(); }
    void press(const char* name) { list(name).click(); }
    Color colour(int line) { return list("Velocity", line).backColor(); }
    // Opens the list and presses OK, with a click on `line` first if given.
    double chooseAndOk(int line = -1) {
        list.show();
        if (line >= 0) click(line);
        press("OKButton");
        return state.Velocity;
    }

    // Built over the fixture's desktop, screen and state, so OK writes into the same
    // state.Velocity that the end-cursor hook reads.
    VelocitySet list{desktop, screen, state};
    int endCursorPresses = 0;
    double velocityAtEndCursorPress = 0;
};

TEST_F(VelocitySetTest, LinesOfBothLanguagesAtTheirPlaces) {
    EXPECT_EQ(desktop.findForm("VelocitySet"), &list.form());
    EXPECT_EQ(list.form().caption(), "电缆波速度设置");
    const struct {
        int line;
        int top;
        const char* chinese;
        const char* english;
    } lines[] = {
        {1, 240, "XLPE交联聚乙烯电缆   172m/us", "XLPE                 172m/us"},
        {2, 840, "油浸纸绝缘电缆       160m/us", "OilPaper Cable       160m/us"},
        {3, 1440, "橡胶电缆             220m/us", "Rubber Cable         220m/us"},
        {4, 2040, "10kV塑料电缆     大约172m/us", "10kV Plastic Cable   172m/us"},
        {6, 2640, "PVC聚氯乙烯      大约168m/us", "PVC                  168m/us"},
        {7, 3240, "EPR乙烯-丙烯     大约170m/us", "EPR                  170m/us"},
        {8, 3840, "PTFE聚四氟乙烯   大约213m/us", "PTFE                 213m/us"},
        {9, 4440, "市话通讯电缆     大约182m/us", "Communication Cable  182m/us"},
    };
    for (const char* languageButton : {"English", "中文"}) {
        // The language button's caption names the language it switches to, so a caption of
        // "English" means the display is in Chinese.
        const bool chinese = std::string(languageButton) == "English";
        setLanguageButton(languageButton);
        list.show();
        for (const auto& l : lines) {
            SCOPED_TRACE(std::string(languageButton) + " line " + std::to_string(l.line));
            const form::Control& label = list("Velocity", l.line);
            EXPECT_EQ(label.caption(), chinese ? l.chinese : l.english);
            EXPECT_EQ(label.container()->name(), "VelocityFrame");
            // Position and size are compared as one array so a failure shows all four values
            // together.
            EXPECT_EQ((std::array{label.left(), label.top(), label.width(), label.height()}),
                      (std::array{110, l.top, 5895, 375}));
            EXPECT_EQ(label.font(), (form::Font{"新宋体", 18, false}));
        }
        EXPECT_EQ(list.form().caption(), chinese ? "常规电缆波速度列表" : "Velocity list");
        EXPECT_EQ(list("Velocity", 10).caption(), chinese ? "常规电缆波速度列表" : "Velocity list");
        EXPECT_EQ(list("OKButton").caption(), chinese ? "确定" : "OK");
        EXPECT_EQ(list("CancelButton").caption(), chinese ? "取消" : "Cancel");
        // Cancel closes the list so the next pass opens it again under the other language.
        press("CancelButton");
    }
    // The lines without a cable lie at the frame's right edge, out of sight.
    for (int hidden : {0, 5}) EXPECT_EQ(list("Velocity", hidden).left(), 5880);

    list.show();
    const form::Form& f = list.form();
    EXPECT_EQ((std::array{f.left(), f.top(), f.width(), f.height()}),
              (std::array{2715, 3315, 7815, 5730}));
    EXPECT_EQ(f.backColor(), Color{0x8080FF});
    const form::Control& ok = list("OKButton");
    EXPECT_EQ((std::array{ok.left(), ok.top(), ok.width(), ok.height()}),
              (std::array{6225, 450, 1260, 555}));
    EXPECT_EQ(ok.backColor(), Color{0xFFFF00});
    EXPECT_EQ(list("CancelButton").top(), 1290);
}

TEST_F(VelocitySetTest, AClickMarksItsLineRedAndTheOthersLose) {
    EXPECT_EQ(colour(1), Red) << "the design marks the first line";
    for (int line = 2; line <= 9; ++line) EXPECT_EQ(colour(line), Line);

    list.show();
    click(3);
    for (int line = 1; line <= 9; ++line) EXPECT_EQ(colour(line), line == 3 ? Red : Line);
    EXPECT_EQ(list.chosenVelocity(), 220);

    // Velocity(0) counts as the first line.
    click(0);
    EXPECT_EQ(colour(1), Red);
    EXPECT_EQ(colour(3), Line);
    EXPECT_EQ(list.chosenVelocity(), 172);

    // The heading and line 5 carry no velocity: only the colours change.
    click(2);
    click(10);
    // The heading takes the red mark and every cable line loses it, but the choice stays 160.
    EXPECT_EQ(colour(10), Red);
    for (int line = 1; line <= 9; ++line) EXPECT_EQ(colour(line), Line);
    EXPECT_EQ(list.chosenVelocity(), 160);
    click(5);
    EXPECT_EQ(colour(5), Red);
    EXPECT_EQ(list.chosenVelocity(), 160);
}

TEST_F(VelocitySetTest, OkTakesTheChoiceShowsItAndPressesTheEndCursorButton) {
    const struct {
        int line;
        double velocity;
    } cases[] = {{1, 172}, {2, 160}, {3, 220}, {4, 172}, {6, 168}, {7, 170}, {8, 213}, {9, 182}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // Counting from the presses made so far checks that each OK presses the end-cursor button
        // exactly once.
        const int pressesBefore = endCursorPresses;
        EXPECT_EQ(chooseAndOk(c.line), c.velocity);
        // Every listed velocity is whole, so the label shows the number without a decimal part,
        // e.g. 172.0 as "172".
        EXPECT_EQ(screen.ui().lblwavespeed.caption(), std::to_string(int(c.velocity)));
        EXPECT_EQ(endCursorPresses, pressesBefore + 1);
        // The end cursor already measures with the new velocity.
        EXPECT_EQ(velocityAtEndCursorPress, c.velocity);
        EXPECT_FALSE(list.shown());
    }
}

TEST_F(VelocitySetTest, TheChoiceIsKeptWhileClosedUntilAnOkResetsItTo172) {
    // Nothing is chosen yet, so the choice reads 0, yet an OK without a click still yields 172.
    EXPECT_EQ(list.chosenVelocity(), 0);
    EXPECT_EQ(chooseAndOk(), 172) << "OK without a click the first time";

    list.show();
    click(3);  // rubber
    press("CancelButton");
    EXPECT_EQ(state.Velocity, 172) << "Cancel changes nothing";
    EXPECT_EQ(endCursorPresses, 1);
    list.show();
    EXPECT_EQ(colour(3), Red) << "the list shows the kept choice";
    press("OKButton");
    EXPECT_EQ(state.Velocity, 220);

    EXPECT_EQ(chooseAndOk(6), 168);  // PVC
    // After the OK that took 168, the choice is back to 172, so an OK with no click takes 172
    // again.
    EXPECT_EQ(chooseAndOk(), 172) << "the first OK reset the choice";
    list.show();
    EXPECT_EQ(colour(1), Red) << "and the mark shows what OK takes";
    EXPECT_EQ(colour(6), Line);
    press("CancelButton");
}

TEST_F(VelocitySetTest, AutomationClicksTheLinesUnderTheirDesignNames) {
    // The list is not shown yet, so the automation command cannot reach its lines and answers with
    // an ERR prefix.
    EXPECT_EQ(ask("click VelocitySet.Velocity(2)").substr(0, 4), "ERR ") << "hidden: out of reach";
    list.show();
    EXPECT_EQ(ask("forms"), R"(OK ["frmMain","VelocitySet"])");
    EXPECT_EQ(ask("click VelocitySet.Velocity(2)"), "OK");
    // Runs the pending events so the click has taken effect before the line's colour is read.
    loop.doEvents();
    EXPECT_EQ(ask("get VelocitySet.Velocity(2).backcolor"), R"(OK "FF0000")");
    EXPECT_EQ(ask("click VelocitySet.OKButton"), "OK");
    loop.doEvents();
    EXPECT_EQ(state.Velocity, 160);
    EXPECT_EQ(ask("get lblwavespeed.caption"), R"(OK "160")");
    // After OK only the main form is left open.
    EXPECT_EQ(ask("forms"), R"(OK ["frmMain"])");
}

}  // namespace
}  // namespace korvan::app
