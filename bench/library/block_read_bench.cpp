// How much the register primitives cost on top of the bytes themselves: a
// full oscilloscope read-out (262,152 bytes, 64 chunks of 4096 and one of 8)
// through a bridge that only copies from board memory, reported as a ratio to
// one memcpy of the same size. Reports only; it never fails.

#include <benchmark/benchmark.h>
#include <time.h>

#include <cstring>
#include <numeric>
#include <vector>

#include "library.h"

namespace {

constexpr std::int32_t kReadOutBytes = 2 * 131072 + 8;

// A board whose data port streams from its memory, with nothing recorded, so
// the figure is the library's own overhead plus the copy a real bridge makes.
class MemoryBoard final : public tarnixio::Bridge {
  public:
    explicit MemoryBoard(const std::vector<std::uint8_t>& memory) : memory_(memory) {}
    bool open() override { return true; }
    void close() override {}
    bool reset() override { return true; }
    bool selectAddress(std::uint8_t) override {
        at_ = 0;
        return true;
    }
    bool read(std::span<std::uint8_t> buffer) override {
        std::memcpy(buffer.data(), memory_.data() + at_, buffer.size());
        at_ += buffer.size();
        return true;
    }
    bool write(std::span<const std::uint8_t>) override { return true; }

  private:
    const std::vector<std::uint8_t>& memory_;
    std::size_t at_ = 0;
};

std::vector<std::uint8_t> boardMemory() {
    std::vector<std::uint8_t> memory(kReadOutBytes);
    std::iota(memory.begin(), memory.end(), std::uint8_t{0});
    return memory;
}

// Thread CPU time: the build machine is often busy, and wall time would
// measure the neighbours.
double cpuSeconds() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

void BM_Memcpy(benchmark::State& state) {
    const auto memory = boardMemory();
    std::vector<std::uint8_t> buffer(memory.size());
    for (auto _ : state) {
        std::memcpy(buffer.data(), memory.data(), memory.size());
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kReadOutBytes);
}

// Each iteration copies once with memcpy and once through the primitives, so
// both see the same cache and machine load; the reported time is the block
// read alone.
void BM_BlockReadThroughPrimitives(benchmark::State& state) {
    const auto memory = boardMemory();
    std::vector<std::uint8_t> buffer(memory.size());
    tarnixio::Library lib{[&](std::int32_t) { return std::make_unique<MemoryBoard>(memory); },
                          [](auto) {}};
    lib.openhw(0);

    double memcpyTotal = 0;
    double readTotal = 0;
    for (auto _ : state) {
        const double t0 = cpuSeconds();
        std::memcpy(buffer.data(), memory.data(), memory.size());
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
        const double t1 = cpuSeconds();
        if (lib.rdzq(255, buffer.data(), &kReadOutBytes, 0) != 1)
            state.SkipWithError("block read failed");
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
        const double t2 = cpuSeconds();
        memcpyTotal += t1 - t0;
        readTotal += t2 - t1;
        state.SetIterationTime(t2 - t1);
    }
    state.SetBytesProcessed(state.iterations() * kReadOutBytes);
    state.counters["ratio_to_memcpy"] = memcpyTotal > 0 ? readTotal / memcpyTotal : 0;
}

}  // namespace

BENCHMARK(BM_Memcpy);
BENCHMARK(BM_BlockReadThroughPrimitives)->UseManualTime();
BENCHMARK_MAIN();
