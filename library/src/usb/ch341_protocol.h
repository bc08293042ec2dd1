#pragma once
// What the CH341 expects on the wire in its EPP parallel-port mode: identity,
// endpoints, vendor requests, bulk command bytes, and the framing of data
// writes and reads into the units the chip takes.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "usb/usb_transport.h"

namespace tarnixio::ch341 {

inline constexpr std::uint16_t kVendorId = 0x1a86;
// Strapped for parallel (EPP/MEM) mode; the only identity that can do EPP.
inline constexpr std::uint16_t kParallelProductId = 0x5512;
// The same chip strapped for serial mode: never the board.
inline constexpr std::uint16_t kSerialProductId = 0x5523;

inline constexpr int kInterface = 0;
inline constexpr std::uint8_t kBulkOut = 0x02;
inline constexpr std::uint8_t kBulkIn = 0x82;

// Full-speed bulk packets; the chip takes one command per packet.
inline constexpr std::size_t kPacketSize = 32;
// Largest bulk OUT transfer the chip is sent in one go.
inline constexpr std::size_t kMaxOutTransfer = 4096;

// Bulk OUT command bytes.
inline constexpr std::uint8_t kCmdEppWriteData = 0xA6;
inline constexpr std::uint8_t kCmdEppWriteAddress = 0xA7;
inline constexpr std::uint8_t kCmdEppReadData = 0xAC;

// Every data-write unit repeats the command byte, so a full unit carries one
// byte less than a packet.
inline constexpr std::size_t kWriteUnitPayload = kPacketSize - 1;

// Vendor control requests.
inline constexpr ControlRequest kGetVersion{0xC0, 0x5F, 0x0000, 0x0000};
inline constexpr std::size_t kVersionReplySize = 2;
// The parallel mode the board speaks: 0, EPP 1.7 (1 would be EPP 1.9, 2 the
// MEM mode).
inline constexpr std::uint8_t kEppMode = 0;
// "Set parallel mode": writes the chip's mode register (0x25, twice) with the
// mode in both bytes of the index. The vendor sends it before the init.
inline constexpr ControlRequest kSetParallelMode{0x40, 0x9A, 0x2525, kEppMode * 0x0101};
// Reads the same register pair back, two bytes, the mode in each.
inline constexpr ControlRequest kReadParallelMode{0xC0, 0x95, 0x2525, 0x0000};
inline constexpr std::size_t kParallelModeReplySize = 2;
// Resets and initialises the parallel port; the chip pulses RST# low, which
// may clear the board's registers if the board wires it. The value is
// (mode << 8) | 0x02.
inline constexpr ControlRequest kInitParallel{0x40, 0xB1, (kEppMode << 8) | 0x02, 0x0000};

// The version reply is one little-endian 16-bit number; from 0x0020 on the
// chip is a CH341A, which answers more than one packet per read request.
inline constexpr std::uint16_t kFirstCh341aVersion = 0x0020;
inline constexpr std::size_t kOldChipReadUnit = 31;
inline constexpr std::size_t kCh341aReadUnit = 224;

std::uint16_t chipVersion(std::span<const std::uint8_t, kVersionReplySize> reply);

// Bytes asked for by one read request on a chip of this version.
std::size_t readUnitFor(std::uint16_t chipVersion);

// True when a mode read-back says the chip is in the board's EPP mode.
bool isEppMode(std::span<const std::uint8_t, kParallelModeReplySize> reply);

// Room for the answer to a read request of `count` bytes: whole packets, so a
// chip that answers more than asked fills the room instead of overflowing the
// transfer, and the surplus is seen rather than lost.
constexpr std::size_t answerRoomFor(std::size_t count) {
    return (count + kPacketSize - 1) / kPacketSize * kPacketSize;
}

// Position in a bus listing of the `board`-th device in parallel mode, or
// nothing when there are not that many.
std::optional<std::size_t> findBoard(std::span<const UsbDeviceId> devices, int board);

// True when the listing has the chip in serial mode but none in parallel mode:
// a board strapped wrong rather than one that is missing.
bool onlySerialModeChips(std::span<const UsbDeviceId> devices);

// Frames as much of `data` as fits into `transfer` (at most kMaxOutTransfer
// bytes) as data-write units. Reports how many data bytes were taken and how
// many transfer bytes were filled.
struct FramedWrite {
    std::size_t dataBytes = 0;
    std::size_t transferBytes = 0;
};
FramedWrite frameDataWrite(std::span<const std::uint8_t> data, std::span<std::uint8_t> transfer);

}  // namespace tarnixio::ch341
