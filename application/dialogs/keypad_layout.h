#pragma once
// The rows both keypad dialogs are built of: a key in a grid of three columns
// and four rows, and the OK, Cancel and Clear buttons in a frame of their own.
// Each dialog's layout table places them.

#include <array>

#include "form/layout_table.h"

namespace korvan::app {

struct KeypadGrid {
    // Lefts of the three key columns inside the key frame "Frame1".
    std::array<int, 3> columns;
    int keyWidth;
};

// The key cmdKey(index) at `slot` of the grid (0..11, left to right and top
// to bottom); it appends its caption to the entry.
form::ControlSpec keypadKey(const KeypadGrid& grid, int slot, int index, const char* caption);

// OK, Cancel or Clear in the button frame "Frame2"; their captions follow the
// language when the dialog loads.
form::ControlSpec keypadCommand(const char* name, int left, int width);

}  // namespace korvan::app
