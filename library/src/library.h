#pragma once
// The library in-process: every export as a method, over one Link (the open
// boards) and one FrontEnd (the register images and offset tables). The shared
// library's C functions forward to the process-wide instance; tests make their
// own instances with a fake bridge and a recorded sleep.

#include "board/front_end.h"
#include "link/link.h"
#include "tarnixio_api.h"

namespace tarnixio {

class Library final : public Api {
  public:
    Library(BridgeOpener opener, Sleeper sleep);

    std::int32_t openhw(std::int32_t board) override;
    std::int32_t closehw(std::int32_t board) override;
    std::int32_t wrzqb(std::int32_t address, std::int32_t value, std::int32_t board) override;
    std::int32_t rdzqb(std::int32_t address, std::int32_t board) override;
    std::int32_t rdzq(std::int32_t address, std::uint8_t* buffer, const std::int32_t* length,
                      std::int32_t board) override;
    std::int32_t wrzq(std::int32_t address, const std::uint8_t* buffer, const std::int32_t* length,
                      std::int32_t board) override;
    std::int32_t wrOffset(std::int32_t storeAddress, std::int32_t value,
                          std::int32_t board) override;
    std::int32_t isConfig(std::int32_t board) override;

    std::int32_t runLa(std::int32_t board) override;
    std::int32_t isLaTriged(std::int32_t board) override;
    std::int32_t isLaStoped(std::int32_t board) override;
    std::int32_t ioOutPutCtrl(std::int32_t value, std::int32_t board) override;
    std::int32_t ioOutPutData(std::int32_t value, std::int32_t board) override;
    std::int32_t setLaClk(std::int32_t clockCode, std::int32_t board) override;
    std::int32_t closeLaClk(std::int32_t board) override;
    std::int32_t userTrig(std::int32_t board) override;
    std::int32_t setLaDepth(std::int32_t depth, std::int32_t secondDepth,
                            std::int32_t board) override;
    std::int32_t readLaData(std::uint8_t* buffer, std::int32_t length, std::int32_t preTrigger,
                            std::int32_t board) override;
    std::int32_t setLaTrigData(std::int32_t pattern, std::int32_t mode,
                               std::int32_t board) override;
    std::int32_t setLaTrigPin(std::int32_t mask, std::int32_t board) override;

    std::int32_t closeDA(std::int32_t board) override;
    std::int32_t openDA(std::int32_t board) override;
    std::int32_t setAwgClk(std::int32_t clockCode, std::int32_t board) override;
    std::int32_t writeWave(const float* values, std::int32_t count, std::int32_t board) override;

    std::int32_t runDso(std::int32_t board) override;
    std::int32_t closeDsoClk(std::int32_t board) override;
    std::int32_t isDsoTriged(std::int32_t board) override;
    std::int32_t setDsoRange(std::int32_t channel, std::int32_t mode, std::int32_t board) override;
    std::int32_t setDsoLevelTrig(std::int32_t level, std::int32_t board) override;
    std::int32_t setDsoEdgeTrig(std::int32_t level, std::int32_t board) override;
    std::int32_t setDsoClk(std::int32_t clockCode, std::int32_t board) override;
    std::int32_t setDsoDepth(std::int32_t depth, std::int32_t triggerPosition,
                             std::int32_t board) override;
    std::int32_t readDsoData(std::uint8_t* buffer, std::int32_t length, std::int32_t preTrigger,
                             std::int32_t board) override;
    std::int32_t setDsoTrig(std::int32_t source, std::int32_t type, std::int32_t level,
                            std::int32_t board) override;
    std::int32_t isDone(std::int32_t board) override;
    std::int32_t setForceTrig(std::int32_t board) override;

    std::int32_t setZoomRate(std::int32_t rate1, std::int32_t rate2) override;
    std::int32_t setOffset(std::int32_t code1, std::int32_t code2, std::int32_t board) override;
    std::int32_t setGND(std::int32_t flag1, std::int32_t flag2, std::int32_t ignored) override;
    std::int32_t setAC(std::int32_t flag1, std::int32_t flag2, std::int32_t ignored) override;
    std::int32_t setZoomRateHW(std::int32_t board) override;
    std::int32_t setStop(std::int32_t board) override;
    std::int32_t upDataOffset(std::int32_t clockCode, std::int32_t board) override;
    std::int32_t getCh2Adj() override;
    std::int32_t rdOffset(std::uint8_t* ignoredBuffer, std::int32_t board) override;

  private:
    Link link_;
    FrontEnd frontEnd_;
};

// The instance behind the exported C functions. Made on the first call, never
// at load time; its boards come from TARNIXIO_BRIDGE, read when a board opens.
Library& processLibrary();

}  // namespace tarnixio
