/*
 * Reads the decimal number a caption starts with, after spaces and tabs. captionNanoseconds scales
 * it by the unit that follows.
 */
#include "display/caption_number.h"

#include <cctype>
#include <cstdlib>
#include <string>

namespace korvan::app {

namespace {

struct LeadingNumber {
    double value = 0;
    // The caption after the number.
    std::string_view rest;
};

LeadingNumber leadingNumber(std::string_view caption) {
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
    // An empty number or a lone point is never handed to strtod; it reads as 0.
    if (number.empty() || number == ".") return {0, caption.substr(i)};
    return {std::strtod(number.c_str(), nullptr), caption.substr(i)};
}

}  // namespace

double captionNumber(std::string_view caption) {
    return leadingNumber(caption).value;
}

double captionNanoseconds(std::string_view caption) {
    const LeadingNumber n = leadingNumber(caption);
    // "1.5us" gives 1500, while "200ns" or "200" stays 200.
    return n.rest.starts_with("us") ? n.value * 1000 : n.value;
}

}  // namespace korvan::app
