// The one place that talks to libusb-1.0.

#include <libusb.h>
#include <sys/time.h>

#include <climits>
#include <cstdint>
#include <deque>
#include <limits>
#include <memory>
#include <unordered_map>

#include "usb/libusb_codes.h"
#include "usb/usb_transport.h"

namespace tarnixio {
namespace {

// Deleters that let unique_ptr release each libusb resource through its own libusb call.
struct ContextRelease {
    void operator()(libusb_context* context) const { libusb_exit(context); }
};
struct ListRelease {
    // The 1 makes libusb drop the references the listing holds on its devices along with the list
    // itself.
    void operator()(libusb_device** list) const { libusb_free_device_list(list, 1); }
};
struct HandleRelease {
    void operator()(libusb_device_handle* handle) const { libusb_close(handle); }
};

// A transport holds at most one open handle. Submitted transfers wait in inFlight_ until libusb's
// event handling calls transferEnded, which moves their results to finished_ in the order they
// ended. Events are pumped only from awaitCompletion and cancelPending, on the calling thread.
class LibusbTransport final : public UsbTransport {
  public:
    LibusbTransport() = default;
    // Copies are deleted because each submitted transfer's user_data points at this object, and
    // the libusb resources have a single owner.
    LibusbTransport(const LibusbTransport&) = delete;
    LibusbTransport& operator=(const LibusbTransport&) = delete;
    // No transfer may outlive the handle, nor reach into a freed transport.
    ~LibusbTransport() override { closeDevice(); }

    // The previous listing is dropped first, so a failed listing leaves none and a later
    // openDevice returns NotFound. The context is created on the first call and then kept; if
    // libusb_init fails, an empty list comes back and the next call tries again.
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
        // A negative count is a libusb error; the caller sees an empty list with no listing kept.
        if (count < 0) return {};
        list_.reset(list);
        listSize_ = static_cast<std::size_t>(count);

        std::vector<UsbDeviceId> devices;
        devices.reserve(listSize_);
        // Entry i of the result matches position i of the kept list, which is the position
        // openDevice takes.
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

    // Any open device is closed first, cancelling its transfers, so a failed open leaves nothing
    // open. The listing serves one attempt only: it is freed whatever the result, so a second
    // openDevice without a new listDevices returns NotFound.
    UsbError openDevice(std::size_t position) override {
        closeDevice();
        // With 3 devices listed, positions 0 to 2 are valid and position 3 gives NotFound.
        if (!list_ || position >= listSize_) return UsbError::NotFound;
        libusb_device_handle* handle = nullptr;
        const int result = libusb_open(list_.get()[position], &handle);
        // The handle keeps its own reference to the device.
        list_.reset();
        listSize_ = 0;
        if (result != LIBUSB_SUCCESS) return fromLibusbError(result);
        handle_.reset(handle);
        return UsbError::None;
    }

    UsbError setAutoDetachKernelDriver(bool enable) override {
        if (!handle_) return UsbError::NoDevice;
        return fromLibusbError(libusb_set_auto_detach_kernel_driver(handle_.get(), enable ? 1 : 0));
    }

    UsbError claimInterface(int interfaceNumber) override {
        if (!handle_) return UsbError::NoDevice;
        return fromLibusbError(libusb_claim_interface(handle_.get(), interfaceNumber));
    }

    UsbError releaseInterface(int interfaceNumber) override {
        if (!handle_) return UsbError::NoDevice;
        return fromLibusbError(libusb_release_interface(handle_.get(), interfaceNumber));
    }

    TransferResult control(const ControlRequest& request, std::span<std::uint8_t> data,
                           UsbTimeout timeout) override {
        if (!handle_) return {UsbError::NoDevice, 0};
        // The setup packet's length field is 16 bits, so a buffer over 65535 bytes is refused
        // before libusb sees it.
        if (data.size() > std::numeric_limits<std::uint16_t>::max()) return {UsbError::Other, 0};
        const int result = libusb_control_transfer(
            handle_.get(), request.requestType, request.request, request.value, request.index,
            data.data(), static_cast<std::uint16_t>(data.size()), toLibusbTimeout(timeout));
        // libusb returns the bytes moved, or a negative error; on error the reported count is 0.
        if (result < 0) return {fromLibusbError(result), 0};
        return {UsbError::None, static_cast<std::size_t>(result)};
    }

    TransferResult bulkOut(std::uint8_t endpoint, std::span<const std::uint8_t> data,
                           UsbTimeout timeout) override {
        // libusb takes a writable pointer for both directions but only reads
        // the buffer of an OUT transfer.
        return bulk(endpoint, const_cast<std::uint8_t*>(data.data()), data.size(), timeout);
    }

    UsbError submitBulkOut(std::uint8_t endpoint, std::span<const std::uint8_t> data,
                           UsbTimeout timeout, std::size_t tag) override {
        return submit(endpoint, const_cast<std::uint8_t*>(data.data()), data.size(), timeout, tag);
    }

    UsbError submitBulkIn(std::uint8_t endpoint, std::span<std::uint8_t> data, UsbTimeout timeout,
                          std::size_t tag) override {
        return submit(endpoint, data.data(), data.size(), timeout, tag);
    }

    // Completions already collected are handed out first. Otherwise events are pumped in 100 ms
    // slices until one arrives. It gives up with nothing when no transfer is in flight or event
    // handling fails, so it never waits on a bus that has nothing coming.
    std::optional<Completion> awaitCompletion() override {
        while (finished_.empty()) {
            if (inFlight_.empty() || !handleEvents()) return std::nullopt;
        }
        const Completion next = finished_.front();
        finished_.pop_front();
        return next;
    }

    void cancelPending() override {
        for (const auto& entry : inFlight_) libusb_cancel_transfer(entry.first);
        // Every transfer ends within its own time-out even when the
        // cancellation cannot reach it, and its buffer stays in use until
        // then, so this waits for all of them.
        while (!inFlight_.empty()) handleEvents();
        // This also drops the completions that the cancelled transfers have just produced.
        finished_.clear();
    }

    UsbError resetDevice() override {
        if (!handle_) return UsbError::NoDevice;
        return fromLibusbError(libusb_reset_device(handle_.get()));
    }

    // Transfers are cancelled and drained before the handle goes, because they refer to it. The
    // context stays for later listings.
    void closeDevice() override {
        cancelPending();
        handle_.reset();
    }

  private:
    // Each call allocates its own transfer. Once submitted, it is freed only in transferEnded. A
    // failed submit frees it here and records nothing, so the caller gets the error at once and no
    // completion follows. Sizes over INT_MAX are refused because libusb's length is an int.
    UsbError submit(std::uint8_t endpoint, std::uint8_t* data, std::size_t size, UsbTimeout timeout,
                    std::size_t tag) {
        if (!handle_) return UsbError::NoDevice;
        if (size > static_cast<std::size_t>(INT_MAX)) return UsbError::Other;
        libusb_transfer* transfer = libusb_alloc_transfer(0);
        if (!transfer) return UsbError::Other;
        libusb_fill_bulk_transfer(transfer, handle_.get(), endpoint, data, static_cast<int>(size),
                                  &LibusbTransport::transferEnded, this, toLibusbTimeout(timeout));
        if (const int result = libusb_submit_transfer(transfer); result != LIBUSB_SUCCESS) {
            libusb_free_transfer(transfer);
            return fromLibusbError(result);
        }
        // Recorded after a successful submit. The callback runs only inside handleEvents on this
        // thread, so it cannot fire before this entry exists.
        inFlight_.emplace(transfer, tag);
        return UsbError::None;
    }

    // Runs inside libusb's event handling, on this thread.
    static void LIBUSB_CALL transferEnded(libusb_transfer* transfer) {
        // user_data is the transport given when the transfer was filled.
        auto* self = static_cast<LibusbTransport*>(transfer->user_data);
        const auto entry = self->inFlight_.find(transfer);
        // A transfer missing from inFlight_ is only freed, with no completion.
        if (entry != self->inFlight_.end()) {
            self->finished_.push_back(
                {entry->second,
                 {fromTransferStatus(transfer->status),
                  static_cast<std::size_t>(
                      transfer->actual_length < 0 ? 0 : transfer->actual_length)}});
            self->inFlight_.erase(entry);
        }
        libusb_free_transfer(transfer);
    }

    // Lets libusb finish transfers for a short while; false when it cannot.
    bool handleEvents() {
        // 0 seconds and 100000 microseconds, that is 100 ms per call. An interrupted wait still
        // counts as success, so callers simply loop again.
        timeval wait{0, 100'000};
        const int result = libusb_handle_events_timeout_completed(context_.get(), &wait, nullptr);
        return result == LIBUSB_SUCCESS || result == LIBUSB_ERROR_INTERRUPTED;
    }

    // Synchronous. Unlike control, it keeps libusb's byte count next to whatever error came back,
    // so a time-out partway still reports the bytes that did move.
    TransferResult bulk(std::uint8_t endpoint, std::uint8_t* data, std::size_t size,
                        UsbTimeout timeout) {
        if (!handle_) return {UsbError::NoDevice, 0};
        if (size > static_cast<std::size_t>(INT_MAX)) return {UsbError::Other, 0};
        int transferred = 0;
        const int result =
            libusb_bulk_transfer(handle_.get(), endpoint, data, static_cast<int>(size),
                                 &transferred, toLibusbTimeout(timeout));
        return {fromLibusbError(result),
                static_cast<std::size_t>(transferred < 0 ? 0 : transferred)};
    }

    // Declared in the order of creation, so they are released handle first,
    // then the listing, then the context.
    std::unique_ptr<libusb_context, ContextRelease> context_;
    // The last listing, and listSize_ its length; zero when there is none.
    std::unique_ptr<libusb_device*, ListRelease> list_;
    std::size_t listSize_ = 0;
    std::unique_ptr<libusb_device_handle, HandleRelease> handle_;
    // Submitted transfers by their tag, and the ends not yet taken, in order.
    std::unordered_map<libusb_transfer*, std::size_t> inFlight_;
    std::deque<Completion> finished_;
};

}  // namespace

// Nothing touches libusb until the first listDevices.
std::unique_ptr<UsbTransport> makeLibusbTransport() {
    return std::make_unique<LibusbTransport>();
}

}  // namespace tarnixio
