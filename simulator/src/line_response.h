#pragma once
// The voltages a low-voltage pulse gives at the instrument's terminals
// (channel 1) and at the far end of the output cable (channel 2), worked out
// in the frequency domain and taken back to time once per scenario, pulse
// width and sample interval; a shot then only copies samples out of it.
//
// The instrument is a source of open-circuit voltage Vg behind Zs (Vg chosen
// so that the pulse launched into the first line has the scenario's
// amplitude), the pulse a rectangle of the range's width whose edges rise
// through one pole (the instrument's rise time). The output cable, the cable's
// sections, its faults and its far end are two-ports and loads cascaded from
// the far end back (see line_network.h); the terminals then read
// Vg S(f) Zin / (Zs + Zin). Every echo and every re-reflection comes out of
// this at once, with the loss and the dispersion of each path.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "scenario.h"

namespace korvansim {

struct ResponseRequest {
    bool arcBurning = false;
    double pulseWidthNs = 200;
    double sampleIntervalNs = 12.5;
    double recordEndNs = 0;  // the latest time a record will ask for
};

class LineResponse {
  public:
    LineResponse(const Scenario& scenario, const ResponseRequest& request);

    // Fills out[i] with sample (first + i) of the channel; sample k lies
    // (k + 0.5) sample intervals after the launch, and before the launch and
    // after the response has died away the line is at rest (0 V).
    void channel1(std::int64_t first, std::span<double> out) const;
    void channel2(std::int64_t first, std::span<double> out) const;

    // Whether this response serves a request (same shot, long enough).
    bool serves(const ResponseRequest& request) const;
    // Whether it is for the same shot, whatever its length.
    bool sameShot(const ResponseRequest& request) const;

    // How the response was taken: the fine step the FFT ran at and its length.
    double fineStepNs() const { return fineStepNs_; }
    std::size_t fftLength() const { return fftLength_; }

  private:
    ResponseRequest request_;
    double settledNs_ = 0;  // after this the line has come to rest
    double reachNs_ = 0;    // how far a response can reach: settled, or cut at the largest FFT
    double spanNs_ = 0;     // how far the samples below reach
    double fineStepNs_ = 0;
    std::size_t fftLength_ = 0;
    std::vector<double> channel1_;
    std::vector<double> channel2_;
};

}  // namespace korvansim
