#pragma once
// Renders the record of a triggered capture: the cable physics of the scenario
// seen through the board's front end, with the instrument's noise. Successive
// shots draw fresh noise from one generator, so a given seed repeats a whole
// session exactly. The line's response to a pulse is worked out once for each
// pulse width and sample interval and kept: a shot then costs a copy and the
// noise.

#include <cstdint>
#include <vector>

#include "board.h"
#include "cable_physics.h"
#include "line_response.h"
#include "normal_noise.h"
#include "scenario.h"

namespace korvansim {

class ShotRenderer {
  public:
    ShotRenderer(Scenario scenario, std::uint64_t seed);

    CaptureRecord render(const CaptureRequest& request);

    const Scenario& scenario() const { return scenario_; }

  private:
    const LineResponse& responseFor(const ShotParameters& shot);

    Scenario scenario_;
    NormalNoise noise_;
    // Reused from shot to shot: two records of a whole ring are 4 MiB.
    AnalogRecord analog_;
    // One per pulse width, interval and arc state met so far (a handful: the
    // ranges an operator steps through).
    std::vector<LineResponse> responses_;
};

}  // namespace korvansim
