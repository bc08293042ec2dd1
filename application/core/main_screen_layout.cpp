// The design of the main screen, control by control. Places are twips within
// the container; colours 0xRRGGBB. Rows are in build order, which is also the
// front order among siblings: a later row lies in front of an earlier one.
#include "core/main_screen_layout.h"

#include <vector>

namespace korvan::app {

// The layout reads as a table, one control per row; the formatter would
// spread every row over a dozen lines.
// clang-format off
namespace {

using form::Alignment;
using form::Color;
using form::Font;
using form::LineStyle;
using K = form::ControlKind;

using form::colors::Apricot;
using form::colors::Black;
using form::colors::Blue;
using form::colors::Cream;
using form::colors::DarkGreen;
using form::colors::DarkGrey;
using form::colors::Green;
using form::colors::LightBlue;
using form::colors::LightGrey;
using form::colors::LightYellow;
using form::colors::Orange;
using form::colors::Peach;
using form::colors::Red;
using form::colors::White;
using form::colors::Yellow;

// A label of the top status bar or the lower status line: transparent, black,
// bold 新宋体 or 宋体 14.25.
ControlSpec barLabel(const char* name, int index, const char* container, int left, int top,
                     int width, int height, const char* face, const char* caption) {
    // A width of 0 switches the label to auto-size, so rows that pass 0 for width and height, such
    // as lblFaultType, size themselves to their caption. Alignment is left unset, so rows that
    // need centred or right-aligned text change it after the call.
    return {.name = name, .index = index, .kind = K::Label, .container = container,
            .left = left, .top = top, .width = width, .height = height,
            .transparent = true, .font = {face, 14.25, true},
            .autoSize = width == 0, .caption = caption};
}

// A soft button of the command panel: yellow, 新宋体 12 bold.
ControlSpec softButton(int index, int left, int top, int width, int height, const char* caption,
                       bool visible = true) {
    // Every soft button shares the name cmdSelect and differs only by index, which is the role
    // number of MenuButton. Indices 9 and 15 sit outside Frame7, so they are written as full rows
    // instead of through this helper.
    return {.name = "cmdSelect", .index = index, .kind = K::Button, .container = "Frame7",
            .left = left, .top = top, .width = width, .height = height,
            .back = Yellow, .font = {"新宋体", 12, true}, .caption = caption,
            .visible = visible};
}

// A side key of the command panel: a blue picture button with a symbol.
ControlSpec sideKey(const char* name, int left, int top, int width, int height,
                    const char* symbol) {
    // Side keys start hidden and have no index. Each name is used once, so each key is a single
    // control rather than a member of a control array.
    return {.name = name, .kind = K::Button, .container = "Frame7",
            .left = left, .top = top, .width = width, .height = height,
            .back = Blue, .fore = White, .font = {"宋体", 21.75, true}, .caption = symbol,
            .visible = false};
}

// Rows pass -1 as the index where no other row uses the name, as with Line1, Line2 and
// lineZoomCenter. The pen width stays 1 unless a row asks for more; only Line8 asks for 2.
ControlSpec line(const char* name, int index, const char* container, LineEnds ends, Color color,
                 LineStyle style = LineStyle::Solid, bool visible = true, int width = 1) {
    return {.name = name, .index = index, .kind = K::Line, .container = container,
            .fore = color, .visible = visible, .ends = ends, .style = style, .lineWidth = width};
}

// One box of the gain bar; box 0 starts lit, matching the start gain of 1.
ControlSpec gainBox(int index) {
    // Box i starts at 120·i and is 135 wide, so neighbours overlap by 15. Box 8 spans 960..1095,
    // which ends exactly at Picture4's width of 1095.
    return {.name = "picGainValue", .index = index, .kind = K::Surface, .container = "Picture4",
            .left = 120 * index, .top = 0, .width = 135, .height = 255,
            .back = index == 0 ? Red : Cream, .border = true};
}

// One segment of the battery gauge: segment 3 is the leftmost; all lit at start.
ControlSpec gaugeSegment(int index) {
    // Segment 0 lies at 5640..5775 and segment 3 at 5280..5415. The battery tip at left 5760
    // therefore overlaps segment 0 by 15.
    return {.name = "BatValue", .index = index, .kind = K::Label, .container = "Picture3",
            .left = 5640 - 120 * index, .top = 120, .width = 135, .height = 255,
            .back = Red, .border = true};
}

// Timers have no container and no place, and they are never shown.
ControlSpec timer(const char* name) {
    return {.name = name, .kind = K::Timer, .visible = false};
}

// Rows are added in the order the header requires: every container before its children, and later
// rows in front of earlier siblings. Moving a row changes what covers what.
std::vector<ControlSpec> buildLayout() {
    std::vector<ControlSpec> rows;
    // Each row is moved into the vector, so the temporary spec is not copied.
    auto add = [&rows](ControlSpec row) { rows.push_back(std::move(row)); };

    // ---- Top status bar.
    add({.name = "Picture3", .kind = K::Surface, .left = 120, .top = 120, .width = 11810,
         .height = 585, .back = Cream, .font = {"宋体", 12, false}});
    // The row at y 480 lies just above Picture3's lower edge at 585.
    add(line("Line10", -1, "Picture3", {0, 480, 11760, 480}, Red));
    add(barLabel("lblMethod", -1, "Picture3", 120, 120, 1335, 300, "新宋体", "低压脉冲法"));
    add(barLabel("lblwavespeedname", 3, "Picture3", 1800, 120, 1305, 300, "新宋体", "信号增益:"));
    // This row sets no kind, unlike the neighbouring Picture4 row.
    add({.name = "lblVolDiv", .container = "Picture3", .left = 3120, .top = 120, .width = 375,
         .height = 300, .fore = Green, .transparent = true,
         .font = {"宋体", 14.25, false}, .alignment = Alignment::Centre, .caption = "2",
         .visible = false});
    // Picture4 has the same left and top as the hidden lblVolDiv and is added after it, so it lies
    // in front. It holds the nine gain boxes.
    add({.name = "Picture4", .kind = K::Surface, .container = "Picture3", .left = 3120,
         .top = 120, .width = 1095, .height = 255, .back = Black});
    // Nine boxes, indices 0..8, all inside Picture4.
    for (int i = 0; i <= 8; ++i) add(gainBox(i));
    {
        ControlSpec moveStep =
            barLabel("lblMoveStep", -1, "Picture3", 4200, 600, 1335, 300, "新宋体", "移动步长");
        // barLabel leaves the alignment unset, so centring is applied to the copy before it is
        // added.
        moveStep.alignment = Alignment::Centre;
        add(moveStep);
    }
    // Width and height of 0 make this caption size itself.
    add(barLabel("BatShowl6", -1, "Picture3", 4440, 120, 0, 0, "新宋体", "电池"));
    // Four lit segments, indices 0..3, drawn right to left.
    for (int i = 0; i <= 3; ++i) add(gaugeSegment(i));
    // The fixed tip of the battery symbol, right of segment 0.
    add({.name = "BatValue", .index = 4, .container = "Picture3", .left = 5760, .top = 180,
         .width = 90, .height = 135, .back = Black});
    // Its left of 6720 leaves room after the battery gauge, which ends at 5850 with the tip.
    add(barLabel("lbltestdatename", -1, "Picture3", 6720, 120, 1290, 300, "新宋体", "试验日期："));
    // The date label starts with a placeholder caption.
    add(barLabel("lbltestdate", -1, "Picture3", 8160, 120, 1740, 255, "新宋体", "Label10"));
    // This is the trigger-mode button (MenuButton 15), placed in the top bar rather than the
    // command panel. It spans 10200..11775.
    add({.name = "cmdSelect", .index = 15, .kind = K::Button, .container = "Picture3",
         .left = 10200, .top = 0, .width = 1575, .height = 495, .back = Cream,
         .font = {"新宋体", 12, true}, .caption = "触发模式"});
    // Picture2 lies inside button 15's area and is added after it, so it shows in front of the
    // button.
    add({.name = "Picture2", .kind = K::Surface, .container = "Picture3", .left = 10560,
         .top = 120, .width = 255, .height = 300, .back = White, .font = {"新宋体", 12, false}});
    // lblnum covers 10800..11775, the right part of button 15, and starts hidden.
    add({.name = "lblnum", .container = "Picture3", .left = 10800, .top = 120, .width = 975,
         .height = 375, .back = Cream, .font = {"宋体", 14.25, false},
         .alignment = Alignment::Centre, .caption = "0", .visible = false});

    // ---- Trace area with its grid, cursors, level marker and overlays.
    add({.name = "picmain", .kind = K::Surface, .left = 120, .top = 540, .width = 11810,
         .height = 5895, .back = Peach, .fore = Red, .drawWidth = 2});
    // With no left or top set, pic takes whatever default the form model gives.
    add({.name = "pic", .kind = K::Surface, .container = "picmain", .width = 2415,
         .height = 2895, .back = form::colors::Window, .visible = false});
    // PictureAll spans 120..2820 vertically and PicturePart spans 2940..5640. Together they split
    // the trace area into an upper and a lower view.
    add({.name = "PictureAll", .kind = K::Surface, .container = "picmain", .left = 120,
         .top = 120, .width = 11415, .height = 2700, .back = Peach, .visible = false});
    // viewfigure (3720..5775) overlaps the lower part of PicturePart and lies in front of it,
    // being added later.
    add({.name = "PicturePart", .kind = K::Surface, .container = "picmain", .left = 120,
         .top = 2940, .width = 11415, .height = 2700, .back = Peach, .visible = false});
    add({.name = "viewfigure", .kind = K::Surface, .container = "picmain", .left = 120,
         .top = 3720, .width = 11415, .height = 2055, .back = Peach, .visible = false});

    // Vertical grid lines.
    add(line("Line3", 0, "picmain", {120, 0, 120, 5220}, LightGrey));
    // Index 1 stops at 5160, which is 60 short of the lines beside it.
    add(line("Line3", 1, "picmain", {836, 0, 836, 5160}, DarkGrey));
    {
        // The lines are 836 apart. Index i + 2 lies at 836·(i + 2); for example, index 2 is at
        // 1672 and index 8 at 6688.
        const int xs[] = {1672, 2508, 3344, 4180, 5016, 5852, 6688};
        for (int i = 0; i < 7; ++i) {
            const double x = xs[i];
            // Indices 2..8 continue the array that Line3 indices 0 and 1 started.
            add(line("Line3", i + 2, "picmain", {x, 0, x, 5220}, DarkGrey));
        }
    }
    // Index 9 continues the spacing at 836·9 = 7524. It is black and runs to 7200, past picmain's
    // height of 5895.
    add(line("Line3", 9, "picmain", {7524, 0, 7524, 7200}, Black));
    add(line("Line3", 10, "picmain", {8400, 0, 8400, 7200}, DarkGrey));
    // The last vertical line stops at 4980 and is light grey like index 0.
    add(line("Line3", 11, "picmain", {9200, 0, 9200, 4980}, LightGrey));
    // Horizontal grid lines; 1..7 are the dotted level lines of the pulse-current
    // method, hidden until that method draws.
    add(line("Line4", 0, "picmain", {120, 240, 9340, 240}, DarkGrey));
    {
        // Indices 1..7 take these heights in order, so the index order is not the top-to-bottom
        // order. Index 2 lies at 1950, below index 3 at 1304; the heights step by about 652.
        const int ys[] = {652, 1950, 1304, 2608, 4564, 3260, 3912};
        for (int i = 0; i < 7; ++i) {
            const double y = ys[i];
            // Only index 2 (i = 1) runs from -120 to 13245, beyond both edges of picmain. The
            // others run from 0 to 12450.
            const LineEnds ends =
                i + 1 == 2 ? LineEnds{-120, y, 13245, y} : LineEnds{0, y, 12450, y};
            add(line("Line4", i + 1, "picmain", ends, DarkGrey, LineStyle::Dot, false));
        }
    }
    // Index 8 closes the grid near the bottom, at 5760 of 5895.
    add(line("Line4", 8, "picmain", {0, 5760, 9220, 5760}, LightGrey));
    // Line9 index 0 sits in picmain, while indices 1..7 of the same name sit in picZoom.
    add(line("Line9", 0, "picmain", {0, 0, 11860, 0}, Red));

    // Cursor lines, placed by the cursor menus.
    add(line("Line1", -1, "picmain", {120, 0, 120, 5895}, Red, LineStyle::Solid, false));
    // Line2 starts at 8858, and Line1 at the left grid edge of 120. Both start hidden.
    add(line("Line2", -1, "picmain", {8858, 0, 8858, 5895}, Blue, LineStyle::Solid, false));
    // Level marker at the right edge, middle level: a dashed stroke with an
    // arrow head, and its value below it.
    add(line("Line6", 0, "picmain", {11579, 2947.5, 11810, 2878.5}, DarkGreen));
    add(line("Line6", 2, "picmain", {11579, 2947.5, 11810, 3016.5}, DarkGreen));
    // The dashed shaft starts at 11418, the same left as the value label below it.
    add(line("Line6", 3, "picmain", {11418, 2947.5, 11810, 2947.5}, DarkGreen, LineStyle::Dash));
    // The value label stands 460.5 below the marker's middle (3408 against 2947.5).
    add({.name = "lblpicoffset", .container = "picmain", .left = 11418, .top = 3408,
         .width = 375, .height = 255, .back = Black, .fore = White, .caption = "0"});

    // Zoom window with its level lines and centre mark.
    add({.name = "picZoom", .kind = K::Surface, .container = "picmain", .left = 1920,
         .top = 240, .width = 6255, .height = 5025, .back = Apricot, .visible = false});
    {
        const int ys[] = {2640, 2280, 1920, 1560, 1200, 840, 480};
        for (int i = 0; i < 7; ++i) {
            const double y = ys[i];
            add(line("Line9", i + 1, "picZoom", {0, y, 6360, y}, DarkGrey, LineStyle::Dot, false));
        }
    }
    // 3127.5 is half of picZoom's width of 6255. The mark runs its full height of 5025.
    add(line("lineZoomCenter", -1, "picZoom", {3127.5, 0, 3127.5, 5025}, Blue));

    // Wave-file browser list and the export screen's lists and progress bar.
    add({.name = "wavefilelist", .kind = K::FileList, .container = "picmain", .left = 120,
         .top = 120, .width = 11295, .height = 3495, .back = LightBlue, .fore = Red,
         .font = {"新宋体", 24, false}, .visible = false});
    // File1 spans 120..5685 and File2 spans 5880..11445, side by side. Their headers Label4 and
    // Label5 end at 735, overlapping the lists' top of 720 by 15.
    add({.name = "File1", .kind = K::FileList, .container = "picmain", .left = 120, .top = 720,
         .width = 5565, .height = 4350, .back = Cream, .font = {"宋体", 18, false},
         .visible = false});
    add({.name = "File2", .kind = K::FileList, .container = "picmain", .left = 5880, .top = 720,
         .width = 5565, .height = 4350, .back = Cream, .font = {"宋体", 18, false},
         .visible = false});
    // The header captions name the source and target folders of the export.
    add({.name = "Label4", .container = "picmain", .left = 120, .top = 240, .width = 5565,
         .height = 495, .back = Cream, .fore = Red, .font = {"宋体", 15.75, true},
         .caption = "C:\\...\\KORVAN200 V1.0\\wave\\*.*", .visible = false});
    add({.name = "Label5", .container = "picmain", .left = 5880, .top = 240, .width = 5565,
         .height = 495, .back = Cream, .fore = Red, .font = {"宋体", 15.75, true},
         .caption = "U盘 D:\\wave\\*.*", .visible = false});
    // The progress frame sits at 5160..5595, below the two lists, which end at 5070.
    add({.name = "FrameCopyFileBar", .kind = K::Frame, .container = "picmain", .left = 120,
         .top = 5160, .width = 11505, .height = 435, .back = Peach, .visible = false});
    // The bar is a child of FrameCopyFileBar, so that frame must precede it.
    add({.name = "picCopyFileBar", .kind = K::Surface, .container = "FrameCopyFileBar",
         .left = 0, .top = 120, .width = 11295, .height = 255, .back = Cream,
         .visible = false});

    // Preview strip of the browser, on the form in front of the trace area.
    add({.name = "picPreview", .kind = K::Surface, .left = 10680, .top = 4200, .width = 1125,
         .height = 1845, .back = Apricot, .visible = false});

    // ---- Status line: battery messages, fault type, output cable.
    add({.name = "BatStatus", .kind = K::Frame, .left = 120, .top = 6380, .width = 11805,
         .height = 400, .back = Orange});
    // Top 120 plus height 495 reaches 615, past BatStatus's height of 400. The frame clips the
    // rest.
    add({.name = "BatStatusText", .container = "BatStatus", .left = 120, .top = 120,
         .width = 6255, .height = 495, .back = Orange, .font = {"宋体", 10.5, true}});
    // Width 0 makes the fault-type caption size itself.
    add(barLabel("lblFaultType", -1, "BatStatus", 4680, 75, 0, 0, "新宋体", "找故障点"));
    // The tag carries the same text as the caption.
    add({.name = "lblCableOutLength", .container = "BatStatus", .left = 7080, .top = 110,
         .transparent = true, .font = {"宋体", 12, true}, .autoSize = true,
         .caption = "输出电缆长度", .tag = "输出电缆长度", .visible = false});

    // ---- Command panel: soft buttons, side keys, help panel, confirm panel.
    add({.name = "Frame7", .kind = K::Frame, .left = 120, .top = 7080, .width = 11810,
         .height = 1875, .back = Blue});
    // The top row of soft buttons is at y 240 and the bottom row at 1080. Each button is 735 high.
    add(softButton(0, 120, 240, 1335, 735, "工作方式"));
    add(softButton(1, 1560, 240, 1335, 735, "显示范围"));
    add(softButton(2, 2960, 240, 1335, 735, "脉冲宽度"));
    add(softButton(3, 4380, 240, 1335, 735, "行波速度"));
    // Buttons 4 and 7 are 1935 wide; the other panel buttons are 1335 or 1215.
    add(softButton(4, 5800, 240, 1935, 735, "增益调节"));
    add(softButton(5, 7800, 240, 1215, 735, "波形A"));
    add(softButton(6, 9120, 240, 1215, 735, "波形B"));
    add(softButton(7, 5800, 1080, 1935, 735, "波形垂直调节"));
    add(softButton(8, 120, 1080, 1335, 735, "波形存储"));
    add(softButton(10, 2960, 1080, 1335, 735, "起始光标"));
    add(softButton(11, 4380, 1080, 1335, 735, "终止光标"));
    add(softButton(12, 9135, 1080, 1215, 735, "关机"));
    add(softButton(13, 1560, 1080, 1335, 735, "波形导入"));
    add(softButton(14, 7800, 1080, 1215, 735, "文件导出"));
    // Button 16 spans both rows (1575 high) on the right.
    add(softButton(16, 10440, 240, 1215, 1575, "L1-L2"));
    // The hidden buttons 17..21 reuse the places of visible ones. 17 takes button 1's place, 19
    // takes 11's, 20 takes 10's, and 21 takes 7's left with a narrower width. Showing one
    // therefore means hiding the one beneath.
    add(softButton(17, 1560, 240, 1335, 735, "速度列表", false));
    add(softButton(18, 7440, 240, 1335, 735, "返回", false));
    add(softButton(19, 4380, 1080, 1335, 735, "返回", false));
    add(softButton(20, 2960, 1080, 1335, 735, "确定", false));
    add(softButton(21, 5800, 1080, 1335, 735, "删除文件", false));

    // The side keys share the place of button 16 at 10440. cmdUp sits in the top row and cmdDown
    // in the bottom row.
    add(sideKey("cmdUp", 10440, 240, 1215, 735, "▲"));
    add(sideKey("cmdDown", 10440, 1080, 1215, 735, "▼"));
    // cmdLeft (10440..11055) and cmdRight (11055..11670) abut and together split the top-row slot.
    add(sideKey("cmdLeft", 10440, 240, 615, 735, "◀"));
    add(sideKey("cmdRight", 11055, 240, 615, 735, "▶"));
    // This row starts both hidden and disabled, so showing it alone does not make it usable.
    add({.name = "cmdStopLineMove", .kind = K::Button, .container = "Frame7", .left = 10485,
         .top = 1080, .width = 1200, .height = 735, .back = Yellow,
         .font = {"新宋体", 12, true}, .caption = "停止移动", .visible = false,
         .enabled = false});
    {
        // cmdRun covers both rows, like button 16, and is the only side key with a tooltip.
        ControlSpec run = sideKey("cmdRun", 10440, 240, 1215, 1575, "●");
        run.toolTip = "单次触发";
        add(run);
    }

    // The help panel starts at -2130, left of Frame7's edge, and spans to 10365. Its caption
    // Label2 starts at 2280 inside it.
    add({.name = "showmessage", .kind = K::Frame, .container = "Frame7", .left = -2130,
         .top = 15, .width = 12495, .height = 1080, .back = Blue, .visible = false});
    add({.name = "Label2", .container = "showmessage", .left = 2280, .top = 190,
         .back = Blue, .fore = LightYellow, .font = {"宋体", 12, true}, .autoSize = true,
         .caption = "读取波形文件：双击触摸屏,或者移动上、下方向键选中目标文件,按确定按钮\r\n"
                    "删除波形文件：选中要删除文件，按删除文件按扭，再按确定按钮"});

    // From -120 to 12785 wide and -120 to 1935 high, the confirm panel covers the whole of Frame7
    // (11810 × 1875). It is added after every panel child, so it lies in front of them.
    add({.name = "fileoutput", .kind = K::Frame, .container = "Frame7", .left = -120,
         .top = -120, .width = 12905, .height = 2055, .back = Orange, .visible = false});
    // pcstatus and Label1 share the top of 840 with different lefts. Both are visible within the
    // hidden panel.
    add({.name = "pcstatus", .container = "fileoutput", .left = 4080, .top = 840,
         .back = Orange, .font = {"宋体", 21.75, false}, .autoSize = true,
         .caption = "是否关掉机器？"});
    add({.name = "Label1", .container = "fileoutput", .left = 1080, .top = 840,
         .back = Orange, .font = {"宋体", 21.75, false}, .autoSize = true,
         .caption = "检查U盘是否插好？"});
    // OK sits at 480 and cancel at 1200, at the same left of 9840.
    add({.name = "fileoutputok", .kind = K::Button, .container = "fileoutput", .left = 9840,
         .top = 480, .width = 1695, .height = 615, .back = Yellow,
         .font = {"新宋体", 14.25, true}, .caption = "确定"});
    add({.name = "fileoutputcancel", .kind = K::Button, .container = "fileoutput",
         .left = 9840, .top = 1200, .width = 1695, .height = 615, .back = Yellow,
         .font = {"新宋体", 14.25, true}, .caption = "取消"});
    // Beside the panel buttons, where start-up places it: left of the cancel
    // button by one and a half button widths, 120 twips above the OK button.
    add({.name = "cmdLangue", .kind = K::Button, .container = "fileoutput", .left = 7298,
         .top = 360, .width = 1695, .height = 615, .back = Yellow,
         .font = {"新宋体", 14.25, true}, .caption = "English", .visible = false});

    // ---- Lower status line: range, distance, pulse width, velocity. Its lower
    // edge overlaps the command panel; it lies in front, so its labels stay whole.
    add({.name = "Picture1", .kind = K::Surface, .left = 120, .top = 6780, .width = 11810,
         .height = 430, .back = Cream});
    // Line8 is the only line with a pen width of 2.
    add(line("Line8", -1, "Picture1", {0, 0, 11860, 0}, Red, LineStyle::Solid, true, 2));
    // lblcablelengthname uses indices 0, 2 and 3; index 1 is not placed.
    add(barLabel("lblcablelengthname", 2, "Picture1", 120, 120, 0, 0, "新宋体", "测试范围:"));
    {
        ControlSpec range =
            barLabel("lblcablelength", -1, "Picture1", 1620, 120, 1005, 255, "宋体", "55000");
        // A hand pointer marks the range value as a control that responds to the pointer.
        range.handPointer = true;
        add(range);
    }
    // The range value spans 1620..2625 and overlaps this unit label, which starts at 2550.
    add(barLabel("lblcablelengthname", 3, "Picture1", 2550, 120, 165, 255, "宋体", "m"));
    add(barLabel("Label3", -1, "Picture1", 3000, 120, 0, 0, "新宋体", "故障距离:"));
    {
        ControlSpec distance =
            barLabel("lbldefault", -1, "Picture1", 4560, 120, 0, 0, "宋体", "55000");
        distance.alignment = Alignment::Centre;
        add(distance);
    }
    add(barLabel("lblcablelengthname", 0, "Picture1", 5490, 120, 285, 255, "宋体", "m"));
    {
        ControlSpec pulseTitle =
            barLabel("lblwavespeedname", 2, "Picture1", 6240, 120, 0, 0, "新宋体", "脉冲宽度:");
        // Right alignment is set on the copy, as barLabel leaves alignment unset.
        pulseTitle.alignment = Alignment::Right;
        add(pulseTitle);
    }
    // The pulse width and velocity labels auto-size, except lblwavespeed, which keeps 735 × 300.
    add(barLabel("lblPulseWidth", -1, "Picture1", 7725, 120, 0, 0, "宋体", "200ns"));
    add(barLabel("lblwavespeedname", 0, "Picture1", 8970, 120, 0, 0, "新宋体", "波速度:"));
    {
        ControlSpec velocity =
            barLabel("lblwavespeed", -1, "Picture1", 10320, 120, 735, 300, "宋体", "160");
        velocity.alignment = Alignment::Centre;
        velocity.handPointer = true;
        add(velocity);
    }
    add(barLabel("lblwavespeedname", 5, "Picture1", 11040, 120, 735, 255, "宋体", "m/us"));
    // lblTimer is the label that menu_text::DrawingTime prefixes with the drawing time. It starts
    // hidden with a placeholder caption.
    add({.name = "lblTimer", .container = "Picture1", .left = 5160, .top = 0,
         .transparent = true, .autoSize = true, .caption = "Label6", .visible = false});

    // ---- Hidden time-difference panel below the visible screen.
    add({.name = "Frame4", .kind = K::Frame, .left = 240, .top = 9120, .width = 11895,
         .height = 735, .back = Cream, .visible = false});
    // Frame4 spans 9120..9855, past the form height of 9255.
    add({.name = "lbltimedelayname", .index = 0, .container = "Frame4", .left = 8040,
         .top = 120, .fore = DarkGrey, .transparent = true, .font = {"宋体", 10.5, false},
         .autoSize = true, .caption = "|t1-t2|:"});
    // lbltimedelay starts with no caption.
    add({.name = "lbltimedelay", .container = "Frame4", .left = 8880, .top = 120,
         .width = 900, .height = 255, .transparent = true, .font = {"宋体", 10.5, false}});
    add({.name = "lbltimedelayname", .index = 1, .container = "Frame4", .left = 9840,
         .top = 120, .transparent = true, .font = {"宋体", 10.5, false}, .autoSize = true,
         .caption = "nS"});
    // This is MenuButton 9, HiddenStartCursor, in Frame4. It is hidden inside an already hidden
    // frame.
    add({.name = "cmdSelect", .index = 9, .kind = K::Button, .container = "Frame4",
         .left = 3360, .top = 120, .width = 1335, .height = 615, .back = Yellow,
         .font = {"宋体", 14.25, false}, .caption = "起始光标", .visible = false});

    // ---- One-shot timers.
    add(timer("TimerXin"));
    // The timers are the last rows; they have no container.
    add(timer("TimerFault"));
    add(timer("Timerreflesh"));
    return rows;
}

}  // namespace

// The table is built on the first call only; initialisation of a function-local static is
// thread-safe in C++. The span refers to that static vector and stays valid for the rest of the
// program.
std::span<const ControlSpec> mainScreenLayout() {
    static const std::vector<ControlSpec> rows = buildLayout();
    return rows;
}

// clang-format on

}  // namespace korvan::app
