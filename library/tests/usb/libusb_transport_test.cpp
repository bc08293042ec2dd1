// The real libusb transport. Its translations of libusb's numbers are checked
// here without a bus, and so are the calls that need an open device; opening a
// board that is not there runs on an emulated bus (this program runs with
// umockdev's preload library), never on the machine's own.

#include <gtest/gtest.h>
#include <libusb.h>

#include <algorithm>
#include <limits>
#include <string_view>

#include "usb/ch341_protocol.h"
#include "usb/libusb_codes.h"
#include "usb/usb_bridge.h"
#include "usb/usb_transport.h"
#include "usb_bus.h"

namespace tarnixio {
namespace {

TEST(LibusbCodes, ATimeOutIsNeverZeroWhichLibusbReadsAsForever) {
    struct Case {
        UsbTimeout timeout;
        unsigned int expected;
    };
    const Case cases[] = {
        {UsbTimeout{0}, 1u},
        {UsbTimeout{-5}, 1u},
        {UsbTimeout{1}, 1u},
        {UsbTimeout{2000}, 2000u},
        {UsbTimeout{std::numeric_limits<UsbTimeout::rep>::max()},
         std::numeric_limits<unsigned int>::max()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(toLibusbTimeout(c.timeout), c.expected) << c.timeout.count() << " ms";
}

TEST(LibusbCodes, ErrorCodesKeepTheirMeaning) {
    struct Case {
        int code;
        UsbError error;
    };
    const Case cases[] = {
        {LIBUSB_SUCCESS, UsbError::None},
        {LIBUSB_ERROR_TIMEOUT, UsbError::Timeout},
        {LIBUSB_ERROR_NO_DEVICE, UsbError::NoDevice},
        {LIBUSB_ERROR_NOT_FOUND, UsbError::NotFound},
        {LIBUSB_ERROR_BUSY, UsbError::Busy},
        {LIBUSB_ERROR_ACCESS, UsbError::Access},
        {LIBUSB_ERROR_NOT_SUPPORTED, UsbError::NotSupported},
        {LIBUSB_ERROR_PIPE, UsbError::Pipe},
        {LIBUSB_ERROR_OVERFLOW, UsbError::Overflow},
        {LIBUSB_ERROR_IO, UsbError::Io},
        {LIBUSB_ERROR_INVALID_PARAM, UsbError::Other},
        {LIBUSB_ERROR_NO_MEM, UsbError::Other},
        {LIBUSB_ERROR_OTHER, UsbError::Other},
        {-1000, UsbError::Other},
        // A positive count is not success: it must not pass as one.
        {5, UsbError::Other},
    };
    for (const Case& c : cases) EXPECT_EQ(fromLibusbError(c.code), c.error) << "code " << c.code;
}

TEST(LibusbCodes, TransferStatusesKeepTheirMeaning) {
    struct Case {
        int status;
        UsbError error;
    };
    const Case cases[] = {
        {LIBUSB_TRANSFER_COMPLETED, UsbError::None},
        {LIBUSB_TRANSFER_TIMED_OUT, UsbError::Timeout},
        {LIBUSB_TRANSFER_STALL, UsbError::Pipe},
        {LIBUSB_TRANSFER_NO_DEVICE, UsbError::NoDevice},
        {LIBUSB_TRANSFER_OVERFLOW, UsbError::Overflow},
        {LIBUSB_TRANSFER_ERROR, UsbError::Io},
        {LIBUSB_TRANSFER_CANCELLED, UsbError::Other},
        {99, UsbError::Other},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fromTransferStatus(c.status), c.error) << "status " << c.status;
}

TEST(LibusbTransport, CallsWithoutAnOpenDeviceFailWithoutTouchingTheBus) {
    const std::unique_ptr<UsbTransport> usb = makeLibusbTransport();
    EXPECT_EQ(usb->openDevice(0), UsbError::NotFound) << "nothing listed yet";
    std::uint8_t byte = 0;
    EXPECT_EQ(usb->submitBulkIn(ch341::kBulkIn, {&byte, 1}, UsbTimeout{10}, 0), UsbError::NoDevice);
    EXPECT_EQ(usb->submitBulkOut(ch341::kBulkOut, {&byte, 1}, UsbTimeout{10}, 0),
              UsbError::NoDevice);
    EXPECT_FALSE(usb->awaitCompletion()) << "nothing in flight";
    usb->cancelPending();
    EXPECT_EQ(usb->bulkOut(ch341::kBulkOut, {&byte, 1}, UsbTimeout{10}).error, UsbError::NoDevice);
    EXPECT_EQ(usb->control(ch341::kInitParallel, {}, UsbTimeout{10}).error, UsbError::NoDevice);
    EXPECT_EQ(usb->resetDevice(), UsbError::NoDevice);
    usb->closeDevice();
}

TEST(LibusbTransport, OpeningABoardThatIsNotThereFailsCleanly) {
    // An emulated bus with only a chip in serial mode: libusb lists it, the
    // bridge finds no board and opens nothing.
    ASSERT_TRUE(korvansim::UsbBus::clientSideEmulated())
        << "run with LD_PRELOAD=libumockdev-preload.so.0, or libusb would see the real bus";
    korvansim::UsbBus bus({});
    bus.plug(korvansim::kSerialProduct, nullptr, nullptr, {});
    const std::unique_ptr<Bridge> bridge = makeUsbBridge(0);
    EXPECT_FALSE(bridge->open());
    EXPECT_FALSE(bridge->selectAddress(0));
    EXPECT_FALSE(bridge->reset());
    bridge->close();
    bus.withChip(0, [](korvansim::Ch341Chip& chip) {
        EXPECT_TRUE(chip.controlLog().empty());
        EXPECT_FALSE(chip.claimed());
    });
}

}  // namespace
}  // namespace tarnixio
