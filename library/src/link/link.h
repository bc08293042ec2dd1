#pragma once
// The board link: the table of open boards and the four register primitives
// with their reset-and-retry rule. Everything the library does to a board goes
// through here.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>

#include "bridge/bridge.h"

namespace tarnixio {

// Makes the (not yet opened) bridge for a board index.
using BridgeOpener = std::function<std::unique_ptr<Bridge>(std::int32_t board)>;

class Link {
  public:
    explicit Link(BridgeOpener opener);

    // Opens the board, replacing an earlier open device of the same index so
    // that the result always tells whether a board answers now.
    bool open(std::int32_t board);
    // Closes the board; false when it was not open.
    bool close(std::int32_t board);

    bool writeByte(std::int32_t board, std::uint8_t address, std::uint8_t value);
    // 0..255, or -1 when the register cannot be read.
    std::int32_t readByte(std::int32_t board, std::uint8_t address);
    // One register selection, then chunks of kChunk bytes and a last chunk of
    // the remainder (sent also when it is empty, as the board's firmware has
    // always seen it). Straight into / out of the caller's memory.
    bool readBlock(std::int32_t board, std::uint8_t address, std::span<std::uint8_t> buffer);
    bool writeBlock(std::int32_t board, std::uint8_t address, std::span<const std::uint8_t> data);

    static constexpr std::size_t kChunk = 4096;

  private:
    Bridge* device(std::int32_t board);

    BridgeOpener opener_;
    // Stands in for the vendor library's own handle per board index.
    std::map<std::int32_t, std::unique_ptr<Bridge>> open_;
};

}  // namespace tarnixio
