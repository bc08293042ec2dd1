#pragma once
// The picture commands: a plot of one trace as a PNG or PDF, and the test
// report, one PDF page per file. They paint through Qt's painter offscreen, so
// a QGuiApplication must exist. A file is written whole or not at all: a
// failure leaves any earlier file of the name as it was.

#include <filesystem>

#include "wave_commands.h"

namespace korvan::wavetool {

// `grid` draws the trace area's grid, hidden by default as on the instrument.
int runPlot(const std::filesystem::path& file, const std::filesystem::path& output, bool grid,
            Streams io);
int runReport(Paths files, const std::filesystem::path& output, bool grid, Streams io);

}  // namespace korvan::wavetool
