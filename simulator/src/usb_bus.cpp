/*
 * Emulates USB device nodes under a umockdev testbed. plug adds a device record, attaches an ioctl
 * handler and replaces the node file with a FIFO whose writability follows whether the chip has
 * anything to reap. Each client ioctl arrives at Node::onIoctl, which takes the bus mutex, turns
 * the usbdevfs request into calls on the Ch341Chip and writes results back through resolved blocks
 * of client memory. Submitted URBs are kept, keyed by the client's URB address, until reaped.
 * After an unplug the node's listing is removed but its handler stays to answer ENODEV.
 */
#include "usb_bus.h"

#include <fcntl.h>
#include <linux/usbdevice_fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <umockdev.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <utility>

#include "usb_descriptors.h"

namespace korvansim {
namespace {

// Bus 1 with devices numbered from 2, so chip index 0 appears as /dev/bus/usb/001/002.
constexpr int kBusNumber = 1;
constexpr int kFirstDeviceNumber = 2;
// What a current kernel offers; libusb then sends whole transfers as one URB
// and reaps what was in flight after an unplug.
constexpr std::uint32_t kCapabilities = USBDEVFS_CAP_ZERO_PACKET | USBDEVFS_CAP_BULK_CONTINUATION |
                                        USBDEVFS_CAP_NO_PACKET_SIZE_LIM |
                                        USBDEVFS_CAP_REAP_AFTER_DISCONNECT;

// Zero-pads to three digits, for example 2 becomes "002".
std::string threeDigits(int number) {
    char text[16];
    std::snprintf(text, sizeof text, "%03d", number);
    return text;
}

// Gives two lowercase digits per byte, for example {0x12, 0xab} becomes "12ab".
std::string hexBytes(const std::vector<std::uint8_t>& bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    for (const std::uint8_t b : bytes) {
        text += kDigits[b >> 4];
        text += kDigits[b & 15];
    }
    return text;
}

// A resolved block of client memory; releases umockdev's reference.
struct DataRef {
    UMockdevIoctlData* data = nullptr;
    DataRef() = default;
    explicit DataRef(UMockdevIoctlData* d) : data(d) {}
    // DataRef is move-only. Moving leaves the source empty, so exactly one object unrefs the
    // block.
    DataRef(DataRef&& other) noexcept : data(std::exchange(other.data, nullptr)) {}
    DataRef& operator=(DataRef&& other) noexcept {
        // Swapping hands the old block to other, whose destructor then releases it.
        std::swap(data, other.data);
        return *this;
    }
    ~DataRef() {
        if (data) g_object_unref(data);
    }
    explicit operator bool() const { return data != nullptr; }
};

// The GError text is dropped, and a null result is how callers learn of failure; they answer
// EFAULT.
DataRef resolve(UMockdevIoctlData* data, std::size_t offset, std::size_t length) {
    GError* error = nullptr;
    UMockdevIoctlData* resolved = umockdev_ioctl_data_resolve(data, offset, length, &error);
    if (error) g_error_free(error);
    return DataRef(resolved);
}

template <typename T>
T* as(const DataRef& ref) {
    // The caller must have checked the ref is non-null and resolved at least sizeof(T) bytes.
    return reinterpret_cast<T*>(ref.data->data);
}

}  // namespace

struct UsbBus::Testbed {
    UMockdevTestbed* bed = nullptr;
    ~Testbed() {
        if (bed) g_object_unref(bed);
    }
};

// One chip's device node: the chip, its URBs' client memory and the pipe that
// shows readiness.
struct UsbBus::Node {
    // bus is a back reference, so a Node never outlives the UsbBus that holds it in nodes_.
    Node(UsbBus& bus, Ch341Chip chip) : bus(bus), chip(std::move(chip)) {}
    ~Node() {
        if (handler) g_object_unref(handler);
        if (readiness >= 0) ::close(readiness);
    }

    UsbBus& bus;
    Ch341Chip chip;
    std::string syspath;
    std::string devnode;
    UMockdevIoctlBase* handler = nullptr;
    int readiness = -1;
    // This is true while the FIFO holds its single byte, that is, while the node shows not ready.
    bool readinessFull = false;
    // This is set once the listing is gone, so removeNode runs only once and the destructor skips
    // detaching this node.
    bool removed = false;

    // A submitted URB: its struct and its buffer in the client.
    struct Submitted {
        DataRef urb;
        DataRef buffer;
        bool control = false;
    };
    // Keys are the client's URB addresses, the same values reap hands back and DISCARDURB names.
    std::map<std::uint64_t, Submitted> submitted;

    static gboolean onIoctl(UMockdevIoctlBase*, UMockdevIoctlClient* client, gpointer self) {
        auto* node = static_cast<Node*>(self);
        // This is the same mutex plug and unplug take, so the chip and node state change under one
        // lock.
        const std::scoped_lock lock(node->bus.mutex_);
        const auto [result, error] = node->serve(client);
        if (result != kLater) umockdev_ioctl_client_complete(client, result, error);
        // afterRequest runs after every request, whatever its answer, so readiness and removal
        // follow the chip's new state.
        node->afterRequest();
        return TRUE;
    }

    static constexpr long kLater = -2;
    struct Answer {
        long result;
        int error;
    };
    static Answer ok(long result = 0) { return {result, 0}; }
    static Answer fail(int error) { return {-1, error}; }
    // An error of 0 becomes a result of 0; any other errno becomes result -1 with that error.
    static Answer from(int error) { return error ? fail(error) : ok(); }

    Answer serve(UMockdevIoctlClient* client) {
        const unsigned long request = umockdev_ioctl_client_get_request(client);
        UMockdevIoctlData* arg = umockdev_ioctl_client_get_arg(client);
        // Once the chip is absent, a reap of either kind may still drain URBs; every other request
        // gets ENODEV.
        if (!chip.present()) {
            // What was in flight can still be reaped, then the node is dead.
            if (request == USBDEVFS_REAPURBNDELAY || request == USBDEVFS_REAPURB)
                return reap(arg, true);
            return fail(ENODEV);
        }
        switch (request) {
            case USBDEVFS_GET_CAPABILITIES: {
                const DataRef caps = resolve(arg, 0, sizeof(std::uint32_t));
                if (!caps) return fail(EFAULT);
                *as<std::uint32_t>(caps) = kCapabilities;
                return ok();
            }
            case USBDEVFS_GETDRIVER: {
                const DataRef query = resolve(arg, 0, sizeof(usbdevfs_getdriver));
                if (!query) return fail(EFAULT);
                auto* getdriver = as<usbdevfs_getdriver>(query);
                // The driver is looked up per interface; an interface with no bound driver answers
                // ENODATA.
                const auto name = chip.driver(getdriver->interface);
                if (!name) return fail(ENODATA);
                // snprintf cuts the name to the field's size and always NUL-terminates it.
                std::snprintf(getdriver->driver, sizeof getdriver->driver, "%s", name->c_str());
                return ok();
            }
            case USBDEVFS_CLAIMINTERFACE:
            case USBDEVFS_RELEASEINTERFACE: {
                const DataRef number = resolve(arg, 0, sizeof(unsigned));
                if (!number) return fail(EFAULT);
                const unsigned interface = *as<unsigned>(number);
                return from(request == USBDEVFS_CLAIMINTERFACE ? chip.claim(interface)
                                                               : chip.release(interface));
            }
            case USBDEVFS_DISCONNECT_CLAIM:
                return disconnectClaim(arg);
            case USBDEVFS_IOCTL:
                return driverIoctl(arg);
            case USBDEVFS_SETINTERFACE: {
                const DataRef set = resolve(arg, 0, sizeof(usbdevfs_setinterface));
                if (!set) return fail(EFAULT);
                const auto* setinterface = as<usbdevfs_setinterface>(set);
                // Only interface 0 with alternate setting 0 is accepted.
                return from(setinterface->interface == 0 && setinterface->altsetting == 0 ? 0
                                                                                          : EINVAL);
            }
            case USBDEVFS_SETCONFIGURATION: {
                const DataRef value = resolve(arg, 0, sizeof(unsigned));
                if (!value) return fail(EFAULT);
                // Only configuration value 1 is accepted.
                return from(*as<unsigned>(value) == 1 ? 0 : EINVAL);
            }
            case USBDEVFS_CONTROL:
                return controlTransfer(arg);
            case USBDEVFS_SUBMITURB:
                return submit(arg);
            case USBDEVFS_REAPURB:
            case USBDEVFS_REAPURBNDELAY:
                return reap(arg, request == USBDEVFS_REAPURBNDELAY);
            case USBDEVFS_DISCARDURB:
                // DISCARDURB's argument is the URB address itself, read as the key given at
                // submit.
                return from(chip.discard(pointerValue(arg)));
            case USBDEVFS_CLEAR_HALT: {
                const DataRef endpoint = resolve(arg, 0, sizeof(unsigned));
                if (!endpoint) return fail(EFAULT);
                return from(chip.clearHalt(static_cast<std::uint8_t>(*as<unsigned>(endpoint))));
            }
            case USBDEVFS_RESET:
                return from(chip.reset());
            default:
                // The request number is logged as four bytes, highest first, in hex.
                bus.log_("usb: ioctl 0x" +
                         hexBytes({static_cast<std::uint8_t>(request >> 24),
                                   static_cast<std::uint8_t>(request >> 16),
                                   static_cast<std::uint8_t>(request >> 8),
                                   static_cast<std::uint8_t>(request)}) +
                         " not served (ENOTTY)");
                return fail(ENOTTY);
        }
    }

    static std::uint64_t pointerValue(UMockdevIoctlData* arg) {
        std::uint64_t value = 0;
        // Copies at most eight bytes; a shorter argument leaves the rest of value zero.
        std::memcpy(&value, arg->data, std::min<std::size_t>(sizeof value, arg->data_len));
        return value;
    }

    // IF_DRIVER claims only when the bound driver's name matches, and EXCEPT_DRIVER only when it
    // differs. An interface with no driver is claimed straight away.
    Answer disconnectClaim(UMockdevIoctlData* arg) {
        const DataRef ref = resolve(arg, 0, sizeof(usbdevfs_disconnect_claim));
        if (!ref) return fail(EFAULT);
        const auto* request = as<usbdevfs_disconnect_claim>(ref);
        const auto bound = chip.driver(request->interface);
        if (bound) {
            const bool named =
                std::strncmp(request->driver, bound->c_str(), sizeof request->driver) == 0;
            if ((request->flags & USBDEVFS_DISCONNECT_CLAIM_IF_DRIVER) && !named)
                return fail(EBUSY);
            if ((request->flags & USBDEVFS_DISCONNECT_CLAIM_EXCEPT_DRIVER) && named)
                return fail(EBUSY);
            if (const int error = chip.detachDriver(request->interface)) return fail(error);
        }
        return from(chip.claim(request->interface));
    }

    Answer driverIoctl(UMockdevIoctlData* arg) {
        const DataRef ref = resolve(arg, 0, sizeof(usbdevfs_ioctl));
        if (!ref) return fail(EFAULT);
        const auto* command = as<usbdevfs_ioctl>(ref);
        // A negative interface is refused before the cast to unsigned would turn it into a huge
        // number.
        if (command->ifno < 0) return fail(EINVAL);
        const auto interface = static_cast<unsigned>(command->ifno);
        if (command->ioctl_code == static_cast<int>(USBDEVFS_DISCONNECT))
            return from(chip.detachDriver(interface));
        if (command->ioctl_code == static_cast<int>(USBDEVFS_CONNECT))
            return from(chip.attachDriver(interface));
        // Only DISCONNECT and CONNECT are served; other driver ioctls get ENOTTY.
        return fail(ENOTTY);
    }

    Answer controlTransfer(UMockdevIoctlData* arg) {
        const DataRef ref = resolve(arg, 0, sizeof(usbdevfs_ctrltransfer));
        if (!ref) return fail(EFAULT);
        const auto* transfer = as<usbdevfs_ctrltransfer>(ref);
        const UsbSetup setup{transfer->bRequestType, transfer->bRequest, transfer->wValue,
                             transfer->wIndex, transfer->wLength};
        DataRef data;
        // The data field is itself a client pointer, so it is resolved from inside the transfer
        // struct; a zero length resolves nothing.
        if (setup.length > 0) {
            data = resolve(ref.data, offsetof(usbdevfs_ctrltransfer, data), setup.length);
            if (!data) return fail(EFAULT);
        }
        std::vector<std::uint8_t> out;
        // Bit 0x80 of the request type marks device-to-host. Only host-to-device payloads are
        // copied out before the chip sees the request.
        if (!(setup.requestType & 0x80) && data)
            out.assign(data.data->data, data.data->data + setup.length);
        const ControlOutcome outcome = chip.control(setup, out);
        if (outcome.error) return fail(outcome.error);
        if (setup.requestType & 0x80) {
            if (!outcome.reply.empty())
                std::memcpy(data.data->data, outcome.reply.data(), outcome.reply.size());
            // For an IN transfer, the result is the number of bytes the chip replied with.
            return ok(static_cast<long>(outcome.reply.size()));
        }
        // For an OUT transfer, the whole requested length counts as sent.
        return ok(setup.length);
    }

    Answer submit(UMockdevIoctlData* arg) {
        // The key is read from the argument itself, before it is resolved as a struct.
        const std::uint64_t key = pointerValue(arg);
        DataRef urbRef = resolve(arg, 0, sizeof(usbdevfs_urb));
        if (!urbRef) return fail(EFAULT);
        const auto* urb = as<usbdevfs_urb>(urbRef);
        if (urb->type != USBDEVFS_URB_TYPE_BULK && urb->type != USBDEVFS_URB_TYPE_INTERRUPT &&
            urb->type != USBDEVFS_URB_TYPE_CONTROL)
            return fail(EINVAL);
        // A negative length is refused before the cast to size_t.
        if (urb->buffer_length < 0) return fail(EINVAL);
        const auto length = static_cast<std::size_t>(urb->buffer_length);
        DataRef buffer;
        if (length > 0) {
            buffer = resolve(urbRef.data, offsetof(usbdevfs_urb, buffer), length);
            if (!buffer) return fail(EFAULT);
        }
        UsbTransfer transfer;
        transfer.key = key;
        transfer.endpoint = urb->endpoint;
        transfer.length = length;
        const bool control = urb->type == USBDEVFS_URB_TYPE_CONTROL;
        // A control URB goes to endpoint 0, and its buffer starts with the 8-byte setup packet.
        if (control) transfer.endpoint = 0;
        // OUT payloads and a control transfer's setup travel with the URB.
        if ((control || !(urb->endpoint & 0x80)) && buffer)
            transfer.data.assign(buffer.data->data, buffer.data->data + length);
        // A URB address already in flight is refused before the chip is asked.
        if (submitted.contains(key)) return fail(EBUSY);
        if (const int error = chip.submit(std::move(transfer))) return fail(error);
        // Both client blocks stay referenced until reap, which writes status, length and data back
        // through them.
        submitted[key] = Submitted{std::move(urbRef), std::move(buffer), control};
        return ok();
    }

    Answer reap(UMockdevIoctlData* arg, bool noDelay) {
        // The chip decides which transfer ends next.
        std::optional<UsbTransfer> ended = chip.reap();
        if (!ended) {
            if (!chip.present()) return fail(ENODEV);
            // A waiting reap (libusb never sends one) is answered at once too,
            // so no client can block the worker.
            (void)noDelay;
            return fail(EAGAIN);
        }
        const auto found = submitted.find(ended->key);
        if (found == submitted.end()) return fail(EAGAIN);
        Submitted urb = std::move(found->second);
        submitted.erase(found);

        auto* fields = as<usbdevfs_urb>(urb.urb);
        fields->status = ended->status;
        // For control URBs the ended data keeps the 8 setup bytes first. For example, 26 bytes
        // back gives actual_length 18, copied in at offset 8.
        const std::size_t setupBytes = urb.control ? 8 : 0;
        // A control transfer's direction comes from bit 0x80 of its first setup byte; any other
        // URB takes its direction from the endpoint.
        const bool in = urb.control ? (ended->data.size() > 0 && (ended->data[0] & 0x80))
                                    : (fields->endpoint & 0x80) != 0;
        const std::size_t stage =
            ended->data.size() > setupBytes ? ended->data.size() - setupBytes : 0;
        fields->actual_length = static_cast<int>(stage);
        if (in && urb.buffer && stage > 0)
            std::memcpy(urb.buffer.data->data + setupBytes, ended->data.data() + setupBytes,
                        std::min<std::size_t>(stage, urb.buffer.data->data_len - setupBytes));

        const DataRef slot = resolve(arg, 0, sizeof(void*));
        if (!slot) return fail(EFAULT);
        // The argument is a pointer slot, and the client's own URB address is written into it for
        // the caller to match.
        umockdev_ioctl_data_set_ptr(slot.data, 0, urb.urb.data);
        return ok();
    }

    // The node is write-ready exactly when something can be reaped, or the
    // chip is gone (so libusb learns of it).
    void afterRequest() {
        const bool ready = chip.hasEnded() || !chip.present();
        // Draining the byte makes the node writable, and writing it back ends that. readinessFull
        // keeps the pipe at no more than one byte.
        if (ready && readinessFull) {
            std::uint8_t byte = 0;
            if (::read(readiness, &byte, 1) == 1) readinessFull = false;
        } else if (!ready && !readinessFull) {
            const std::uint8_t byte = 0;
            if (::write(readiness, &byte, 1) == 1) readinessFull = true;
        }
        // Removal comes once the chip is gone, whether it was noticed in a request or in unplug.
        if (!chip.present() && !removed) bus.removeNode(*this);
    }
};

UsbBus::UsbBus(Log log) : testbed_(std::make_unique<Testbed>()), log_(std::move(log)) {
    // A missing log becomes a no-op, so log_ can always be called.
    if (!log_) log_ = [](const std::string&) {};
    testbed_->bed = umockdev_testbed_new();
    if (!testbed_->bed) throw std::runtime_error("cannot create the emulated USB bus");
}

UsbBus::~UsbBus() {
    // Detach first, so no ioctl reaches a node being destroyed.
    for (const auto& node : nodes_) {
        if (!node->handler || node->removed) continue;
        umockdev_testbed_detach_ioctl(testbed_->bed, node->devnode.c_str(), nullptr);
    }
    // Node destructors then unref their handlers and close their pipes.
    nodes_.clear();
}

bool UsbBus::clientSideEmulated() {
    const char* preload = std::getenv("LD_PRELOAD");
    // This only checks that umockdev's preload library is named in LD_PRELOAD.
    return preload && std::strstr(preload, "libumockdev-preload.so");
}

std::string UsbBus::root() const {
    gchar* dir = umockdev_testbed_get_root_dir(testbed_->bed);
    // If the testbed gives no root, an empty string is returned.
    std::string text = dir ? dir : "";
    g_free(dir);
    return text;
}

std::vector<std::string> UsbBus::environment() const {
    // These are the variables a client process needs to see this testbed in place of the real
    // device tree.
    return {"LD_PRELOAD=libumockdev-preload.so.0", "UMOCKDEV_DIR=" + root()};
}

std::size_t UsbBus::plug(std::uint16_t product, Board* board, std::mutex* boardLock,
                         UsbFault fault) {
    const std::scoped_lock lock(mutex_);
    // nodes_ only grows, so an index stays valid for unplug and chipAt even after its chip is
    // removed.
    const std::size_t index = nodes_.size();
    const int number = kFirstDeviceNumber + static_cast<int>(index);
    auto node = std::make_unique<Node>(*this, Ch341Chip(product, board, boardLock, fault, log_));
    const std::string bus = threeDigits(kBusNumber), device = threeDigits(number);
    // The path is numbered from index + 1, so index 0 becomes usb1/1-1.
    node->syspath = "/sys/devices/pci0000:00/0000:00:14.0/usb1/1-" + std::to_string(index + 1);
    node->devnode = "/dev/bus/usb/" + bus + "/" + device;

    char ids[16];
    // The product prints as four hex digits; 0x0abc gives "0abc", and PRODUCT below drops one
    // leading zero, giving "abc".
    std::snprintf(ids, sizeof ids, "%04x", product);
    // This is umockdev's text record: P is the syspath without its "/sys" prefix, N the node, E
    // properties, A attributes, and H the descriptors in hex.
    const std::string description =
        "P: " + node->syspath.substr(4) + "\nN: bus/usb/" + bus + "/" + device +
        "\nE: SUBSYSTEM=usb\nE: DEVTYPE=usb_device\nE: DEVNAME=" + node->devnode +
        "\nE: BUSNUM=" + bus + "\nE: DEVNUM=" + device +
        "\nE: ID_VENDOR_ID=1a86\nE: ID_MODEL_ID=" + ids + "\nE: PRODUCT=1a86/" +
        std::string(ids + (ids[0] == '0' ? 1 : 0)) + "/304\nA: idVendor=1a86\nA: idProduct=" + ids +
        "\nA: bcdDevice=0304\nA: bConfigurationValue=1\nA: bNumConfigurations=1\nA: "
        "bNumInterfaces= 1\nA: busnum=" +
        std::to_string(kBusNumber) + "\nA: devnum=" + std::to_string(number) +
        "\nA: speed=12\nA: manufacturer=\nA: product=USB UART-LPT\nA: dev=189:" +
        std::to_string(number - 1) + "\nH: descriptors=" + hexBytes(ch341Descriptors(product)) +
        "\n";
    GError* error = nullptr;
    // A failure becomes a runtime_error carrying GLib's message when one is given.
    if (!umockdev_testbed_add_from_string(testbed_->bed, description.c_str(), &error)) {
        const std::string why = error ? error->message : "unknown";
        if (error) g_error_free(error);
        throw std::runtime_error("cannot add the emulated CH341: " + why);
    }

    node->handler = umockdev_ioctl_base_new();
    // The raw Node pointer stays valid because the Node lives on the heap behind its unique_ptr.
    g_signal_connect(node->handler, "handle-ioctl", G_CALLBACK(&Node::onIoctl), node.get());
    if (!umockdev_testbed_attach_ioctl(testbed_->bed, node->devnode.c_str(), node->handler,
                                       &error)) {
        const std::string why = error ? error->message : "unknown";
        if (error) g_error_free(error);
        throw std::runtime_error("cannot serve the emulated CH341's node: " + why);
    }

    // The node becomes a pipe of one page, full (one byte) while nothing can
    // be reaped.
    const std::string path = root() + node->devnode;
    ::unlink(path.c_str());
    // Opening the FIFO read-write returns at once without a second party, and O_NONBLOCK keeps the
    // handler's one-byte reads and writes from blocking.
    if (::mkfifo(path.c_str(), 0666) != 0 ||
        (node->readiness = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC)) < 0)
        throw std::runtime_error("cannot make the emulated CH341's node " + path);
    ::fcntl(node->readiness, F_SETPIPE_SZ, 4096);
    // Nothing is in flight yet, so this writes the byte and the node starts not ready.
    node->afterRequest();
    nodes_.push_back(std::move(node));
    return index;
}

void UsbBus::removeNode(Node& node) {
    // This is set first so a later afterRequest cannot start a second removal.
    node.removed = true;
    umockdev_testbed_uevent(testbed_->bed, node.syspath.c_str(), "remove");
    // Only the listing goes: umockdev's own removal would also take the ioctl
    // handler away and leave a client that still holds the node waiting for
    // its answer for ever, where the kernel answers ENODEV.
    std::error_code ignored;
    const std::filesystem::path sys = root() + "/sys";
    // substr(5) drops "/sys/" so the syspath joins under the testbed's sys folder; errors are
    // ignored.
    std::filesystem::remove_all(sys / node.syspath.substr(5), ignored);
    std::filesystem::remove(
        sys / "bus/usb/devices" / std::filesystem::path(node.syspath).filename(), ignored);
}

void UsbBus::unplug(std::size_t chip) {
    const std::scoped_lock lock(mutex_);
    // at throws std::out_of_range for an index never plugged.
    Node& node = *nodes_.at(chip);
    node.chip.unplug();
    // The chip is now absent, so this makes the node ready and removes its listing.
    node.afterRequest();
}

Ch341Chip& UsbBus::chipAt(std::size_t chip) {
    // This takes no lock on mutex_; the reference stays valid as long as the bus does.
    return nodes_.at(chip)->chip;
}

}  // namespace korvansim
