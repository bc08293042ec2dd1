/*
 * Builds the layout rows of the keypad dialogs: keys go in Frame1 at fixed row tops, with column
 * lefts and width from the dialog's grid, and the command buttons share one row in Frame2.
 */
#include "dialogs/keypad_layout.h"

namespace korvan::app {

namespace {

constexpr std::array<int, 4> kRowTops = {120, 1080, 2040, 3000};
constexpr int kKeyHeight = 855;
constexpr int kCommandTop = 120, kCommandHeight = 735;

}  // namespace

form::ControlSpec keypadKey(const KeypadGrid& grid, int slot, int index, const char* caption) {
    return {.name = "cmdKey",
            .index = index,
            .kind = form::ControlKind::Button,
            .container = "Frame1",
            .left = grid.columns[static_cast<std::size_t>(slot % 3)],
            .top = kRowTops[static_cast<std::size_t>(slot / 3)],
            .width = grid.keyWidth,
            .height = kKeyHeight,
            .back = form::colors::Yellow,
            .font = {"宋体", 24, true},
            .caption = caption};
}

form::ControlSpec keypadCommand(const char* name, int left, int width) {
    return {.name = name,
            .kind = form::ControlKind::Button,
            .container = "Frame2",
            .left = left,
            .top = kCommandTop,
            .width = width,
            .height = kCommandHeight,
            .font = {"宋体", 12, true}};
}

}  // namespace korvan::app
