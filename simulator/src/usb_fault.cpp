/*
 * Maps the lower-case names given with --usb-fault to fault kinds by a linear scan; an unknown
 * name, and "none", give no value.
 */
#include "usb_fault.h"

#include <utility>

namespace korvansim {

std::optional<UsbFaultKind> usbFaultKindNamed(std::string_view name) {
    static constexpr std::pair<std::string_view, UsbFaultKind> kNames[] = {
        {"stall", UsbFaultKind::Stall},
        {"short", UsbFaultKind::Short},
        {"long", UsbFaultKind::Long},
        {"unplug", UsbFaultKind::Unplug},
        {"hang", UsbFaultKind::Hang},
        {"refuse-mode", UsbFaultKind::RefuseMode},
        {"refuse-init", UsbFaultKind::RefuseInit},
    };
    for (const auto& [text, kind] : kNames)
        if (text == name) return kind;
    return std::nullopt;
}

}  // namespace korvansim
