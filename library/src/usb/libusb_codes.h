#pragma once
// Translations between libusb's numbers and the transport's own terms. Kept
// apart from the transport so that they can be checked without a bus.

#include "usb/usb_transport.h"

namespace tarnixio {

// An error code of a libusb call (LIBUSB_SUCCESS, LIBUSB_ERROR_*).
UsbError fromLibusbError(int code);

// The status of a finished asynchronous transfer (LIBUSB_TRANSFER_*).
UsbError fromTransferStatus(int status);

// libusb reads a time-out of 0 as "wait for ever", which a bridge call must
// never do, so everything below 1 ms becomes 1 ms; longer ones are capped at
// what libusb can take.
unsigned int toLibusbTimeout(UsbTimeout timeout);

}  // namespace tarnixio
