#pragma once
// The acquisition library bound at run time. The shared library is loaded on
// the first call (next to the executable first, then the system's library
// path), and each export is looked up by name on its own first call. A missing
// library or export answers with that export's failure value, so the
// application runs on in its demonstration mode instead of failing to start.

#include <array>
#include <cstdint>
#include <string>

#include "export_table.h"
#include "tarnixio_api.h"

namespace tarnixio {

class DynamicApi final : public Api {
  public:
    static constexpr const char* kDefaultFileName = "libtarnixio.so";

    // A plain file name is searched for as above; a name with a '/' is loaded
    // from exactly that path.
    explicit DynamicApi(std::string fileName = kDefaultFileName);
    ~DynamicApi() override;
    DynamicApi(const DynamicApi&) = delete;
    DynamicApi& operator=(const DynamicApi&) = delete;

    // Loads the library if that has not been tried yet; false when it cannot
    // be loaded. loadError() then says why, for a message or a log.
    bool available();
    const std::string& loadError() const { return loadError_; }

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
    struct Binding {
        bool lookedUp = false;
        void* address = nullptr;
    };

    void* resolve(Export id);

    // Calls the export with exactly the argument types it was declared with.
    template <Export Id, typename... Args>
    std::int32_t call(Args... args) {
        using Function = std::int32_t (*)(Args...);
        void* address = resolve(Id);
        if (address == nullptr) return exportInfo(Id).failure;
        return reinterpret_cast<Function>(address)(args...);
    }

    std::string fileName_;
    bool loadTried_ = false;
    void* handle_ = nullptr;
    std::string loadError_;
    std::array<Binding, kExports.size()> bindings_{};
};

}  // namespace tarnixio
