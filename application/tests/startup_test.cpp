// Start-up of the main form: the screen it leaves, its messages, their order,
// and the board set-up calls.

#include "root/startup.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app_fixture.h"
#include "form/surface.h"

namespace korvan::app::testing {
namespace {

using ::testing::ElementsAre;

// Uses the shared application fixture unchanged.
class StartupTest : public AppFixture {};

// With a board reported present, start-up leaves the default captions and state, shows no message
// and hides the grid.
TEST_F(StartupTest, FreshStartShowsTheDefaultsWithoutGrid) {
    api.boardPresent();
    startApp();

    EXPECT_TRUE(app->screen().form().shown());
    EXPECT_EQ(control("lblwavespeed").caption(), "160");
    EXPECT_EQ(control("lblcablelength").caption(), "320");
    EXPECT_EQ(control("lblPulseWidth").caption(), "200ns");
    EXPECT_EQ(control("lblMethod").caption(), "低压脉冲法");
    EXPECT_EQ(control("lbltestdate").caption(), "12-13-2026");
    EXPECT_EQ(control("lbldefault").caption(), "");
    EXPECT_EQ(control("cmdLangue").caption(), "English");
    // Both grid arrays start hidden: Line3 has indexes 0..11 (twelve lines) and Line4 has 0..8
    // (nine), matching GridShown false.
    for (int i = 0; i <= 11; ++i) EXPECT_FALSE(control("Line3", i).visible()) << "Line3 " << i;
    for (int i = 0; i <= 8; ++i) EXPECT_FALSE(control("Line4", i).visible()) << "Line4 " << i;
    EXPECT_TRUE(messages().empty());

    const Instrument& s = app->state();
    EXPECT_EQ(s.Method, 1);
    EXPECT_EQ(s.Velocity, 160);
    EXPECT_EQ(s.LScope, 320);
    EXPECT_EQ(s.sWidth, 320);
    EXPECT_EQ(s.Gain, 1);
    EXPECT_EQ(s.RangeIndex, 3);
    EXPECT_EQ(s.PulseCode, 2);
    EXPECT_EQ(s.Xmove, 1);
    EXPECT_FALSE(s.GridShown);
    // The menu activity stamp is compared exactly as seconds: 10 * 3600.0 = 36000.
    EXPECT_EQ(s.MenuTime, 10 * 3600.0);
    // HelpFile is the home directory's path with "/JS.chm" appended.
    EXPECT_EQ(s.HelpFile, home.path() + "/JS.chm");
}

// The load phase hides the listed panels, lists and keys. Of cmdSelect 16..21 only 16 stays
// visible, and Line9 1..7 are all hidden.
TEST_F(StartupTest, LoadPhaseSetsScreenStateAndScales) {
    startApp();
    for (const char* name :
         {"fileoutput", "PictureAll", "PicturePart", "File1", "File2", "Label4", "Label5",
          "FrameCopyFileBar", "picCopyFileBar", "viewfigure", "wavefilelist", "showmessage",
          "Line1", "Line2", "cmdLeft", "cmdRight", "cmdStopLineMove", "cmdUp", "cmdDown"})
        EXPECT_FALSE(control(name).visible()) << name;
    EXPECT_TRUE(control("cmdSelect", 16).visible());
    for (int i = 17; i <= 21; ++i) EXPECT_FALSE(control("cmdSelect", i).visible()) << i;
    for (int i = 1; i <= 7; ++i) EXPECT_FALSE(control("Line9", i).visible()) << i;
    EXPECT_EQ(control("lblFaultType").tag(), "自动");

    // Every main drawing surface gets the same scale: x runs 0..320, and y runs from 128 at the
    // top to 128 + (-256) = -128 at the bottom, with the negative height flipping the axis.
    for (const char* name : {"picmain", "pic", "PictureAll", "PicturePart", "viewfigure"}) {
        const form::Surface& surface = app->screen().surface(name);
        EXPECT_EQ(surface.scaleLeft(), 0) << name;
        EXPECT_EQ(surface.scaleWidth(), 320) << name;
        EXPECT_EQ(surface.scaleTop(), 128) << name;
        EXPECT_EQ(surface.scaleHeight(), -256) << name;
    }
    EXPECT_EQ(app->screen().surface("picZoom").scaleWidth(), 200);

    // The language button sits left of the confirm panel's cancel button.
    const form::Control& langue = control("cmdLangue");
    const form::Control& cancel = control("fileoutputcancel");
    EXPECT_EQ(langue.width(), cancel.width());
    EXPECT_EQ(langue.height(), cancel.height());
    EXPECT_EQ(langue.top(), control("fileoutputok").top() - 120);
    // The cast truncates the result: a cancel button at left 1000 with width 90 puts the language
    // button at 1000 - 135 = 865.
    EXPECT_EQ(langue.left(), static_cast<int>(cancel.left() - 1.5 * cancel.width()));
    EXPECT_GT(control("fileoutput").zOrder(), 0);
}

// Without boardPresent the fixture has no board. Exactly one message appears, the form still
// shows, and the log records demonstration mode.
TEST_F(StartupTest, NoBoardShowsOneMessageAndTheScreenStillComesUp) {
    startApp();
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0].text, NoBoardChinese);
    EXPECT_EQ(messages()[0].title, "KORVAN200");
    EXPECT_TRUE(app->screen().form().shown());
    EXPECT_TRUE(logged("demonstration mode"));
}

// The display setting is recognised despite the spaces around its value, and this setting selects
// the English no-board text.
TEST_F(StartupTest, NoBoardMessageFollowsTheInterfaceLanguage) {
    home.write("korvan.ini", iniWith("显示界面= 中文 \n"));
    startApp();
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0].text, NoBoardEnglish);
}

// So many failing opens make every attempt to open the port fail. The port error is shown before
// the board message, and the configured device path is logged.
TEST_F(StartupTest, SerialFailureIsReportedBeforeTheBoardMessage) {
    port.failNextOpens(1'000'000);
    startApp();
    ASSERT_EQ(messages().size(), 2u);
    EXPECT_EQ(messages()[0].text,
              "通讯端口打开失败,请检查通讯端口!!\r\nOpenning the serial port is Failuer, Please "
              "check it !");
    EXPECT_EQ(messages()[0].title, "KORVAN出错提示");
    EXPECT_EQ(messages()[1].text, NoBoardChinese);
    EXPECT_TRUE(logged("/dev/ttyFAKE"));
    EXPECT_TRUE(app->screen().form().shown());
}

// The offset read's result changes nothing in the set-up that follows it.
class BoardSetUpTest : public AppFixture, public ::testing::WithParamInterface<bool> {};

// The exact call sequence, in order and count, is the same whether or not a board is present;
// ElementsAre fails on any extra, missing or reordered call.
TEST_P(BoardSetUpTest, BoardIsSetUpInOrderWhateverTheOffsetReadGives) {
    if (GetParam()) api.boardPresent();
    startApp();
    EXPECT_THAT(api.calls(),
                ElementsAre(ApiCall{"openhw", {0}}, ApiCall{"rdOffset", {0}},
                            ApiCall{"setDsoClk", {8000, 0}}, ApiCall{"setDsoRange", {2, 0, 0}},
                            ApiCall{"setDsoDepth", {131072, 200, 0}}, ApiCall{"setAwgClk", {4, 0}},
                            ApiCall{"openDA", {0}}, ApiCall{"setGND", {0, 0, 0}},
                            ApiCall{"setAC", {0, 0, 0}}));
}

// Bool() runs the test once with false and once with true.
INSTANTIATE_TEST_SUITE_P(WithAndWithoutBoard, BoardSetUpTest, ::testing::Bool());

// A threshold of 5 matches the five-byte frames these tests inject: 0x0F, 0x0E, two payload bytes,
// then 0x0D.
TEST_F(StartupTest, SerialPortOpensTheConfiguredDeviceWithThreshold5) {
    startApp();
    EXPECT_TRUE(port.isOpen());
    EXPECT_EQ(port.device(), "/dev/ttyFAKE");
    EXPECT_EQ(port.receiveThreshold(), 5);
}

// create builds the app without starting it, so the receive handler can be replaced before start.
// It records the fault-type tag at each receive event.
TEST_F(StartupTest, ReceiveEventsRunDuringThe200msWaitBeforeTheRestOfInitialisation) {
    create();
    std::vector<std::string> tagsSeen;
    app->serial().onComm = [&] {
        tagsSeen.push_back(control("lblFaultType").tag());
        // Takes the injected frame off the port inside the handler.
        port.readAll();
    };
    // The port opens at once; the frame arrives inside the wait of L13.
    loop.after(50, [&] { port.inject(std::string("\x0F\x0E\x0C\x4E\x0D", 5)); });
    // Exactly one event arrives during start. It sees a tag other than the "自动" that start sets
    // afterwards, which shows the wait runs before the rest of initialisation.
    app->start();
    ASSERT_EQ(tagsSeen.size(), 1u);
    EXPECT_NE(tagsSeen[0], "自动");  // I1 has not run yet
    EXPECT_EQ(control("lblFaultType").tag(), "自动");
}

// Each call flips GridShown and sets the visibility of every line in both arrays to match.
TEST_F(StartupTest, ToggleGridShowsAndHidesBothLineArrays) {
    create();
    Instrument& s = app->state();
    s.GridShown = false;
    ToggleGrid(s, app->screen());
    EXPECT_TRUE(s.GridShown);
    for (int i = 0; i <= 11; ++i) EXPECT_TRUE(control("Line3", i).visible());
    for (int i = 0; i <= 8; ++i) EXPECT_TRUE(control("Line4", i).visible());
    ToggleGrid(s, app->screen());
    EXPECT_FALSE(s.GridShown);
    for (int i = 0; i <= 11; ++i) EXPECT_FALSE(control("Line3", i).visible());
}

// The month and day are zero-padded to two digits and the year to four, so year 999 prints as
// 0999.
TEST(DateTextTest, MonthDayYearWithTwoTwoAndFourDigits) {
    struct Case {
        form::Date date;
        const char* text;
    };
    const Case cases[] = {
        {{2010, 2, 5}, "02-05-2010"},
        {{2026, 12, 13}, "12-13-2026"},
        {{999, 1, 31}, "01-31-0999"},
    };
    for (const Case& c : cases) EXPECT_EQ(dateText(c.date), c.text) << c.text;
}

}  // namespace
}  // namespace korvan::app::testing
