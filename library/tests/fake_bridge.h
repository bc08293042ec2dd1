#pragma once
// A scripted board for the library's tests. Every bridge call is recorded;
// reads are answered from a per-register script, then from a register file
// that remembers the last byte written to each register; chosen selections,
// transfers or registers can be made to fail.

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "bridge/bridge.h"

namespace tarnixio::testing {

enum class Op { open, close, reset, select, read, write };

struct BridgeCall {
    Op op;
    std::uint8_t address;             // register selected at the time of the call
    std::size_t length = 0;           // transfers
    std::vector<std::uint8_t> bytes;  // data written or handed out
    bool ok = true;
};

using ByteWrite = std::pair<std::uint8_t, std::uint8_t>;  // register, value

class FakeBoard {
  public:
    // A bridge bound to this board; the board must outlive it.
    std::unique_ptr<Bridge> makeBridge();

    // Bytes the next reads of `address` hand out, before the register file.
    void script(std::uint8_t address, std::vector<std::uint8_t> bytes);
    void setRegister(std::uint8_t address, std::uint8_t value) { registers_[address] = value; }
    // 1-based counts over the whole run: the n-th selection / transfer fails.
    void failSelection(int n) { failingSelections_.insert(n); }
    void failTransfer(int n) { failingTransfers_.insert(n); }
    // Every transfer to this register fails (each retry too).
    void failRegister(std::uint8_t address) { failingRegisters_.insert(address); }
    void refuseOpen() { openAnswer_ = false; }
    // The board vanished: every call fails from now on.
    void unplug() { unplugged_ = true; }

    const std::vector<BridgeCall>& calls() const { return calls_; }
    void forgetCalls() { calls_.clear(); }
    // Successful one-byte writes, in order.
    std::vector<ByteWrite> byteWrites() const;
    // Registers read one byte at a time, in order.
    std::vector<std::uint8_t> byteReads() const;
    // Lengths of all transfers (reads and writes), in order.
    std::vector<std::size_t> transferLengths() const;
    int count(Op op) const;

  private:
    friend class FakeBridge;
    bool open();
    void close();
    bool reset();
    bool select(std::uint8_t address);
    bool read(std::span<std::uint8_t> buffer);
    bool write(std::span<const std::uint8_t> data);
    bool transferFails();

    std::vector<BridgeCall> calls_;
    std::map<std::uint8_t, std::deque<std::uint8_t>> scripts_;
    std::map<std::uint8_t, std::uint8_t> registers_;
    std::set<int> failingSelections_, failingTransfers_;
    std::set<std::uint8_t> failingRegisters_;
    bool openAnswer_ = true;
    bool unplugged_ = false;
    std::uint8_t selected_ = 0;
    int selections_ = 0, transfers_ = 0;
};

}  // namespace tarnixio::testing
