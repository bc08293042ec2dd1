// The design of DialogLength, control by control. Places are twips within the
// container; colours 0xRRGGBB.
#include "core/dialog_length_layout.h"

#include <array>

namespace korvan::app {

// The layout reads as a table, one control per row; the formatter would
// spread every row over a dozen lines.
// clang-format off
namespace {

using form::ControlSpec;
using K = form::ControlKind;

using form::colors::Lavender;  // the dialog and its frames
using form::colors::White;
using form::colors::Yellow;  // the keys

constexpr int KeyWidth = 1695, KeyHeight = 855;
constexpr int Columns[] = {120, 1980, 3840};
constexpr int Rows[] = {120, 1080, 2040, 3000};

// A key of the keypad; each appends its caption to the entry. Keys 1..9 are
// laid out as on a telephone, 0, 00 and 000 in the bottom row.
ControlSpec key(int index, const char* caption) {
    const int slot = index == 0 ? 9 : index <= 9 ? index - 1 : index;
    return {.name = "cmdKey", .index = index, .kind = K::Button, .container = "Frame1",
            .left = Columns[slot % 3], .top = Rows[slot / 3],
            .width = KeyWidth, .height = KeyHeight,
            .back = Yellow, .font = {"宋体", 24, true}, .caption = caption};
}

// OK, Cancel and Clear; their captions follow the language.
ControlSpec commandButton(const char* name, int left) {
    return {.name = name, .kind = K::Button, .container = "Frame2",
            .left = left, .top = 120, .width = KeyWidth, .height = 735,
            .font = {"宋体", 12, true}};
}

const form::FormSpec kForm = {.name = "DialogLength", .width = 8265, .height = 5070,
                              .back = Lavender};

const std::array kLayout = {
    ControlSpec{.name = "Label2", .left = 240, .top = 360, .width = 2295, .height = 735,
                .transparent = true, .font = {"宋体", 12, true}},
    ControlSpec{.name = "TxtInput", .kind = K::TextBox, .left = 240, .top = 1200,
                .width = 2055, .height = 855, .back = White, .font = {"宋体", 36, true}},
    ControlSpec{.name = "Label1", .left = 240, .top = 2280, .width = 2295, .height = 1335,
                .transparent = true, .font = {"宋体", 12, true}},
    ControlSpec{.name = "Frame1", .kind = K::Frame, .left = 2640, .top = 120,
                .width = 5625, .height = 3900, .back = Lavender},
    key(1, "1"), key(2, "2"), key(3, "3"),
    key(4, "4"), key(5, "5"), key(6, "6"),
    key(7, "7"), key(8, "8"), key(9, "9"),
    key(0, "0"), key(10, "00"), key(11, "000"),
    ControlSpec{.name = "Frame2", .kind = K::Frame, .left = 2520, .top = 4080,
                .width = 5745, .height = 975, .back = Lavender},
    commandButton("OKButton", 240),
    commandButton("CancelButton", 2100),
    commandButton("Command1", 3960),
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
