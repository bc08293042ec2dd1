/*
 * Implements the test board's bridge and bookkeeping. FakeBridge forwards each Bridge call to its
 * FakeBoard. The board decides success from its failure settings, updates its registers and
 * appends one BridgeCall per call, and the query methods filter that log. The selection and
 * transfer counters run over the board's whole life and are not reset by forgetCalls.
 */
#include "fake_bridge.h"

#include <algorithm>

namespace tarnixio::testing {

class FakeBridge final : public Bridge {
  public:
    explicit FakeBridge(FakeBoard& board) : board_(board) {}
    bool open() override { return board_.open(); }
    void close() override { board_.close(); }
    bool reset() override { return board_.reset(); }
    bool selectAddress(std::uint8_t address) override { return board_.select(address); }
    bool read(std::span<std::uint8_t> buffer) override { return board_.read(buffer); }
    bool write(std::span<const std::uint8_t> data) override { return board_.write(data); }

  private:
    // Held by reference, so the board must outlive the bridge.
    FakeBoard& board_;
};

std::unique_ptr<Bridge> FakeBoard::makeBridge() {
    return std::make_unique<FakeBridge>(*this);
}

void FakeBoard::script(std::uint8_t address, std::vector<std::uint8_t> bytes) {
    // Appends, so bytes scripted earlier are handed out first.
    auto& queue = scripts_[address];
    queue.insert(queue.end(), bytes.begin(), bytes.end());
}

bool FakeBoard::open() {
    const bool ok = openAnswer_ && !unplugged_;
    calls_.push_back({Op::open, selected_, 0, {}, ok});
    return ok;
}

void FakeBoard::close() {
    calls_.push_back({Op::close, selected_, 0, {}, true});
}

bool FakeBoard::reset() {
    calls_.push_back({Op::reset, selected_, 0, {}, !unplugged_});
    return !unplugged_;
}

bool FakeBoard::select(std::uint8_t address) {
    // The counter advances on every attempt, even while unplugged. A failed select keeps the
    // previous register selected.
    const bool ok = !unplugged_ && !failingSelections_.contains(++selections_);
    if (ok) selected_ = address;
    calls_.push_back({Op::select, address, 0, {}, ok});
    return ok;
}

bool FakeBoard::transferFails() {
    // The increment always happens, so reads and writes share one count: after failTransfer(2), a
    // read then a write makes the write fail.
    const bool scripted = failingTransfers_.contains(++transfers_);
    return unplugged_ || scripted || failingRegisters_.contains(selected_);
}

bool FakeBoard::read(std::span<std::uint8_t> buffer) {
    if (transferFails()) {
        calls_.push_back({Op::read, selected_, buffer.size(), {}, false});
        return false;
    }
    // Scripted bytes come first, then the register file, whose missing entries read as 0. With
    // script {5} and register 9, a 3-byte read gives 5, 9, 9.
    auto& queue = scripts_[selected_];
    for (std::uint8_t& byte : buffer) {
        if (queue.empty()) {
            byte = registers_[selected_];
        } else {
            byte = queue.front();
            queue.pop_front();
        }
    }
    calls_.push_back({Op::read, selected_, buffer.size(), {buffer.begin(), buffer.end()}, true});
    return true;
}

bool FakeBoard::write(std::span<const std::uint8_t> data) {
    const bool ok = !transferFails();
    // Only a successful write stores its last byte. An empty write changes nothing.
    if (ok && !data.empty()) registers_[selected_] = data.back();
    calls_.push_back({Op::write, selected_, data.size(), {data.begin(), data.end()}, ok});
    return ok;
}

std::vector<ByteWrite> FakeBoard::byteWrites() const {
    std::vector<ByteWrite> writes;
    for (const BridgeCall& call : calls_)
        if (call.op == Op::write && call.ok && call.length == 1)
            writes.emplace_back(call.address, call.bytes[0]);
    return writes;
}

std::vector<std::uint8_t> FakeBoard::byteReads() const {
    std::vector<std::uint8_t> reads;
    for (const BridgeCall& call : calls_)
        if (call.op == Op::read && call.length == 1) reads.push_back(call.address);
    return reads;
}

std::vector<std::size_t> FakeBoard::transferLengths() const {
    std::vector<std::size_t> lengths;
    for (const BridgeCall& call : calls_)
        if (call.op == Op::read || call.op == Op::write) lengths.push_back(call.length);
    return lengths;
}

int FakeBoard::count(Op op) const {
    return static_cast<int>(std::count_if(calls_.begin(), calls_.end(),
                                          [op](const BridgeCall& c) { return c.op == op; }));
}

}  // namespace tarnixio::testing
