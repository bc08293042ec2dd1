#pragma once
// The serial line to the panel controller, as the instrument uses it: open a
// device with "9600,N,8,1", read what is waiting, write, and be told when at
// least a threshold of bytes is waiting. The receive event is raised on the
// event loop's thread.

#include <functional>
#include <string>
#include <string_view>

namespace korvan::services {

class SerialPort {
  public:
    virtual ~SerialPort() = default;

    // settings: "baud,parity,data,stop", e.g. "9600,N,8,1". False when the
    // device cannot be opened; errorString() says why.
    virtual bool open(const std::string& device, const std::string& settings) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    // Every byte waiting, one char per byte; empties the input.
    virtual std::string readAll() = 0;
    virtual int bytesWaiting() const = 0;
    // Writes all bytes; false when the port is closed or the write fails.
    virtual bool write(std::string_view bytes) = 0;
    // The receive event is raised when at least n bytes are waiting; 0 turns it off.
    virtual void setReceiveThreshold(int n) = 0;
    virtual std::string errorString() const = 0;

    std::function<void()> onReceive;
};

}  // namespace korvan::services
