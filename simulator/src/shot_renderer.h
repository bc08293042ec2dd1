#pragma once
// Renders the record of a triggered capture: the cable physics of the scenario
// seen through the board's front end, with the instrument's noise. Successive
// shots draw fresh noise from one generator, so a given seed repeats a whole
// session exactly.

#include <cstdint>
#include <random>

#include "board.h"
#include "scenario.h"

namespace korvansim {

class ShotRenderer {
  public:
    ShotRenderer(Scenario scenario, std::uint64_t seed);

    CaptureRecord render(const CaptureRequest& request);

    const Scenario& scenario() const { return scenario_; }

  private:
    Scenario scenario_;
    std::mt19937_64 random_;
};

}  // namespace korvansim
