#pragma once
// Qt keys as the design's key codes: 37..40 for the arrows, 13 Enter, 27 Esc,
// 8 Backspace, upper-case letters 65..90 and digits 48..57.

#include <QKeyEvent>

namespace korvan::qt {

// 0 for a key the design has no code for.
int designKeyCode(const QKeyEvent& event);

// The character a key press types into a text box: its code point, 8 for
// Backspace, 13 for Enter, 27 for Esc; 0 when it types nothing.
int typedCharacter(const QKeyEvent& event);

}  // namespace korvan::qt
