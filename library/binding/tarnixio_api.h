#pragma once
// The acquisition library as the application sees it: one pure virtual method
// per export of libtarnixio.so, with the export's name, argument order and
// result. The application programs against this interface; DynamicApi binds it
// to the shared library at run time and the application's tests fake it.
//
// All integers are 32-bit. Buffers belong to the caller: the library fills or
// reads them during the call and keeps no reference. A "length by reference" is
// the address of a byte count the library reads and does not change. `board` is
// the board index (0 for the first board) and always comes last.
//
// Results as the library gives them: 1 success / 0 failure where something is
// written; the value read or -1 where a register or status is returned.

#include <cstdint>

namespace tarnixio {

class Api {
  public:
    virtual ~Api() = default;

    // Link and register primitives.
    virtual std::int32_t openhw(std::int32_t board) = 0;   // 1 opened, 0 failed
    virtual std::int32_t closehw(std::int32_t board) = 0;  // nothing to rely on
    virtual std::int32_t wrzqb(std::int32_t address, std::int32_t value,
                               std::int32_t board) = 0;                        // 1/0
    virtual std::int32_t rdzqb(std::int32_t address, std::int32_t board) = 0;  // 0..255, -1 failed
    virtual std::int32_t rdzq(std::int32_t address, std::uint8_t* buffer,
                              const std::int32_t* length,
                              std::int32_t board) = 0;  // 1/0
    virtual std::int32_t wrzq(std::int32_t address, const std::uint8_t* buffer,
                              const std::int32_t* length,
                              std::int32_t board) = 0;  // 1/0
    virtual std::int32_t wrOffset(std::int32_t storeAddress, std::int32_t value,
                                  std::int32_t board) = 0;  // 1/0
    virtual std::int32_t isConfig(std::int32_t board) = 0;  // register 159, 0 failed

    // Logic analyser and digital outputs.
    virtual std::int32_t runLa(std::int32_t board) = 0;
    virtual std::int32_t isLaTriged(std::int32_t board) = 0;  // 1, 0, -1 failed
    virtual std::int32_t isLaStoped(std::int32_t board) = 0;  // 1, 0, -1 failed
    virtual std::int32_t ioOutPutCtrl(std::int32_t value, std::int32_t board) = 0;
    virtual std::int32_t ioOutPutData(std::int32_t value, std::int32_t board) = 0;
    virtual std::int32_t setLaClk(std::int32_t clockCode, std::int32_t board) = 0;
    virtual std::int32_t closeLaClk(std::int32_t board) = 0;
    virtual std::int32_t userTrig(std::int32_t board) = 0;  // last read of 183, -1
    virtual std::int32_t setLaDepth(std::int32_t depth, std::int32_t secondDepth,
                                    std::int32_t board) = 0;
    virtual std::int32_t readLaData(std::uint8_t* buffer, std::int32_t length,
                                    std::int32_t preTrigger,
                                    std::int32_t board) = 0;  // buffer: 2*length+8
    virtual std::int32_t setLaTrigData(std::int32_t pattern, std::int32_t mode,
                                       std::int32_t board) = 0;
    virtual std::int32_t setLaTrigPin(std::int32_t mask, std::int32_t board) = 0;

    // Pulse and waveform generator.
    virtual std::int32_t closeDA(std::int32_t board) = 0;
    virtual std::int32_t openDA(std::int32_t board) = 0;
    virtual std::int32_t setAwgClk(std::int32_t clockCode, std::int32_t board) = 0;
    virtual std::int32_t writeWave(const float* values, std::int32_t count, std::int32_t board) = 0;

    // Oscilloscope capture.
    virtual std::int32_t runDso(std::int32_t board) = 0;
    virtual std::int32_t closeDsoClk(std::int32_t board) = 0;
    virtual std::int32_t isDsoTriged(std::int32_t board) = 0;  // 1, 0, -1 failed
    virtual std::int32_t setDsoRange(std::int32_t channel, std::int32_t mode,
                                     std::int32_t board) = 0;
    virtual std::int32_t setDsoLevelTrig(std::int32_t level, std::int32_t board) = 0;
    virtual std::int32_t setDsoEdgeTrig(std::int32_t level, std::int32_t board) = 0;
    virtual std::int32_t setDsoClk(std::int32_t clockCode, std::int32_t board) = 0;
    virtual std::int32_t setDsoDepth(std::int32_t depth, std::int32_t triggerPosition,
                                     std::int32_t board) = 0;
    virtual std::int32_t readDsoData(std::uint8_t* buffer, std::int32_t length,
                                     std::int32_t preTrigger,
                                     std::int32_t board) = 0;  // buffer: 2*length+8
    virtual std::int32_t setDsoTrig(std::int32_t source, std::int32_t type, std::int32_t level,
                                    std::int32_t board) = 0;  // 1, 0, -1 bad args
    virtual std::int32_t isDone(std::int32_t board) = 0;      // register 254, -1
    virtual std::int32_t setForceTrig(std::int32_t board) = 0;

    // Front end and offset store.
    virtual std::int32_t setZoomRate(std::int32_t rate1, std::int32_t rate2) = 0;  // always 1
    virtual std::int32_t setOffset(std::int32_t code1, std::int32_t code2, std::int32_t board) = 0;
    virtual std::int32_t setGND(std::int32_t flag1, std::int32_t flag2,
                                std::int32_t ignored) = 0;  // 1
    virtual std::int32_t setAC(std::int32_t flag1, std::int32_t flag2,
                               std::int32_t ignored) = 0;  // 1
    virtual std::int32_t setZoomRateHW(std::int32_t board) = 0;
    virtual std::int32_t setStop(std::int32_t board) = 0;
    virtual std::int32_t upDataOffset(std::int32_t clockCode, std::int32_t board) = 0;
    virtual std::int32_t getCh2Adj() = 0;
    virtual std::int32_t rdOffset(std::uint8_t* ignoredBuffer, std::int32_t board) = 0;  // 1/0
};

}  // namespace tarnixio
