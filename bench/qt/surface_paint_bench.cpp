// How long the view takes to repaint a trace surface whose display list holds
// a full trace (about a thousand segments per trace, two traces at most), and
// what the view adds to the drawing calls themselves.

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <cmath>

#include "form/desktop.h"
#include "form/surface.h"
#include "qt/forms_view.h"
#include "qt/qt_event_loop.h"

namespace {

using namespace korvan;

struct TraceScreen {
    explicit TraceScreen(qt::QtEventLoop& loop) : desktop(loop) {
        desktop.registerForm(main);
        main.move(0, 0, 13590, 9255);
        picmain.move(120, 540, 11810, 5895);
        picmain.setBackColor({0xFFE0C0});
        picmain.setScale(0, 128, 2000, -128);
        picmain.setDrawWidth(2);
        view = std::make_unique<qt::FormsView>(desktop, qt::ViewOptions{true, "KORVAN200"});
        main.show();
    }
    // A decaying reflection with noise, `segments` segments across.
    void draw(int segments) {
        picmain.clear();
        picmain.setForeColor({0xFF0000});
        double previous = 0;
        for (int i = 1; i <= segments; ++i) {
            const double x = i * 2000.0 / segments;
            const double y = 90 * std::exp(-x / 400) * std::sin(x / 15) + 5 * std::sin(i * 12.9898);
            picmain.line(x - 2000.0 / segments, previous, x, y);
            previous = y;
        }
    }

    form::Desktop desktop;
    form::Form main{"frmMain"};
    form::Surface& picmain = main.add<form::Surface>("picmain", -1, main);
    std::unique_ptr<qt::FormsView> view;
};

void BM_RepaintTrace(benchmark::State& state) {
    qt::QtEventLoop loop;
    TraceScreen screen(loop);
    screen.draw(static_cast<int>(state.range(0)));
    QWidget* trace = screen.view->widgetOf(screen.picmain);
    QImage target(trace->size(), QImage::Format_RGB32);
    for (auto _ : state) {
        trace->render(&target);
        benchmark::DoNotOptimize(target.bits());
    }
    state.counters["px_w"] = trace->width();
    state.counters["px_h"] = trace->height();
}
BENCHMARK(BM_RepaintTrace)->Arg(1000)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond);

// Drawing calls with the view observing: each only marks the widget dirty.
void BM_DrawTraceObserved(benchmark::State& state) {
    qt::QtEventLoop loop;
    TraceScreen screen(loop);
    for (auto _ : state) screen.draw(static_cast<int>(state.range(0)));
}
BENCHMARK(BM_DrawTraceObserved)->Arg(2000)->Unit(benchmark::kMicrosecond);

}  // namespace
