#pragma once
// The serial port on Qt Serial Port, which opens real serial devices and
// pseudo-terminals alike. The receive event is raised from readyRead, on the
// thread whose event loop owns the port.

#include <memory>
#include <string>

#include "services/serial_port.h"

class QSerialPort;

namespace korvan::services {

class QtSerialPort final : public SerialPort {
  public:
    QtSerialPort();
    ~QtSerialPort() override;
    QtSerialPort(const QtSerialPort&) = delete;
    QtSerialPort& operator=(const QtSerialPort&) = delete;

    // A symbolic link is resolved first; opening an open port reopens it.
    bool open(const std::string& device, const std::string& settings) override;
    void close() override;
    bool isOpen() const override;
    std::string readAll() override;
    int bytesWaiting() const override;
    // Hands the bytes to the device at once; bytes the device cannot take
    // yet follow from the event loop.
    bool write(std::string_view bytes) override;
    void setReceiveThreshold(int n) override;
    std::string errorString() const override;

  private:
    void bytesArrived();
    void errorOccurred(int error);

    std::unique_ptr<QSerialPort> port_;
    int threshold_ = 0;
    // Counts open/close, so a close queued for a lost device cannot close
    // the port after it has been reopened.
    unsigned session_ = 0;
    bool closePending_ = false;
    std::string device_;  // as the caller named it, for messages
    std::string error_;
};

}  // namespace korvan::services
