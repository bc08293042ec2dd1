/*
 * Maps libusb return codes and asynchronous transfer statuses onto the library's UsbError values,
 * and turns UsbTimeout into the unsigned millisecond count libusb takes. Codes without a case of
 * their own become UsbError::Other.
 */
#include "usb/libusb_codes.h"

#include <libusb.h>

#include <limits>

namespace tarnixio {

UsbError fromLibusbError(int code) {
    switch (code) {
        case LIBUSB_SUCCESS:
            return UsbError::None;
        case LIBUSB_ERROR_TIMEOUT:
            return UsbError::Timeout;
        case LIBUSB_ERROR_NO_DEVICE:
            return UsbError::NoDevice;
        case LIBUSB_ERROR_NOT_FOUND:
            return UsbError::NotFound;
        case LIBUSB_ERROR_BUSY:
            return UsbError::Busy;
        case LIBUSB_ERROR_ACCESS:
            return UsbError::Access;
        case LIBUSB_ERROR_NOT_SUPPORTED:
            return UsbError::NotSupported;
        case LIBUSB_ERROR_PIPE:
            return UsbError::Pipe;
        case LIBUSB_ERROR_OVERFLOW:
            return UsbError::Overflow;
        case LIBUSB_ERROR_IO:
            return UsbError::Io;
        default:
            return UsbError::Other;
    }
}

// A stalled transfer becomes Pipe, the value a stalled synchronous call gives through
// LIBUSB_ERROR_PIPE, so callers see one error for a stalled endpoint either way.
UsbError fromTransferStatus(int status) {
    switch (status) {
        case LIBUSB_TRANSFER_COMPLETED:
            return UsbError::None;
        case LIBUSB_TRANSFER_TIMED_OUT:
            return UsbError::Timeout;
        case LIBUSB_TRANSFER_STALL:
            return UsbError::Pipe;
        case LIBUSB_TRANSFER_NO_DEVICE:
            return UsbError::NoDevice;
        case LIBUSB_TRANSFER_OVERFLOW:
            return UsbError::Overflow;
        case LIBUSB_TRANSFER_ERROR:
            return UsbError::Io;
        default:  // cancelled, or a status this libusb does not document
            return UsbError::Other;
    }
}

// libusb reads a timeout of 0 as no limit, so zero or negative durations become 1 ms instead.
// Durations above the unsigned int range are clamped to its maximum, and 2000 ms passes through
// unchanged.
unsigned int toLibusbTimeout(UsbTimeout timeout) {
    const auto ms = timeout.count();
    if (ms < 1) return 1;
    return ms > std::numeric_limits<unsigned int>::max() ? std::numeric_limits<unsigned int>::max()
                                                         : static_cast<unsigned int>(ms);
}

}  // namespace tarnixio
