#include "display/caption_number.h"

#include <cctype>
#include <cstdlib>
#include <string>

namespace korvan::app {

double captionNumber(std::string_view caption) {
    std::size_t i = 0;
    while (i < caption.size() && (caption[i] == ' ' || caption[i] == '\t')) ++i;
    std::string number;
    bool point = false;
    for (; i < caption.size(); ++i) {
        const char c = caption[i];
        if (std::isdigit(static_cast<unsigned char>(c)) != 0) {
            number += c;
        } else if (c == '.' && !point) {
            point = true;
            number += c;
        } else {
            break;
        }
    }
    if (number.empty() || number == ".") return 0;
    return std::strtod(number.c_str(), nullptr);
}

}  // namespace korvan::app
