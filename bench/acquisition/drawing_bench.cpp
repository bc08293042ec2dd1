// Drawing of the main display at the widest usual range (sWidth 50,000, step
// 50): trace A and the held wave B into the display lists of picmain and pic,
// without a view attached (the painting itself belongs to the Qt view).
// Reports only.

#include <benchmark/benchmark.h>

#include "core/instrument.h"
#include "core/main_screen.h"
#include "display/drawing.h"
#include "form/virtual_event_loop.h"

namespace {

using korvan::app::Instrument;

void BM_DrawingMain(benchmark::State& state) {
    korvan::form::VirtualEventLoop loop;
    korvan::app::MainScreen screen(loop);
    Instrument s;
    s.sWidth = static_cast<std::int32_t>(state.range(0));
    s.WaveBShown = korvan::app::FlagTrue;
    for (std::size_t i = 0; i < s.WaveA.size(); ++i) {
        s.WaveA[i] = static_cast<std::int32_t>(128 + (i * 7) % 40);
        s.WaveB[i] = static_cast<std::int32_t>(120 + (i * 5) % 40);
    }
    screen.surface("picmain").setScale(0, 128, s.sWidth, -128);
    korvan::app::TraceDrawing drawing(s, screen, loop);
    for (auto _ : state) {
        drawing.DrawMain();
        benchmark::ClobberMemory();
    }
    state.counters["segments"] = static_cast<double>(screen.surface("picmain").segments().size());
}

BENCHMARK(BM_DrawingMain)->Arg(320)->Arg(50000)->Unit(benchmark::kMicrosecond);

}  // namespace
