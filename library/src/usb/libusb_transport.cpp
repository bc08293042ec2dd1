// The one place that talks to libusb-1.0.

#include <libusb.h>

#include <climits>
#include <cstdint>
#include <limits>
#include <memory>

#include "usb/usb_transport.h"

namespace tarnixio {
namespace {

UsbError toUsbError(int code) {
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

unsigned int toLibusbTimeout(UsbTimeout timeout) {
    // libusb reads 0 as "wait for ever", which a bridge call must never do.
    const auto ms = timeout.count();
    if (ms < 1) return 1;
    return ms > std::numeric_limits<unsigned int>::max() ? std::numeric_limits<unsigned int>::max()
                                                         : static_cast<unsigned int>(ms);
}

struct ContextRelease {
    void operator()(libusb_context* context) const { libusb_exit(context); }
};
struct ListRelease {
    void operator()(libusb_device** list) const { libusb_free_device_list(list, 1); }
};
struct HandleRelease {
    void operator()(libusb_device_handle* handle) const { libusb_close(handle); }
};

class LibusbTransport final : public UsbTransport {
  public:
    std::vector<UsbDeviceId> listDevices() override {
        list_.reset();
        listSize_ = 0;
        if (!context_) {
            libusb_context* context = nullptr;
            if (libusb_init(&context) != LIBUSB_SUCCESS) return {};
            context_.reset(context);
        }
        libusb_device** list = nullptr;
        const ssize_t count = libusb_get_device_list(context_.get(), &list);
        if (count < 0) return {};
        list_.reset(list);
        listSize_ = static_cast<std::size_t>(count);

        std::vector<UsbDeviceId> devices;
        devices.reserve(listSize_);
        for (std::size_t i = 0; i < listSize_; ++i) {
            libusb_device_descriptor descriptor{};
            // An unreadable descriptor keeps its place so positions stay true.
            if (libusb_get_device_descriptor(list[i], &descriptor) == LIBUSB_SUCCESS)
                devices.push_back({descriptor.idVendor, descriptor.idProduct});
            else
                devices.push_back({});
        }
        return devices;
    }

    UsbError openDevice(std::size_t position) override {
        closeDevice();
        if (!list_ || position >= listSize_) return UsbError::NotFound;
        libusb_device_handle* handle = nullptr;
        const int result = libusb_open(list_.get()[position], &handle);
        // The handle keeps its own reference to the device.
        list_.reset();
        listSize_ = 0;
        if (result != LIBUSB_SUCCESS) return toUsbError(result);
        handle_.reset(handle);
        return UsbError::None;
    }

    UsbError setAutoDetachKernelDriver(bool enable) override {
        if (!handle_) return UsbError::NoDevice;
        return toUsbError(libusb_set_auto_detach_kernel_driver(handle_.get(), enable ? 1 : 0));
    }

    UsbError claimInterface(int interfaceNumber) override {
        if (!handle_) return UsbError::NoDevice;
        return toUsbError(libusb_claim_interface(handle_.get(), interfaceNumber));
    }

    UsbError releaseInterface(int interfaceNumber) override {
        if (!handle_) return UsbError::NoDevice;
        return toUsbError(libusb_release_interface(handle_.get(), interfaceNumber));
    }

    TransferResult control(const ControlRequest& request, std::span<std::uint8_t> data,
                           UsbTimeout timeout) override {
        if (!handle_) return {UsbError::NoDevice, 0};
        if (data.size() > std::numeric_limits<std::uint16_t>::max()) return {UsbError::Other, 0};
        const int result = libusb_control_transfer(
            handle_.get(), request.requestType, request.request, request.value, request.index,
            data.data(), static_cast<std::uint16_t>(data.size()), toLibusbTimeout(timeout));
        if (result < 0) return {toUsbError(result), 0};
        return {UsbError::None, static_cast<std::size_t>(result)};
    }

    TransferResult bulkOut(std::uint8_t endpoint, std::span<const std::uint8_t> data,
                           UsbTimeout timeout) override {
        // libusb takes a writable pointer for both directions but only reads
        // the buffer of an OUT transfer.
        return bulk(endpoint, const_cast<std::uint8_t*>(data.data()), data.size(), timeout);
    }

    TransferResult bulkIn(std::uint8_t endpoint, std::span<std::uint8_t> data,
                          UsbTimeout timeout) override {
        return bulk(endpoint, data.data(), data.size(), timeout);
    }

    UsbError resetDevice() override {
        if (!handle_) return UsbError::NoDevice;
        return toUsbError(libusb_reset_device(handle_.get()));
    }

    void closeDevice() override { handle_.reset(); }

  private:
    TransferResult bulk(std::uint8_t endpoint, std::uint8_t* data, std::size_t size,
                        UsbTimeout timeout) {
        if (!handle_) return {UsbError::NoDevice, 0};
        if (size > static_cast<std::size_t>(INT_MAX)) return {UsbError::Other, 0};
        int transferred = 0;
        const int result =
            libusb_bulk_transfer(handle_.get(), endpoint, data, static_cast<int>(size),
                                 &transferred, toLibusbTimeout(timeout));
        return {toUsbError(result), static_cast<std::size_t>(transferred < 0 ? 0 : transferred)};
    }

    // Declared in the order of creation, so they are released handle first,
    // then the listing, then the context.
    std::unique_ptr<libusb_context, ContextRelease> context_;
    std::unique_ptr<libusb_device*, ListRelease> list_;
    std::size_t listSize_ = 0;
    std::unique_ptr<libusb_device_handle, HandleRelease> handle_;
};

}  // namespace

std::unique_ptr<UsbTransport> makeLibusbTransport() {
    return std::make_unique<LibusbTransport>();
}

}  // namespace tarnixio
