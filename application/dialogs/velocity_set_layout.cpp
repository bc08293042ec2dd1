// The design of VelocitySet, control by control. Places are twips within the
// container; colours 0xRRGGBB.
#include "dialogs/velocity_set_layout.h"

#include <array>

namespace korvan::app {

// The layout reads as a table, one control per row; the formatter would
// spread every row over a dozen lines.
// clang-format off
namespace {

using form::ControlSpec;
using K = form::ControlKind;

constexpr int LineWidth = 5895, LineHeight = 375;
// Lines 0 and 5 sit at the frame's right edge, where nothing of them shows.
constexpr int HiddenLineLeft = 5880;

// A line of the list: a label across the frame, 600 twips below the previous.
ControlSpec line(int index, int left, int top, const char* caption) {
    return {.name = "Velocity", .index = index, .container = "VelocityFrame",
            .left = left, .top = top, .width = LineWidth, .height = LineHeight,
            .back = index == 1 ? kVelocityMarkColor : kVelocityLineColor,
            .font = {"新宋体", 18, false}, .caption = caption};
}

ControlSpec button(const char* name, int top, const char* caption) {
    return {.name = name, .kind = K::Button, .left = 6225, .top = top,
            .width = 1260, .height = 555, .back = form::colors::Yellow,
            .font = {"新宋体", 15.75, true}, .caption = caption};
}

const form::FormSpec kForm = {.name = "VelocitySet", .caption = "电缆波速度设置",
                              .width = 7815, .height = 5730, .back = kVelocitySetBackColor};

const std::array kLayout = {
    ControlSpec{.name = "VelocityFrame", .kind = K::Frame, .left = 105, .top = 480,
                .width = 5895, .height = 5175, .back = kVelocityLineColor},
    line(0, HiddenLineLeft, 240, ""),
    line(1, 110, 240, "XLPE交联聚乙烯电缆   172m/us"),
    line(2, 110, 840, "油浸纸绝缘电缆       160m/us"),
    line(3, 110, 1440, "橡胶电缆             220m/us"),
    line(4, 110, 2040, "10kV塑料电缆     大约172m/us"),
    line(5, HiddenLineLeft, 2640, ""),
    line(6, 110, 2640, "PVC聚氯乙烯      大约168m/us"),
    line(7, 110, 3240, "EPR乙烯-丙烯     大约170m/us"),
    line(8, 110, 3840, "PTFE聚四氟乙烯   大约213m/us"),
    line(9, 110, 4440, "市话通讯电缆     大约182m/us"),
    ControlSpec{.name = "Velocity", .index = 10, .left = 225, .top = 75,
                .width = 5775, .height = 375, .back = kVelocitySetBackColor,
                .font = {"幼圆", 18, true}, .caption = "常规电缆波速度列表"},
    button("OKButton", 450, "确定"),
    button("CancelButton", 1290, "取消"),
};

}  // namespace
// clang-format on

const form::FormSpec& velocitySetForm() {
    return kForm;
}

std::span<const form::ControlSpec> velocitySetLayout() {
    return kLayout;
}

}  // namespace korvan::app
