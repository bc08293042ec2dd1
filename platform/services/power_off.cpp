/*
 * Reads the power-off word from settings text, ignoring surrounding blanks and case; any word
 * other than exit or log gives System.
 */
#include "power_off.h"

#include "text_encoding.h"

namespace korvan::services {

PowerOffAction parsePowerOffAction(const std::string& text) {
    const std::string_view word = trimBlanks(text);
    if (equalsIgnoringAsciiCase(word, "exit")) return PowerOffAction::Exit;
    if (equalsIgnoringAsciiCase(word, "log")) return PowerOffAction::Log;
    return PowerOffAction::System;
}

}  // namespace korvan::services
