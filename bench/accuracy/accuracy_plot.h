#pragma once
// The accuracy sweep as a picture: the error of every case against the cable's
// length, one mark per case, with the tolerance drawn. It is drawn the way the
// instrument draws its traces, as segments and texts on a form surface with a
// user scale, and painted by the instrument's own surface painter offscreen.

#include <span>
#include <string>
#include <vector>

namespace korvan::bench {

struct PlotMark {
    double length = 0;  // m
    double error = 0;   // m, shown minus true
    bool open = false;
    // 0..cases per length - 1: spreads the marks of one length side by side.
    int place = 0;
    int places = 1;
};

// The tolerance as a share of the length, for lengths along the axis.
struct ToleranceCurve {
    std::vector<double> lengths;
    std::vector<double> percent;
    unsigned colour = 0;  // 0xRRGGBB
};

// Writes a PNG; false with the reason in `error` when it cannot be written.
// Needs a QGuiApplication.
// `legend` names what the diamonds and the crosses stand for.
bool writeAccuracyPlot(const std::string& pngPath, const std::string& title,
                       const std::string& legend, std::span<const PlotMark> marks,
                       std::span<const ToleranceCurve> tolerance, std::string& error);

}  // namespace korvan::bench
