/*
 * Implements the test serial port. open checks the settings text before any queued busy failures,
 * so a bad settings string does not use one up. A successful open drops old input and clears the
 * error. Writes are recorded only on an open port, and readAll hands over all waiting input at
 * once.
 */
#include "fake_serial_port.h"

#include <stdexcept>

#include "serial_settings.h"

namespace korvan::services {

bool FakeSerialPort::open(const std::string& device, const std::string& settings) {
    ++openAttempts_;
    const auto parsed = parseSerialSettings(settings);
    if (const auto* message = std::get_if<std::string>(&parsed)) {
        error_ = *message;
        return false;
    }
    if (failingOpens_ > 0) {
        --failingOpens_;
        error_ = device + ": device busy";
        return false;
    }
    device_ = device;
    input_.clear();
    error_.clear();
    open_ = true;
    return true;
}

void FakeSerialPort::close() {
    open_ = false;
    input_.clear();
}

std::string FakeSerialPort::readAll() {
    // It throws before the swap, so the waiting input stays for the next read.
    if (failReads_) throw std::runtime_error(device_ + ": read failed");
    std::string bytes;
    bytes.swap(input_);
    return bytes;
}

bool FakeSerialPort::write(std::string_view bytes) {
    if (!open_) {
        error_ = "port not open";
        return false;
    }
    if (failWrites_) {
        error_ = device_ + ": write failed";
        return false;
    }
    writes_.emplace_back(bytes);
    return true;
}

void FakeSerialPort::inject(std::string_view bytes) {
    if (!open_) return;
    input_.append(bytes);
    // A threshold of 0 raises no event; with a threshold of 4, three waiting bytes wait until a
    // fourth arrives.
    if (threshold_ > 0 && bytesWaiting() >= threshold_ && onReceive) {
        // A copy, so a handler that replaces onReceive does not destroy
        // the function that is running.
        const auto handler = onReceive;
        handler();
    }
}

}  // namespace korvan::services
