// What the pre-processing of one shot costs: the 262,152-byte read-out
// de-interleaved, smoothed (long range) or interpolated (short range), the
// pulse onset found and the wave shifted into place, on the instrument's own
// buffers, beside a memcpy of the read-out. Reports only; it never fails.
//
// --write-input PATH    writes the read-out bytes, for the numpy peer
// --write-expected PATH writes the two aligned waves (long range, then short
//                       range) as 2 x 65536 little-endian int32, for the
//                       peer to check its result against
// Both flags are taken off before Google Benchmark reads the rest.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "core/instrument.h"
#include "core/preprocess.h"
#include "synthetic_shot.h"

namespace {

namespace pp = korvan::app::preprocess;
using korvan::app::Instrument;

constexpr std::int32_t LongRange = 40000;
constexpr std::int32_t ShortRange = 1000;

// The instrument's buffers, allocated once as in the application.
struct Buffers {
    Instrument::Wave ch1 = Instrument::Wave(Instrument::WaveLength);
    Instrument::Wave ch2 = Instrument::Wave(Instrument::WaveLength);
    Instrument::Wave interp = Instrument::Wave(Instrument::WaveLength);
    Instrument::Wave wave = Instrument::Wave(Instrument::WaveLength);
};

// One shot of the low-voltage pulse method; false when it could not be aligned.
bool preprocessShot(const std::vector<std::uint8_t>& raw, std::int32_t lscope, Buffers& b) {
    pp::channel1FromReadout(raw, 1, lscope, {b.ch1, b.ch2, b.interp});
    std::copy(b.ch1.begin(), b.ch1.begin() + pp::ChannelSamples, b.wave.begin());
    const std::span<std::int32_t> wave = std::span(b.wave).first(pp::ChannelSamples);
    const auto onset = pp::findOnset(wave, wave[2]);
    if (!onset || *onset < pp::OnsetIndex + 1) return false;
    pp::shiftedCopy(wave, wave, static_cast<std::int64_t>(*onset) - 1 - pp::OnsetIndex,
                    pp::ChannelSamples - 1);
    return true;
}

const std::vector<std::uint8_t>& shot() {
    static const std::vector<std::uint8_t> bytes = korvan::app::testing::syntheticShot();
    return bytes;
}

double secondsPerMemcpy() {
    std::vector<std::uint8_t> to(shot().size());
    constexpr int Rounds = 2000;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < Rounds; ++i) {
        std::memcpy(to.data(), shot().data(), shot().size());
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / Rounds;
}

void BM_MemcpyReadOut(benchmark::State& state) {
    std::vector<std::uint8_t> to(shot().size());
    for (auto _ : state) {
        std::memcpy(to.data(), shot().data(), shot().size());
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(shot().size()));
}

void BM_PreprocessShot(benchmark::State& state) {
    const auto lscope = static_cast<std::int32_t>(state.range(0));
    Buffers buffers;
    const double memcpySeconds = secondsPerMemcpy();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        benchmark::DoNotOptimize(preprocessShot(shot(), lscope, buffers));
        benchmark::ClobberMemory();
    }
    const double perShot =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
        static_cast<double>(state.iterations());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(shot().size()));
    state.counters["x_memcpy"] = perShot / memcpySeconds;
    state.SetLabel(lscope >= pp::LongRangeFrom ? "long range: smooth" : "short range: interpolate");
}

BENCHMARK(BM_MemcpyReadOut)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PreprocessShot)->Arg(LongRange)->Arg(ShortRange)->Unit(benchmark::kMicrosecond);

bool writeFile(const std::string& path, const void* data, std::size_t size) {
    std::ofstream out(path, std::ios::binary);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    return static_cast<bool>(out);
}

bool writeExpected(const std::string& path) {
    std::vector<std::int32_t> both;
    for (std::int32_t lscope : {LongRange, ShortRange}) {
        Buffers buffers;
        if (!preprocessShot(shot(), lscope, buffers)) return false;
        both.insert(both.end(), buffers.wave.begin(), buffers.wave.begin() + pp::ChannelSamples);
    }
    return writeFile(path, both.data(), both.size() * sizeof(std::int32_t));
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<char*> rest{argv[0]};
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if ((arg == "--write-input" || arg == "--write-expected") && i + 1 < argc) {
            const std::string path = argv[++i];
            const bool ok = arg == "--write-input" ? writeFile(path, shot().data(), shot().size())
                                                   : writeExpected(path);
            if (!ok) {
                std::fprintf(stderr, "cannot write %s\n", path.c_str());
                return 1;
            }
            continue;
        }
        rest.push_back(argv[i]);
    }
    if (rest.size() == 1 && argc > 1) return 0;  // only files were asked for
    int restCount = static_cast<int>(rest.size());
    benchmark::Initialize(&restCount, rest.data());
    if (benchmark::ReportUnrecognizedArguments(restCount, rest.data())) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
