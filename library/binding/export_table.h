#pragma once
// The exports of libtarnixio.so with their ordinals and the value each one
// gives when it could not do its work. ELF has no ordinals; this table (and the
// header tarnixio.h) is where they live. The run-time binding answers with the
// failure value when the library or the export is missing, and the library
// itself answers with it when something unexpected escapes an operation.

#include <array>
#include <cstdint>
#include <string_view>

namespace tarnixio {

enum class Export : std::uint8_t {
    openhw,
    closehw,
    wrzqb,
    rdzqb,
    rdzq,
    wrzq,
    wrOffset,
    isConfig,
    runLa,
    isLaTriged,
    isLaStoped,
    ioOutPutCtrl,
    ioOutPutData,
    setLaClk,
    closeLaClk,
    userTrig,
    setLaDepth,
    readLaData,
    setLaTrigData,
    setLaTrigPin,
    closeDA,
    openDA,
    setAwgClk,
    writeWave,
    runDso,
    closeDsoClk,
    isDsoTriged,
    setDsoRange,
    setDsoLevelTrig,
    setDsoEdgeTrig,
    setDsoClk,
    setDsoDepth,
    readDsoData,
    setDsoTrig,
    isDone,
    setForceTrig,
    setZoomRate,
    setOffset,
    setGND,
    setAC,
    setZoomRateHW,
    setStop,
    upDataOffset,
    getCh2Adj,
    rdOffset,
};

struct ExportInfo {
    Export id;
    std::string_view name;
    int ordinal;
    std::int32_t failure;
};

inline constexpr std::array<ExportInfo, 45> kExports{{
    {Export::openhw, "openhw", 101, 0},
    {Export::closehw, "closehw", 102, 0},
    {Export::wrzqb, "wrzqb", 103, 0},
    {Export::rdzqb, "rdzqb", 104, -1},
    {Export::rdzq, "rdzq", 105, 0},
    {Export::wrzq, "wrzq", 106, 0},
    {Export::wrOffset, "wrOffset", 107, 0},
    {Export::isConfig, "isConfig", 108, 0},
    {Export::runLa, "runLa", 200, 0},
    {Export::isLaTriged, "isLaTriged", 201, -1},
    {Export::isLaStoped, "isLaStoped", 202, -1},
    {Export::ioOutPutCtrl, "ioOutPutCtrl", 203, 0},
    {Export::ioOutPutData, "ioOutPutData", 204, 0},
    {Export::setLaClk, "setLaClk", 205, 0},
    {Export::closeLaClk, "closeLaClk", 206, 0},
    {Export::userTrig, "userTrig", 207, -1},
    {Export::setLaDepth, "setLaDepth", 208, 0},
    {Export::readLaData, "readLaData", 209, 0},
    {Export::setLaTrigData, "setLaTrigData", 210, 0},
    {Export::setLaTrigPin, "setLaTrigPin", 211, 0},
    {Export::closeDA, "closeDA", 301, 0},
    {Export::openDA, "openDA", 302, 0},
    {Export::setAwgClk, "setAwgClk", 303, 0},
    {Export::writeWave, "writeWave", 304, 0},
    {Export::runDso, "runDso", 401, 0},
    {Export::closeDsoClk, "closeDsoClk", 402, 0},
    {Export::isDsoTriged, "isDsoTriged", 403, -1},
    {Export::setDsoRange, "setDsoRange", 404, 0},
    {Export::setDsoLevelTrig, "setDsoLevelTrig", 405, 0},
    {Export::setDsoEdgeTrig, "setDsoEdgeTrig", 406, 0},
    {Export::setDsoClk, "setDsoClk", 407, 0},
    {Export::setDsoDepth, "setDsoDepth", 408, 0},
    {Export::readDsoData, "readDsoData", 409, 0},
    {Export::setDsoTrig, "setDsoTrig", 410, 0},
    {Export::isDone, "isDone", 411, -1},
    {Export::setForceTrig, "setForceTrig", 412, 0},
    // The front-end image calls cannot fail inside a loaded library; 0 says
    // that no library was there to compute anything.
    {Export::setZoomRate, "setZoomRate", 413, 0},
    {Export::setOffset, "setOffset", 414, 0},
    {Export::setGND, "setGND", 415, 0},
    {Export::setAC, "setAC", 416, 0},
    {Export::setZoomRateHW, "setZoomRateHW", 417, 0},
    {Export::setStop, "setStop", 418, 0},
    {Export::upDataOffset, "upDataOffset", 419, 0},
    {Export::getCh2Adj, "getCh2Adj", 420, 0},
    {Export::rdOffset, "rdOffset", 421, 0},
}};

constexpr const ExportInfo& exportInfo(Export id) {
    return kExports[static_cast<std::size_t>(id)];
}

// The table is indexed by the enum; keep both in the same order.
static_assert([] {
    for (std::size_t i = 0; i < kExports.size(); ++i)
        if (static_cast<std::size_t>(kExports[i].id) != i) return false;
    return true;
}());

}  // namespace tarnixio
