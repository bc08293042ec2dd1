// korvan.ini's own section: reading at start-up, the number rule, and the two
// operator actions that write back.

#include "files/settings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>

#include "app_fixture.h"
#include "core/ini_values.h"
#include "core/menu_button.h"
#include "services/settings_file.h"
#include "services/text_encoding.h"

namespace korvan::app::testing {
namespace {

// leadingNumber skips blanks and tabs, then takes the longest prefix that forms a signed decimal
// with an optional fraction and exponent. Trailing text is ignored, and no number gives 0. For
// example, "-.5x" gives -0.5 and "1.2.3" stops at the second dot. "1e+" gives 1 because an
// exponent without digits is dropped. "1e999" overflows to infinity, "1e-999" underflows to 0, and
// full-width digits count as no number.
TEST(LeadingNumberTest, TakesTheLongestNumericPrefixAfterBlanks) {
    const struct {
        const char* text;
        double value;
    } cases[] = {
        {"", 0},
        {"abc", 0},
        {"30", 30},
        {"  30", 30},
        {"\t12", 12},
        {"30m", 30},
        {" 30 m", 30},
        {"-5", -5},
        {"+7", 7},
        {"41.5", 41.5},
        {".5", 0.5},
        {"5.", 5},
        {"-.5x", -0.5},
        {"1.2.3", 1.2},
        {"1e3", 1000},
        {"2E-1", 0.2},
        {"1e", 1},
        {"1e+", 1},
        {"-", 0},
        {".", 0},
        {"３０", 0},
        {"x30", 0},
        {"1e999", std::numeric_limits<double>::infinity()},
        {"1e-999", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(leadingNumber(c.text), c.value) << '"' << c.text << '"';
}

// roundToInt16 rounds halves to even (41.5→42, 40.5→40, -1.5→-2) and answers nullopt when the
// result falls outside int16. 32767.5 rounds to 32768 and is rejected, while -32768.5 rounds to
// -32768 and fits. NaN and infinity are rejected too.
TEST(RoundToInt16Test, RoundsHalvesToEvenAndRejectsWhatDoesNotFit) {
    const struct {
        double value;
        std::optional<std::int16_t> result;
    } cases[] = {
        {41.5, 42},
        {40.5, 40},
        {-0.5, 0},
        {-1.5, -2},
        {29.6, 30},
        {32767.4, 32767},
        {32767.5, std::nullopt},
        {-32768.5, -32768},
        {-32769, std::nullopt},
        {1e10, std::nullopt},
        {std::numeric_limits<double>::infinity(), std::nullopt},
        {std::numeric_limits<double>::quiet_NaN(), std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(roundToInt16(c.value), c.result) << c.value;
}

// The cut counts characters, not bytes: 300 copies of a three-byte UTF-8 character come back as
// 254 × 3 bytes. A missing key and a missing file both read as "".
TEST(ReadIniValueTest, CutsLongValuesTo254Characters) {
    TempFolder home;
    const std::string ascii(300, 'a');
    std::string chinese;
    for (int i = 0; i < 300; ++i) chinese += "中";
    home.write("korvan.ini", "[系统设置]\nA=" + ascii + "\nB=" + chinese + "\n");
    const services::SettingsFile file(home.file("korvan.ini"));
    EXPECT_EQ(ReadIniValue(file, SystemSection, "A"), std::string(254, 'a'));
    EXPECT_EQ(ReadIniValue(file, SystemSection, "B").size(), 254u * 3);
    EXPECT_EQ(ReadIniValue(file, SystemSection, "missing"), "");
    EXPECT_EQ(ReadIniValue(services::SettingsFile(home.file("none.ini")), SystemSection, "A"), "");
}

// Whole settings files, as installed or damaged, read at start-up.
struct IniFileCase {
    // The name becomes the suffix of the instantiated test, through the generator at the end of
    // the suite.
    const char* name;
    std::optional<std::string> bytes;  // nullopt: no file
    // The language button shows the language it switches to, so an English screen has the caption
    // 中文.
    bool english;
    bool batteryShown;
    // This is "" when the key is absent, just as cableLength and coef30 are 0 for absent or
    // unreadable values.
    const char* mouseMode;
    std::int16_t cableLength;
    float coef30;
};

// The same content is built with either line break so that LF, CRLF, BOM and GBK files can be
// compared. 显示界面=中文 gives the English screen, NO hides the battery, " no " becomes "NO", and " 30"
// reads as 30.
std::string fullIni(const std::string& lineBreak) {
    return "[系统设置]" + lineBreak + "显示界面=中文" + lineBreak + "自动关机=NO" + lineBreak +
           "鼠标移动光标线= no " + lineBreak + "输出电缆5米长度系数=1.5" + lineBreak +
           "输出电缆30米长度系数=41.5" + lineBreak + "输出电缆50米长度系数=40.5" + lineBreak +
           "输出电缆长度= 30" + lineBreak;
}

class IniFileTest : public AppFixture, public ::testing::WithParamInterface<IniFileCase> {};

// A file is written only when the case has bytes, and start-up reads whatever is there.
TEST_P(IniFileTest, StartUpReadsTheFileOrFallsBackToDefaults) {
    const IniFileCase& c = GetParam();
    if (c.bytes) home.write("korvan.ini", *c.bytes);
    startApp();
    EXPECT_EQ(control("cmdLangue").caption(), c.english ? "中文" : "English");
    EXPECT_EQ(control("lblMethod").caption(), c.english ? "TDR" : "低压脉冲法");
    EXPECT_EQ(control("BatShowl6").visible(), c.batteryShown);
    EXPECT_EQ(control("BatStatusText").visible(), c.batteryShown);
    // All five BatValue controls, indices 0 to 4, follow the same visibility as the battery icon
    // and text.
    for (int i = 0; i <= 4; ++i) EXPECT_EQ(control("BatValue", i).visible(), c.batteryShown);
    EXPECT_EQ(app->state().MouseCursorMode, c.mouseMode);
    EXPECT_EQ(app->state().OutCableLen, c.cableLength);
    EXPECT_EQ(app->state().OutCable30Coef, c.coef30);
    EXPECT_TRUE(app->screen().form().shown());
}

// With no file, an empty file or only another section, the defaults apply: Chinese screen, battery
// shown, mode "", zeros. BOM and GBK files read like UTF-8. For duplicated keys the first one
// wins, giving the English screen and length 50. Values are cut at 254 characters, so the NO after
// 300 x is lost and the battery stays shown, and 254 threes are far beyond int16 and read as 0.
// Unit suffixes are ignored, and 40000 reads as 0.
const IniFileCase iniFileCases[] = {
    {"Missing", std::nullopt, false, true, "", 0, 0},
    {"Empty", "", false, true, "", 0, 0},
    {"OtherSectionOnly", "[Devices]\nSerialPort=/dev/ttyS0\n", false, true, "", 0, 0},
    {"Utf8", fullIni("\n"), true, false, "NO", 30, 41.5f},
    {"Utf8Crlf", fullIni("\r\n"), true, false, "NO", 30, 41.5f},
    {"Utf8Bom", "\xEF\xBB\xBF" + fullIni("\n"), true, false, "NO", 30, 41.5f},
    {"Gbk", *services::utf8ToGbk(fullIni("\r\n")), true, false, "NO", 30, 41.5f},
    {"DuplicatedKeysFirstWins",
     "[系统设置]\n显示界面=中文\n输出电缆长度=50\n显示界面=English\n输出电缆长度=5\n", true, true,
     "", 50, 0},
    {"OverLongValuesAreCut",
     iniWith("自动关机=" + std::string(300, 'x') + "NO\n输出电缆长度=" + std::string(300, '3') +
             "\n"),
     false, true, "", 0, 0},
    {"NonNumeric", iniWith("输出电缆30米长度系数=abc\n输出电缆长度=thirty\n"), false, true, "", 0,
     0},
    {"NumberWithUnit", iniWith("输出电缆30米长度系数=41.5ns\n输出电缆长度=30m\n"), false, true, "",
     30, 41.5f},
    {"LengthBeyond16Bits", iniWith("输出电缆长度=40000\n"), false, true, "", 0, 0},
};

INSTANTIATE_TEST_SUITE_P(Files, IniFileTest, ::testing::ValuesIn(iniFileCases),
                         [](const auto& info) { return std::string(info.param.name); });

// startWith writes a section holding just one key and then starts the app, which reads the file.
class SettingsValueTest : public AppFixture {
  protected:
    void startWith(const std::string& key, const std::string& value) {
        home.write("korvan.ini", iniWith(key + "=" + value + "\n"));
        startApp();
    }
};

// Only the trimmed value 中文 gives English. An inner blank or a trailing character fails, and
// "English" itself gives the Chinese screen. Each case needs its own AppInstance and home folder
// because the file is read at start-up.
TEST(SettingsTableTest, LanguageIsEnglishOnlyForTrimmedChinese) {
    const struct {
        const char* value;
        bool english;
    } cases[] = {{" 中文 ", true}, {"中文", true},   {"English", false}, {"english", false},
                 {"", false},      {"中 文", false}, {"中文x", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        AppInstance one;
        one.home.write("korvan.ini", iniWith(std::string("显示界面=") + c.value + "\n"));
        one.startApp();
        EXPECT_EQ(one.control("cmdLangue").caption(), c.english ? "中文" : "English");
        EXPECT_EQ(one.control("cmdSelect", 0).caption(), c.english ? "Work Mode" : "工作方式");
    }
}

// The battery is hidden when the value contains NO in any letter case anywhere, as in "NONE" and
// "kNOw". "N O" with a blank, or an empty value, keeps it shown.
TEST(SettingsTableTest, AutoPowerOffHidesTheBatteryWhenItContainsNo) {
    const struct {
        const char* value;
        bool shown;
    } cases[] = {{"no", false},   {"No", false}, {"NO", false}, {"NONE", false},
                 {"kNOw", false}, {"YES", true}, {"", true},    {"N O", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        AppInstance one;
        one.home.write("korvan.ini", iniWith(std::string("自动关机=") + c.value + "\n"));
        one.startApp();
        EXPECT_EQ(one.control("BatShowl6").visible(), c.shown);
        EXPECT_EQ(one.control("BatValue", 4).visible(), c.shown);
        EXPECT_EQ(one.control("BatStatusText").visible(), c.shown);
    }
}

TEST_F(SettingsValueTest, MouseCursorModeIsTrimmedAndUpperCased) {
    startWith("鼠标移动光标线", " no ");
    EXPECT_EQ(app->state().MouseCursorMode, "NO");
}

// The caption is the prefix, then the length, then " m". The label stays hidden after start-up,
// and a click on it makes it visible, as CableLabelTest shows.
TEST_F(SettingsValueTest, CableLengthLabelShowsPrefixLengthAndUnit) {
    startWith("输出电缆长度", "30");
    EXPECT_EQ(control("lblCableOutLength").caption(), "电缆输出长度为 30 m");
    EXPECT_FALSE(control("lblCableOutLength").visible());
}

TEST_F(SettingsValueTest, CableLengthLabelUsesTheEnglishPrefixInEnglish) {
    home.write("korvan.ini", iniWith("显示界面=中文\n输出电缆长度=30\n"));
    startApp();
    EXPECT_EQ(control("lblCableOutLength").caption(), "The length of output cable is 30 m");
}

// 70000 does not fit int16, so it reads as 0, the caption shows 0, and a line containing "out of
// range" is logged.
TEST_F(SettingsValueTest, CableLengthBeyond16BitsReadsAsMissingAndIsLogged) {
    startWith("输出电缆长度", "70000");
    EXPECT_EQ(app->state().OutCableLen, 0);
    EXPECT_EQ(control("lblCableOutLength").caption(), "电缆输出长度为 0 m");
    EXPECT_TRUE(logged("out of range"));
}

class LanguageButtonTest : public AppFixture {};

// A click resets TrigModePresses, switches every caption, and rewrites only KeyLanguage while the
// other keys keep their values.
TEST_F(LanguageButtonTest, TogglesTheLanguageAndWritesItBack) {
    home.write("korvan.ini", iniWith("输出电缆长度=30\n"));
    startApp();
    app->state().TrigModePresses = 3;

    control("cmdLangue").click();
    EXPECT_EQ(app->state().TrigModePresses, 0);
    EXPECT_EQ(control("cmdLangue").caption(), "中文");
    EXPECT_EQ(control("lblMethod").caption(), "TDR");
    EXPECT_EQ(control("lblCableOutLength").caption(), "The length of output cable is 30 m");
    const services::SettingsFile file(home.file("korvan.ini"));
    EXPECT_EQ(file.read(SystemSection, KeyLanguage), "中文");
    EXPECT_EQ(file.read(SystemSection, KeyCableLength), "30");  // the rest stays

    control("cmdLangue").click();
    EXPECT_EQ(control("cmdLangue").caption(), "English");
    EXPECT_EQ(control("lblMethod").caption(), "低压脉冲法");
    EXPECT_EQ(control("lblCableOutLength").caption(), "电缆输出长度为 30 m");
    EXPECT_EQ(file.read(SystemSection, KeyLanguage), "English");
    // The one message is the board message from start-up; a successful write adds none.
    EXPECT_TRUE(messages().size() == 1u);  // only the board message
}

// A switch shows every text of the current state in the new language, and
// the buttons keep the roles the state gave them.
TEST_F(LanguageButtonTest, TextsOfTheStateFollowTheSwitchAndTheRolesStay) {
    home.write("korvan.ini", iniWith("输出电缆长度=30\n"));
    startApp();
    // Clicking button 0 steps through the methods, and the first click selects the stable-arc
    // method.
    control("cmdSelect", 0).click();  // the stable-arc method
    ASSERT_EQ(control("lblMethod").caption(), "稳定电弧法");
    control("cmdSelect", 6).click();  // wave B held
    control("cmdLangue").click();
    EXPECT_EQ(control("lblMethod").caption(), "TIM");
    EXPECT_EQ(control("cmdSelect", 7).caption(), "The length of output cable");
    EXPECT_EQ(control("cmdSelect", 6).caption(), "Clear B");
    // Button 7 still steps the output cable.
    control("cmdSelect", 7).click();
    // From 30 the step goes to 50, the same cycle the label click follows.
    EXPECT_EQ(app->state().OutCableLen, 50);
    EXPECT_EQ(control("lblCableOutLength").caption(), "The length of output cable is 50 m");

    control("cmdSelect", 0).click();  // the pulse-current method
    // This caption is set directly rather than by the state, yet the switch still maps it to
    // Chinese and back.
    control("lblFaultType").setCaption("No Find");
    control("cmdLangue").click();
    EXPECT_EQ(control("lblMethod").caption(), "脉冲电流法");
    EXPECT_EQ(control("cmdSelect", 2).caption(), "采样延时");
    EXPECT_EQ(control("cmdSelect", 6).caption(), "X轴法");
    EXPECT_EQ(control("cmdSelect", 7).caption(), "波形垂直调节");
    EXPECT_EQ(control("lblFaultType").caption(), "没有找到故障点");
    control("cmdLangue").click();
    EXPECT_EQ(control("cmdSelect", 2).caption(), "Trig Delay");
    EXPECT_EQ(control("cmdSelect", 6).caption(), "X Axis");
    EXPECT_EQ(control("lblFaultType").caption(), "No Find");
    // Button 2 still opens the trigger delay in this method.
    control("cmdSelect", 2).click();
    ASSERT_NE(desktop.findForm("frmDelay"), nullptr);
    EXPECT_TRUE(desktop.findForm("frmDelay")->shown());
}

// The texts the cursor, trigger and browser buttons take from a state follow a
// switch as well: each button keeps its state's text, in the other language.
TEST_F(LanguageButtonTest, CursorTriggerAndBrowserStateTextsFollowTheSwitch) {
    startApp();
    const struct {
        MenuButton button;
        const char* chinese;
        const char* english;
    } cases[] = {
        {MenuButton::StartCursor, "起始放大", "Start Enlarging"},
        {MenuButton::EndCursor, "终止放大", "End Enlarging"},
        {MenuButton::TriggerMode, "等待触发", "Wait Trig"},
        {MenuButton::BrowserBack, "取消", "Cancel"},
    };
    // indexOf gives the cmdSelect index of each MenuButton. Each button first gets its Chinese
    // state text by hand.
    for (const auto& c : cases) control("cmdSelect", indexOf(c.button)).setCaption(c.chinese);
    control("cmdLangue").click();
    for (const auto& c : cases)
        EXPECT_EQ(control("cmdSelect", indexOf(c.button)).caption(), c.english) << c.english;
}

TEST_F(LanguageButtonTest, CreatesTheFileWhenThereIsNone) {
    startApp();
    control("cmdLangue").click();
    EXPECT_EQ(services::SettingsFile(home.file("korvan.ini")).read(SystemSection, KeyLanguage),
              "中文");
}

// A folder in place of the file reads as missing, so start-up uses the defaults and the write back
// fails. A second message, titled KORVAN200, reports the failure while the new language stays.
TEST_F(LanguageButtonTest, FailedWriteIsReportedAndTheSwitchStays) {
    // A folder where the file should be: it reads as missing and cannot be written.
    std::filesystem::create_directory(home.file("korvan.ini"));
    startApp();
    control("cmdLangue").click();
    ASSERT_EQ(messages().size(), 2u);
    EXPECT_EQ(messages()[1].text, "写设置出错！");
    EXPECT_EQ(messages()[1].title, "KORVAN200");
    EXPECT_EQ(control("cmdLangue").caption(), "中文");
    EXPECT_EQ(control("lblMethod").caption(), "TDR");
}

// stored is the raw value in the file, next the length after one click, and coefficient the
// expected OutCableCoef. written is the text the file must hold after "=", including the leading
// blank.
struct CableStepCase {
    const char* stored;
    std::int16_t next;
    std::int16_t coefficient;
    const char* written;
};

class CableLabelTest : public AppFixture, public ::testing::WithParamInterface<CableStepCase> {};

// The stored coefficients 2.5, 41.5 and 40.5 become 2, 42 and 40 under round-half-to-even. The
// click also makes the label visible.
TEST_P(CableLabelTest, StepsTheLengthTakesItsCoefficientAndWritesIt) {
    const CableStepCase& c = GetParam();
    home.write("korvan.ini",
               iniWith(std::string("输出电缆5米长度系数=2.5\n输出电缆30米长度系数=41.5\n"
                                   "输出电缆50米长度系数=40.5\n输出电缆长度=") +
                       c.stored + "\n"));
    startApp();
    control("lblCableOutLength").click();
    EXPECT_EQ(app->state().OutCableLen, c.next);
    EXPECT_EQ(app->state().OutCableCoef, c.coefficient);
    EXPECT_EQ(control("lblCableOutLength").caption(),
              "电缆输出长度为 " + std::to_string(c.next) + " m");
    EXPECT_TRUE(control("lblCableOutLength").visible());
    EXPECT_NE(home.read("korvan.ini").find(std::string("输出电缆长度=") + c.written + "\n"),
              std::string::npos)
        << home.read("korvan.ini");
}

// The cycle is 5→30, 30→50, and anything else, such as empty, 50, 7 or -30, goes to 5. " 5" and
// "30m" read as 5 and 30 through leadingNumber.
const CableStepCase cableStepCases[] = {
    {"", 5, 2, " 5"},   {" 5", 30, 42, " 30"}, {"30", 50, 40, " 50"}, {"30m", 50, 40, " 50"},
    {"50", 5, 2, " 5"}, {"7", 5, 2, " 5"},     {"-30", 5, 2, " 5"},
};

INSTANTIATE_TEST_SUITE_P(Lengths, CableLabelTest, ::testing::ValuesIn(cableStepCases));

// With the default length of 0 the click steps to 5. That value stays even though the write fails
// and the error message is shown.
TEST_F(CableLabelTest, FailedWriteIsReportedAndTheNewLengthStays) {
    std::filesystem::create_directory(home.file("korvan.ini"));
    startApp();
    control("lblCableOutLength").click();
    EXPECT_EQ(app->state().OutCableLen, 5);
    ASSERT_EQ(messages().size(), 2u);
    EXPECT_EQ(messages()[1].text, "写设置出错！");
}

}  // namespace
}  // namespace korvan::app::testing
