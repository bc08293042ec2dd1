/*
 * Turns one capture request into the board's two digitized channels. The request's pulse code,
 * sample interval and sample window become shot parameters, and the analog record is simulated
 * into a buffer kept from shot to shot. Each channel is then converted with its own gain, baseline
 * and grounding, taking its noise from the one shared generator. Pulse shots start from a stored
 * line response, while other kinds are simulated straight from the scenario.
 */
#include "shot_renderer.h"

#include <cmath>
#include <utility>

#include "front_end.h"

namespace korvansim {

ShotRenderer::ShotRenderer(Scenario scenario, std::uint64_t seed)
    : scenario_(std::move(scenario)), noise_(seed) {}

CaptureRecord ShotRenderer::render(const CaptureRequest& request) {
    ShotParameters shot;
    shot.kind = request.kind;
    shot.pulseWidthNs = pulseWidthNs(request.pulseCode);
    shot.sampleIntervalNs = request.sampleIntervalNs;
    shot.firstSample = request.firstSample;
    shot.sampleCount = request.sampleCount;
    // Only the two pulse kinds go through the stored responses.
    if (shot.kind == ShotKind::Pulse || shot.kind == ShotKind::ArcPulse) {
        simulateShot(responseFor(shot), shot, analog_);
    } else {
        simulateShot(scenario_, shot, analog_);
    }

    // Input noise is amplified with the signal; the converter's own noise is not.
    const auto conversion = [&](const ChannelSettings& ch) {
        // Instrument noise is divided by 1000 and scaled to counts. For example, noise 2 at 500
        // counts per volt gives 1 count, and hypot with an adcNoise of 1 makes about 1.41 counts.
        const double inputNoise = scenario_.instrument.noise / 1000.0 * ch.countsPerVolt;
        return ChannelConversion{ch.countsPerVolt, ch.baseline, ch.grounded,
                                 std::hypot(scenario_.instrument.adcNoise, inputNoise)};
    };
    CaptureRecord record;
    // Channel 1 always draws its noise before channel 2, so the order of draws from noise_ stays
    // fixed and a seed keeps repeating the session.
    record.channel1 = digitize(analog_.channel1, conversion(request.channel1), noise_);
    record.channel2 = digitize(analog_.channel2, conversion(request.channel2), noise_);
    return record;
}

const LineResponse& ShotRenderer::responseFor(const ShotParameters& shot) {
    const ResponseRequest request = responseRequestOf(shot);
    // This is a linear search; the vector holds only the requests met so far.
    for (const auto& response : responses_)
        if (response.serves(request)) return response;
    // A longer record than before for the same shot replaces the shorter response.
    std::erase_if(responses_, [&](const LineResponse& r) { return r.sameShot(request); });
    // The returned reference is used at once by render, because a later emplace or erase can move
    // or remove the vector's elements.
    return responses_.emplace_back(scenario_, request);
}

}  // namespace korvansim
