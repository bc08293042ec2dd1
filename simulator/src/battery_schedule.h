#pragma once
// The battery level the panel controller reports over time: a constant ("78")
// or steps "SECONDS:LEVEL,..." ("0:80,60:71": 80 from the start, 71 from the
// 60th second on).

#include <cstdint>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace korvansim {

class BatterySchedule {
  public:
    BatterySchedule() = default;  // a full battery

    // Throws std::invalid_argument with a message for malformed levels.
    static BatterySchedule parse(std::string_view levels);

    std::uint8_t levelAt(double secondsSinceStart) const;

  private:
    struct Step {
        double from;
        std::uint8_t level;
    };
    std::vector<Step> steps_{{0.0, 80}};
};

}  // namespace korvansim
