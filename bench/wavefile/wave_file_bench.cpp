// What reading and writing one wave file costs: the full load, a raw read()
// of the same bytes, the save (formatting, and the whole save with its flushes
// and rename), and the browser's preview at range 640 beside the full load.
// Reports only; it never fails.
//
// --dir DIR   the folder for the files (default: a fresh one under the system's
//             temporary folder, removed at the end); DIR/bench.tdr is the file
//             measured, left there for the Python peers, with DIR/expected.bin
//             (wave A then wave B, samples 1..65535, little-endian int32).
// The flag is taken off before Google Benchmark reads the rest.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "wavefile/replace_file.h"
#include "wavefile/wave_reader.h"
#include "wavefile/wave_writer.h"

namespace {

namespace wf = korvan::wavefile;
namespace fs = std::filesystem;

// A shot of the low-voltage pulse method at range 640: a baseline near 118
// with a little noise, the launch pulse from index 11, an open-circuit echo,
// and a reference trace of a similar shape. Two- and three-digit samples, as
// real files have.
wf::WaveRecord benchRecord() {
    wf::WaveRecord r;
    r.header = {1, 160, 640, 118, 235.5, 12.5, "12-13-2026", "", true, false};
    unsigned noise = 12345;
    for (std::size_t k = 1; k <= wf::SampleLines; ++k) {
        noise = noise * 1103515245u + 12345u;
        const int jitter = static_cast<int>((noise >> 16) % 5) - 2;
        const double t = static_cast<double>(k);
        double a = 118 + jitter;
        if (k >= 11) a += 130 * std::exp(-(t - 11) / 40);
        if (k >= 600) a += 60 * std::exp(-(t - 600) / 80) * std::cos((t - 600) / 15);
        r.WaveA[k] = std::clamp(static_cast<std::int32_t>(a), 0, 255);
        r.WaveB[k] = std::clamp(static_cast<std::int32_t>(a * 0.9 + 10), 0, 255);
    }
    return r;
}

struct Files {
    fs::path dir;
    bool removeAtEnd = false;
    fs::path file() const { return dir / "bench.tdr"; }
};

Files& files() {
    static Files f;
    return f;
}

void BM_RawRead(benchmark::State& state) {
    std::vector<char> buffer(fs::file_size(files().file()) + 1);
    for (auto _ : state) {
        const int fd = ::open(files().file().c_str(), O_RDONLY | O_CLOEXEC);
        std::size_t total = 0;
        for (ssize_t got; (got = ::read(fd, buffer.data() + total, buffer.size() - total)) > 0;)
            total += static_cast<std::size_t>(got);
        ::close(fd);
        benchmark::DoNotOptimize(total);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(buffer.size() - 1));
}

void BM_LoadWaveFile(benchmark::State& state) {
    wf::WaveRecord record;
    const auto bytes = static_cast<std::int64_t>(fs::file_size(files().file()));
    for (auto _ : state) {
        const wf::ReadResult r = wf::readWaveFile(files().file(), 3, record);
        if (!r.ok()) state.SkipWithError(r.message.c_str());
        benchmark::DoNotOptimize(record.WaveA.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * bytes);
}

void BM_PreviewRange640(benchmark::State& state) {
    wf::WaveRecord record;
    std::size_t lines = 0;
    for (auto _ : state) {
        wf::WaveFileReader reader(files().file(), wf::WaveFileReader::PreviewChunk);
        wf::ReadResult r = reader.readHeader(record.header);
        const auto n = wf::previewSampleLines(record.header.LScope, record.header.Velocity,
                                              record.header.SampleInterval);
        lines = n.value_or(0);
        if (r.ok()) r = reader.readSamples(lines, 3, record);
        if (!r.ok()) state.SkipWithError(r.message.c_str());
        benchmark::DoNotOptimize(record.WaveA.data());
        benchmark::ClobberMemory();
    }
    state.counters["lines"] = static_cast<double>(lines);
}

void BM_FormatWaveFile(benchmark::State& state) {
    const wf::WaveRecord record = benchRecord();
    std::string text;
    for (auto _ : state) {
        text.clear();
        wf::appendWaveFile(text, record);
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(text.size()));
}

// The whole save: the file text, a temporary file, fsync, rename over the
// earlier file, fsync of the folder.
void BM_SaveWaveFile(benchmark::State& state) {
    const wf::WaveRecord record = benchRecord();
    const fs::path target = files().dir / "saved.tdr";
    for (auto _ : state) {
        const wf::SaveResult r = wf::saveWaveFile(target, record);
        if (!r.ok()) state.SkipWithError(r.detail.c_str());
    }
}

BENCHMARK(BM_RawRead)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadWaveFile)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PreviewRange640)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FormatWaveFile)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SaveWaveFile)->Unit(benchmark::kMicrosecond);

bool prepare(const std::string& dirArg) {
    Files& f = files();
    if (dirArg.empty()) {
        std::string pattern = (fs::temp_directory_path() / "korvan-wavefile-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) return false;
        f.dir = pattern;
        f.removeAtEnd = true;
    } else {
        f.dir = dirArg;
        std::error_code ignored;
        fs::create_directories(f.dir, ignored);
    }
    const wf::WaveRecord record = benchRecord();
    if (!wf::saveWaveFile(f.file(), record).ok()) return false;
    std::vector<std::int32_t> expected(record.WaveA.begin() + 1,
                                       record.WaveA.begin() + 1 + wf::SampleLines);
    expected.insert(expected.end(), record.WaveB.begin() + 1,
                    record.WaveB.begin() + 1 + wf::SampleLines);
    std::ofstream out(f.dir / "expected.bin", std::ios::binary);
    out.write(reinterpret_cast<const char*>(expected.data()),
              static_cast<std::streamsize>(expected.size() * sizeof(std::int32_t)));
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<char*> rest{argv[0]};
    std::string dir;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--dir" && i + 1 < argc) {
            dir = argv[++i];
            continue;
        }
        rest.push_back(argv[i]);
    }
    if (!prepare(dir)) {
        std::fprintf(stderr, "cannot write the bench files in %s\n", files().dir.c_str());
        return 1;
    }
    int restCount = static_cast<int>(rest.size());
    benchmark::Initialize(&restCount, rest.data());
    if (benchmark::ReportUnrecognizedArguments(restCount, rest.data())) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (files().removeAtEnd) {
        std::error_code ignored;
        fs::remove_all(files().dir, ignored);
    }
    return 0;
}
