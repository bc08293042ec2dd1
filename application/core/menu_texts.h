#pragma once
// The texts the instrument puts in front of the operator outside the language
// tables of captions.*: menu captions, trigger states and messages, in both
// languages. The display language decides which one shows. Keep every such
// text here, so that a wording is changed in one place.

#include "core/language.h"
#include "core/main_screen.h"

namespace korvan::app {

struct Bilingual {
    const char* chinese;
    const char* english;
};

inline const char* inLanguage(MainScreen& screen, Bilingual text) {
    return pick(screen, text.chinese, text.english);
}

namespace menu_text {
inline constexpr Bilingual FindFault{"找故障点", "Find FaultDot"};
inline constexpr Bilingual StartCursor{"起始光标", "Start Cursor"};
inline constexpr Bilingual EndCursor{"终止光标", "End Cursor"};
inline constexpr Bilingual StartEnlarging{"起始放大", "Start Enlarging"};
inline constexpr Bilingual EndEnlarging{"终止放大", "End Enlarging"};
inline constexpr Bilingual WaveVerticalMove{"波形垂直调节", "Wave Vertical Move"};
inline constexpr Bilingual OutputCable{"输出电缆长度", "The length of output cable"};
inline constexpr Bilingual PulseWidth{"脉冲宽度", "Pulse Width"};
inline constexpr Bilingual PulseWidthTitle{"脉冲宽度:", "Pulse Width:"};
inline constexpr Bilingual TrigDelay{"采样延时", "Trig Delay"};
inline constexpr Bilingual WaveB{"波形B", "Wave B"};
inline constexpr Bilingual ClearB{"清除B", "Clear B"};
inline constexpr Bilingual XAxis{"X轴法", "X Axis"};
inline constexpr Bilingual NormalTrig{"正常触发", "Trig"};
inline constexpr Bilingual AutoTrig{"自动触发", "Auto Trig"};
inline constexpr Bilingual WaitTrig{"等待触发", "Wait Trig"};
inline constexpr Bilingual LowVoltagePulse{"低压脉冲法", "TDR"};
inline constexpr Bilingual StableArc{"稳定电弧法", "TIM"};
inline constexpr Bilingual PulseCurrent{"脉冲电流法", "ICM"};
// The trigger state box Picture2 shows its texts in Chinese in both languages;
// it takes NormalTrig and WaitTrig in Chinese too.
inline constexpr const char* Triggered = "已触发";
// The caption of lblTimer before the seconds the last drawing took.
inline constexpr const char* DrawingTime = "  画图耗时：";
// The capture command could not be sent to the panel controller.
inline constexpr Bilingual NoPanelController{"对不起,下位机不存在,无法正常操作",
                                             "Sorroy ,RS232 is not existent!"};
}  // namespace menu_text

// The save dialog and its messages. A save that fails leaves the live state
// and any earlier file of the name as they were; the texts say why.
namespace save_text {
inline constexpr Bilingual Title{"波形文件存储", "Wave save dialogue"};
inline constexpr Bilingual FileName{"文件名：", "FileName："};
inline constexpr Bilingual Clear{"清空", "CLR"};
inline constexpr Bilingual Save{"保存", "Save"};
inline constexpr Bilingual Quit{"退出", "Quit"};
inline constexpr Bilingual NameLeavesFolder{
    "文件名不能含有“/”，也不能是“..”，波形未存储！",
    "A file name may not hold \"/\" or be \"..\": the wave was not saved!"};
inline constexpr Bilingual UnknownMethod{
    "试验方式不明，没有对应的文件类型，波形未存储！",
    "Unknown test mode, no file type for it: the wave was not saved!"};
inline constexpr Bilingual MissingFolder{"波形文件夹不存在，波形未存储！",
                                         "The wave folder is missing: the wave was not saved!"};
inline constexpr Bilingual DiskFull{"磁盘已满，波形未存储！",
                                    "The disk is full: the wave was not saved!"};
inline constexpr Bilingual ReadOnly{"磁盘只读，不能写入，波形未存储！",
                                    "The disk is read-only: the wave was not saved!"};
inline constexpr Bilingual BadName{"无法创建这个文件名，波形未存储！",
                                   "This file name cannot be created: the wave was not saved!"};
inline constexpr Bilingual Failed{"波形文件存储出错，波形未存储！",
                                  "The wave file could not be written: the wave was not saved!"};
}  // namespace save_text

// The confirm panel's two buttons for a question (the finished export shows
// its own back button instead).
namespace menu_text {
inline constexpr Bilingual PanelOk{"确定", "OK"};
inline constexpr Bilingual PanelCancel{"取消", "Cancel"};
}  // namespace menu_text

// The export to the removable disk, on the confirm panel.
namespace export_text {
inline constexpr Bilingual InsertDisk{"U盘没有插好？", "Please Insert U Disk! "};
inline constexpr Bilingual DiskReady{"U盘已插好！", "U Disk is OK！"};
inline constexpr Bilingual Copying{"波形文件正在导出......", "Copying files to U disk......"};
inline constexpr Bilingual Finished{"波形文件导出结束", "Finish!"};
inline constexpr Bilingual Back{"返回", "Back"};
inline constexpr Bilingual UsbError{"USB出错-可能U盘损坏！",
                                    "USB error - the U disk may be damaged!"};
}  // namespace export_text

// The questions of the confirm panel that end the instrument's work.
namespace power_text {
inline constexpr Bilingual TerminateQuestion{"是否终止软件运行？", "Terminate ? "};
}  // namespace power_text

}  // namespace korvan::app
