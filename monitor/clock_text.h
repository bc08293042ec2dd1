#pragma once
// The date and time as the monitor writes them into its status line:
// "2026-12-13 22:30:05" and "22:30:05", from the event loop's wall clock.

#include <string>

#include "form/event_loop.h"

namespace korvan::look {

std::string timeText(const form::EventLoop& loop);
std::string dateTimeText(const form::EventLoop& loop);

}  // namespace korvan::look
