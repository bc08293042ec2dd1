#pragma once
// The roles of the 22 soft buttons cmdSelect(0..21). The layout table places
// them by index; everywhere else they are named by what they do, so a reader
// sees "the wave-A button" and not "button 5". WorkSelect keeps the index of
// the button pressed last, as the design stores it.

#include <cstdint>

namespace korvan::app {

enum class MenuButton : std::int16_t {
    Method = 0,             // "工作方式": the method cycle
    DisplayRange = 1,       // "显示范围": the range dialog
    PulseWidth = 2,         // "脉冲宽度": pulse width; trigger delay in method 3
    Velocity = 3,           // "行波速度": the velocity and its submenu
    Gain = 4,               // "增益调节"
    WaveA = 5,              // "波形A": a single capture
    WaveB = 6,              // "波形B": the reference; "X轴法" in method 3
    VerticalMove = 7,       // "波形垂直调节"; the output cable in method 2
    SaveWave = 8,           // "波形存储"
    HiddenStartCursor = 9,  // on a hidden panel: a press runs the prologue only
    StartCursor = 10,       // "起始光标" and its zoom
    EndCursor = 11,         // "终止光标" and its zoom
    ShutDown = 12,          // "关机"
    WaveFiles = 13,         // "波形导入": the wave-file browser
    Export = 14,            // "文件导出"
    TriggerMode = 15,       // "触发模式": the capture indicator; five presses end the program
    Difference = 16,        // "L1-L2"
    VelocityList = 17,      // "速度列表"
    VelocityBack = 18,      // "返回" from the velocity submenu
    BrowserBack = 19,       // "返回" from the browser; "取消" while a deletion is pending
    BrowserOk = 20,         // "确定" in the browser
    DeleteFile = 21,        // "删除文件"
};

inline constexpr int MenuButtonCount = 22;

constexpr int indexOf(MenuButton button) {
    return static_cast<int>(button);
}

// WorkSelect names the button pressed last by its index.
constexpr bool selects(std::int16_t workSelect, MenuButton button) {
    return workSelect == static_cast<std::int16_t>(button);
}

}  // namespace korvan::app
