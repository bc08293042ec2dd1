// The time of a full oscilloscope read-out (262,152 bytes through the register
// primitives: 64 chunks of 4096 bytes and one of 8) over the CH341 bridge on
// the in-memory bus, with the bus's time modelled rather than measured: every
// 32-byte packet occupies the bus and the chip for 57 µs (the chip's EPP read
// rate of about 560 KB/s), and a transfer reaches the bus only a turnaround
// after the host submitted it. The reported time is the modelled one, for one
// read request in flight at a time and for the pipelined read. Reports only;
// it never fails.

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "fake_usb.h"
#include "library.h"
#include "usb/ch341_bridge.h"
#include "usb/ch341_protocol.h"

namespace {

using namespace std::chrono_literals;
using tarnixio::testing::FakeDevice;
using tarnixio::testing::FakeUsb;

constexpr std::int32_t kReadOutBytes = 2 * 131072 + 8;
constexpr double kDatasheetBytesPerSecond = 560e3;

// Arguments: read requests in flight, host turnaround in µs.
void BM_ReadOut(benchmark::State& state) {
    FakeUsb usb;
    usb.recordCalls = false;
    usb.bus = {FakeDevice{{tarnixio::ch341::kVendorId, tarnixio::ch341::kParallelProductId}}};
    usb.timing.packetTime = 57us;
    usb.timing.turnaround = std::chrono::microseconds(state.range(1));
    tarnixio::Ch341Options options;
    options.readDepth = static_cast<std::size_t>(state.range(0));
    tarnixio::Library lib{[&](std::int32_t) {
                              return std::make_unique<tarnixio::Ch341Bridge>(0, usb.transport(),
                                                                             nullptr, options);
                          },
                          [](auto) {}};
    if (lib.openhw(0) != 1) {
        state.SkipWithError("the bridge does not open");
        return;
    }

    std::vector<std::uint8_t> buffer(kReadOutBytes);
    double modelled = 0;
    for (auto _ : state) {
        const auto start = usb.now();
        if (lib.rdzq(255, buffer.data(), &kReadOutBytes, 0) != 1) {
            state.SkipWithError("read-out failed");
            return;
        }
        const double seconds = std::chrono::duration<double>(usb.now() - start).count();
        modelled += seconds;
        state.SetIterationTime(seconds);
    }
    const double perReadOut = modelled / static_cast<double>(state.iterations());
    state.counters["readout_ms"] = perReadOut * 1e3;
    state.counters["KB_per_s"] = kReadOutBytes / perReadOut / 1e3;
    state.counters["share_of_560KBps"] = kReadOutBytes / perReadOut / kDatasheetBytesPerSecond;
}

}  // namespace

BENCHMARK(BM_ReadOut)
    ->ArgNames({"in_flight", "turnaround_us"})
    ->ArgsProduct({{1, static_cast<std::int64_t>(tarnixio::Ch341Options{}.readDepth)},
                   {125, 500, 1000}})
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
