#pragma once
// The simulator's board in the same process, behind the bridge the acquisition
// library drives: every register selection and transfer goes straight to the
// board, as korvansim's socket would deliver it, without the socket.

#include <cstdint>
#include <memory>
#include <span>

#include "board.h"
#include "bridge/bridge.h"

namespace korvan::bench {

class BoardBridge final : public tarnixio::Bridge {
  public:
    explicit BoardBridge(korvansim::Board& board) : board_(board) {}

    bool open() override { return true; }
    void close() override {}
    bool reset() override { return true; }
    bool selectAddress(std::uint8_t address) override {
        address_ = address;
        return true;
    }
    bool read(std::span<std::uint8_t> buffer) override {
        for (auto& b : buffer) b = board_.read(address_);
        return true;
    }
    bool write(std::span<const std::uint8_t> data) override {
        for (const auto b : data) board_.write(address_, b);
        return true;
    }

  private:
    korvansim::Board& board_;
    std::uint8_t address_ = 0;
};

}  // namespace korvan::bench
