// What one redraw of the main display costs: Drawing(picmain, pic, WaveA,
// False) at the widest usual range (sWidth 50,000, about a thousand segments)
// and the Qt view painting picmain into a 1024 x 600 image, set against the
// least any redraw of the same picture needs: a bare QPainter filling the
// background and stroking the same segments, once as one polyline and once as
// separate lines. All are timed in the same iterations, so a loaded machine
// weighs on them alike.
// Reports only.

#include <benchmark/benchmark.h>

#include <QImage>
#include <QLineF>
#include <QPainter>
#include <QPolygonF>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <random>
#include <vector>

#include "core/instrument.h"
#include "core/main_screen.h"
#include "display/drawing.h"
#include "form/desktop.h"
#include "qt/control_widgets.h"
#include "qt/forms_view.h"
#include "qt/qt_event_loop.h"

namespace {

using namespace korvan;

constexpr std::int32_t DisplayWidth = 50000;
constexpr QSize TargetSize(1024, 600);

// This thread's CPU time: the painting is all on this thread, and other
// programs' load does not count in it.
double threadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// A launch pulse, a decaying reflection near the far end and converter noise
// around mid-scale; the seed is fixed so every run draws the same trace.
void fillSyntheticWave(app::Instrument::Wave& wave) {
    std::mt19937 noise(20240611u);
    for (std::size_t i = 0; i < wave.size(); ++i) {
        const double x = static_cast<double>(i);
        const double launch = 90 * std::exp(-x / 300);
        const double echo =
            x > 30000 ? -60 * std::exp(-(x - 30000) / 800) * std::cos((x - 30000) / 120) : 0;
        const double sample = 128 + launch + echo + static_cast<double>(noise() % 7) - 3;
        wave[i] = static_cast<std::int32_t>(std::lround(std::clamp(sample, 0.0, 255.0)));
    }
}

// The instrument's main screen on the Qt view, trace area set to the range.
struct RedrawScreen {
    explicit RedrawScreen(qt::QtEventLoop& qtLoop) : loop(qtLoop), desktop(qtLoop), screen(qtLoop) {
        desktop.registerForm(screen.form());
        view = std::make_unique<qt::FormsView>(desktop, qt::ViewOptions{true, "KORVAN200"});
        screen.form().show();
        state.Method = 1;
        state.sWidth = DisplayWidth;
        fillSyntheticWave(state.WaveA);
        picmain.setScale(0, 128, DisplayWidth, -128);
        trace = view->widgetOf(picmain);
        trace->resize(TargetSize);
    }

    qt::QtEventLoop& loop;
    form::Desktop desktop;
    app::MainScreen screen;
    app::Instrument state;
    form::Surface& picmain = screen.surface("picmain");
    form::Surface& pic = screen.surface("pic");
    app::TraceDrawing drawing{state, screen, loop};
    std::unique_ptr<qt::FormsView> view;
    QWidget* trace = nullptr;
};

// The trace as the view maps it: user scale onto the image, in pixels.
QPolygonF tracePolyline(const form::Surface& surface, QSize size) {
    const double sx = size.width() / surface.scaleWidth();
    const double sy = size.height() / surface.scaleHeight();
    const auto map = [&](double x, double y) {
        return QPointF((x - surface.scaleLeft()) * sx, (y - surface.scaleTop()) * sy);
    };
    QPolygonF points;
    const auto& segments = surface.segments();
    if (segments.empty()) return points;
    points.append(map(segments.front().x1, segments.front().y1));
    for (const form::Segment& s : segments) points.append(map(s.x2, s.y2));
    return points;
}

// The same trace as one line per segment.
std::vector<QLineF> traceLines(const QPolygonF& polyline) {
    std::vector<QLineF> lines;
    for (qsizetype i = 1; i < polyline.size(); ++i)
        lines.emplace_back(polyline[i - 1], polyline[i]);
    return lines;
}

// Fills the background and strokes the trace as the view does, with one call
// per stroke that `stroke` makes.
template <typename Stroke>
double bareRedrawSeconds(QImage& image, const QColor& back, const QPen& pen, Stroke stroke) {
    const double started = threadCpuSeconds();
    {
        QPainter painter(&image);
        painter.fillRect(image.rect(), back);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(pen);
        stroke(painter);
    }
    benchmark::DoNotOptimize(image.bits());
    return threadCpuSeconds() - started;
}

void BM_Redraw(benchmark::State& state) {
    qt::QtEventLoop loop;
    RedrawScreen r(loop);
    QImage viewImage(TargetSize, QImage::Format_RGB32);
    QImage bareImage(TargetSize, QImage::Format_RGB32);

    // The peer strokes exactly what the view strokes: same points, pen and hints.
    r.drawing.Drawing(r.picmain, r.pic, r.state.WaveA, false);
    const QPolygonF polyline = tracePolyline(r.picmain, TargetSize);
    const std::vector<QLineF> lines = traceLines(polyline);
    const form::Segment& first = r.picmain.segments().front();
    const QPen pen(qt::toQColor(first.color), r.view->context().penWidth(first.width),
                   Qt::SolidLine, Qt::SquareCap);
    const QColor back = qt::toQColor(r.picmain.backColor());

    double redrawSeconds = 0;
    double bareSeconds = 0;
    double linesSeconds = 0;
    for (auto _ : state) {
        const double started = threadCpuSeconds();
        r.drawing.Drawing(r.picmain, r.pic, r.state.WaveA, false);
        r.trace->render(&viewImage);
        benchmark::DoNotOptimize(viewImage.bits());
        const double redrawn = threadCpuSeconds();
        redrawSeconds += redrawn - started;

        // Only the redraw counts in the framework's own time.
        state.PauseTiming();
        bareSeconds +=
            bareRedrawSeconds(bareImage, back, pen, [&](QPainter& p) { p.drawPolyline(polyline); });
        linesSeconds += bareRedrawSeconds(bareImage, back, pen, [&](QPainter& p) {
            for (const QLineF& line : lines) p.drawLine(line);
        });
        state.ResumeTiming();
    }

    using benchmark::Counter;
    state.counters["redraw_cpu_ms"] = Counter(redrawSeconds * 1e3, Counter::kAvgIterations);
    state.counters["bare_polyline_cpu_ms"] = Counter(bareSeconds * 1e3, Counter::kAvgIterations);
    state.counters["bare_lines_cpu_ms"] = Counter(linesSeconds * 1e3, Counter::kAvgIterations);
    state.counters["ratio_to_bare_polyline"] = bareSeconds > 0 ? redrawSeconds / bareSeconds : 0;
    state.counters["ratio_to_bare_lines"] = linesSeconds > 0 ? redrawSeconds / linesSeconds : 0;
    state.counters["segments"] = static_cast<double>(r.picmain.segments().size());
    state.counters["pen_px"] = pen.widthF();
}
BENCHMARK(BM_Redraw)->Name("Redraw")->Unit(benchmark::kMillisecond);

}  // namespace
