#pragma once
// korvanlook's texts and fixed values. The monitor has no language switch.

#include <cstdint>
#include <string_view>

namespace korvan::look {

inline constexpr std::string_view WindowCaption = "电池电压检测";
inline constexpr std::string_view CloseCaption = "关闭";

// Titles of the programs for which the monitor lets go of the serial port.
inline constexpr std::string_view ApplicationTitle = "KORVAN200";
inline constexpr std::string_view TerminalTitle = "sscom32";
inline constexpr std::string_view IsRunningSuffix = " 正在运行";
// The application's executable, by which it is seen where its window is not.
inline constexpr std::string_view ApplicationProgram = "korvanscan";

inline constexpr std::string_view MouseMovedTo = "mouse move to ";
inline constexpr std::string_view IdleCountdown = "计算机长时间无人操作，进入自动关机倒计时：";
inline constexpr std::string_view Seconds = " 秒";
inline constexpr std::string_view PortOpening = "mscomm1.CommPort= ";
inline constexpr std::string_view PortOpened = " 打开成功 ";
inline constexpr std::string_view PortAlreadyOpen = "   mscomm1.CommPort= ";
inline constexpr std::string_view PortIsOpen = " 已经打开  ";
inline constexpr std::string_view CurrentLevel = "当前电池电压电压";
inline constexpr std::string_view LevelIs = "电池电压为";
inline constexpr std::string_view TooLow = ",电压太低，请充电6个小时。";
inline constexpr std::string_view MinutesToShutDown = "分钟后自动关机！  ";
inline constexpr std::string_view ShuttingDownCaption = "计算机自动关机";
inline constexpr std::string_view PortHeldElsewhere = "串口被其他程序打开，请关闭该程序";
inline constexpr std::string_view ShutDownRefused = "无法关闭计算机";

inline constexpr const char* PortSettings = "9600,N,8,1";
// Every received byte raises the receive event.
inline constexpr int ReceiveThreshold = 1;
inline constexpr int TickMs = 30'000;
// Idle seconds from which the countdown shows, and at which the machine goes down.
inline constexpr double CountdownFromSeconds = 300;
inline constexpr double ShutDownAfterSeconds = 600;
// Pointer travel (|dx| + |dy|, pixels) that counts as use.
inline constexpr int PointerMoveThreshold = 10;
// Battery levels: below LowLevel is low voltage, above HighLevel is good.
inline constexpr int LowLevel = 72;
inline constexpr int HighLevel = 73;
// The low-battery count-down shuts down once the tag is below this.
inline constexpr int LowBatteryLastTick = -6;
// The private cancel value by which Form_QueryUnload takes the shut-down path.
inline constexpr int ShutDownCancelValue = 100;
// The only frame the monitor sends: the shut-down command, argument 0.
inline constexpr std::string_view ShutDownFrame{"\x0F\x0E\x07\x00\x0D", 5};
inline constexpr int ShutDownFrameRepeats = 3;

}  // namespace korvan::look
