// Any scenario text: parsed or refused with a ScenarioError, and a parsed one
// renders a short record without trouble.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "cable_physics.h"
#include "scenario.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const auto scenario = korvansim::parseScenario(
            std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.ini");
        for (const auto kind : {korvansim::ShotKind::Pulse, korvansim::ShotKind::ArcPulse,
                                korvansim::ShotKind::ImpulseCurrent}) {
            korvansim::ShotParameters shot;
            shot.kind = kind;
            shot.pulseWidthNs = korvansim::pulseWidthNs(static_cast<int>(size % 8));
            shot.firstSample = -10;
            shot.sampleCount = 2000;
            korvansim::simulateShot(scenario, shot);
        }
    } catch (const korvansim::ScenarioError&) {
    }
    return 0;
}
