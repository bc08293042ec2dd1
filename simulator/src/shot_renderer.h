#pragma once
// Renders the record of a triggered capture: the cable physics of the scenario
// seen through the board's front end, with the instrument's noise. Successive
// shots draw fresh noise from one generator, so a given seed repeats a whole
// session exactly.

#include <cstdint>

#include "board.h"
#include "cable_physics.h"
#include "normal_noise.h"
#include "scenario.h"

namespace korvansim {

class ShotRenderer {
  public:
    ShotRenderer(Scenario scenario, std::uint64_t seed);

    CaptureRecord render(const CaptureRequest& request);

    const Scenario& scenario() const { return scenario_; }

  private:
    Scenario scenario_;
    NormalNoise noise_;
    // Reused from shot to shot: two records of a whole ring are 4 MiB.
    AnalogRecord analog_;
};

}  // namespace korvansim
