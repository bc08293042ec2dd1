// The exported C functions: each forwards to the process-wide library and
// turns anything unexpected (an allocation failure) into the export's failure
// value, so nothing ever unwinds across the C boundary.

#include "export_table.h"
#include "library.h"
#include "tarnixio.h"

namespace {

template <typename Operation>
std::int32_t guarded(tarnixio::Export id, Operation operation) noexcept {
    try {
        return operation(tarnixio::processLibrary());
    } catch (...) {
        return tarnixio::exportInfo(id).failure;
    }
}

}  // namespace

extern "C" {

int32_t openhw(int32_t board) {
    return guarded(tarnixio::Export::openhw,
                   [&](tarnixio::Library& lib) { return lib.openhw(board); });
}

int32_t closehw(int32_t board) {
    return guarded(tarnixio::Export::closehw,
                   [&](tarnixio::Library& lib) { return lib.closehw(board); });
}

int32_t wrzqb(int32_t address, int32_t value, int32_t board) {
    return guarded(tarnixio::Export::wrzqb,
                   [&](tarnixio::Library& lib) { return lib.wrzqb(address, value, board); });
}

int32_t rdzqb(int32_t address, int32_t board) {
    return guarded(tarnixio::Export::rdzqb,
                   [&](tarnixio::Library& lib) { return lib.rdzqb(address, board); });
}

int32_t rdzq(int32_t address, uint8_t* buffer, const int32_t* length, int32_t board) {
    return guarded(tarnixio::Export::rdzq, [&](tarnixio::Library& lib) {
        return lib.rdzq(address, buffer, length, board);
    });
}

int32_t wrzq(int32_t address, const uint8_t* buffer, const int32_t* length, int32_t board) {
    return guarded(tarnixio::Export::wrzq, [&](tarnixio::Library& lib) {
        return lib.wrzq(address, buffer, length, board);
    });
}

int32_t wrOffset(int32_t storeAddress, int32_t value, int32_t board) {
    return guarded(tarnixio::Export::wrOffset, [&](tarnixio::Library& lib) {
        return lib.wrOffset(storeAddress, value, board);
    });
}

int32_t isConfig(int32_t board) {
    return guarded(tarnixio::Export::isConfig,
                   [&](tarnixio::Library& lib) { return lib.isConfig(board); });
}

int32_t runLa(int32_t board) {
    return guarded(tarnixio::Export::runLa,
                   [&](tarnixio::Library& lib) { return lib.runLa(board); });
}

int32_t isLaTriged(int32_t board) {
    return guarded(tarnixio::Export::isLaTriged,
                   [&](tarnixio::Library& lib) { return lib.isLaTriged(board); });
}

int32_t isLaStoped(int32_t board) {
    return guarded(tarnixio::Export::isLaStoped,
                   [&](tarnixio::Library& lib) { return lib.isLaStoped(board); });
}

int32_t ioOutPutCtrl(int32_t value, int32_t board) {
    return guarded(tarnixio::Export::ioOutPutCtrl,
                   [&](tarnixio::Library& lib) { return lib.ioOutPutCtrl(value, board); });
}

int32_t ioOutPutData(int32_t value, int32_t board) {
    return guarded(tarnixio::Export::ioOutPutData,
                   [&](tarnixio::Library& lib) { return lib.ioOutPutData(value, board); });
}

int32_t setLaClk(int32_t clockCode, int32_t board) {
    return guarded(tarnixio::Export::setLaClk,
                   [&](tarnixio::Library& lib) { return lib.setLaClk(clockCode, board); });
}

int32_t closeLaClk(int32_t board) {
    return guarded(tarnixio::Export::closeLaClk,
                   [&](tarnixio::Library& lib) { return lib.closeLaClk(board); });
}

int32_t userTrig(int32_t board) {
    return guarded(tarnixio::Export::userTrig,
                   [&](tarnixio::Library& lib) { return lib.userTrig(board); });
}

int32_t setLaDepth(int32_t depth, int32_t secondDepth, int32_t board) {
    return guarded(tarnixio::Export::setLaDepth, [&](tarnixio::Library& lib) {
        return lib.setLaDepth(depth, secondDepth, board);
    });
}

int32_t readLaData(uint8_t* buffer, int32_t length, int32_t preTrigger, int32_t board) {
    return guarded(tarnixio::Export::readLaData, [&](tarnixio::Library& lib) {
        return lib.readLaData(buffer, length, preTrigger, board);
    });
}

int32_t setLaTrigData(int32_t pattern, int32_t mode, int32_t board) {
    return guarded(tarnixio::Export::setLaTrigData,
                   [&](tarnixio::Library& lib) { return lib.setLaTrigData(pattern, mode, board); });
}

int32_t setLaTrigPin(int32_t mask, int32_t board) {
    return guarded(tarnixio::Export::setLaTrigPin,
                   [&](tarnixio::Library& lib) { return lib.setLaTrigPin(mask, board); });
}

int32_t closeDA(int32_t board) {
    return guarded(tarnixio::Export::closeDA,
                   [&](tarnixio::Library& lib) { return lib.closeDA(board); });
}

int32_t openDA(int32_t board) {
    return guarded(tarnixio::Export::openDA,
                   [&](tarnixio::Library& lib) { return lib.openDA(board); });
}

int32_t setAwgClk(int32_t clockCode, int32_t board) {
    return guarded(tarnixio::Export::setAwgClk,
                   [&](tarnixio::Library& lib) { return lib.setAwgClk(clockCode, board); });
}

int32_t writeWave(const float* values, int32_t count, int32_t board) {
    return guarded(tarnixio::Export::writeWave,
                   [&](tarnixio::Library& lib) { return lib.writeWave(values, count, board); });
}

int32_t runDso(int32_t board) {
    return guarded(tarnixio::Export::runDso,
                   [&](tarnixio::Library& lib) { return lib.runDso(board); });
}

int32_t closeDsoClk(int32_t board) {
    return guarded(tarnixio::Export::closeDsoClk,
                   [&](tarnixio::Library& lib) { return lib.closeDsoClk(board); });
}

int32_t isDsoTriged(int32_t board) {
    return guarded(tarnixio::Export::isDsoTriged,
                   [&](tarnixio::Library& lib) { return lib.isDsoTriged(board); });
}

int32_t setDsoRange(int32_t channel, int32_t mode, int32_t board) {
    return guarded(tarnixio::Export::setDsoRange,
                   [&](tarnixio::Library& lib) { return lib.setDsoRange(channel, mode, board); });
}

int32_t setDsoLevelTrig(int32_t level, int32_t board) {
    return guarded(tarnixio::Export::setDsoLevelTrig,
                   [&](tarnixio::Library& lib) { return lib.setDsoLevelTrig(level, board); });
}

int32_t setDsoEdgeTrig(int32_t level, int32_t board) {
    return guarded(tarnixio::Export::setDsoEdgeTrig,
                   [&](tarnixio::Library& lib) { return lib.setDsoEdgeTrig(level, board); });
}

int32_t setDsoClk(int32_t clockCode, int32_t board) {
    return guarded(tarnixio::Export::setDsoClk,
                   [&](tarnixio::Library& lib) { return lib.setDsoClk(clockCode, board); });
}

int32_t setDsoDepth(int32_t depth, int32_t triggerPosition, int32_t board) {
    return guarded(tarnixio::Export::setDsoDepth, [&](tarnixio::Library& lib) {
        return lib.setDsoDepth(depth, triggerPosition, board);
    });
}

int32_t readDsoData(uint8_t* buffer, int32_t length, int32_t preTrigger, int32_t board) {
    return guarded(tarnixio::Export::readDsoData, [&](tarnixio::Library& lib) {
        return lib.readDsoData(buffer, length, preTrigger, board);
    });
}

int32_t setDsoTrig(int32_t source, int32_t type, int32_t level, int32_t board) {
    return guarded(tarnixio::Export::setDsoTrig, [&](tarnixio::Library& lib) {
        return lib.setDsoTrig(source, type, level, board);
    });
}

int32_t isDone(int32_t board) {
    return guarded(tarnixio::Export::isDone,
                   [&](tarnixio::Library& lib) { return lib.isDone(board); });
}

int32_t setForceTrig(int32_t board) {
    return guarded(tarnixio::Export::setForceTrig,
                   [&](tarnixio::Library& lib) { return lib.setForceTrig(board); });
}

int32_t setZoomRate(int32_t rate1, int32_t rate2) {
    return guarded(tarnixio::Export::setZoomRate,
                   [&](tarnixio::Library& lib) { return lib.setZoomRate(rate1, rate2); });
}

int32_t setOffset(int32_t code1, int32_t code2, int32_t board) {
    return guarded(tarnixio::Export::setOffset,
                   [&](tarnixio::Library& lib) { return lib.setOffset(code1, code2, board); });
}

int32_t setGND(int32_t flag1, int32_t flag2, int32_t ignored) {
    return guarded(tarnixio::Export::setGND,
                   [&](tarnixio::Library& lib) { return lib.setGND(flag1, flag2, ignored); });
}

int32_t setAC(int32_t flag1, int32_t flag2, int32_t ignored) {
    return guarded(tarnixio::Export::setAC,
                   [&](tarnixio::Library& lib) { return lib.setAC(flag1, flag2, ignored); });
}

int32_t setZoomRateHW(int32_t board) {
    return guarded(tarnixio::Export::setZoomRateHW,
                   [&](tarnixio::Library& lib) { return lib.setZoomRateHW(board); });
}

int32_t setStop(int32_t board) {
    return guarded(tarnixio::Export::setStop,
                   [&](tarnixio::Library& lib) { return lib.setStop(board); });
}

int32_t upDataOffset(int32_t clockCode, int32_t board) {
    return guarded(tarnixio::Export::upDataOffset,
                   [&](tarnixio::Library& lib) { return lib.upDataOffset(clockCode, board); });
}

int32_t getCh2Adj() {
    return guarded(tarnixio::Export::getCh2Adj,
                   [&](tarnixio::Library& lib) { return lib.getCh2Adj(); });
}

int32_t rdOffset(uint8_t* ignoredBuffer, int32_t board) {
    return guarded(tarnixio::Export::rdOffset,
                   [&](tarnixio::Library& lib) { return lib.rdOffset(ignoredBuffer, board); });
}

}  // extern "C"
