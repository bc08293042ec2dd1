/*
 * Keeps one Bridge per board index and carries every transfer over it. A transfer first selects
 * the register, then moves the data in kChunk pieces, and each step gets one bridge reset and one
 * more try. Byte reads and writes are one-byte blocks, so they take the same path. An index with
 * no open bridge fails before any bridge call.
 */
#include "link/link.h"

#include <utility>

namespace tarnixio {
namespace {

// A failed selection or transfer costs one reset of the bridge and one more try.
template <typename Step>
bool withRetry(Bridge& bridge, Step step) {
    if (step()) return true;
    // The reset's result is ignored; the second try runs either way.
    bridge.reset();
    return step();
}

bool select(Bridge& bridge, std::uint8_t address) {
    return withRetry(bridge, [&] { return bridge.selectAddress(address); });
}

template <typename Span, typename Transfer>
bool chunked(Bridge& bridge, Span whole, Transfer transfer) {
    // 10000 bytes make two chunks of 4096 and a last one of 1808; 8192 bytes make two full chunks
    // and an empty last one.
    const std::size_t fullChunks = whole.size() / Link::kChunk;
    for (std::size_t i = 0; i < fullChunks; ++i) {
        const auto chunk = whole.subspan(i * Link::kChunk, Link::kChunk);
        // Each chunk is retried on its own, and a chunk that fails twice ends the transfer with
        // the earlier chunks already sent.
        if (!withRetry(bridge, [&] { return transfer(chunk); })) return false;
    }
    const auto rest = whole.subspan(fullChunks * Link::kChunk);
    return withRetry(bridge, [&] { return transfer(rest); });
}

}  // namespace

Link::Link(BridgeOpener opener) : opener_(std::move(opener)) {}

bool Link::open(std::int32_t board) {
    // Closing first means a failed reopen leaves the index closed, not holding the old device.
    close(board);
    // With no opener, or an opener that gives no bridge, open fails.
    auto bridge = opener_ ? opener_(board) : nullptr;
    if (!bridge || !bridge->open()) return false;
    open_[board] = std::move(bridge);
    return true;
}

bool Link::close(std::int32_t board) {
    const auto found = open_.find(board);
    if (found == open_.end()) return false;
    // The bridge is closed before its entry is erased, which destroys it.
    found->second->close();
    open_.erase(found);
    return true;
}

Bridge* Link::device(std::int32_t board) {
    const auto found = open_.find(board);
    return found == open_.end() ? nullptr : found->second.get();
}

bool Link::writeByte(std::int32_t board, std::uint8_t address, std::uint8_t value) {
    return writeBlock(board, address, std::span<const std::uint8_t>(&value, 1));
}

std::int32_t Link::readByte(std::int32_t board, std::uint8_t address) {
    // A block of one byte is exactly one transfer of one byte.
    std::uint8_t value = 0;
    return readBlock(board, address, std::span<std::uint8_t>(&value, 1)) ? value : -1;
}

bool Link::readBlock(std::int32_t board, std::uint8_t address, std::span<std::uint8_t> buffer) {
    Bridge* bridge = device(board);
    // The register selection gets the same single reset-and-retry as the data.
    if (!bridge || !select(*bridge, address)) return false;
    return chunked(*bridge, buffer,
                   [&](std::span<std::uint8_t> chunk) { return bridge->read(chunk); });
}

bool Link::writeBlock(std::int32_t board, std::uint8_t address,
                      std::span<const std::uint8_t> data) {
    Bridge* bridge = device(board);
    if (!bridge || !select(*bridge, address)) return false;
    return chunked(*bridge, data,
                   [&](std::span<const std::uint8_t> chunk) { return bridge->write(chunk); });
}

}  // namespace tarnixio
