/*
 * Draws the accuracy sweep onto a form surface whose user scale makes x the log10 of the length in
 * metres and y the error in %, then paints it into an image and saves it as a PNG.
 * writeAccuracyPlot sizes the surface from the pixel size and draws in a fixed order: the grid and
 * labels, each tolerance curve, every mark, then the title and legend. Nothing reaches the image
 * until paintDisplayList runs on the finished surface. Later items are drawn over earlier ones.
 */
#include "accuracy_plot.h"

#include <QImage>
#include <QPainter>
#include <QString>
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "form/surface.h"
#include "form/virtual_event_loop.h"
#include "qt/surface_painter.h"
#include "qt/view_context.h"

namespace korvan::bench {

namespace {

// The surface takes its size in twips: 1200 pixels at 15 twips each give 18000.
constexpr int WidthPixels = 1200;
constexpr int HeightPixels = 700;
// 96 dots per inch: 15 twips a pixel.
constexpr double PixelsPerTwip = 1.0 / 15;

// The plotted area in user units: x is log10 of the length in metres, y the
// error in % of the length, positive upwards.
constexpr double FirstDecade = 1;  // 10 m
constexpr double LastX = 4.8;      // 63 km
constexpr double ErrorLimit = 5;   // %
// The surface's scale leaves room for the labels around the plotted area.
constexpr double ScaleLeft = 0.62;
constexpr double ScaleRight = 4.92;
// Top is above bottom, so y grows upwards; the space above +5 holds the legend lines (up to 6.45)
// and the title (7.25).
constexpr double ScaleTop = 7.4;
constexpr double ScaleBottom = -6.6;

constexpr double MarkHalfWidth = 0.009;
constexpr double MarkHalfHeight = 0.1;
// The marks of one length spread over this much of a decade.
constexpr double SlotSpread = 0.16;

constexpr form::Color Grid{0xD8D8D8};
constexpr form::Color Axis{0x404040};
constexpr form::Color OpenMark{0xD00000};
constexpr form::Color ShortMark{0x0030D0};

void text(form::Surface& s, double x, double y, const std::string& t, form::Color c) {
    s.setForeColor(c);
    s.setCurrent(x, y);
    s.print(t);
}

void frame(form::Surface& s) {
    s.setForeColor(Grid);
    // Eleven grid lines from -5 to +5; the int counter is compared with the double limit.
    for (int percent = -static_cast<int>(ErrorLimit); percent <= ErrorLimit; ++percent)
        s.line(FirstDecade, percent, LastX, percent);
    for (int decade = 1; decade <= 4; ++decade)
        for (int step = 1; step <= 9; ++step) {
            const double x = decade + std::log10(step);
            // Minor lines beyond the last decade are dropped, e.g. 4 + log10(7) = 4.85 > 4.8,
            // while 4 + log10(6) = 4.78 is kept.
            if (x <= LastX) s.line(x, -ErrorLimit, x, ErrorLimit);
        }
    s.setForeColor(Axis);
    s.line(FirstDecade, 0, LastX, 0);
    s.line(FirstDecade, -ErrorLimit, LastX, -ErrorLimit);
    s.line(FirstDecade, ErrorLimit, LastX, ErrorLimit);
    s.line(FirstDecade, -ErrorLimit, FirstDecade, ErrorLimit);
    s.line(LastX, -ErrorLimit, LastX, ErrorLimit);
    const char* decades[] = {"10 m", "100 m", "1 km", "10 km"};
    for (int decade = 1; decade <= 4; ++decade)
        text(s, decade - 0.04, -ErrorLimit - 0.25, decades[decade - 1], Axis);
    for (int percent = -static_cast<int>(ErrorLimit); percent <= ErrorLimit; ++percent) {
        char label[16];
        std::snprintf(label, sizeof label, "%+d %%", percent);
        // %+d would print "+0 %", so zero gets its own label.
        text(s, ScaleLeft + 0.06, percent + 0.3, percent == 0 ? "0 %" : label, Axis);
    }
    text(s, 2.3, -ErrorLimit - 0.85, "cable length (logarithmic)", Axis);
    text(s, ScaleLeft + 0.06, ErrorLimit + 0.95, "error of the found distance, % of the length",
         Axis);
}

void curve(form::Surface& s, const ToleranceCurve& c) {
    s.setForeColor(form::Color{c.colour});
    s.setDrawWidth(2);
    // Each curve is drawn twice, mirrored about zero, to show the ± band.
    for (const double sign : {1.0, -1.0})
        for (std::size_t i = 1; i < c.lengths.size(); ++i) {
            // Only where the curve lies within the plotted range.
            if (c.percent[i - 1] > ErrorLimit) continue;
            s.line(std::log10(c.lengths[i - 1]), sign * c.percent[i - 1], std::log10(c.lengths[i]),
                   sign * c.percent[i]);
        }
    s.setDrawWidth(1);
}

// An open end is a diamond, a short a cross; a mark beyond the plotted range
// stands on its edge as a triangle pointing out.
void mark(form::Surface& s, const PlotMark& m) {
    // Three places spread over ±0.053: place 0 of 3 gives 0.16 x (0.5/3 - 0.5) = -0.053; places of
    // 0 count as 1 so the division never fails.
    const double x =
        std::log10(m.length) + SlotSpread * ((m.place + 0.5) / std::max(m.places, 1) - 0.5);
    const double percent = 100 * m.error / m.length;
    // A 3 m error at 50 m is 6 %, so y clamps to 5 and the triangle's tip stands at 5.2.
    const double y = std::clamp(percent, -ErrorLimit, ErrorLimit);
    const double w = MarkHalfWidth, h = MarkHalfHeight;
    s.setForeColor(m.open ? OpenMark : ShortMark);
    if (std::fabs(percent) > ErrorLimit) {
        const double out = percent > 0 ? 1 : -1;
        s.line(x - w, y, x + w, y);
        s.line(x - w, y, x, y + out * 2 * h);
        s.line(x + w, y, x, y + out * 2 * h);
    } else if (m.open) {
        s.line(x - w, y, x, y + h);
        s.line(x, y + h, x + w, y);
        s.line(x + w, y, x, y - h);
        s.line(x, y - h, x - w, y);
    } else {
        s.line(x - w, y - h, x + w, y + h);
        s.line(x - w, y + h, x + w, y - h);
    }
}

}  // namespace

bool writeAccuracyPlot(const std::string& pngPath, const std::string& title,
                       const std::string& legend, std::span<const PlotMark> marks,
                       std::span<const ToleranceCurve> tolerance, std::string& error) {
    // Width, height and scale are set before any drawing, since drawing uses the user scale.
    form::Surface s("picAccuracy", -1, nullptr);
    s.setWidth(static_cast<int>(WidthPixels / PixelsPerTwip));
    s.setHeight(static_cast<int>(HeightPixels / PixelsPerTwip));
    s.setScale(ScaleLeft, ScaleTop, ScaleRight, ScaleBottom);
    s.setFont(form::Font{"DejaVu Sans", 10, false});

    frame(s);
    for (const ToleranceCurve& c : tolerance) curve(s, c);
    for (const PlotMark& m : marks) mark(s, m);
    s.setFont(form::Font{"DejaVu Sans", 12, true});
    text(s, ScaleLeft + 0.06, ScaleTop - 0.15, title, form::colors::Black);
    s.setFont(form::Font{"DejaVu Sans", 9, false});
    text(s, 2.55, ErrorLimit + 1.45, legend, form::colors::Black);
    text(s, 2.55, ErrorLimit + 1.05,
         "green: the tolerance ±(1 % of the length + 1 sample), dark at 160, light at 220 m/us",
         form::colors::Black);
    text(s, 2.55, ErrorLimit + 0.65, "triangles: beyond ±5 %, the way they point",
         form::colors::Black);

    form::VirtualEventLoop loop;
    // The context maps surface twips back to image pixels at the same 1/15.
    const qt::ViewContext ctx(PixelsPerTwip, loop);
    QImage image(WidthPixels, HeightPixels, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        qt::paintDisplayList(painter, s, QSizeF(WidthPixels, HeightPixels), ctx);
    }
    // On failure the reason goes into error; on success error is left unchanged.
    if (!image.save(QString::fromStdString(pngPath), "PNG")) {
        error = "cannot write " + pngPath;
        return false;
    }
    return true;
}

}  // namespace korvan::bench
