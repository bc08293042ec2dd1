/*
 * Maps each UsbError to a short text for diagnostics.
 */
#include "usb/usb_transport.h"

namespace tarnixio {

// Other has no text of its own. It falls out of the switch to the generic "USB error", as would
// any value outside the enumerators.
std::string_view describe(UsbError error) {
    switch (error) {
        case UsbError::None:
            return "success";
        case UsbError::Timeout:
            return "timed out";
        case UsbError::NoDevice:
            return "device disconnected";
        case UsbError::NotFound:
            return "not found";
        case UsbError::Busy:
            return "busy: held by another driver or program";
        case UsbError::Access:
            return "access denied: is the udev rule installed?";
        case UsbError::NotSupported:
            return "not supported on this platform";
        case UsbError::Pipe:
            return "endpoint stalled";
        case UsbError::Overflow:
            return "device sent more than asked for";
        case UsbError::Io:
            return "input/output error";
        case UsbError::Other:
            break;
    }
    return "USB error";
}

}  // namespace tarnixio
