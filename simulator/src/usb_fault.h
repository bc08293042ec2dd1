#pragma once
// Faults of the emulated CH341 at the USB layer (korvansim --usb-fault).

#include <optional>
#include <string_view>

namespace korvansim {

// Those tied to a read request strike at the n-th EPP read request the chip
// is sent (counted from 1 over the chip's life).
enum class UsbFaultKind {
    None,
    Stall,       // bulk IN halts instead of answering; cleared by a clear-halt or reset
    Short,       // the answer is one byte short
    Long,        // the answer has one byte more than asked
    Unplug,      // the chip leaves the bus: every later request fails with ENODEV
    Hang,        // nothing completes any more until a USB reset
    RefuseMode,  // the parallel mode request is refused (stall), always
    RefuseInit,  // the parallel port init is refused (stall), always
};

struct UsbFault {
    UsbFaultKind kind = UsbFaultKind::None;
    unsigned atRead = 1;
};

// "stall", "short", "long", "unplug", "hang", "refuse-mode", "refuse-init".
std::optional<UsbFaultKind> usbFaultKindNamed(std::string_view name);

}  // namespace korvansim
