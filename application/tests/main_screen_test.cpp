// The main screen as designed: every control under its design name, in its
// container, with its place, size, colours, font and design caption.
#include "core/main_screen.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <typeinfo>
#include <vector>

#include "form/virtual_event_loop.h"
#include "services/text_encoding.h"

namespace korvan::app {
namespace {

using form::Alignment;
using form::Color;
using form::ControlKind;
using form::LineStyle;

// Each test gets its own virtual event loop and a main screen built on it, so changes one test
// makes to a control never reach another. The loop is declared first because members are built in
// declaration order, and the screen is handed the loop when it is built.
class MainScreenTest : public ::testing::Test {
  protected:
    form::VirtualEventLoop loop;
    // Tests find controls through this object. The call operator takes a name and an optional
    // array index. The surface, line, timer and fileList lookups return typed objects.
    MainScreen screen{loop};
};

// Gives the qualified name of the control's container, or an empty string when it has none.
// Expected containers such as "frmMain" can then be compared as text. EXPECT_EQ compares a
// std::string with a const char* by contents.
std::string containerName(const form::Control& c) {
    return c.container() == nullptr ? "" : c.container()->qualifiedName();
}

// The top-level form is checked on its own because it has no container and does not appear in the
// frame table. Its size is 13590 by 9255.
TEST_F(MainScreenTest, FormIsTheFullScreenBlackMainForm) {
    form::Form& f = screen.form();
    EXPECT_EQ(f.name(), "frmMain");
    EXPECT_EQ(f.title(), "KORVAN200");
    EXPECT_EQ(f.width(), 13590);
    EXPECT_EQ(f.height(), 9255);
    EXPECT_EQ(f.backColor(), Color{0x000000});
}

// The frame of the screen: bars, status lines and their labels.
struct ExpectedControl {
    // The name and index together pick one control. Rows use -1 for controls outside an array, and
    // that -1 is passed straight to the lookup. Several names appear more than once with different
    // indexes, for example lblcablelengthname 0, 2 and 3.
    const char* name;
    int index;
    ControlKind kind;
    // This is the expected result of containerName. Direct children of the form use "frmMain", and
    // children of a surface use that surface's name.
    const char* container;
    int left, top;
    int width, height;          // 0 for an auto-size label
    std::optional<Color> back;  // none for a transparent label
    Color fore;
    const char* face;
    // Font sizes are compared with EXPECT_DOUBLE_EQ because sizes such as 14.25 and 10.5 are
    // fractional.
    double size;
    bool bold;
    // This is the design caption. It is empty for surfaces and frames, and for labels whose text
    // is filled in later, such as BatStatusText.
    const char* caption;
    // This is the visibility in the design, before anything else changes it.
    bool visible;
};

// These colours are shared by the frame table and the tables below.
constexpr Color kCream{0xC0FFFF};
constexpr Color kBlack{0x000000};

// Rows are grouped by container: the form's own bars first, then Picture3, BatStatus, Picture1 and
// the hidden Frame4. Rows with width 0 take the auto-size branch of the test below. Rows with no
// back colour take the transparency branch.
const ExpectedControl kFrame[] = {
    {"Picture3", -1, ControlKind::Surface, "frmMain", 120, 120, 11810, 585, kCream, kBlack, "宋体",
     12, false, "", true},
    {"picmain", -1, ControlKind::Surface, "frmMain", 120, 540, 11810, 5895, Color{0xFFE0C0},
     Color{0xFF0000}, "宋体", 9, false, "", true},
    {"BatStatus", -1, ControlKind::Frame, "frmMain", 120, 6380, 11805, 400, Color{0xFF8000}, kBlack,
     "宋体", 9, false, "", true},
    {"Picture1", -1, ControlKind::Surface, "frmMain", 120, 6780, 11810, 430, kCream, kBlack, "宋体",
     9, false, "", true},
    {"Frame7", -1, ControlKind::Frame, "frmMain", 120, 7080, 11810, 1875, Color{0x0000FF}, kBlack,
     "宋体", 9, false, "", true},
    {"Frame4", -1, ControlKind::Frame, "frmMain", 240, 9120, 11895, 735, std::nullopt, kBlack,
     "宋体", 9, false, "", false},
    // Top status bar.
    {"lblMethod", -1, ControlKind::Label, "Picture3", 120, 120, 1335, 300, std::nullopt, kBlack,
     "新宋体", 14.25, true, "低压脉冲法", true},
    {"lblwavespeedname", 3, ControlKind::Label, "Picture3", 1800, 120, 1305, 300, std::nullopt,
     kBlack, "新宋体", 14.25, true, "信号增益:", true},
    {"lblVolDiv", -1, ControlKind::Label, "Picture3", 3120, 120, 375, 300, std::nullopt,
     Color{0x00FF00}, "宋体", 14.25, false, "2", false},
    {"Picture4", -1, ControlKind::Surface, "Picture3", 3120, 120, 1095, 255, kBlack, kBlack, "宋体",
     9, false, "", true},
    {"lblMoveStep", -1, ControlKind::Label, "Picture3", 4200, 600, 1335, 300, std::nullopt, kBlack,
     "新宋体", 14.25, true, "移动步长", true},
    {"BatShowl6", -1, ControlKind::Label, "Picture3", 4440, 120, 0, 0, std::nullopt, kBlack,
     "新宋体", 14.25, true, "电池", true},
    {"lbltestdatename", -1, ControlKind::Label, "Picture3", 6720, 120, 1290, 300, std::nullopt,
     kBlack, "新宋体", 14.25, true, "试验日期：", true},
    {"lbltestdate", -1, ControlKind::Label, "Picture3", 8160, 120, 1740, 255, std::nullopt, kBlack,
     "新宋体", 14.25, true, "Label10", true},
    {"cmdSelect", 15, ControlKind::Button, "Picture3", 10200, 0, 1575, 495, kCream, kBlack,
     "新宋体", 12, true, "触发模式", true},
    {"Picture2", -1, ControlKind::Surface, "Picture3", 10560, 120, 255, 300, Color{0xFFFFFF},
     kBlack, "新宋体", 12, false, "", true},
    {"lblnum", -1, ControlKind::Label, "Picture3", 10800, 120, 975, 375, kCream, kBlack, "宋体",
     14.25, false, "0", false},
    // Status line.
    {"BatStatusText", -1, ControlKind::Label, "BatStatus", 120, 120, 6255, 495, Color{0xFF8000},
     kBlack, "宋体", 10.5, true, "", true},
    {"lblFaultType", -1, ControlKind::Label, "BatStatus", 4680, 75, 0, 0, std::nullopt, kBlack,
     "新宋体", 14.25, true, "找故障点", true},
    {"lblCableOutLength", -1, ControlKind::Label, "BatStatus", 7080, 110, 0, 0, std::nullopt,
     kBlack, "宋体", 12, true, "输出电缆长度", false},
    // Lower status line.
    {"lblcablelengthname", 2, ControlKind::Label, "Picture1", 120, 120, 0, 0, std::nullopt, kBlack,
     "新宋体", 14.25, true, "测试范围:", true},
    {"lblcablelength", -1, ControlKind::Label, "Picture1", 1620, 120, 1005, 255, std::nullopt,
     kBlack, "宋体", 14.25, true, "55000", true},
    {"lblcablelengthname", 3, ControlKind::Label, "Picture1", 2550, 120, 165, 255, std::nullopt,
     kBlack, "宋体", 14.25, true, "m", true},
    {"Label3", -1, ControlKind::Label, "Picture1", 3000, 120, 0, 0, std::nullopt, kBlack, "新宋体",
     14.25, true, "故障距离:", true},
    {"lbldefault", -1, ControlKind::Label, "Picture1", 4560, 120, 0, 0, std::nullopt, kBlack,
     "宋体", 14.25, true, "55000", true},
    {"lblcablelengthname", 0, ControlKind::Label, "Picture1", 5490, 120, 285, 255, std::nullopt,
     kBlack, "宋体", 14.25, true, "m", true},
    {"lblwavespeedname", 2, ControlKind::Label, "Picture1", 6240, 120, 0, 0, std::nullopt, kBlack,
     "新宋体", 14.25, true, "脉冲宽度:", true},
    {"lblPulseWidth", -1, ControlKind::Label, "Picture1", 7725, 120, 0, 0, std::nullopt, kBlack,
     "宋体", 14.25, true, "200ns", true},
    {"lblwavespeedname", 0, ControlKind::Label, "Picture1", 8970, 120, 0, 0, std::nullopt, kBlack,
     "新宋体", 14.25, true, "波速度:", true},
    {"lblwavespeed", -1, ControlKind::Label, "Picture1", 10320, 120, 735, 300, std::nullopt, kBlack,
     "宋体", 14.25, true, "160", true},
    {"lblwavespeedname", 5, ControlKind::Label, "Picture1", 11040, 120, 735, 255, std::nullopt,
     kBlack, "宋体", 14.25, true, "m/us", true},
    {"lblTimer", -1, ControlKind::Label, "Picture1", 5160, 0, 0, 0, std::nullopt, kBlack, "宋体", 9,
     false, "Label6", false},
    // Hidden time-difference panel.
    {"lbltimedelayname", 0, ControlKind::Label, "Frame4", 8040, 120, 0, 0, std::nullopt,
     Color{0x404040}, "宋体", 10.5, false, "|t1-t2|:", true},
    {"lbltimedelay", -1, ControlKind::Label, "Frame4", 8880, 120, 900, 255, std::nullopt, kBlack,
     "宋体", 10.5, false, "", true},
    {"lbltimedelayname", 1, ControlKind::Label, "Frame4", 9840, 120, 0, 0, std::nullopt, kBlack,
     "宋体", 10.5, false, "nS", true},
    {"cmdSelect", 9, ControlKind::Button, "Frame4", 3360, 120, 1335, 615, std::nullopt, kBlack,
     "宋体", 14.25, false, "起始光标", false},
};

// Every row is checked on kind, container, place, size, colours, font, caption and visibility.
// SCOPED_TRACE tags each failure with the row, for example "cmdSelect(15)", so repeated names can
// be told apart.
TEST_F(MainScreenTest, FrameOfTheScreenIsAsDesigned) {
    for (const ExpectedControl& e : kFrame) {
        SCOPED_TRACE(std::string(e.name) + "(" + std::to_string(e.index) + ")");
        // The lookup uses both name and index, so lblwavespeedname(0) and lblwavespeedname(5)
        // resolve to different labels.
        const form::Control& c = screen(e.name, e.index);
        EXPECT_EQ(c.kind(), e.kind);
        EXPECT_EQ(containerName(c), e.container);
        EXPECT_EQ(c.left(), e.left);
        EXPECT_EQ(c.top(), e.top);
        // A design width of 0 means the label sizes itself from its caption. The exact size
        // depends on font measurement, so only the autoSize flag and a positive width and height
        // are required.
        if (e.width == 0) {
            EXPECT_TRUE(c.autoSize());
            EXPECT_GT(c.width(), 0);
            EXPECT_GT(c.height(), 0);
        } else {
            EXPECT_EQ(c.width(), e.width);
            EXPECT_EQ(c.height(), e.height);
        }
        // A back colour in the row means the control must be opaque with that colour. With no
        // colour, only labels are required to be transparent. Frame4, which also has no colour,
        // falls through and its background is not checked at all.
        if (e.back) {
            EXPECT_FALSE(c.transparent());
            EXPECT_EQ(c.backColor(), *e.back);
        } else if (e.kind == ControlKind::Label) {
            EXPECT_TRUE(c.transparent());
        }
        EXPECT_EQ(c.foreColor(), e.fore);
        EXPECT_EQ(c.font().face, e.face);
        EXPECT_DOUBLE_EQ(c.font().size, e.size);
        EXPECT_EQ(c.font().bold, e.bold);
        EXPECT_EQ(c.caption(), e.caption);
        EXPECT_EQ(c.visible(), e.visible);
    }
}

// Checks properties the frame table does not carry: alignment, mouse pointer, tag and draw width,
// each on the few controls that set them.
TEST_F(MainScreenTest, AlignmentPointerAndTagOfStatusLabels) {
    EXPECT_EQ(screen("lblVolDiv").alignment(), Alignment::Centre);
    EXPECT_EQ(screen("lblMoveStep").alignment(), Alignment::Centre);
    EXPECT_EQ(screen("lbldefault").alignment(), Alignment::Centre);
    EXPECT_EQ(screen("lblwavespeed").alignment(), Alignment::Centre);
    EXPECT_EQ(screen("lblnum").alignment(), Alignment::Centre);
    // Only index 2 of the lblwavespeedname array is right-aligned. This is the pulse-width title
    // that sits next to lblPulseWidth.
    EXPECT_EQ(screen("lblwavespeedname", 2).alignment(), Alignment::Right);
    EXPECT_EQ(screen("lblcablelength").mousePointer(), form::MousePointer::Hand);
    EXPECT_EQ(screen("lblwavespeed").mousePointer(), form::MousePointer::Hand);
    EXPECT_EQ(screen("lblMethod").mousePointer(), form::MousePointer::Default);
    // The tag equals the label's design caption, so the text stays available after the caption is
    // changed.
    EXPECT_EQ(screen("lblCableOutLength").tag(), "输出电缆长度");
    // The surface lookup is needed here because drawWidth belongs to the surface type, not to
    // every control.
    EXPECT_EQ(screen.surface("picmain").drawWidth(), 2);
}

// Soft buttons and side keys of the command panel.
struct ExpectedButton {
    // Every button is expected in Frame7 and of the Button kind, so neither is stored in the row.
    const char* name;
    int index;
    int left, top, width, height;
    Color back;
    // A null caption means the caption is not checked. The arrow and run buttons use this.
    const char* caption;
    bool visible;
};

// These are the two back colours used by every button in the panel.
constexpr Color kYellow{0xFFFF00};
constexpr Color kBlue{0x0000FF};

// Indexes 9 and 15 are missing because those buttons sit in Frame4 and Picture3 and are checked in
// kFrame. Several buttons share a place, for example cmdSelect 16 and cmdRun at 10440,240 with
// size 1215 by 1575; in the design only one of each such pair is visible.
const ExpectedButton kPanel[] = {
    {"cmdSelect", 0, 120, 240, 1335, 735, kYellow, "工作方式", true},
    {"cmdSelect", 1, 1560, 240, 1335, 735, kYellow, "显示范围", true},
    {"cmdSelect", 2, 2960, 240, 1335, 735, kYellow, "脉冲宽度", true},
    {"cmdSelect", 3, 4380, 240, 1335, 735, kYellow, "行波速度", true},
    {"cmdSelect", 4, 5800, 240, 1935, 735, kYellow, "增益调节", true},
    {"cmdSelect", 5, 7800, 240, 1215, 735, kYellow, "波形A", true},
    {"cmdSelect", 6, 9120, 240, 1215, 735, kYellow, "波形B", true},
    {"cmdSelect", 7, 5800, 1080, 1935, 735, kYellow, "波形垂直调节", true},
    {"cmdSelect", 8, 120, 1080, 1335, 735, kYellow, "波形存储", true},
    {"cmdSelect", 10, 2960, 1080, 1335, 735, kYellow, "起始光标", true},
    {"cmdSelect", 11, 4380, 1080, 1335, 735, kYellow, "终止光标", true},
    {"cmdSelect", 12, 9135, 1080, 1215, 735, kYellow, "关机", true},
    {"cmdSelect", 13, 1560, 1080, 1335, 735, kYellow, "波形导入", true},
    {"cmdSelect", 14, 7800, 1080, 1215, 735, kYellow, "文件导出", true},
    {"cmdSelect", 16, 10440, 240, 1215, 1575, kYellow, "L1-L2", true},
    {"cmdSelect", 17, 1560, 240, 1335, 735, kYellow, "速度列表", false},
    {"cmdSelect", 18, 7440, 240, 1335, 735, kYellow, "返回", false},
    {"cmdSelect", 19, 4380, 1080, 1335, 735, kYellow, "返回", false},
    {"cmdSelect", 20, 2960, 1080, 1335, 735, kYellow, "确定", false},
    {"cmdSelect", 21, 5800, 1080, 1335, 735, kYellow, "删除文件", false},
    {"cmdUp", -1, 10440, 240, 1215, 735, kBlue, nullptr, false},
    {"cmdDown", -1, 10440, 1080, 1215, 735, kBlue, nullptr, false},
    {"cmdLeft", -1, 10440, 240, 615, 735, kBlue, nullptr, false},
    {"cmdRight", -1, 11055, 240, 615, 735, kBlue, nullptr, false},
    {"cmdStopLineMove", -1, 10485, 1080, 1200, 735, kYellow, "停止移动", false},
    {"cmdRun", -1, 10440, 240, 1215, 1575, kBlue, nullptr, false},
};

// Checks each panel button's place, size, back colour, caption and visibility. Afterwards it
// checks the enabled state and tooltip of two of them.
TEST_F(MainScreenTest, CommandPanelButtonsAreInFrame7AtTheirPlaces) {
    for (const ExpectedButton& e : kPanel) {
        SCOPED_TRACE(std::string(e.name) + "(" + std::to_string(e.index) + ")");
        const form::Control& c = screen(e.name, e.index);
        EXPECT_EQ(c.kind(), ControlKind::Button);
        EXPECT_EQ(containerName(c), "Frame7");
        EXPECT_EQ(c.left(), e.left);
        EXPECT_EQ(c.top(), e.top);
        EXPECT_EQ(c.width(), e.width);
        EXPECT_EQ(c.height(), e.height);
        EXPECT_EQ(c.backColor(), e.back);
        if (e.caption != nullptr) {
            EXPECT_EQ(c.caption(), e.caption);
        }
        EXPECT_EQ(c.visible(), e.visible);
        // e.name is a const char*. Wrapping one side in std::string makes this compare the text
        // and not the pointers. Only the soft buttons are required to share one font.
        if (e.name == std::string("cmdSelect")) {
            EXPECT_EQ(c.font(), (form::Font{"新宋体", 12, true}));
        }
    }
    EXPECT_FALSE(screen("cmdStopLineMove").enabled());
    EXPECT_EQ(screen("cmdRun").toolTip(), "单次触发");
}

// The confirm panel lies at -120,-120 inside Frame7, so it overhangs the frame's corner. It is
// hidden in the design and holds the OK and cancel buttons, two prompt labels and the language
// button.
TEST_F(MainScreenTest, ConfirmPanelAndLanguageButton) {
    const form::Control& panel = screen("fileoutput");
    EXPECT_EQ(containerName(panel), "Frame7");
    EXPECT_EQ(panel.left(), -120);
    EXPECT_EQ(panel.top(), -120);
    EXPECT_EQ(panel.width(), 12905);
    EXPECT_EQ(panel.height(), 2055);
    EXPECT_EQ(panel.backColor(), Color{0xFF8000});
    EXPECT_FALSE(panel.visible());
    // The streamed name tells which child failed, since this loop has no SCOPED_TRACE.
    for (const char* name :
         {"fileoutputok", "fileoutputcancel", "pcstatus", "Label1", "cmdLangue"}) {
        EXPECT_EQ(containerName(screen(name)), "fileoutput") << name;
    }
    const form::Control& ok = screen("fileoutputok");
    const form::Control& cancel = screen("fileoutputcancel");
    EXPECT_EQ(ok.left(), 9840);
    EXPECT_EQ(ok.top(), 480);
    EXPECT_EQ(cancel.top(), 1200);
    EXPECT_EQ(cancel.width(), 1695);
    EXPECT_EQ(cancel.height(), 615);
    EXPECT_EQ(ok.font(), (form::Font{"新宋体", 14.25, true}));
    EXPECT_EQ(screen("pcstatus").font(), (form::Font{"宋体", 21.75, false}));
    EXPECT_EQ(screen("pcstatus").caption(), "是否关掉机器？");
    EXPECT_EQ(screen("Label1").caption(), "检查U盘是否插好？");
    const form::Control& langue = screen("cmdLangue");
    EXPECT_EQ(langue.caption(), "English");
    EXPECT_FALSE(langue.visible());
    // Where start-up puts it: cancel's size, 120 above OK, 1.5 widths left of cancel.
    EXPECT_EQ(langue.width(), cancel.width());
    EXPECT_EQ(langue.height(), cancel.height());
    EXPECT_EQ(langue.top(), ok.top() - 120);
    EXPECT_NEAR(langue.left(), cancel.left() - 1.5 * cancel.width(), 0.5);
}

// Checks the nine gain boxes in Picture4 and the battery gauge segments in Picture3.
TEST_F(MainScreenTest, GainBarAndBatteryGauge) {
    // There are nine gain boxes, 0 to 8, stepped 120 apart. Each box is 135 wide, so neighbours
    // overlap by 15. The last box spans 960 to 1095, and 1095 is exactly Picture4's width, so the
    // EXPECT_LE holds at the edge.
    for (int i = 0; i <= 8; ++i) {
        const form::Control& box = screen("picGainValue", i);
        EXPECT_EQ(containerName(box), "Picture4");
        EXPECT_EQ(box.left(), 120 * i);
        EXPECT_EQ(box.width(), 135);
        EXPECT_EQ(box.height(), 255);
        EXPECT_LE(box.left() + box.width(), screen("Picture4").width());
    }
    // Segment 3 is the leftmost; all four lit.
    const int lefts[] = {5640, 5520, 5400, 5280};
    // The segment lefts step down by 120 as the index rises, from 5640 at index 0 to 5280 at index
    // 3.
    for (int i = 0; i <= 3; ++i) {
        const form::Control& segment = screen("BatValue", i);
        EXPECT_EQ(containerName(segment), "Picture3");
        EXPECT_EQ(segment.left(), lefts[i]);
        EXPECT_EQ(segment.width(), 135);
        EXPECT_EQ(segment.height(), 255);
        EXPECT_EQ(segment.backColor(), Color{0xFF0000});
    }
    // Only the place of segment 4 is checked. It sits at 5760, just right of segment 0.
    EXPECT_EQ(screen("BatValue", 4).left(), 5760);
    // The auto-sized battery title ends before the gauge begins.
    const form::Control& title = screen("BatShowl6");
    // The auto-sized title starts at 4440, so its measured width must be at most 840 to stay clear
    // of segment 3 at 5280.
    EXPECT_LE(title.left() + title.width(), screen("BatValue", 3).left());
}

// Each Place row gives a control's container, place, size and back colour. Every one of these
// controls is hidden in the design.
TEST_F(MainScreenTest, TraceAreaChildrenBrowserAndExportControls) {
    struct Place {
        const char* name;
        const char* container;
        int left, top, width, height;
        Color back;
    };
    const Place places[] = {
        {"picZoom", "picmain", 1920, 240, 6255, 5025, Color{0xFFC080}},
        {"picPreview", "frmMain", 10680, 4200, 1125, 1845, Color{0xFFC080}},
        {"wavefilelist", "picmain", 120, 120, 11295, 3495, Color{0xC0C0FF}},
        {"viewfigure", "picmain", 120, 3720, 11415, 2055, Color{0xFFE0C0}},
        {"File1", "picmain", 120, 720, 5565, 4350, kCream},
        {"File2", "picmain", 5880, 720, 5565, 4350, kCream},
        {"Label4", "picmain", 120, 240, 5565, 495, kCream},
        {"Label5", "picmain", 5880, 240, 5565, 495, kCream},
        {"FrameCopyFileBar", "picmain", 120, 5160, 11505, 435, Color{0xFFE0C0}},
        {"picCopyFileBar", "FrameCopyFileBar", 0, 120, 11295, 255, kCream},
        {"showmessage", "Frame7", -2130, 15, 12495, 1080, kBlue},
    };
    for (const Place& p : places) {
        SCOPED_TRACE(p.name);
        const form::Control& c = screen(p.name);
        EXPECT_EQ(containerName(c), p.container);
        EXPECT_EQ(c.left(), p.left);
        EXPECT_EQ(c.top(), p.top);
        EXPECT_EQ(c.width(), p.width);
        EXPECT_EQ(c.height(), p.height);
        EXPECT_EQ(c.backColor(), p.back);
        EXPECT_FALSE(c.visible());
    }
    EXPECT_EQ(screen("wavefilelist").foreColor(), Color{0xFF0000});
    EXPECT_EQ(screen("wavefilelist").font(), (form::Font{"新宋体", 24, false}));
    // The backslashes are doubled only by C++ escaping. The caption holds single backslashes.
    EXPECT_EQ(screen("Label4").caption(), "C:\\...\\KORVAN200 V1.0\\wave\\*.*");
    EXPECT_EQ(screen("Label5").caption(), "U盘 D:\\wave\\*.*");
    EXPECT_EQ(screen("Label5").foreColor(), Color{0xFF0000});
    // The help label sits inside showmessage and has the same back colour as that panel.
    const form::Control& help = screen("Label2");
    EXPECT_EQ(containerName(help), "showmessage");
    EXPECT_EQ(help.foreColor(), Color{0xFFFFC0});
    EXPECT_EQ(help.backColor(), kBlue);
    EXPECT_EQ(screen("pic").width(), 2415);
    EXPECT_FALSE(screen("pic").visible());
    EXPECT_EQ(screen("lblpicoffset").foreColor(), Color{0xFFFFFF});
    EXPECT_EQ(screen("lblpicoffset").backColor(), kBlack);
}

// These are the controls the screen's start-up code hides. Each must already be hidden in the
// design.
TEST_F(MainScreenTest, ControlsThatStartUpHidesAreHiddenInTheDesign) {
    for (const char* name :
         {"fileoutput", "PictureAll", "PicturePart", "File1", "File2", "Label4", "Label5",
          "FrameCopyFileBar", "picCopyFileBar", "viewfigure", "wavefilelist", "showmessage",
          "Line1", "Line2", "cmdLeft", "cmdRight", "cmdStopLineMove", "cmdUp", "cmdDown"}) {
        EXPECT_FALSE(screen(name).visible()) << name;
    }
    // Soft button 16 shares its place with cmdRun. It is checked as visible so the list above
    // cannot be satisfied simply by hiding everything at that spot.
    EXPECT_TRUE(screen("cmdSelect", 16).visible());
}

// Grid and the other line objects, in twips from the container's corner.
struct ExpectedLine {
    const char* name;
    int index;
    const char* container;
    // Coordinates are doubles so that rescaling a container, as tested below, keeps fractional
    // positions. They are compared with EXPECT_DOUBLE_EQ.
    double x1, y1, x2, y2;
    Color color;
    LineStyle style;
};

// These are the grid colours. The dark one is also the foreground of lbltimedelayname(0) in
// kFrame.
constexpr Color kDark{0x404040};
constexpr Color kLight{0xC0C0C0};

// Line3 indexes 1 to 9 stand at multiples of 836 (836 × 1 through 836 × 9 = 7524). Line4 indexes 1
// and 3 to 7 stand at 652 × 1, 2, 4, 5, 6 and 7. Line4(2) lies at 1950 and runs from -120.
// Line9(0) and the bar edges Line10 and Line8 lie in other containers.
const ExpectedLine kLines[] = {
    {"Line3", 0, "picmain", 120, 0, 120, 5220, kLight, LineStyle::Solid},
    {"Line3", 1, "picmain", 836, 0, 836, 5160, kDark, LineStyle::Solid},
    {"Line3", 2, "picmain", 1672, 0, 1672, 5220, kDark, LineStyle::Solid},
    {"Line3", 3, "picmain", 2508, 0, 2508, 5220, kDark, LineStyle::Solid},
    {"Line3", 4, "picmain", 3344, 0, 3344, 5220, kDark, LineStyle::Solid},
    {"Line3", 5, "picmain", 4180, 0, 4180, 5220, kDark, LineStyle::Solid},
    {"Line3", 6, "picmain", 5016, 0, 5016, 5220, kDark, LineStyle::Solid},
    {"Line3", 7, "picmain", 5852, 0, 5852, 5220, kDark, LineStyle::Solid},
    {"Line3", 8, "picmain", 6688, 0, 6688, 5220, kDark, LineStyle::Solid},
    {"Line3", 9, "picmain", 7524, 0, 7524, 7200, kBlack, LineStyle::Solid},
    {"Line3", 10, "picmain", 8400, 0, 8400, 7200, kDark, LineStyle::Solid},
    {"Line3", 11, "picmain", 9200, 0, 9200, 4980, kLight, LineStyle::Solid},
    {"Line4", 0, "picmain", 120, 240, 9340, 240, kDark, LineStyle::Solid},
    {"Line4", 1, "picmain", 0, 652, 12450, 652, kDark, LineStyle::Dot},
    {"Line4", 2, "picmain", -120, 1950, 13245, 1950, kDark, LineStyle::Dot},
    {"Line4", 3, "picmain", 0, 1304, 12450, 1304, kDark, LineStyle::Dot},
    {"Line4", 4, "picmain", 0, 2608, 12450, 2608, kDark, LineStyle::Dot},
    {"Line4", 5, "picmain", 0, 4564, 12450, 4564, kDark, LineStyle::Dot},
    {"Line4", 6, "picmain", 0, 3260, 12450, 3260, kDark, LineStyle::Dot},
    {"Line4", 7, "picmain", 0, 3912, 12450, 3912, kDark, LineStyle::Dot},
    {"Line4", 8, "picmain", 0, 5760, 9220, 5760, kLight, LineStyle::Solid},
    {"Line9", 0, "picmain", 0, 0, 11860, 0, Color{0xFF0000}, LineStyle::Solid},
    {"Line10", -1, "Picture3", 0, 480, 11760, 480, Color{0xFF0000}, LineStyle::Solid},
    {"Line8", -1, "Picture1", 0, 0, 11860, 0, Color{0xFF0000}, LineStyle::Solid},
};

// Positions are read in twips through x1Twips and similar calls, so any scale on the container
// does not change them.
TEST_F(MainScreenTest, GridAndBarEdgesArePlacedInTwips) {
    for (const ExpectedLine& e : kLines) {
        SCOPED_TRACE(std::string(e.name) + "(" + std::to_string(e.index) + ")");
        const form::LineObject& l = screen.line(e.name, e.index);
        EXPECT_EQ(containerName(l), e.container);
        EXPECT_DOUBLE_EQ(l.x1Twips(), e.x1);
        EXPECT_DOUBLE_EQ(l.y1Twips(), e.y1);
        EXPECT_DOUBLE_EQ(l.x2Twips(), e.x2);
        EXPECT_DOUBLE_EQ(l.y2Twips(), e.y2);
        EXPECT_EQ(l.borderColor(), e.color);
        EXPECT_EQ(l.borderStyle(), e.style);
    }
    // The bar edge Line8 is the only line whose border width is checked.
    EXPECT_EQ(screen.line("Line8").borderWidth(), 2);
    // The level lines of the pulse-current method wait hidden for that method.
    for (int j = 1; j <= 7; ++j) {
        EXPECT_FALSE(screen.line("Line4", j).visible());
        EXPECT_FALSE(screen.line("Line9", j).visible());
    }
    EXPECT_TRUE(screen.line("Line9", 0).visible());
}

// After picmain is rescaled to 320 units across, the twips position stays at 4180. x1() reports
// the same point in the new units: 4180 / 11810 × 320 ≈ 113.26, where 11810 is picmain's width.
TEST_F(MainScreenTest, GridStaysInPlaceWhenTheTraceAreaIsRescaled) {
    form::Surface& picmain = screen.surface("picmain");
    picmain.setScale(0, 128, 320, -128);
    const form::LineObject& l = screen.line("Line3", 5);
    EXPECT_DOUBLE_EQ(l.x1Twips(), 4180);
    EXPECT_NEAR(l.x1(), 4180.0 / 11810 * 320, 1e-9);
}

// The zoom level lines Line9 1 to 7 sit in picZoom and step up by 360, from 2640 to 480.
TEST_F(MainScreenTest, ZoomWindowLinesAndCursorLines) {
    const int ys[] = {2640, 2280, 1920, 1560, 1200, 840, 480};
    for (int j = 1; j <= 7; ++j) {
        const form::LineObject& l = screen.line("Line9", j);
        EXPECT_EQ(containerName(l), "picZoom");
        EXPECT_DOUBLE_EQ(l.y1Twips(), ys[j - 1]);
        EXPECT_DOUBLE_EQ(l.y2Twips(), ys[j - 1]);
        EXPECT_EQ(l.borderStyle(), LineStyle::Dot);
    }
    const form::LineObject& centre = screen.line("lineZoomCenter");
    EXPECT_EQ(containerName(centre), "picZoom");
    EXPECT_EQ(centre.borderColor(), kBlue);
    // picZoom is 6255 wide, so the centre line stands at 3127.5. That is why this compares
    // doubles. Its lower end is at the full height of 5025.
    EXPECT_DOUBLE_EQ(centre.x1Twips(), screen("picZoom").width() / 2.0);
    EXPECT_DOUBLE_EQ(centre.y2Twips(), screen("picZoom").height());
    EXPECT_EQ(screen.line("Line1").borderColor(), Color{0xFF0000});
    EXPECT_EQ(screen.line("Line2").borderColor(), kBlue);
    // Only indexes 0, 2 and 3 of Line6 have their colour checked. Index 3 alone is expected to be
    // dashed.
    for (int i : {0, 2, 3}) EXPECT_EQ(screen.line("Line6", i).borderColor(), Color{0x008000});
    EXPECT_EQ(screen.line("Line6", 3).borderStyle(), LineStyle::Dash);
}

// Walks the form's control list in build order. It checks that names are unique, that containers
// come before their children, and that z-order rises with build order.
TEST_F(MainScreenTest, NamesAreUniqueAndContainersAreBuiltFirst) {
    std::set<std::string> names;
    std::map<const form::Control*, std::size_t> position;
    const auto& controls = screen.form().controls();
    for (std::size_t i = 0; i < controls.size(); ++i) {
        const form::Control& c = *controls[i];
        // Names are folded to lowercase ASCII before insertion. Two names that differ only in
        // letter case therefore count as duplicates, which matches the case-insensitive lookup
        // tested below.
        const std::string folded = services::lowerAscii(c.qualifiedName());
        EXPECT_TRUE(names.insert(folded).second) << "twice: " << c.qualifiedName();
        position[&c] = i;
        if (c.container() != &screen.form()) {
            // Every container other than the form must already have a position, so it was built
            // earlier. ASSERT stops the test at the first break, because later checks would only
            // repeat the failure.
            ASSERT_TRUE(position.count(c.container())) << c.qualifiedName();
        }
        // Build order is front order.
        if (i > 0) {
            EXPECT_GT(c.zOrder(), controls[i - 1]->zOrder());
        }
    }
    // The soft buttons form one array 0..21.
    for (int i = 0; i <= 21; ++i) EXPECT_NO_THROW(screen("cmdSelect", i));
}

// Checks the typed lookups, case-insensitive lookup, and the exceptions thrown for unknown names,
// out-of-range indexes and the wrong type.
TEST_F(MainScreenTest, TypedLookupsAndUnknownNames) {
    EXPECT_EQ(screen.timer("TimerXin").interval(), 0);
    EXPECT_EQ(screen.timer("TimerFault").interval(), 0);
    EXPECT_EQ(screen.timer("Timerreflesh").interval(), 0);
    EXPECT_EQ(screen.fileList("File1").kind(), ControlKind::FileList);
    EXPECT_EQ(screen.surface("picmain").kind(), ControlKind::Surface);
    // Lookup ignores letter case, and the same control object comes back for either spelling.
    EXPECT_EQ(&screen("CMDSELECT", 5), &screen("cmdSelect", 5));
    // Index 22 is one past the soft button array, so the lookup reports it as out of range just
    // like an unknown name.
    EXPECT_THROW(screen("cmdSelect", 22), std::out_of_range);
    EXPECT_THROW(screen("lblNothing"), std::out_of_range);
    // Asking a typed lookup for a control of another kind throws std::bad_cast, the same exception
    // a failed dynamic_cast to a reference throws.
    EXPECT_THROW(screen.surface("lblMethod"), std::bad_cast);
    EXPECT_THROW(screen.timer("picmain"), std::bad_cast);
}

TEST_F(MainScreenTest, EveryAutoSizedLabelHasASize) {
    for (const auto& c : screen.form().controls()) {
        // Auto-sized labels with empty captions are skipped. The test does not require them to
        // have a size.
        if (c->kind() == ControlKind::Label && c->autoSize() && !c->caption().empty()) {
            EXPECT_GT(c->width(), 0) << c->qualifiedName();
            EXPECT_GT(c->height(), 0) << c->qualifiedName();
        }
    }
    // Two lines of help text take two lines of height.
    const form::Control& help = screen("Label2");
    // The test takes 240 twips as one line of help text at this font, so two lines give 480.
    EXPECT_EQ(help.height(), 2 * 240);
}

}  // namespace
}  // namespace korvan::app
