/*
 * Formats a colour's low 24 bits as six upper-case hex digits; any higher bits are dropped.
 */
#include "form/color.h"

#include <cstdio>

namespace korvan::form {

std::string Color::hex() const {
    char text[8];
    std::snprintf(text, sizeof text, "%06X", static_cast<unsigned>(rgb & 0xFFFFFF));
    return text;
}

}  // namespace korvan::form
