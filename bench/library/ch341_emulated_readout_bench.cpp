// The time of a full oscilloscope read-out (262,152 bytes through the register
// primitives) over the CH341 bridge and Debian's libusb, on the emulated chip
// of the simulator's USB front (umockdev, in this process), beside the same
// read-out on the in-memory bus without modelled time. The emulation has none
// of a real chip's timing: the figure shows what libusb, the kernel interface
// as umockdev serves it and the bridge cost, not the chip. Reports only.
//
// Run with LD_PRELOAD=libumockdev-preload.so.0 (bench/run does), or the
// emulated figure is skipped.

#include <benchmark/benchmark.h>

#include <memory>
#include <mutex>
#include <vector>

#include "board.h"
#include "fake_usb.h"
#include "library.h"
#include "usb/ch341_bridge.h"
#include "usb/ch341_protocol.h"
#include "usb_bus.h"

namespace {

constexpr std::int32_t kReadOutBytes = 2 * 131072 + 8;
constexpr double kDatasheetBytesPerSecond = 560e3;

korvansim::CaptureRecord quietCapture(const korvansim::CaptureRequest& request) {
    return {std::vector<std::uint8_t>(request.sampleCount, 128),
            std::vector<std::uint8_t>(request.sampleCount, 128)};
}

void readOuts(benchmark::State& state, tarnixio::Library& lib) {
    if (lib.openhw(0) != 1) {
        state.SkipWithError("the bridge does not open");
        return;
    }
    std::vector<std::uint8_t> buffer(kReadOutBytes);
    for (auto _ : state) {
        if (lib.rdzq(255, buffer.data(), &kReadOutBytes, 0) != 1) {
            state.SkipWithError("read-out failed");
            return;
        }
    }
    state.counters["share_of_560KBps"] =
        benchmark::Counter(static_cast<double>(kReadOutBytes) / kDatasheetBytesPerSecond,
                           benchmark::Counter::kIsIterationInvariantRate);
}

void BM_ReadOutEmulated(benchmark::State& state) {
    if (!korvansim::UsbBus::clientSideEmulated()) {
        state.SkipWithError("run with LD_PRELOAD=libumockdev-preload.so.0");
        return;
    }
    korvansim::UsbBus bus({});
    korvansim::Board board(quietCapture);
    std::mutex boardLock;
    bus.plug(korvansim::kParallelProduct, &board, &boardLock, {});
    tarnixio::Library lib{[](std::int32_t board) {
                              return std::make_unique<tarnixio::Ch341Bridge>(
                                  board, tarnixio::makeLibusbTransport());
                          },
                          [](auto) {}};
    readOuts(state, lib);
}

void BM_ReadOutInMemory(benchmark::State& state) {
    tarnixio::testing::FakeUsb usb;
    usb.recordCalls = false;
    usb.bus = {tarnixio::testing::FakeDevice{
        {tarnixio::ch341::kVendorId, tarnixio::ch341::kParallelProductId}}};
    tarnixio::Library lib{[&](std::int32_t board) {
                              return std::make_unique<tarnixio::Ch341Bridge>(board,
                                                                             usb.transport());
                          },
                          [](auto) {}};
    readOuts(state, lib);
}

}  // namespace

BENCHMARK(BM_ReadOutEmulated)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadOutInMemory)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
