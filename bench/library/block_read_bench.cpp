// How much the register primitives cost on top of the bytes themselves: a
// full oscilloscope read-out (262,152 bytes, 64 chunks of 4096 and one of 8)
// through a bridge that only copies from board memory, reported as a ratio to
// one memcpy of the same size. Reports only; it never fails.

#include <benchmark/benchmark.h>

#include <chrono>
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

double secondsPerMemcpy(const std::vector<std::uint8_t>& from, std::vector<std::uint8_t>& to) {
    constexpr int kRounds = 2000;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kRounds; ++i) {
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
           kRounds;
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

void BM_BlockReadThroughPrimitives(benchmark::State& state) {
    const auto memory = boardMemory();
    std::vector<std::uint8_t> buffer(memory.size());
    tarnixio::Library lib{[&](std::int32_t) { return std::make_unique<MemoryBoard>(memory); },
                          [](auto) {}};
    lib.openhw(0);

    const double memcpySeconds = secondsPerMemcpy(memory, buffer);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        if (lib.rdzq(255, buffer.data(), &kReadOutBytes, 0) != 1)
            state.SkipWithError("block read failed");
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
    const double readSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
        static_cast<double>(state.iterations());
    state.SetBytesProcessed(state.iterations() * kReadOutBytes);
    state.counters["ratio_to_memcpy"] = readSeconds / memcpySeconds;
}

}  // namespace

BENCHMARK(BM_Memcpy);
BENCHMARK(BM_BlockReadThroughPrimitives);
BENCHMARK_MAIN();
