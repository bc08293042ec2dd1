#pragma once
// The bridge over a CH341 in EPP mode: finds the board's chip on the bus, sets
// it up, and turns register selection and data transfers into the chip's bulk
// commands.

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "bridge/bridge.h"
#include "usb/ch341_protocol.h"
#include "usb/ch341_read_pipeline.h"
#include "usb/usb_transport.h"

namespace tarnixio {

struct Ch341Options {
    // Send the parallel init again after every reset, not only when the chip
    // reports that it has left EPP mode.
    bool parallelInitOnReset = false;
    // Read requests in flight at once; 1 asks again only once the last answer
    // is in. Eight answers of 224 bytes keep the chip busy through the host's
    // turnaround of up to a frame.
    std::size_t readDepth = 8;
    // How to wait between looks for a re-enumerating chip; empty sleeps.
    std::function<void(std::chrono::milliseconds)> sleep;
};

class Ch341Bridge final : public Bridge {
  public:
    // Receives one line of diagnostics when a present chip cannot be opened, so
    // an operator can tell "no board" from "board not usable".
    using Diagnostics = std::function<void(std::string_view)>;

    static constexpr UsbTimeout kControlTimeout{1000};
    // Covers a 4096-byte write even when the board holds every strobe for the
    // longest WAIT# the chip allows; read requests queued behind one another
    // never add up to that many bytes.
    static constexpr UsbTimeout kBulkTimeout{2000};
    // A chip reset on the bus may need this long to be found again.
    static constexpr std::chrono::milliseconds kReenumerationWait{1000};
    static constexpr std::chrono::milliseconds kReenumerationPoll{50};

    using Options = Ch341Options;

    Ch341Bridge(int board, std::unique_ptr<UsbTransport> transport, Diagnostics diagnostics = {},
                Options options = {});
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

    // The parallel init comes with the open, and after a reset only when the
    // chip needs it. Only the open explains its failures to the diagnostics.
    enum class SetUp { AtOpen, AfterReset };

    bool openBoard(SetUp setUp);
    // Looks for a chip that re-enumerates after a reset, for a while.
    bool findBoardAgain();
    // `explain` sends the reason for a failure to the diagnostics.
    bool claim(bool explain);
    bool queryVersion(bool explain);
    bool setUpParallelPort(bool explain);
    // After a reset: sets the port up again only when the chip needs it.
    bool restoreEppMode();
    enum class ModeReport { Epp, Other, Gone };
    ModeReport reportedMode();
    void dropDevice();
    bool usable() const;
    bool sendCommand(std::span<const std::uint8_t> bytes);
    void diagnose(std::string_view what, std::optional<UsbError> error = std::nullopt) const;

    int board_;
    std::unique_ptr<UsbTransport> usb_;
    Diagnostics diagnostics_;
    Options options_;
    State state_ = State::Closed;
    bool deviceOpen_ = false;
    bool claimed_ = false;
    // After a failed read the chip may still hold answers to requests that
    // were sent ahead; until a reset clears them every transfer fails, so no
    // later read can take them for its own.
    bool answersMayLinger_ = false;
    std::size_t readUnit_ = ch341::kOldChipReadUnit;
    Ch341ReadPipeline reads_;
    // Data writes need the command byte in front of every 31 bytes, so they
    // are framed here rather than sent from the caller's buffer.
    std::array<std::uint8_t, ch341::kMaxOutTransfer> staging_{};
};

}  // namespace tarnixio
