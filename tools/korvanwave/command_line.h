#pragma once
// korvanwave's command line: the command, its files and options, and the
// help text. Running a command that paints (plot, report) needs a
// QGuiApplication; main() makes one when commandPaints() says so.

#include <span>
#include <string>

#include "wave_commands.h"

namespace korvan::wavetool {

extern const char* const HelpText;

bool commandPaints(std::span<const std::string> args);

// args without the program name. Usage errors print a line and the hint to
// --help on err and give ExitUsage.
int runKorvanwave(std::span<const std::string> args, Streams io);

}  // namespace korvan::wavetool
