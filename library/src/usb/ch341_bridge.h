#pragma once
// The bridge over a CH341 in EPP mode: finds the board's chip on the bus, sets
// it up, and turns register selection and data transfers into the chip's bulk
// commands.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "bridge/bridge.h"
#include "usb/ch341_protocol.h"
#include "usb/usb_transport.h"

namespace tarnixio {

class Ch341Bridge final : public Bridge {
  public:
    // Receives one line of diagnostics when a present chip cannot be opened, so
    // an operator can tell "no board" from "board not usable".
    using Diagnostics = std::function<void(std::string_view)>;

    static constexpr UsbTimeout kControlTimeout{1000};
    // Covers a 4096-byte write even when the board holds every strobe for the
    // longest WAIT# the chip allows.
    static constexpr UsbTimeout kBulkTimeout{2000};

    Ch341Bridge(int board, std::unique_ptr<UsbTransport> transport, Diagnostics diagnostics = {});
    ~Ch341Bridge() override;
    Ch341Bridge(const Ch341Bridge&) = delete;
    Ch341Bridge& operator=(const Ch341Bridge&) = delete;

    bool open() override;
    void close() override;
    bool reset() override;
    bool selectAddress(std::uint8_t address) override;
    bool read(std::span<std::uint8_t> buffer) override;
    bool write(std::span<const std::uint8_t> data) override;

  private:
    enum class State {
        Closed,  // never opened, or closed on purpose
        Open,    // a set-up chip is held
        Lost,    // opened once, but the chip could not be set up again; reset retries
    };

    // `explain` sends the reason for a failure to the diagnostics.
    bool openBoard(bool explain);
    bool claim(bool explain);
    bool queryVersion(bool explain);
    bool initEpp(bool explain);
    void dropDevice();
    bool sendCommand(std::span<const std::uint8_t> bytes);
    void diagnose(std::string_view what, std::optional<UsbError> error = std::nullopt) const;

    int board_;
    std::unique_ptr<UsbTransport> usb_;
    Diagnostics diagnostics_;
    State state_ = State::Closed;
    bool deviceOpen_ = false;
    bool claimed_ = false;
    std::size_t readUnit_ = ch341::kOldChipReadUnit;
    // Data writes need the command byte in front of every 31 bytes, so they
    // are framed here rather than sent from the caller's buffer.
    std::array<std::uint8_t, ch341::kMaxOutTransfer> staging_{};
};

}  // namespace tarnixio
