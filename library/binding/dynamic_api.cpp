#include "dynamic_api.h"

#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>
#include <utility>

namespace tarnixio {
namespace {

std::filesystem::path executableFolder() {
    std::error_code error;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path{} : exe.parent_path();
}

std::string lastDlError() {
    const char* text = ::dlerror();
    return text ? text : "unknown error";
}

}  // namespace

DynamicApi::DynamicApi(std::string fileName) : fileName_(std::move(fileName)) {}

DynamicApi::~DynamicApi() {
    if (handle_ != nullptr) ::dlclose(handle_);
}

bool DynamicApi::available() {
    if (loadTried_) return handle_ != nullptr;
    loadTried_ = true;
    constexpr int kFlags = RTLD_NOW | RTLD_LOCAL;
    if (fileName_.find('/') != std::string::npos) {
        handle_ = ::dlopen(fileName_.c_str(), kFlags);
        if (handle_ == nullptr) loadError_ = lastDlError();
        return handle_ != nullptr;
    }
    // The instrument ships the library beside the program; prefer that copy.
    const auto folder = executableFolder();
    if (!folder.empty()) {
        const auto beside = folder / fileName_;
        handle_ = ::dlopen(beside.c_str(), kFlags);
        if (handle_ != nullptr) return true;
        loadError_ = lastDlError() + "; ";
    }
    handle_ = ::dlopen(fileName_.c_str(), kFlags);
    if (handle_ != nullptr) {
        loadError_.clear();
        return true;
    }
    loadError_ += lastDlError();
    return false;
}

void* DynamicApi::resolve(Export id) {
    Binding& binding = bindings_[static_cast<std::size_t>(id)];
    if (!binding.lookedUp) {
        binding.lookedUp = true;
        if (available())
            binding.address = ::dlsym(handle_, std::string(exportInfo(id).name).c_str());
    }
    return binding.address;
}

std::int32_t DynamicApi::openhw(std::int32_t board) {
    return call<Export::openhw>(board);
}
std::int32_t DynamicApi::closehw(std::int32_t board) {
    return call<Export::closehw>(board);
}
std::int32_t DynamicApi::wrzqb(std::int32_t address, std::int32_t value, std::int32_t board) {
    return call<Export::wrzqb>(address, value, board);
}
std::int32_t DynamicApi::rdzqb(std::int32_t address, std::int32_t board) {
    return call<Export::rdzqb>(address, board);
}
std::int32_t DynamicApi::rdzq(std::int32_t address, std::uint8_t* buffer,
                              const std::int32_t* length, std::int32_t board) {
    return call<Export::rdzq>(address, buffer, length, board);
}
std::int32_t DynamicApi::wrzq(std::int32_t address, const std::uint8_t* buffer,
                              const std::int32_t* length, std::int32_t board) {
    return call<Export::wrzq>(address, buffer, length, board);
}
std::int32_t DynamicApi::wrOffset(std::int32_t storeAddress, std::int32_t value,
                                  std::int32_t board) {
    return call<Export::wrOffset>(storeAddress, value, board);
}
std::int32_t DynamicApi::isConfig(std::int32_t board) {
    return call<Export::isConfig>(board);
}
std::int32_t DynamicApi::runLa(std::int32_t board) {
    return call<Export::runLa>(board);
}
std::int32_t DynamicApi::isLaTriged(std::int32_t board) {
    return call<Export::isLaTriged>(board);
}
std::int32_t DynamicApi::isLaStoped(std::int32_t board) {
    return call<Export::isLaStoped>(board);
}
std::int32_t DynamicApi::ioOutPutCtrl(std::int32_t value, std::int32_t board) {
    return call<Export::ioOutPutCtrl>(value, board);
}
std::int32_t DynamicApi::ioOutPutData(std::int32_t value, std::int32_t board) {
    return call<Export::ioOutPutData>(value, board);
}
std::int32_t DynamicApi::setLaClk(std::int32_t clockCode, std::int32_t board) {
    return call<Export::setLaClk>(clockCode, board);
}
std::int32_t DynamicApi::closeLaClk(std::int32_t board) {
    return call<Export::closeLaClk>(board);
}
std::int32_t DynamicApi::userTrig(std::int32_t board) {
    return call<Export::userTrig>(board);
}
std::int32_t DynamicApi::setLaDepth(std::int32_t depth, std::int32_t secondDepth,
                                    std::int32_t board) {
    return call<Export::setLaDepth>(depth, secondDepth, board);
}
std::int32_t DynamicApi::readLaData(std::uint8_t* buffer, std::int32_t length,
                                    std::int32_t preTrigger, std::int32_t board) {
    return call<Export::readLaData>(buffer, length, preTrigger, board);
}
std::int32_t DynamicApi::setLaTrigData(std::int32_t pattern, std::int32_t mode,
                                       std::int32_t board) {
    return call<Export::setLaTrigData>(pattern, mode, board);
}
std::int32_t DynamicApi::setLaTrigPin(std::int32_t mask, std::int32_t board) {
    return call<Export::setLaTrigPin>(mask, board);
}
std::int32_t DynamicApi::closeDA(std::int32_t board) {
    return call<Export::closeDA>(board);
}
std::int32_t DynamicApi::openDA(std::int32_t board) {
    return call<Export::openDA>(board);
}
std::int32_t DynamicApi::setAwgClk(std::int32_t clockCode, std::int32_t board) {
    return call<Export::setAwgClk>(clockCode, board);
}
std::int32_t DynamicApi::writeWave(const float* values, std::int32_t count, std::int32_t board) {
    return call<Export::writeWave>(values, count, board);
}
std::int32_t DynamicApi::runDso(std::int32_t board) {
    return call<Export::runDso>(board);
}
std::int32_t DynamicApi::closeDsoClk(std::int32_t board) {
    return call<Export::closeDsoClk>(board);
}
std::int32_t DynamicApi::isDsoTriged(std::int32_t board) {
    return call<Export::isDsoTriged>(board);
}
std::int32_t DynamicApi::setDsoRange(std::int32_t channel, std::int32_t mode, std::int32_t board) {
    return call<Export::setDsoRange>(channel, mode, board);
}
std::int32_t DynamicApi::setDsoLevelTrig(std::int32_t level, std::int32_t board) {
    return call<Export::setDsoLevelTrig>(level, board);
}
std::int32_t DynamicApi::setDsoEdgeTrig(std::int32_t level, std::int32_t board) {
    return call<Export::setDsoEdgeTrig>(level, board);
}
std::int32_t DynamicApi::setDsoClk(std::int32_t clockCode, std::int32_t board) {
    return call<Export::setDsoClk>(clockCode, board);
}
std::int32_t DynamicApi::setDsoDepth(std::int32_t depth, std::int32_t triggerPosition,
                                     std::int32_t board) {
    return call<Export::setDsoDepth>(depth, triggerPosition, board);
}
std::int32_t DynamicApi::readDsoData(std::uint8_t* buffer, std::int32_t length,
                                     std::int32_t preTrigger, std::int32_t board) {
    return call<Export::readDsoData>(buffer, length, preTrigger, board);
}
std::int32_t DynamicApi::setDsoTrig(std::int32_t source, std::int32_t type, std::int32_t level,
                                    std::int32_t board) {
    return call<Export::setDsoTrig>(source, type, level, board);
}
std::int32_t DynamicApi::isDone(std::int32_t board) {
    return call<Export::isDone>(board);
}
std::int32_t DynamicApi::setForceTrig(std::int32_t board) {
    return call<Export::setForceTrig>(board);
}
std::int32_t DynamicApi::setZoomRate(std::int32_t rate1, std::int32_t rate2) {
    return call<Export::setZoomRate>(rate1, rate2);
}
std::int32_t DynamicApi::setOffset(std::int32_t code1, std::int32_t code2, std::int32_t board) {
    return call<Export::setOffset>(code1, code2, board);
}
std::int32_t DynamicApi::setGND(std::int32_t flag1, std::int32_t flag2, std::int32_t ignored) {
    return call<Export::setGND>(flag1, flag2, ignored);
}
std::int32_t DynamicApi::setAC(std::int32_t flag1, std::int32_t flag2, std::int32_t ignored) {
    return call<Export::setAC>(flag1, flag2, ignored);
}
std::int32_t DynamicApi::setZoomRateHW(std::int32_t board) {
    return call<Export::setZoomRateHW>(board);
}
std::int32_t DynamicApi::setStop(std::int32_t board) {
    return call<Export::setStop>(board);
}
std::int32_t DynamicApi::upDataOffset(std::int32_t clockCode, std::int32_t board) {
    return call<Export::upDataOffset>(clockCode, board);
}
std::int32_t DynamicApi::getCh2Adj() {
    return call<Export::getCh2Adj>();
}
std::int32_t DynamicApi::rdOffset(std::uint8_t* ignoredBuffer, std::int32_t board) {
    return call<Export::rdOffset>(ignoredBuffer, board);
}

}  // namespace tarnixio
