/*
 * Translates Qt key events into the model's integer codes: designKeyCode names the key pressed,
 * typedCharacter the character it types, and both give 0 for what they cannot map.
 */
#include "qt/key_codes.h"

#include "form/keys.h"

namespace korvan::qt {

int designKeyCode(const QKeyEvent& event) {
    const int key = event.key();
    // Letters and digits: Qt's codes are the upper-case ASCII the design uses.
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9))
        return key;
    // Function keys run on from 112 in Qt's order, so F1 gives 112 and F5 gives 116.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12) return 112 + (key - Qt::Key_F1);
    switch (key) {
        case Qt::Key_Left:
            return form::keys::Left;
        case Qt::Key_Up:
            return form::keys::Up;
        case Qt::Key_Right:
            return form::keys::Right;
        case Qt::Key_Down:
            return form::keys::Down;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return form::keys::Return;
        case Qt::Key_Escape:
            return form::keys::Escape;
        case Qt::Key_Backspace:
            return form::keys::Back;
        case Qt::Key_Tab:
            return 9;
        case Qt::Key_Shift:
            return 16;
        case Qt::Key_Control:
            return 17;
        case Qt::Key_Alt:
            return 18;
        case Qt::Key_Space:
            return 32;
        case Qt::Key_PageUp:
            return 33;
        case Qt::Key_PageDown:
            return 34;
        case Qt::Key_End:
            return 35;
        case Qt::Key_Home:
            return 36;
        case Qt::Key_Insert:
            return 45;
        case Qt::Key_Delete:
            return 46;
        default:
            return 0;
    }
}

int typedCharacter(const QKeyEvent& event) {
    // Backspace, Enter and Esc are answered first: their text is a control character that the
    // filter below would turn into 0.
    switch (event.key()) {
        case Qt::Key_Backspace:
            return form::keys::Back;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return form::keys::Return;
        case Qt::Key_Escape:
            return form::keys::Escape;
        default:
            break;
    }
    const QString text = event.text();
    if (text.isEmpty()) return 0;
    // Only the first code point counts; toUcs4 joins a surrogate pair, so a character outside the
    // BMP still comes out as one value.
    const char32_t cp = text.toUcs4().value(0);
    // Other control characters, such as Tab's, and 127 type nothing.
    return cp >= 32 && cp != 127 ? static_cast<int>(cp) : 0;
}

}  // namespace korvan::qt
