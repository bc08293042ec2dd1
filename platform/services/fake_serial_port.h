#pragma once
// A serial port for tests. Opening, reading and writing can be made to fail,
// writes are recorded, and the test feeds input with inject(), which raises
// the receive event at once when the threshold is met; the test decides on
// which loop to call it.

#include <string>
#include <vector>

#include "serial_port.h"

namespace korvan::services {

class FakeSerialPort final : public SerialPort {
  public:
    bool open(const std::string& device, const std::string& settings) override;
    void close() override;
    bool isOpen() const override { return open_; }
    std::string readAll() override;
    int bytesWaiting() const override { return static_cast<int>(input_.size()); }
    bool write(std::string_view bytes) override;
    void setReceiveThreshold(int n) override { threshold_ = n > 0 ? n : 0; }
    std::string errorString() const override { return error_; }

    // The next `count` open attempts fail (the device is busy).
    void failNextOpens(int count) { failingOpens_ = count; }
    // Every write fails from now on while `fail` is true.
    void failWrites(bool fail) { failWrites_ = fail; }
    // While `fail` is true every readAll() throws std::runtime_error, as a
    // driver that reports a broken line may, and takes nothing: the bytes stay
    // waiting for the next read that works.
    void failReads(bool fail) { failReads_ = fail; }
    // Appends to the input of an open port (input of a closed port is lost,
    // as on a real line) and raises onReceive when at least the threshold
    // is waiting.
    void inject(std::string_view bytes);

    int openAttempts() const { return openAttempts_; }
    const std::string& device() const { return device_; }
    int receiveThreshold() const { return threshold_; }
    // Each successful write, in order.
    const std::vector<std::string>& writes() const { return writes_; }

  private:
    bool open_ = false;
    bool failWrites_ = false;
    bool failReads_ = false;
    int failingOpens_ = 0;
    int openAttempts_ = 0;
    int threshold_ = 0;
    std::string device_;
    std::string input_;
    std::string error_;
    std::vector<std::string> writes_;
};

}  // namespace korvan::services
