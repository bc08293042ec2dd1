/*
 * Implements every Library export as a thin forward. Register primitives go straight to Link with
 * the address and value cut to their low byte. Capture operations go to the la, dso and awg
 * functions with link_, and the front-end and offset calls go to frontEnd_. Boolean outcomes
 * become 1 or 0 through status, and byte reads pass on 0..255 or -1. processLibrary builds one
 * static instance on its first call, with the environment's bridge opener and a real sleep.
 */
#include "library.h"

#include <optional>
#include <span>
#include <thread>
#include <utility>

#include "board/generator.h"
#include "board/logic_analyser.h"
#include "board/oscilloscope.h"
#include "board/registers.h"
#include "selection/bridge_selection.h"

namespace tarnixio {
namespace {

// A block length the caller hands over by reference; nullopt when it cannot
// describe a buffer (no buffer, no length, negative length).
std::optional<std::size_t> blockLength(const void* buffer, const std::int32_t* length) {
    // A null length or a negative length is refused, and so is a positive length with no buffer;
    // length 0 with a null buffer is accepted as an empty block.
    if (length == nullptr || *length < 0 || (*length > 0 && buffer == nullptr)) return std::nullopt;
    return static_cast<std::size_t>(*length);
}

}  // namespace

// link_ is declared before frontEnd_, so it is already constructed when frontEnd_ is given it;
// swapping the member declarations would hand over an unconstructed Link.
Library::Library(BridgeOpener opener, Sleeper sleep)
    : link_(std::move(opener)), frontEnd_(link_, std::move(sleep)) {}

Library& processLibrary() {
    // A function-local static: created on the first call, once, even with concurrent first calls.
    static Library instance(bridgeFromEnvironment,
                            [](std::chrono::milliseconds ms) { std::this_thread::sleep_for(ms); });
    return instance;
}

// ---- Link and register primitives -------------------------------------------

std::int32_t Library::openhw(std::int32_t board) {
    // Reopening an index first closes the device already open there, so 1 means the board answers
    // now.
    return status(link_.open(board));
}
std::int32_t Library::closehw(std::int32_t board) {
    // 0 when the board was not open.
    return status(link_.close(board));
}

std::int32_t Library::wrzqb(std::int32_t address, std::int32_t value, std::int32_t board) {
    // Both arguments are cut to their low byte: address 0x1FE selects 0xFE, and value -1 writes
    // 0xFF.
    return status(link_.writeByte(board, lowByte(address), lowByte(value)));
}

std::int32_t Library::rdzqb(std::int32_t address, std::int32_t board) {
    // -1 from a failed read is passed through unchanged.
    return link_.readByte(board, lowByte(address));
}

std::int32_t Library::rdzq(std::int32_t address, std::uint8_t* buffer, const std::int32_t* length,
                           std::int32_t board) {
    const auto n = blockLength(buffer, length);
    // n is tested before *n is read; a zero length still selects the register and sends one empty
    // transfer.
    return status(n && link_.readBlock(board, lowByte(address), std::span(buffer, *n)));
}

std::int32_t Library::wrzq(std::int32_t address, const std::uint8_t* buffer,
                           const std::int32_t* length, std::int32_t board) {
    const auto n = blockLength(buffer, length);
    // Same checks as rdzq, with the data going out of the caller's buffer.
    return status(n && link_.writeBlock(board, lowByte(address), std::span(buffer, *n)));
}

std::int32_t Library::wrOffset(std::int32_t storeAddress, std::int32_t value, std::int32_t board) {
    // Forwarded to the front end with the board index.
    return frontEnd_.wrOffset(storeAddress, value, board);
}

std::int32_t Library::isConfig(std::int32_t board) {
    constexpr std::uint8_t kConfigStatus = 159;
    const std::int32_t value = link_.readByte(board, kConfigStatus);
    // An unreadable register is reported as 0, the same as a register that reads 0.
    return value < 0 ? 0 : value;
}

// ---- Logic analyser and digital outputs ---------------------------------------

std::int32_t Library::runLa(std::int32_t board) {
    return la::run(link_, board);
}
std::int32_t Library::isLaTriged(std::int32_t board) {
    return la::isTriggered(link_, board);
}
std::int32_t Library::isLaStoped(std::int32_t board) {
    return la::isStopped(link_, board);
}
std::int32_t Library::ioOutPutCtrl(std::int32_t value, std::int32_t board) {
    // Same sequence as ioOutPutData: both write the 16-bit output word.
    return la::setOutputWord(link_, value, board);
}
std::int32_t Library::ioOutPutData(std::int32_t value, std::int32_t board) {
    return la::setOutputWord(link_, value, board);
}
std::int32_t Library::setLaClk(std::int32_t clockCode, std::int32_t board) {
    return la::setClock(link_, clockCode, board);
}
std::int32_t Library::closeLaClk(std::int32_t board) {
    return la::closeClock(link_, board);
}
std::int32_t Library::userTrig(std::int32_t board) {
    // Goes to the generator's register block, not the logic analyser's.
    return awg::userTrigger(link_, board);
}

std::int32_t Library::setLaDepth(std::int32_t depth, std::int32_t secondDepth, std::int32_t board) {
    // secondDepth is passed on unchanged.
    return la::setDepth(link_, depth, secondDepth, board);
}

std::int32_t Library::readLaData(std::uint8_t* buffer, std::int32_t length, std::int32_t preTrigger,
                                 std::int32_t board) {
    // preTrigger becomes the pre count that moves the read start back.
    return la::readData(link_, buffer, length, preTrigger, board);
}

std::int32_t Library::setLaTrigData(std::int32_t pattern, std::int32_t mode, std::int32_t board) {
    return la::setTriggerData(link_, pattern, mode, board);
}

std::int32_t Library::setLaTrigPin(std::int32_t mask, std::int32_t board) {
    return la::setTriggerPins(link_, mask, board);
}

// ---- Generator ---------------------------------------------------------------

std::int32_t Library::closeDA(std::int32_t board) {
    return awg::close(link_, board);
}
std::int32_t Library::openDA(std::int32_t board) {
    return awg::open(link_, board);
}
std::int32_t Library::setAwgClk(std::int32_t clockCode, std::int32_t board) {
    return awg::setClock(link_, clockCode, board);
}

std::int32_t Library::writeWave(const float* values, std::int32_t count, std::int32_t board) {
    return awg::writeWave(link_, values, count, board);
}

// ---- Oscilloscope ------------------------------------------------------------

std::int32_t Library::runDso(std::int32_t board) {
    return dso::run(link_, board);
}
std::int32_t Library::closeDsoClk(std::int32_t board) {
    return dso::closeClock(link_, board);
}
std::int32_t Library::isDsoTriged(std::int32_t board) {
    return dso::isTriggered(link_, board);
}

std::int32_t Library::setDsoRange(std::int32_t channel, std::int32_t mode, std::int32_t board) {
    return dso::setRange(link_, channel, mode, board);
}

std::int32_t Library::setDsoLevelTrig(std::int32_t level, std::int32_t board) {
    return dso::setLevelTrigger(link_, level, board);
}
std::int32_t Library::setDsoEdgeTrig(std::int32_t level, std::int32_t board) {
    return dso::setEdgeTrigger(link_, level, board);
}
std::int32_t Library::setDsoClk(std::int32_t clockCode, std::int32_t board) {
    return dso::setClock(link_, clockCode, board);
}

std::int32_t Library::setDsoDepth(std::int32_t depth, std::int32_t triggerPosition,
                                  std::int32_t board) {
    return dso::setDepth(link_, depth, triggerPosition, board);
}

std::int32_t Library::readDsoData(std::uint8_t* buffer, std::int32_t length,
                                  std::int32_t preTrigger, std::int32_t board) {
    // The buffer must hold 2*length + 8 bytes; the read start is length + preTrigger points before
    // the board's write pointer.
    return dso::readData(link_, buffer, length, preTrigger, board);
}

std::int32_t Library::setDsoTrig(std::int32_t source, std::int32_t type, std::int32_t level,
                                 std::int32_t board) {
    // Returns -1 when source or type is rejected, otherwise 1 or 0.
    return dso::setTrigger(link_, source, type, level, board);
}

std::int32_t Library::isDone(std::int32_t board) {
    // Returns the raw control register byte, or -1, rather than a 1/0 flag.
    return dso::controlRegister(link_, board);
}
std::int32_t Library::setForceTrig(std::int32_t board) {
    // 1 only when the strobe reads back 3 and is cleared again.
    return dso::forceTrigger(link_, board);
}
std::int32_t Library::setStop(std::int32_t board) {
    // Pulses the strobe to 3 and back to 0.
    return dso::stop(link_, board);
}

// ---- Front end and offset store ----------------------------------------------

std::int32_t Library::setZoomRate(std::int32_t rate1, std::int32_t rate2) {
    // Takes no board index; the rates go to the front end.
    return frontEnd_.setZoomRate(rate1, rate2);
}

std::int32_t Library::setOffset(std::int32_t code1, std::int32_t code2, std::int32_t board) {
    // Both codes and the board go to the front end together.
    return frontEnd_.setOffset(code1, code2, board);
}

std::int32_t Library::setGND(std::int32_t flag1, std::int32_t flag2, std::int32_t) {
    return frontEnd_.setGND(flag1, flag2);
}
std::int32_t Library::setAC(std::int32_t flag1, std::int32_t flag2, std::int32_t) {
    return frontEnd_.setAC(flag1, flag2);
}
std::int32_t Library::setZoomRateHW(std::int32_t board) {
    return frontEnd_.setZoomRateHW(board);
}
std::int32_t Library::upDataOffset(std::int32_t clockCode, std::int32_t board) {
    // The clock code and the board are forwarded together.
    return frontEnd_.upDataOffset(clockCode, board);
}
std::int32_t Library::getCh2Adj() {
    return frontEnd_.getCh2Adj();
}
std::int32_t Library::rdOffset(std::uint8_t*, std::int32_t board) {
    return frontEnd_.rdOffset(board);
}

}  // namespace tarnixio
