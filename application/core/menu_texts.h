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

}  // namespace korvan::app
