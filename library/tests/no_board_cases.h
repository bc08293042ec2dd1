/*
 * Pairs each export of the Api with one call on plain arguments and the result that call must give
 * when no board answers. The lambdas capture nothing and reach the function's static buffers, so
 * the returned cases stay callable after the function returns. A test runs each case's call on
 * whatever Api it holds, compares it with expected, and uses id to name the export on a mismatch.
 */
#pragma once
// Every export called with ordinary arguments on a library that has no board,
// with the result it must give. Used against the in-process library and
// against the built shared library through the run-time binding.

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "export_table.h"
#include "tarnixio_api.h"

namespace tarnixio::testing {

// One export call and its required result.
struct NoBoardCase {
    // Names the export in failure messages and lets a test check that every export has a case; an
    // export may appear in more than one case.
    Export id;
    // Invokes the export on the given Api with fixed arguments and returns its raw result.
    std::function<std::int32_t(Api&)> call;
    // The value the call must return with no board present.
    std::int32_t expected;
};

// A new vector is built on each call, but every case shares the same static buffers, whose
// contents no test checks.
inline std::vector<NoBoardCase> noBoardCases() {
    // Buffers large enough for every call below (4 points: 2*4+8 bytes).
    static std::array<std::uint8_t, 16> bytes{};
    // A static const length lets rdzq and wrzq take its address; 4 bytes fits well inside the
    // 16-byte buffer.
    static const std::int32_t length = 4;
    // Two samples, passed to writeWave with a count of 2.
    static const std::array<float, 2> wave{1.0f, 2.0f};
    using E = Export;
    // Most calls expect 0. The status queries (rdzqb, isLaTriged, isLaStoped, userTrig,
    // isDsoTriged, isDone) expect -1. setZoomRate, setGND and setAC expect 1 even without a board.
    // setDsoTrig with source 5 expects -1, which is the argument refusal, not the no-board 0.
    return {
        {E::openhw, [](Api& a) { return a.openhw(0); }, 0},
        {E::closehw, [](Api& a) { return a.closehw(0); }, 0},
        {E::wrzqb, [](Api& a) { return a.wrzqb(10, 1, 0); }, 0},
        {E::rdzqb, [](Api& a) { return a.rdzqb(10, 0); }, -1},
        {E::rdzq, [](Api& a) { return a.rdzq(255, bytes.data(), &length, 0); }, 0},
        {E::wrzq, [](Api& a) { return a.wrzq(197, bytes.data(), &length, 0); }, 0},
        {E::wrOffset, [](Api& a) { return a.wrOffset(10, 515, 0); }, 0},
        {E::wrOffset, [](Api& a) { return a.wrOffset(3, 515, 0); }, 0},
        {E::isConfig, [](Api& a) { return a.isConfig(0); }, 0},
        {E::runLa, [](Api& a) { return a.runLa(0); }, 0},
        {E::isLaTriged, [](Api& a) { return a.isLaTriged(0); }, -1},
        {E::isLaStoped, [](Api& a) { return a.isLaStoped(0); }, -1},
        {E::ioOutPutCtrl, [](Api& a) { return a.ioOutPutCtrl(0xA55A, 0); }, 0},
        {E::ioOutPutData, [](Api& a) { return a.ioOutPutData(0xA55A, 0); }, 0},
        {E::setLaClk, [](Api& a) { return a.setLaClk(8000, 0); }, 0},
        {E::closeLaClk, [](Api& a) { return a.closeLaClk(0); }, 0},
        {E::userTrig, [](Api& a) { return a.userTrig(0); }, -1},
        {E::setLaDepth, [](Api& a) { return a.setLaDepth(100, 100, 0); }, 0},
        {E::readLaData, [](Api& a) { return a.readLaData(bytes.data(), 4, 0, 0); }, 0},
        {E::setLaTrigData, [](Api& a) { return a.setLaTrigData(0x1234, 2, 0); }, 0},
        {E::setLaTrigPin, [](Api& a) { return a.setLaTrigPin(0xFFFF, 0); }, 0},
        {E::closeDA, [](Api& a) { return a.closeDA(0); }, 0},
        {E::openDA, [](Api& a) { return a.openDA(0); }, 0},
        {E::setAwgClk, [](Api& a) { return a.setAwgClk(4, 0); }, 0},
        {E::writeWave, [](Api& a) { return a.writeWave(wave.data(), 2, 0); }, 0},
        {E::runDso, [](Api& a) { return a.runDso(0); }, 0},
        {E::closeDsoClk, [](Api& a) { return a.closeDsoClk(0); }, 0},
        {E::isDsoTriged, [](Api& a) { return a.isDsoTriged(0); }, -1},
        {E::setDsoRange, [](Api& a) { return a.setDsoRange(2, 0, 0); }, 0},
        {E::setDsoLevelTrig, [](Api& a) { return a.setDsoLevelTrig(10, 0); }, 0},
        {E::setDsoEdgeTrig, [](Api& a) { return a.setDsoEdgeTrig(-20, 0); }, 0},
        {E::setDsoClk, [](Api& a) { return a.setDsoClk(8000, 0); }, 0},
        {E::setDsoDepth, [](Api& a) { return a.setDsoDepth(131072, 200, 0); }, 0},
        {E::readDsoData, [](Api& a) { return a.readDsoData(bytes.data(), 4, 0, 0); }, 0},
        {E::setDsoTrig, [](Api& a) { return a.setDsoTrig(4, 2, 200, 0); }, 0},
        {E::setDsoTrig, [](Api& a) { return a.setDsoTrig(5, 2, 200, 0); }, -1},
        {E::isDone, [](Api& a) { return a.isDone(0); }, -1},
        {E::setForceTrig, [](Api& a) { return a.setForceTrig(0); }, 0},
        {E::setZoomRate, [](Api& a) { return a.setZoomRate(20000, 20000); }, 1},
        {E::setOffset, [](Api& a) { return a.setOffset(799, 742, 0); }, 0},
        {E::setGND, [](Api& a) { return a.setGND(0, 0, 0); }, 1},
        {E::setAC, [](Api& a) { return a.setAC(0, 0, 0); }, 1},
        {E::setZoomRateHW, [](Api& a) { return a.setZoomRateHW(0); }, 0},
        {E::setStop, [](Api& a) { return a.setStop(0); }, 0},
        {E::upDataOffset, [](Api& a) { return a.upDataOffset(8000, 0); }, 0},
        {E::getCh2Adj, [](Api& a) { return a.getCh2Adj(); }, 0},
        {E::rdOffset, [](Api& a) { return a.rdOffset(bytes.data(), 0); }, 0},
    };
}

}  // namespace tarnixio::testing
