/*
 * Helpers without I/O that the CH341 bridge calls with plain values and spans, sharing no state.
 * They decode the version and mode replies, choose the read unit, find a board by index in a
 * device listing, and frame write data into command units.
 */
#include "usb/ch341_protocol.h"

#include <algorithm>

namespace tarnixio::ch341 {

std::uint16_t chipVersion(std::span<const std::uint8_t, kVersionReplySize> reply) {
    return static_cast<std::uint16_t>(reply[0] | reply[1] << 8);
}

// The version is little-endian, so a reply {0x30, 0x00} gives 0x0030. That is at least
// kFirstCh341aVersion, so the unit is 224 bytes.
std::size_t readUnitFor(std::uint16_t chipVersion) {
    return chipVersion >= kFirstCh341aVersion ? kCh341aReadUnit : kOldChipReadUnit;
}

// Each byte of the register pair holds the mode, so both must match.
bool isEppMode(std::span<const std::uint8_t, kParallelModeReplySize> reply) {
    return reply[0] == kEppMode && reply[1] == kEppMode;
}

namespace {

bool isParallelModeChip(const UsbDeviceId& id) {
    return id.vendor == kVendorId && id.product == kParallelProductId;
}

}  // namespace

// Only parallel-mode chips are counted: board 1 in a listing of parallel, serial, parallel gives
// position 2. A negative board finds nothing.
std::optional<std::size_t> findBoard(std::span<const UsbDeviceId> devices, int board) {
    if (board < 0) return std::nullopt;
    int seen = 0;
    for (std::size_t position = 0; position < devices.size(); ++position) {
        if (!isParallelModeChip(devices[position])) continue;
        if (seen == board) return position;
        ++seen;
    }
    return std::nullopt;
}

bool onlySerialModeChips(std::span<const UsbDeviceId> devices) {
    const bool serial = std::ranges::any_of(devices, [](const UsbDeviceId& id) {
        return id.vendor == kVendorId && id.product == kSerialProductId;
    });
    return serial && std::ranges::none_of(devices, isParallelModeChip);
}

FramedWrite frameDataWrite(std::span<const std::uint8_t> data, std::span<std::uint8_t> transfer) {
    // Each unit is the command byte plus up to 31 data bytes. For example, 70 data bytes give
    // units of 31, 31 and 8, so dataBytes is 70 and transferBytes is 73. A 4096-byte capacity
    // holds 128 full units, which take 3968 data bytes.
    const std::size_t capacity = std::min(transfer.size(), kMaxOutTransfer);
    FramedWrite framed;
    // Only the last unit of the whole write may be short, so every unit but
    // that one fills a packet exactly and the chip sees one command per packet.
    while (framed.dataBytes < data.size()) {
        const std::size_t payload = std::min(kWriteUnitPayload, data.size() - framed.dataBytes);
        // A unit that does not fit is left for the caller's next call, which starts after
        // dataBytes.
        if (framed.transferBytes + 1 + payload > capacity) break;
        transfer[framed.transferBytes] = kCmdEppWriteData;
        std::ranges::copy(data.subspan(framed.dataBytes, payload),
                          transfer.begin() + static_cast<std::ptrdiff_t>(framed.transferBytes + 1));
        framed.dataBytes += payload;
        framed.transferBytes += 1 + payload;
    }
    return framed;
}

}  // namespace tarnixio::ch341
