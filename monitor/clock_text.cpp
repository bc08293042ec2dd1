/*
 * Formats the event loop's wall clock as "HH:MM:SS", and its date and time as "YYYY-MM-DD
 * HH:MM:SS".
 */
#include "clock_text.h"

#include <cmath>
#include <cstdio>

namespace korvan::look {

std::string timeText(const form::EventLoop& loop) {
    // Fractions of a second are dropped. The hour is taken modulo 24, so 90061 seconds prints
    // "01:01:01".
    const long seconds = static_cast<long>(std::floor(loop.timeOfDay()));
    char text[16];
    std::snprintf(text, sizeof text, "%02ld:%02ld:%02ld", seconds / 3600 % 24, seconds / 60 % 60,
                  seconds % 60);
    return text;
}

std::string dateTimeText(const form::EventLoop& loop) {
    const form::Date d = loop.today();
    char text[16];
    // Each field is cut by modulo to its printed width, so the eleven characters always fit the
    // 16-byte buffer.
    std::snprintf(text, sizeof text, "%04d-%02d-%02d ", d.year % 10000, d.month % 100, d.day % 100);
    return text + timeText(loop);
}

}  // namespace korvan::look
