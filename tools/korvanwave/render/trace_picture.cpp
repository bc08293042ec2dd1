/*
 * Paints a stored measurement's trace area with a QPainter, taking sizes, colours and fixed lines
 * from the main screen's design table. AreaPainter maps two coordinate systems into the target
 * rectangle. Design twips place the controls. User units place the traces, level lines and
 * cursors: sample index across sWidth_, and the trace scale from top to bottom. paint() draws the
 * layers in a fixed order so that later ones lie on top: background, traces, design lines, level
 * value box, level lines in method 3 only, then cursors. Trace width comes from the trace geometry
 * over shownRange, and both traces come from shownTraces.
 */
#include "trace_picture.h"

#include <QColor>
#include <QFont>
#include <QLineF>
#include <QPen>
#include <QVector>
#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "core/main_screen_layout.h"
#include "core/trace_geometry.h"
#include "fault_reading.h"

namespace korvan::wavetool {

namespace wf = wavefile;

namespace {

constexpr const char* TraceArea = "picmain";
// Pen widths are design pixels, 15 twips each, scaled with the area as the
// instrument's view scales them with its window.
constexpr double DesignTwipsPerPixel = 15;

// An index of -2 matches a row of the name at any index. Any other value, including the -1 that
// cursor() passes, must equal the row's index exactly.
bool named(const form::ControlSpec& row, const char* name, int index = -2) {
    return std::strcmp(row.name, name) == 0 && (index == -2 || row.index == index);
}

// Looked up by name on every call. A design without the area throws logic_error instead of giving
// a fallback row.
const form::ControlSpec& traceAreaRow() {
    for (const form::ControlSpec& row : app::mainScreenLayout())
        if (named(row, TraceArea)) return row;
    throw std::logic_error("the main screen's design has no trace area");
}

const form::ControlSpec& lineRow(const char* name, int index) {
    for (const form::ControlSpec& row : app::mainScreenLayout())
        if (named(row, name, index)) return row;
    throw std::logic_error(std::string("the main screen's design has no line ") + name);
}

// The three channels only, so the colour is always opaque.
QColor toQColor(form::Color c) {
    return QColor(c.red(), c.green(), c.blue());
}

// Solid, and any value outside the three named styles, falls out of the switch to Qt::SolidLine.
Qt::PenStyle penStyle(form::LineStyle style) {
    switch (style) {
        case form::LineStyle::Dash:
            return Qt::DashLine;
        case form::LineStyle::Dot:
            return Qt::DotLine;
        case form::LineStyle::Solid:
            break;
    }
    return Qt::SolidLine;
}

// The instrument places the cursors and the level lines itself; the drawing
// hides level lines 1..7 except in the pulse-current method.
bool placedByTheInstrument(const form::ControlSpec& row) {
    // Line1 and Line2 are skipped at any index. Line4 is skipped only at indexes 1..LevelLines, so
    // any other Line4 row stays in the design pass and is treated as a grid line.
    return named(row, "Line1") || named(row, "Line2") ||
           (named(row, "Line4") && row.index >= 1 && row.index <= app::LevelLines);
}

// Every Line3 and Line4 row counts as grid. The level-line Line4 rows have already been filtered
// out by placedByTheInstrument before designLines asks.
bool gridLine(const form::ControlSpec& row) {
    return named(row, "Line3") || named(row, "Line4");
}

// The level marker's value beside its arrow.
constexpr const char* LevelValue = "lblpicoffset";

// Holds references to the painter, the wave and its header. paintTraceArea builds one and uses it
// in a single expression, so these only need to live for one paint() call.
class AreaPainter {
  public:
    AreaPainter(QPainter& painter, const QRectF& area, const StoredWave& wave, bool grid)
        : p_(painter), area_(area), wave_(wave), h_(wave.record.header), grid_(grid) {
        // twipsX_ and twipsY_ are device pixels per design twip. For example, an 800 px wide area
        // over a 12000-twip row gives about 0.0667 px per twip.
        const form::ControlSpec& row = traceAreaRow();
        twipsX_ = area.width() / row.width;
        twipsY_ = area.height() / row.height;
        // The file has passed measurementProblems, which asks this same call for a positive width.
        // The floor of 1 still keeps user()'s division by sWidth_ defined.
        app::traceWidth(h_.Velocity, shownRange(h_), h_.SampleInterval, sWidth_);
        sWidth_ = std::max(sWidth_, 1);
    }

    void paint() {
        const form::ControlSpec& row = traceAreaRow();
        // save and restore bracket the clip, pens, font and render hints, so the caller's painter
        // state is unchanged afterwards. The clip also cuts off lines whose clamped user points
        // lie outside the area.
        p_.save();
        p_.setClipRect(area_);
        p_.fillRect(area_, toQColor(row.back));
        // Drawn graphics lie under the line controls, as on the instrument.
        traces(row.drawWidth);
        designLines();
        levelValue();
        // Level lines are painted only for method 3 (pulse current), matching
        // placedByTheInstrument hiding them in the design pass.
        if (h_.Method == 3) levelLines();
        cursors();
        p_.restore();
    }

  private:
    // Design pixels go to twips and then to device pixels. Width 2 at 0.0667 px per twip gives 2 ×
    // 15 × 0.0667 = 2 px. A shrunken picture never draws a line thinner than 1 px.
    double penWidth(int designPixels) const {
        return std::max(1.0, designPixels * DesignTwipsPerPixel * twipsX_);
    }

    // Offsets from the area's top-left corner. The axes are scaled separately, so an area with
    // another aspect stretches the design.
    QPointF twips(double x, double y) const {
        return {area_.left() + x * twipsX_, area_.top() + y * twipsY_};
    }

    // x runs from 0 to sWidth_ across the width, and y runs from TraceScaleTop to TraceScaleBottom
    // down the height. The ±1e6 clamp keeps an extreme sample value from giving a coordinate far
    // outside the area; the clip rect trims what remains.
    QPointF user(double x, double y) const {
        const double fx = area_.width() / sWidth_;
        const double fy = area_.height() / (app::TraceScaleBottom - app::TraceScaleTop);
        constexpr double Limit = 1e6;
        return {std::clamp(area_.left() + x * fx, -Limit, Limit),
                std::clamp(area_.top() + (y - app::TraceScaleTop) * fy, -Limit, Limit)};
    }

    void designLines() {
        p_.setRenderHint(QPainter::Antialiasing, false);
        // Only visible line controls inside the trace area are drawn here. Lines the instrument
        // places itself are skipped, and grid lines are drawn only when grid_ is set.
        for (const form::ControlSpec& row : app::mainScreenLayout()) {
            if (row.kind != form::ControlKind::Line || row.container == nullptr ||
                std::strcmp(row.container, TraceArea) != 0 || !row.visible ||
                placedByTheInstrument(row) || (gridLine(row) && !grid_))
                continue;
            p_.setPen(QPen(toQColor(row.fore), penWidth(row.lineWidth),
                           row.lineWidth <= 1 ? penStyle(row.style) : Qt::SolidLine, Qt::FlatCap));
            p_.drawLine(twips(row.ends.x1, row.ends.y1), twips(row.ends.x2, row.ends.y2));
        }
    }

    // Draws the design's own caption for the marker, not a value computed from the file. The font
    // is 80% of the box height, at least 6 px. paint()'s restore undoes the font change.
    void levelValue() {
        for (const form::ControlSpec& row : app::mainScreenLayout()) {
            if (!named(row, LevelValue)) continue;
            const QRectF box(twips(row.left, row.top),
                             twips(row.left + row.width, row.top + row.height));
            p_.fillRect(box, toQColor(row.back));
            QFont font = p_.font();
            font.setPixelSize(std::max(6, static_cast<int>(box.height() * 0.8)));
            p_.setFont(font);
            p_.setPen(toQColor(row.fore));
            p_.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, QString::fromUtf8(row.caption));
        }
    }

    // Collects every segment the trace geometry yields at the step for sWidth_, then issues a
    // single drawLines call. The square cap closes the joins between consecutive segments.
    void trace(const wf::Wave& data, std::int64_t baseline, form::Color color, int drawWidth) {
        QVector<QLineF> lines;
        app::forEachTraceSegment(data, baseline, 0, app::traceStep(sWidth_, false), sWidth_,
                                 [&](const app::TraceSegment& s) {
                                     lines.append(QLineF(user(s.x1, s.y1), user(s.x2, s.y2)));
                                 });
        p_.setPen(QPen(toQColor(color), penWidth(drawWidth), Qt::SolidLine, Qt::SquareCap));
        p_.drawLines(lines);
    }

    // Which traces a read draws, in which colour and from which first level,
    // method by method: wave B shows only when the file says it was shown, and
    // in the stable-arc method both traces start from one first level. A file
    // keeps no vertical move or trigger delay, so both are 0 here.
    void traces(int drawWidth) {
        // shownTraces returns copies, so the raise below changes only these local traces. Each
        // baseline is the trace's sample 0, which shownTraces has set equal to sample 1.
        p_.setRenderHint(QPainter::Antialiasing, true);
        ShownTraces shown = shownTraces(wave_.record);
        wf::Wave& a = shown.waveA;
        wf::Wave& b = shown.waveB;
        const std::int64_t firstA = a[0], firstB = b[0];
        using form::colors::Black;
        using form::colors::Red;
        // Method 1 draws A red, plus B black when B was shown. Method 2 draws A black alone, or
        // both traces after a common raise. Method 3 draws A red only. Any other method leaves the
        // area empty.
        switch (h_.Method) {
            case 1:
                trace(a, firstA, Red, drawWidth);
                if (h_.WaveBShown) trace(b, firstB, Black, drawWidth);
                break;
            case 2:
                if (!h_.WaveBShown) {
                    trace(a, firstA, Black, drawWidth);
                    break;
                }
                // The raise changes both traces in place, so the baselines are read from a[0] and
                // b[0] after it, not from firstA and firstB.
                app::raiseToCommonFirstLevel(a, b);
                trace(a, a[0], Red, drawWidth);
                trace(b, b[0], Black, drawWidth);
                break;
            case 3:
                trace(a, firstA, Red, drawWidth);
                break;
            default:
                // The drawing has no trace for any other method.
                break;
        }
    }

    void levelLines() {
        p_.setRenderHint(QPainter::Antialiasing, false);
        // The level lines are placed from stored sample 1 of the file's wave A. The middle line is
        // drawn red whatever its design colour, and each line spans the whole trace width.
        const double sample1 = wave_.record.WaveA[1];
        for (int j = 1; j <= app::LevelLines; ++j) {
            const form::ControlSpec& row = lineRow("Line4", j);
            const form::Color color = j == app::LevelMiddle ? form::colors::Red : row.fore;
            p_.setPen(QPen(toQColor(color), penWidth(row.lineWidth), penStyle(row.style)));
            const double y = app::levelLineY(sample1, j);
            p_.drawLine(user(0, y), user(sWidth_, y));
        }
    }

    void cursor(const char* name, double x) {
        // The cursors are the Line1 and Line2 rows whose index is -1. Each is drawn as a vertical
        // line over the full trace scale.
        const form::ControlSpec& row = lineRow(name, -1);
        p_.setPen(QPen(toQColor(row.fore), penWidth(row.lineWidth), Qt::SolidLine, Qt::FlatCap));
        p_.drawLine(user(x, app::TraceScaleTop), user(x, app::TraceScaleBottom));
    }

    // The end cursor sits at home plus the stored distance in samples. For example, 729.9 m at 160
    // m/us and 10 ns gives 0.8 m per sample, so it lands 912.375 samples after home. A distance of
    // 0 or less draws no end cursor.
    void cursors() {
        p_.setRenderHint(QPainter::Antialiasing, false);
        cursor("Line1", app::StartCursorHome);
        // The end cursor where the stored distance puts it (the output cable's
        // delay, which the file does not keep, taken as 0).
        if (h_.FaultDistance > 0)
            cursor("Line2", app::StartCursorHome + h_.FaultDistance / metresPerSample(h_));
    }

    QPainter& p_;
    QRectF area_;
    const StoredWave& wave_;
    const wf::WaveHeader& h_;
    bool grid_ = false;
    // Set once by the constructor; the defaults of 1 are only placeholders until then.
    double twipsX_ = 1, twipsY_ = 1;
    // The trace width in samples: the x extent of user units, at least 1.
    std::int32_t sWidth_ = 1;
};

}  // namespace

// An area with exactly this aspect gives equal twipsX_ and twipsY_, so design lines keep their
// shape.
double traceAreaAspect() {
    const form::ControlSpec& row = traceAreaRow();
    return static_cast<double>(row.width) / row.height;
}

void paintTraceArea(QPainter& painter, const QRectF& area, const StoredWave& wave, bool grid) {
    AreaPainter(painter, area, wave, grid).paint();
}

}  // namespace korvan::wavetool
