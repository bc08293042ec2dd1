// What korvansim spends on one shot: the record of a whole ring (two channels
// of 262,144 points) for the low-voltage pulse on the 730 m scenario, as the
// board asks for it when the panel fires. Beside it the same shot without any
// noise, which shows what the noise generation costs, and the first shot of a
// range, which also works out the line's response (the FFT) that later shots
// of the same range reuse: on the 730 m cable, and on the 2 km telephone pair
// and a 40 km XLPE cable (the longest response the sweep asks for). Reports
// only.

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

// A fresh renderer each time: every shot is the first of its range.
void firstShots(benchmark::State& state, const Scenario& scenario, int pulseCode,
                double intervalNs) {
    CaptureRequest request = pulseRequest();
    request.pulseCode = pulseCode;
    request.sampleIntervalNs = intervalNs;
    for (auto _ : state) {
        ShotRenderer renderer(scenario, 7);
        CaptureRecord record = renderer.render(request);
        benchmark::DoNotOptimize(record.channel1.data());
    }
}

void BM_FirstShotOfARange(benchmark::State& state) {
    firstShots(state, loadScenario(KORVAN_BENCH_SCENARIO), 2, 12.5);
}

void BM_FirstShotPair2km(benchmark::State& state) {
    firstShots(state, loadScenario(KORVAN_BENCH_PAIR_SCENARIO), 4, 6.25);
}

void BM_FirstShotXlpe40km(benchmark::State& state) {
    Scenario s = parseScenario("[cable]\ntype = xlpe\nlength = 40000\nend = open\n", "xlpe");
    firstShots(state, s, 7, 12.5);
}

BENCHMARK(BM_RenderShot)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderShotNoiseless)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstShotOfARange)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstShotPair2km)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstShotXlpe40km)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
