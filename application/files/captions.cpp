// The caption tables of both languages. The texts are the program's own, kept
// exactly, odd spacing and spelling included: operators and their manuals know
// the screen by them.
#include "files/captions.h"

#include <array>

namespace korvan::app {

namespace {

using P = TextProperty;

// Each entry holds a control name, a control-array index (-1 for a single control), the property
// to set, and then the Chinese and English text. std::to_array takes its length from the list, so
// entries can be added or removed without changing a count. Entries with the same name and index
// but a different property set separate things, such as cmdSelect's caption and tool tip.
// cmdSelect 15's tool tip is empty in both languages, so applying either language clears it.
constexpr std::array kTexts = std::to_array<BilingualText>({
    // Captions.
    {"cmdSelect", 0, P::Caption, "工作方式", "Work Mode"},
    {"cmdSelect", 1, P::Caption, "显示范围", "Display Range"},
    {"cmdSelect", 2, P::Caption, "脉冲宽度", "Pulse Width"},
    {"cmdSelect", 3, P::Caption, "行波速度", "Velocity"},
    {"cmdSelect", 4, P::Caption, "增益调节", "Gain"},
    {"cmdSelect", 5, P::Caption, "波形 A", "Wave A"},
    {"cmdSelect", 6, P::Caption, "波形 B", "Wave B"},
    {"cmdSelect", 7, P::Caption, "波形垂直调节", "Wave Vertical Move"},
    {"cmdSelect", 8, P::Caption, "波形存储", "Wave Save"},
    {"cmdSelect", 9, P::Caption, "起始光标r", "Start Cursor"},
    {"cmdSelect", 10, P::Caption, "起始光标", "Start Cursor"},
    {"cmdSelect", 11, P::Caption, "终止光标", "End Cursor"},
    {"cmdSelect", 12, P::Caption, "关机", "Shut Down"},
    {"cmdSelect", 13, P::Caption, "波形导入", "Wave View"},
    {"cmdSelect", 14, P::Caption, "文件导出", "Copy File"},
    {"cmdSelect", 15, P::Caption, "触发模式", "Trig Mode"},
    {"cmdSelect", 16, P::Caption, "L1-L2", "L1-L2"},
    {"cmdSelect", 17, P::Caption, "速度列表", "Velocity List"},
    {"cmdSelect", 18, P::Caption, "返回", "Back"},
    {"cmdSelect", 19, P::Caption, "返回", "Back"},
    {"cmdSelect", 20, P::Caption, "确定", " OK"},
    {"cmdSelect", 21, P::Caption, "删除文件", "Delete File"},
    {"cmdStopLineMove", -1, P::Caption, "停止移动", "Stop Move"},
    {"fileoutputok", -1, P::Caption, "确定", "OK"},
    {"fileoutputcancel", -1, P::Caption, "取消", "Cancel"},
    {"lblcablelengthname", 2, P::Caption, "测试范围:", "Range:"},
    {"lbltestdatename", -1, P::Caption, "试验日期：", "TestDate"},
    {"lblwavespeedname", 0, P::Caption, "波速度:", "Velocity:"},
    {"lblwavespeedname", 2, P::Caption, "脉冲宽度:", "Pulse:"},
    {"lblwavespeedname", 3, P::Caption, "信号增益:", "Gain"},
    {"pcstatus", -1, P::Caption, "是否关掉机器？ ", "Shut Down ? "},
    {"Label1", -1, P::Caption, "检查U盘是否插好？", "Check up U Disk ？"},
    {"BatShowl6", -1, P::Caption, "电池", "Bat"},
    {"Label3", -1, P::Caption, "故障距离:", "FaultDot:"},
    {"lblMethod", -1, P::Caption, "低压脉冲法", "TDR"},
    {"lblMoveStep", -1, P::Caption, "移动步长", "Movestep"},
    {"lblFaultType", -1, P::Caption, "找故障点", "Find FaultDot"},
    // The language prefix of the output-cable label.
    {"lblCableOutLength", -1, P::Tag, "电缆输出长度为 ", "The length of output cable is "},
    // Help text of the wave-file browser.
    {"Label2", -1, P::Caption,
     "读取波形文件：双击触摸屏,或者移动上、下方向键选中目标文件,按确定按钮\r\n"
     "删除波形文件：选中要删除文件，按删除文件按扭，再按确定按钮",
     "Read File  ：Double click a filename on the screen, or move the cursor to  \r\n"
     "              a file name by using the arrow buttons and press OK button \r\n"
     "Delete File：Choose a file name , press the delete button and the OK button"},
    // Tool tips of the command buttons.
    {"cmdSelect", 0, P::ToolTip, "选择试验方式：低压脉冲法、稳定电弧法或脉冲电流法",
     "Mode：TDR、TIM or ICM"},
    {"cmdSelect", 1, P::ToolTip, "选择实际电缆长度", "the length of the cable"},
    {"cmdSelect", 2, P::ToolTip, "内部发射脉冲宽度切换", "Switch the Pulse Width"},
    {"cmdSelect", 3, P::ToolTip, "请选择符合试验电缆的波速度，不清楚用默认值",
     "Please use the correct Velocity, or use the default value"},
    {"cmdSelect", 4, P::ToolTip, "调节系统的电压增益", "Increase the system voltage "},
    {"cmdSelect", 5, P::ToolTip, "单次采集脉冲，只采集当前波形", "Single Pulse"},
    {"cmdSelect", 6, P::ToolTip, "单次采集脉冲，将A波形作为历史波形，同时采集当前波形",
     " The current wave  provides a contrast for the Wave A"},
    {"cmdSelect", 7, P::ToolTip, "垂直方向的波形位置调节，调节步长设置",
     " Scroll the wave   verticality"},
    {"cmdSelect", 8, P::ToolTip, "保存当前采集的波形", "Sace the current wave"},
    {"cmdSelect", 9, P::ToolTip, "打开测量线的同时，移动方向键可左右移动测量线",
     "Show assistant line , scroll it  horizontally"},
    {"cmdSelect", 10, P::ToolTip, "打开测量线的同时，移动方向键可左右移动测量线",
     "Show assistant line , scroll it  horizontally"},
    {"cmdSelect", 11, P::ToolTip, "移动方向键可左右移动测量线",
     "Scroll  assistant line  horizontally"},
    {"cmdSelect", 12, P::ToolTip, "退出系统并关闭仪器", "Quit and shut down"},
    {"cmdSelect", 13, P::ToolTip, "导入历史波形", "Load  history wave"},
    {"cmdSelect", 14, P::ToolTip, "移动方向键可左右移动测量线",
     "Scroll  assistant line  horizontally"},
    {"cmdSelect", 15, P::ToolTip, "", ""},
    {"cmdSelect", 16, P::ToolTip, "差分算法测试短距离电缆故障",
     "Difference-arithmetic tests short cable fault "},
    {"cmdSelect", 17, P::ToolTip, "内部发射脉冲宽度切换", "Switch the Pulse Width"},
    {"cmdSelect", 18, P::ToolTip, "返回上一级菜单", "Return the father menu"},
    {"cmdSelect", 19, P::ToolTip, "返回上一级菜单", "Return the father menu"},
    {"cmdSelect", 20, P::ToolTip, "按确定选定波形文件", "Select the wave file "},
    {"cmdSelect", 21, P::ToolTip, "删除选定波形文件", "Delete the wave file "},
});

// Walks the whole table in order and sets each named control's property to the chosen language's
// text. A later entry for the same control and property would overwrite an earlier one.
void applyTexts(MainScreen& screen, bool english) {
    for (const BilingualText& text : kTexts) {
        // The index is passed as it stands, -1 included, so single controls and members of a
        // control array go through the same lookup.
        form::Control& control = screen(text.name, text.index);
        const char* value = english ? text.english : text.chinese;
        switch (text.property) {
            case P::Caption:
                control.setCaption(value);
                break;
            case P::ToolTip:
                control.setToolTip(value);
                break;
            // A Tag entry stores its text in the control's tag and does not show it;
            // lblCableOutLength's language prefix is kept this way.
            case P::Tag:
                control.setTag(value);
                break;
        }
    }
}

}  // namespace

// Returns the same table the apply functions use. It is a read-only view over static storage, so
// it stays valid for the whole program.
std::span<const BilingualText> mainScreenTexts() {
    return kTexts;
}

// Sets every entry to its Chinese text, the tool tips and the tag included.
void applyChineseCaptions(MainScreen& screen) {
    applyTexts(screen, false);
}

// Sets every entry to its English text, spacing and all, the tool tips and the tag included.
void applyEnglishCaptions(MainScreen& screen) {
    applyTexts(screen, true);
}

}  // namespace korvan::app
