// The composition root: the subsystems are wired to the controls and to each
// other.

#include <gtest/gtest.h>

#include <filesystem>

#include "app_fixture.h"
#include "core/acquisition.h"
#include "core/operation.h"
#include "panel/command_menu.h"

namespace korvan::app::testing {
namespace {

class FrmMainTest : public AppFixture {};

TEST_F(FrmMainTest, WaveAButtonSendsTheCaptureCommandOverTheSerialLink) {
    startApp();
    control("cmdSelect", 5).click();
    ASSERT_FALSE(port.writes().empty());
    EXPECT_EQ(port.writes().front(), std::string("\x0F\x0E\x0C\x02\x0D", 5));
}

TEST_F(FrmMainTest, MethodChangeReloadsTheOutputCableCorrection) {
    home.write("korvan.ini", iniWith("输出电缆5米长度系数=7.4\n输出电缆长度=5\n"));
    home.write("系统误差值校正数据.txt", "a,23,b,0,c,31,d,0\n");
    startApp();
    EXPECT_EQ(app->state().OutCableCoef, 23);
    control("cmdSelect", 0).click();  // to the stable-arc method
    EXPECT_EQ(app->state().Method, 2);
    EXPECT_EQ(app->state().OutCableCoef, 7);
    control("cmdSelect", 0).click();  // to the pulse-current method
    EXPECT_EQ(app->state().Method, 3);
    EXPECT_EQ(app->state().OutCableCoef, 31);
}

// Every operation the composition root offers is bound in the built program: a
// slot added without a binding fails here, not as a silent dead button.
TEST_F(FrmMainTest, TheBuiltProgramLeavesNoOperationSlotEmpty) {
    FrmMain& frm = create();
    std::vector<std::string> empty;
    auto check = [&](const char* name, const auto& slot) {
        if (!slot) empty.emplace_back(name);
    };
    forEachSlot(frm.menu().acquisition(), check);
    forEachSlot(frm.menu().later(), check);
    forEachSlot(frm.acquisition().hooks(), check);
    if (!frm.serial().onComm) empty.emplace_back("MSComm1_onComm");
    EXPECT_TRUE(empty.empty()) << ::testing::PrintToString(empty);
}

// The stand-in for a feature still to come says so in one line of the log and
// shows the operator nothing.
TEST(NotBuiltYetTest, LogsOneLineWithTheFeaturesName) {
    std::vector<std::string> lines;
    const Operation standIn =
        notBuiltYet([&lines](const std::string& line) { lines.push_back(line); }, "Feature");
    standIn();
    EXPECT_EQ(lines, std::vector<std::string>{"not built yet: Feature"});
}

// An installed copy keeps its settings and its wave files in separate
// folders; every path to wave/ must take the data folder.
TEST_F(FrmMainTest, WaveFilesAreListedFromTheDataFolder) {
    TempFolder data;
    std::filesystem::create_directory(data.file("wave"));
    data.write("wave/stored.TDR", "");
    home.write("korvan.ini", iniWith(""));
    dataFolder = data.path();
    startApp();
    control("cmdSelect", indexOf(MenuButton::WaveFiles)).click();
    const form::FileList& list = app->screen().ui().wavefilelist;
    EXPECT_EQ(list.path(), data.file("wave"));
    EXPECT_EQ(list.entries(), std::vector<std::string>{"stored.TDR"});
}

}  // namespace
}  // namespace korvan::app::testing
