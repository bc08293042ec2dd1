// The design of DialogLength, control by control. Places are twips within the
// container; colours 0xRRGGBB.
#include "dialogs/dialog_length_layout.h"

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

constexpr int KeyWidth = 1695;
constexpr KeypadGrid Grid = {.columns = {120, 1980, 3840}, .keyWidth = KeyWidth};

// Keys 1..9 are laid out as on a telephone, 0, 00 and 000 in the bottom row.
ControlSpec key(int slot, int index, const char* caption) {
    return keypadKey(Grid, slot, index, caption);
}

const form::FormSpec kForm = {.name = "DialogLength", .width = 8265, .height = 5070,
                              .back = colors::Lavender};

const std::array kLayout = {
    ControlSpec{.name = "Label2", .left = 240, .top = 360, .width = 2295, .height = 735,
                .transparent = true, .font = {"宋体", 12, true}},
    ControlSpec{.name = "TxtInput", .kind = K::TextBox, .left = 240, .top = 1200,
                .width = 2055, .height = 855, .back = colors::White, .font = {"宋体", 36, true}},
    ControlSpec{.name = "Label1", .left = 240, .top = 2280, .width = 2295, .height = 1335,
                .transparent = true, .font = {"宋体", 12, true}},
    ControlSpec{.name = "Frame1", .kind = K::Frame, .left = 2640, .top = 120,
                .width = 5625, .height = 3900, .back = colors::Lavender},
    key(0, 1, "1"),  key(1, 2, "2"),   key(2, 3, "3"),
    key(3, 4, "4"),  key(4, 5, "5"),   key(5, 6, "6"),
    key(6, 7, "7"),  key(7, 8, "8"),   key(8, 9, "9"),
    key(9, 0, "0"),  key(10, 10, "00"), key(11, 11, "000"),
    ControlSpec{.name = "Frame2", .kind = K::Frame, .left = 2520, .top = 4080,
                .width = 5745, .height = 975, .back = colors::Lavender},
    keypadCommand("OKButton", 240, KeyWidth),
    keypadCommand("CancelButton", 2100, KeyWidth),
    keypadCommand("Command1", 3960, KeyWidth),
};

}  // namespace
// clang-format on

const form::FormSpec& dialogLengthForm() {
    return kForm;
}

std::span<const form::ControlSpec> dialogLengthLayout() {
    return kLayout;
}

}  // namespace korvan::app
