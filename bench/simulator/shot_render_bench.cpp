// What korvansim spends on one shot: the record of a whole ring (two channels
// of 262,144 points) for the low-voltage pulse on the 730 m scenario, as the
// board asks for it when the panel fires. Beside it the same shot without any
// noise, which shows what the noise generation costs. Reports only.

#include <benchmark/benchmark.h>

#include "board.h"
#include "scenario.h"
#include "shot_renderer.h"

namespace {

using namespace korvansim;

CaptureRequest pulseRequest() {
    CaptureRequest request;
    request.kind = ShotKind::Pulse;
    request.pulseCode = 2;
    request.sampleIntervalNs = 12.5;
    // The board keeps a few hundred points before the launch in the ring.
    request.firstSample = -512;
    request.sampleCount = Board::kRingPoints;
    request.channel1 = {40, 128, false};
    request.channel2 = {40, 128, false};
    return request;
}

void renderShots(benchmark::State& state, Scenario scenario) {
    ShotRenderer renderer(std::move(scenario), 7);
    const CaptureRequest request = pulseRequest();
    for (auto _ : state) {
        CaptureRecord record = renderer.render(request);
        benchmark::DoNotOptimize(record.channel1.data());
        benchmark::DoNotOptimize(record.channel2.data());
    }
}

void BM_RenderShot(benchmark::State& state) {
    renderShots(state, loadScenario(KORVAN_BENCH_SCENARIO));
}

void BM_RenderShotNoiseless(benchmark::State& state) {
    Scenario quiet = loadScenario(KORVAN_BENCH_SCENARIO);
    quiet.instrument.noise = 0;
    quiet.instrument.adcNoise = 0;
    renderShots(state, std::move(quiet));
}

BENCHMARK(BM_RenderShot)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderShotNoiseless)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
