// Both languages of the main screen: the texts each table sets, switching back
// and forth, and the language test by the language button.
#include "files/captions.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "core/main_screen.h"
#include "form/virtual_event_loop.h"

namespace korvan::app {
namespace {

// Only the screen's controls on a virtual loop, with no instrument behind them, so the caption
// tables are tested alone.
class CaptionsTest : public ::testing::Test {
  protected:
    form::VirtualEventLoop loop;
    MainScreen screen{loop};
};

// Maps a TextProperty to the control's text. Caption and any value not listed fall through to
// caption().
const std::string& textOf(form::Control& c, TextProperty p) {
    switch (p) {
        case TextProperty::ToolTip:
            return c.toolTip();
        case TextProperty::Tag:
            return c.tag();
        case TextProperty::Caption:
            break;
    }
    return c.caption();
}

// One control text and its two expected languages. An index of -1 means a control that is not part
// of an array.
struct Row {
    const char* name;
    int index;
    TextProperty property;
    const char* chinese;
    const char* english;
};

// A representative set, blanks and spellings exactly as the program shows them.
const Row kRows[] = {
    {"cmdSelect", 0, TextProperty::Caption, "工作方式", "Work Mode"},
    {"cmdSelect", 5, TextProperty::Caption, "波形 A", "Wave A"},
    {"cmdSelect", 9, TextProperty::Caption, "起始光标r", "Start Cursor"},
    {"cmdSelect", 15, TextProperty::Caption, "触发模式", "Trig Mode"},
    {"cmdSelect", 16, TextProperty::Caption, "L1-L2", "L1-L2"},
    {"cmdSelect", 20, TextProperty::Caption, "确定", " OK"},
    {"cmdSelect", 21, TextProperty::Caption, "删除文件", "Delete File"},
    {"cmdStopLineMove", -1, TextProperty::Caption, "停止移动", "Stop Move"},
    {"fileoutputcancel", -1, TextProperty::Caption, "取消", "Cancel"},
    {"lbltestdatename", -1, TextProperty::Caption, "试验日期：", "TestDate"},
    {"lblwavespeedname", 3, TextProperty::Caption, "信号增益:", "Gain"},
    {"pcstatus", -1, TextProperty::Caption, "是否关掉机器？ ", "Shut Down ? "},
    {"Label1", -1, TextProperty::Caption, "检查U盘是否插好？", "Check up U Disk ？"},
    {"Label3", -1, TextProperty::Caption, "故障距离:", "FaultDot:"},
    {"lblFaultType", -1, TextProperty::Caption, "找故障点", "Find FaultDot"},
    {"lblCableOutLength", -1, TextProperty::Tag, "电缆输出长度为 ",
     "The length of output cable is "},
    {"cmdSelect", 0, TextProperty::ToolTip, "选择试验方式：低压脉冲法、稳定电弧法或脉冲电流法",
     "Mode：TDR、TIM or ICM"},
    {"cmdSelect", 4, TextProperty::ToolTip, "调节系统的电压增益", "Increase the system voltage "},
    {"cmdSelect", 6, TextProperty::ToolTip, "单次采集脉冲，将A波形作为历史波形，同时采集当前波形",
     " The current wave  provides a contrast for the Wave A"},
    {"cmdSelect", 8, TextProperty::ToolTip, "保存当前采集的波形", "Sace the current wave"},
    {"cmdSelect", 15, TextProperty::ToolTip, "", ""},
    {"cmdSelect", 17, TextProperty::ToolTip, "内部发射脉冲宽度切换", "Switch the Pulse Width"},
    {"cmdSelect", 21, TextProperty::ToolTip, "删除选定波形文件", "Delete the wave file "},
};

// English is applied first and Chinese second, so the Chinese check also proves that every English
// text is overwritten.
TEST_F(CaptionsTest, EachLanguageSetsItsColumn) {
    applyEnglishCaptions(screen);
    for (const Row& r : kRows) {
        EXPECT_EQ(textOf(screen(r.name, r.index), r.property), r.english)
            << r.name << "(" << r.index << ")";
    }
    applyChineseCaptions(screen);
    for (const Row& r : kRows) {
        EXPECT_EQ(textOf(screen(r.name, r.index), r.property), r.chinese)
            << r.name << "(" << r.index << ")";
    }
}

// Splits on CR LF only, so a lone LF stays inside a line. The rest after the last break is always
// added: "a\r\nb" gives {"a", "b"}, "a\r\n" gives {"a", ""} and "" gives {""}.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (std::size_t at; (at = text.find("\r\n", start)) != std::string::npos; start = at + 2) {
        out.push_back(text.substr(start, at - start));
    }
    out.push_back(text.substr(start));
    return out;
}

TEST_F(CaptionsTest, HelpTextKeepsItsLineBreaks) {
    applyChineseCaptions(screen);
    EXPECT_EQ(lines(screen("Label2").caption()),
              (std::vector<std::string>{
                  "读取波形文件：双击触摸屏,或者移动上、下方向键选中目标文件,按确定按钮",
                  "删除波形文件：选中要删除文件，按删除文件按扭，再按确定按钮"}));
    applyEnglishCaptions(screen);
    EXPECT_EQ(lines(screen("Label2").caption()),
              (std::vector<std::string>{
                  "Read File  ：Double click a filename on the screen, or move the cursor to  ",
                  "              a file name by using the arrow buttons and press OK button ",
                  "Delete File：Choose a file name , press the delete button and the OK button"}));
}

using Snapshot = std::vector<std::tuple<std::string, std::string, std::string, std::string>>;

// Every control in form order, by qualified name, with its caption, tool tip and tag, so any text
// the tables touch or miss shows up in a comparison.
Snapshot snapshot(MainScreen& screen) {
    Snapshot out;
    for (const auto& c : screen.form().controls()) {
        out.emplace_back(c->qualifiedName(), c->caption(), c->toolTip(), c->tag());
    }
    return out;
}

// Applying a language twice must give the same snapshot as applying it once, whatever language
// came in between.
TEST_F(CaptionsTest, SwitchingBackAndForthIsLossless) {
    applyChineseCaptions(screen);
    const Snapshot chinese = snapshot(screen);
    applyEnglishCaptions(screen);
    const Snapshot english = snapshot(screen);
    EXPECT_NE(chinese, english);
    applyChineseCaptions(screen);
    EXPECT_EQ(snapshot(screen), chinese);
    applyEnglishCaptions(screen);
    EXPECT_EQ(snapshot(screen), english);
}

// The unit labels, the button fonts, cmdLangue and lblCableOutLength's caption keep their start-up
// values after English is applied. lblCableOutLength gets only its Tag from the table.
TEST_F(CaptionsTest, UnitsFontsAndTheLanguageButtonAreLeftAlone) {
    const form::Font buttonFont = screen("cmdSelect", 3).font();
    applyEnglishCaptions(screen);
    EXPECT_EQ(screen("lblcablelengthname", 0).caption(), "m");
    EXPECT_EQ(screen("lblcablelengthname", 3).caption(), "m");
    EXPECT_EQ(screen("lblwavespeedname", 5).caption(), "m/us");
    EXPECT_EQ(screen("cmdSelect", 3).font(), buttonFont);
    // The caller sets the language button and rebuilds the output-cable caption.
    EXPECT_EQ(screen("cmdLangue").caption(), "English");
    EXPECT_EQ(screen("lblCableOutLength").caption(), "输出电缆长度");
}

// Texts set by other features, such as the method or fault-type labels, are put back to the
// table's default, so a language switch also resets them.
TEST_F(CaptionsTest, ASwitchResetsTextsThatOtherFunctionsChanged) {
    screen("cmdSelect", 7).setCaption("输出电缆长度");
    screen("cmdSelect", 15).setCaption("自动触发");
    screen("lblMethod").setCaption("稳定电弧法");
    screen("lblFaultType").setCaption("开路故障");
    applyChineseCaptions(screen);
    EXPECT_EQ(screen("cmdSelect", 7).caption(), "波形垂直调节");
    EXPECT_EQ(screen("cmdSelect", 15).caption(), "触发模式");
    EXPECT_EQ(screen("lblMethod").caption(), "低压脉冲法");
    EXPECT_EQ(screen("lblFaultType").caption(), "找故障点");
    screen("lblMethod").setCaption("TIM");
    applyEnglishCaptions(screen);
    EXPECT_EQ(screen("lblMethod").caption(), "TDR");
}

// Each entry must resolve as "name(index)" or as a plain name, and each (name, index, property)
// may appear only once. Soft buttons 0 to 21 each need a caption row and a tool-tip row.
TEST_F(CaptionsTest, TableNamesOnlyControlsOfTheMainScreenAndEachTextOnce) {
    std::set<std::tuple<std::string, int, TextProperty>> seen;
    for (const BilingualText& t : mainScreenTexts()) {
        EXPECT_NE(screen.form().find(t.index < 0 ? std::string(t.name)
                                                 : std::string(t.name) + "(" +
                                                       std::to_string(t.index) + ")"),
                  nullptr)
            << t.name << "(" << t.index << ")";
        EXPECT_TRUE(seen.emplace(t.name, t.index, t.property).second)
            << "twice: " << t.name << "(" << t.index << ")";
    }
    // Every soft button has a caption and a tool tip in both languages.
    for (int i = 0; i <= 21; ++i) {
        EXPECT_TRUE(seen.count({"cmdSelect", i, TextProperty::Caption})) << i;
        EXPECT_TRUE(seen.count({"cmdSelect", i, TextProperty::ToolTip})) << i;
    }
}

// English is active only when the button's caption is exactly "中文", as the button offers the other
// language. An empty caption or a leading blank counts as Chinese, and pick follows the same test.
TEST_F(CaptionsTest, LanguageIsTheCaptionOfTheLanguageButton) {
    struct Case {
        const char* button;
        bool english;
    };
    const Case cases[] = {{"中文", true}, {"English", false}, {"", false}, {" 中文", false}};
    for (const Case& c : cases) {
        screen("cmdLangue").setCaption(c.button);
        EXPECT_EQ(englishInterface(screen), c.english) << c.button;
        EXPECT_STREQ(pick(screen, "短路故障", "Short Circuit"),
                     c.english ? "Short Circuit" : "短路故障")
            << c.button;
    }
}

}  // namespace
}  // namespace korvan::app
