// FindFault in the application: the search after a capture's timer and on a tap
// of lblFaultType, its words in both languages, the end cursor, the press of
// the end-cursor button, and the failure and abort paths.

#include <gtest/gtest.h>

#include <algorithm>

#include "app_fixture.h"
#include "form/line_object.h"
#include "form/timer.h"

namespace korvan::app {
namespace {

constexpr std::int32_t Baseline = 128;

class FindFaultTest : public testing::AppFixture {
  protected:
    void SetUp() override {
        home.write("korvan.ini", testing::iniWith(""));
        startApp();
        // A 1000 m range at 160 m/us and 6.25 ns with "200ns": the search
        // window spans samples 50..4000.
        Instrument& s = app->state();
        s.LScope = 1000;
        s.Velocity = 160;
        s.SampleInterval = 6.25;
        s.CursorMinX = 10;
        control("lblPulseWidth").setCaption("200ns");
        std::fill(s.WaveA.begin(), s.WaveA.end(), Baseline);
        std::fill(s.WaveB.begin(), s.WaveB.end(), Baseline);
        s.T2 = 777;
    }
    // The echo of a short: samples from..to below the baseline.
    void shortAt(std::size_t from, std::size_t to = 0) {
        auto& a = app->state().WaveA;
        std::fill(a.begin() + static_cast<std::ptrdiff_t>(from),
                  a.begin() + static_cast<std::ptrdiff_t>(to ? to : from + 100), Baseline - 30);
    }
    void english() { control("cmdLangue").setCaption("中文"); }
    // The acquisition cycle's arming after a capture.
    void armFaultTimer() {
        app->screen().timer("TimerFault").setTag("OK");
        app->screen().timer("TimerFault").setInterval(3000);
    }
    std::string word() { return control("lblFaultType").caption(); }
    double endCursor() { return app->screen().line("Line2").x1(); }
};

TEST_F(FindFaultTest, ThreeSecondsAfterACaptureTheEndCursorStandsAtTheReflection) {
    shortAt(600);
    armFaultTimer();
    loop.runFor(2990);
    EXPECT_EQ(word(), "找故障点");
    loop.runFor(20);
    EXPECT_EQ(word(), "短路故障");
    EXPECT_EQ(app->state().T2, 600);
    EXPECT_DOUBLE_EQ(endCursor(), 600);
    EXPECT_TRUE(app->screen().line("Line2").visible());
    // The end-cursor menu was selected from code, and the wave-A button's wait released.
    EXPECT_EQ(app->state().WorkSelect, 11);
    EXPECT_EQ(control("cmdSelect", 5).tag(), "OK");
    EXPECT_EQ(app->screen().timer("TimerFault").interval(), 0);
}

TEST_F(FindFaultTest, TheWordsFollowTheInterfaceLanguage) {
    struct Case {
        bool english;
        std::int32_t echo;  // level of the echo at 600..700; the baseline for none
        std::string word;
    };
    for (const Case& c :
         {Case{false, Baseline - 30, "短路故障"}, Case{true, Baseline - 30, "Short Circuit"},
          Case{false, Baseline + 30, "开路故障"}, Case{true, Baseline + 30, "Disconnection"},
          Case{false, Baseline, "没有找到故障点"}, Case{true, Baseline, "No Find"}}) {
        control("cmdLangue").setCaption(c.english ? "中文" : "English");
        auto& a = app->state().WaveA;
        std::fill(a.begin(), a.end(), Baseline);
        std::fill(a.begin() + 600, a.begin() + 700, c.echo);
        control("lblFaultType").click();
        EXPECT_EQ(word(), c.word);
    }
}

// The search presses the end-cursor button; when that press opens the zoom
// window (the cycle's next step is the zoom), it presses once more, so the
// found fault is shown without the zoom.
TEST_F(FindFaultTest, APressThatOpensTheZoomIsFollowedByASecondOne) {
    shortAt(600);
    app->state().EndCursorStep = 1;  // the next press opens the zoom
    control("lblFaultType").click();
    EXPECT_EQ(word(), "短路故障");
    EXPECT_FALSE(control("picZoom").visible());
    EXPECT_EQ(app->state().EndCursorStep, 3);
    EXPECT_DOUBLE_EQ(endCursor(), 600);
}

TEST_F(FindFaultTest, NoFindLeavesTheEndCursorIndexAsItWas) {
    control("lblFaultType").click();
    EXPECT_EQ(word(), "没有找到故障点");
    EXPECT_EQ(app->state().T2, 777);
    EXPECT_EQ(app->state().WorkSelect, 11);
}

TEST_F(FindFaultTest, AWindowPastTheRecordingEndsAtItsLastSample) {
    english();
    shortAt(600);
    app->state().LScope = 50000;  // the window would reach sample 64,000 x 2
    app->state().SampleInterval = 12.5;
    control("lblFaultType").click();
    EXPECT_EQ(word(), "Short Circuit");
    EXPECT_DOUBLE_EQ(endCursor(), 600);
    EXPECT_EQ(app->state().T2, 600);
    EXPECT_EQ(app->state().WorkSelect, 11);
}

TEST_F(FindFaultTest, AFailureLeavesTheEndCursorAtTheWindowStart) {
    english();
    // A full-scale step: its slope lies outside the histogram.
    auto& a = app->state().WaveA;
    std::fill(a.begin(), a.begin() + 600, 0);
    std::fill(a.begin() + 600, a.begin() + 700, 255);
    control("lblFaultType").click();
    EXPECT_EQ(word(), "Failure");
    EXPECT_DOUBLE_EQ(endCursor(), 50);
    EXPECT_EQ(app->state().T2, 777);
    EXPECT_NE(app->state().WorkSelect, 11);
}

TEST_F(FindFaultTest, AVelocityOfZeroFailsBeforeTheCursorMoves) {
    shortAt(600);
    app->screen().line("Line2").setX1(300);
    app->state().Velocity = 0;
    control("lblFaultType").click();
    EXPECT_EQ(word(), "找故障点失败");
    EXPECT_DOUBLE_EQ(endCursor(), 300);
}

TEST_F(FindFaultTest, AFailureAfterTheKindReplacesIt) {
    // A full-scale step: its slope lies outside the histogram.
    auto& a = app->state().WaveA;
    std::fill(a.begin(), a.begin() + 600, 0);
    std::fill(a.begin() + 600, a.begin() + 700, 255);
    control("lblFaultType").click();
    EXPECT_EQ(word(), "找故障点失败");
}

TEST_F(FindFaultTest, TheWaveAButtonBeforeTheTimerStopsTheSearchWithoutAWord) {
    shortAt(600);
    armFaultTimer();
    loop.runFor(1000);
    // What the wave-A button does to a pending search.
    app->screen().timer("TimerFault").setTag("stop");
    loop.runFor(2100);
    EXPECT_EQ(word(), "找故障点");
    EXPECT_EQ(app->state().T2, 777);
    EXPECT_DOUBLE_EQ(endCursor(), 50);  // it had reached the window start
    EXPECT_EQ(control("cmdSelect", 5).tag(), "OK");
}

TEST_F(FindFaultTest, ThePulseCurrentMethodChangesNothing) {
    shortAt(600);
    app->state().MethodStep = 2;
    app->screen().line("Line2").setX1(300);
    control("lblFaultType").click();
    EXPECT_EQ(word(), "找故障点");
    EXPECT_DOUBLE_EQ(endCursor(), 300);
    EXPECT_EQ(app->state().T2, 777);
}

}  // namespace
}  // namespace korvan::app
