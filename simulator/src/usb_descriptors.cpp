#include "usb_descriptors.h"

#include "usb_chip.h"

namespace korvansim {
namespace {

constexpr std::uint8_t lo(unsigned value) {
    return static_cast<std::uint8_t>(value & 0xff);
}
constexpr std::uint8_t hi(unsigned value) {
    return static_cast<std::uint8_t>(value >> 8);
}

// bcdDevice of a CH341A.
constexpr std::uint16_t kRelease = 0x0304;
constexpr std::uint16_t kUsb11 = 0x0110;
constexpr std::uint8_t kVendorClass = 0xff;
constexpr std::uint8_t kBulk = 0x02;
constexpr std::uint8_t kInterrupt = 0x03;

}  // namespace

std::vector<std::uint8_t> ch341Descriptors(std::uint16_t product) {
    std::vector<std::uint8_t> bytes{
        // Device: full speed, vendor class, 8-byte control packets.
        18,
        0x01,
        lo(kUsb11),
        hi(kUsb11),
        kVendorClass,
        0x00,
        0x00,
        8,
        lo(kChipVendor),
        hi(kChipVendor),
        lo(product),
        hi(product),
        lo(kRelease),
        hi(kRelease),
        0,
        2,
        0,
        1,
        // Configuration 1: one interface, bus-powered, 96 mA.
        9,
        0x02,
        39,
        0,
        1,
        1,
        0,
        0x80,
        48,
        // Interface 0: vendor class, three endpoints.
        9,
        0x04,
        0,
        0,
        3,
        kVendorClass,
        0x01,
        0x02,
        0,
        // Bulk IN 0x82, bulk OUT 0x02 (32-byte packets), interrupt IN 0x81.
        7,
        0x05,
        Ch341Chip::kBulkIn,
        kBulk,
        lo(kChipPacket),
        hi(kChipPacket),
        0,
        7,
        0x05,
        Ch341Chip::kBulkOut,
        kBulk,
        lo(kChipPacket),
        hi(kChipPacket),
        0,
        7,
        0x05,
        Ch341Chip::kInterruptIn,
        kInterrupt,
        8,
        0,
        1,
    };
    return bytes;
}

}  // namespace korvansim
