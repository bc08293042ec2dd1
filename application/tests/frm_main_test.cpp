// The composition root: the subsystems are wired to the controls and to each
// other.

#include <gtest/gtest.h>

#include "app_fixture.h"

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

}  // namespace
}  // namespace korvan::app::testing
