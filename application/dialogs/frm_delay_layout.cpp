// The design of frmDelay, control by control. Places are twips within the
// container; colours 0xRRGGBB.
#include "dialogs/frm_delay_layout.h"

#include <array>

#include "dialogs/keypad_layout.h"

namespace korvan::app {

// The layout reads as a table, one control per row; the formatter would
// spread every row over a dozen lines.
// clang-format off
namespace {

using form::ControlSpec;
using K = form::ControlKind;
namespace colors = form::colors;

constexpr int KeyWidth = 1815;
constexpr KeypadGrid Grid = {.columns = {240, 2280, 4320}, .keyWidth = KeyWidth};

// Keys 1..9 are laid out as on a telephone; 00, 000 and 0000 (key 0) fill the
// bottom row.
ControlSpec key(int slot, int index, const char* caption) {
    return keypadKey(Grid, slot, index, caption);
}

const form::FormSpec kForm = {.name = "frmDelay", .width = 8520, .height = 5115,
                              .back = colors::Lavender};

const std::array kLayout = {
    ControlSpec{.name = "Label2", .left = 120, .top = 240, .width = 2055, .height = 735,
                .transparent = true, .font = {"宋体", 12, true}},
    ControlSpec{.name = "TxtInput", .kind = K::TextBox, .left = 120, .top = 1080,
                .width = 1935, .height = 855, .back = colors::White, .font = {"宋体", 36, true}},
    ControlSpec{.name = "Label1", .left = 120, .top = 2160, .width = 2055, .height = 1335,
                .transparent = true, .font = {"宋体", 12, true}},
    ControlSpec{.name = "Frame1", .kind = K::Frame, .left = 2280, .top = 0,
                .width = 6240, .height = 4080, .back = colors::Lavender},
    key(0, 1, "1"),    key(1, 2, "2"),     key(2, 3, "3"),
    key(3, 4, "4"),    key(4, 5, "5"),     key(5, 6, "6"),
    key(6, 7, "7"),    key(7, 8, "8"),     key(8, 9, "9"),
    key(9, 10, "00"),  key(10, 11, "000"), key(11, 0, "0000"),
    ControlSpec{.name = "Frame2", .kind = K::Frame, .left = 2280, .top = 4080,
                .width = 6240, .height = 1035, .back = colors::Lavender},
    keypadCommand("OKButton", 240, KeyWidth),
    keypadCommand("CancelButton", 2280, KeyWidth),
    keypadCommand("Command1", 4320, KeyWidth),
};

}  // namespace
// clang-format on

const form::FormSpec& frmDelayForm() {
    return kForm;
}

std::span<const form::ControlSpec> frmDelayLayout() {
    return kLayout;
}

}  // namespace korvan::app
