#pragma once
// The one error a scenario file's reading raises, from the INI text up to the
// cable's keys, so a caller has one thing to catch and show.

#include <stdexcept>

namespace korvansim {

class ScenarioError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

}  // namespace korvansim
