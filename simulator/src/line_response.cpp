#include "line_response.h"

#include <algorithm>
#include <cmath>
#include <kissfft/kissfft.hh>
#include <numbers>

#include "line_network.h"

namespace korvansim {
namespace {

// The FFT runs on a grid finer than the board's samples, so the launch's
// fast edge is not folded back by the sampling (which would ring before every
// echo); the board then takes every M-th point, as it samples a real line.
constexpr double kFineStepNs = 1.0;
// Largest FFT taken: 2^20 points of complex double are 16 MiB per buffer.
constexpr std::size_t kMaxFftLength = std::size_t{1} << 20;
// Room after the span so the wrap-around of the periodic transform lands in
// a quiet stretch.
constexpr double kWrapRoom = 1.5;
// The spectrum is tapered off over the top part of the fine grid's band
// (raised cosine from this fraction of the Nyquist frequency on).
constexpr double kTaperStart = 0.5;
// Echoes and re-reflections that have run this many round trips, and the
// launch's slow tail this many diffusion times, have died away.
constexpr double kRoundTrips = 12;
constexpr double kDiffusionTimes = 3;
constexpr double kQuietNs = 20'000;
// 10-90 % rise of a single-pole edge in time constants.
constexpr double kRiseTimeConstants = 2.2;

std::size_t nextPowerOfTwo(double n) {
    std::size_t p = 1;
    while (static_cast<double>(p) < n) p <<= 1;
    return p;
}

// Spectrum of the launched pulse: a rectangle of the width, its edges through
// one pole of time constant tau (ns; the spectrum per GHz, i.e. in V ns).
Complex pulseSpectrum(double ghz, double widthNs, double tauNs) {
    const double w = 2 * std::numbers::pi * ghz;
    const double half = w * widthNs / 2;
    const double sinc = half == 0 ? 1.0 : std::sin(half) / half;
    const Complex rectangle = widthNs * sinc * std::exp(Complex(0, -half));
    return rectangle / Complex(1, w * tauNs);
}

double taper(double fractionOfNyquist) {
    if (fractionOfNyquist <= kTaperStart) return 1;
    const double x = (fractionOfNyquist - kTaperStart) / (1 - kTaperStart);
    return 0.5 * (1 + std::cos(std::numbers::pi * std::min(x, 1.0)));
}

void copySamples(const std::vector<double>& from, std::int64_t first, std::span<double> out) {
    std::fill(out.begin(), out.end(), 0.0);
    const auto size = static_cast<std::int64_t>(from.size());
    const auto count = static_cast<std::int64_t>(out.size());
    // The samples of the record that the response covers: [begin, end).
    const std::int64_t begin = std::clamp<std::int64_t>(first, 0, size);
    const std::int64_t end = std::clamp<std::int64_t>(first + count, 0, size);
    if (begin >= end) return;
    std::copy(from.begin() + begin, from.begin() + end, out.begin() + (begin - first));
}

}  // namespace

LineResponse::LineResponse(const Scenario& s, const ResponseRequest& request) : request_(request) {
    const LineNetwork network(s, request.arcBurning);
    const double dt = request.sampleIntervalNs;
    const double rise = s.instrument.riseTime;
    settledNs_ = request.pulseWidthNs + 5 * rise + kRoundTrips * network.roundTripNs() +
                 kDiffusionTimes * network.diffusionNs() + kQuietNs;
    reachNs_ = settledNs_;
    spanNs_ = std::min(request.recordEndNs, settledNs_);
    if (spanNs_ <= 0 || dt <= 0) {
        spanNs_ = 0;  // nothing after the launch was asked for: nothing is kept
        return;
    }

    // The transform's period covers the whole response however short the
    // record, or late echoes would wrap round onto the early samples.
    const double periodSamples = kWrapRoom * settledNs_ / dt;
    auto factor = static_cast<std::size_t>(std::max(1.0, std::ceil(dt / kFineStepNs)));
    if (nextPowerOfTwo(periodSamples * static_cast<double>(factor)) > kMaxFftLength) {
        factor = std::max<std::size_t>(
            1, static_cast<std::size_t>(static_cast<double>(kMaxFftLength) / periodSamples));
    }
    // A line that takes longer to come to rest than the largest transform
    // covers even at the board's own step (a slow, very long cable) is cut
    // there: its samples after the cut read 0.
    const std::size_t n =
        std::min(nextPowerOfTwo(periodSamples * static_cast<double>(factor)), kMaxFftLength);
    fineStepNs_ = dt / static_cast<double>(factor);
    fftLength_ = n;
    reachNs_ = std::min(settledNs_, static_cast<double>(n / factor) * dt / kWrapRoom);
    spanNs_ = std::min(spanNs_, reachNs_);
    const auto coarse = static_cast<std::size_t>(std::ceil(spanNs_ / dt));

    // The source's open-circuit voltage that launches the scenario's amplitude.
    const double z1 = network.firstLineImpedance();
    const double vg = s.instrument.pulseAmplitude * (s.instrument.sourceImpedance + z1) / z1;
    const double tau = rise / kRiseTimeConstants;
    const double binGhz = 1 / (static_cast<double>(n) * fineStepNs_);
    const double nyquistGhz = 0.5 / fineStepNs_;

    // Both channels are real, so one inverse transform carries both: channel 1
    // in the real part, channel 2 in the imaginary part.
    std::vector<Complex> spectrum(n);
    // The Nyquist bin stays 0: the taper has brought the spectrum down to nothing there.
    for (std::size_t k = 0; k < n / 2; ++k) {
        const double ghz = static_cast<double>(k) * binGhz;
        const PortResponse port = network.at(ghz * 1e9);
        // Fine point i is taken at i * fineStep + dt / 2, the board's sample instant.
        const Complex shift = std::exp(Complex(0, 2 * std::numbers::pi * ghz * dt / 2));
        const Complex source = vg * pulseSpectrum(ghz, request.pulseWidthNs, tau) * shift *
                               taper(ghz / nyquistGhz) / fineStepNs_;
        Complex one = source * port.terminals;
        Complex two = source * port.connector;
        if (k == 0) {
            one = one.real();
            two = two.real();
            spectrum[0] = one + Complex(0, 1) * two;
            continue;
        }
        spectrum[k] = one + Complex(0, 1) * two;
        spectrum[n - k] = std::conj(one) + Complex(0, 1) * std::conj(two);
    }
    std::vector<Complex> signal(n);
    kissfft<double>(n, true).transform(spectrum.data(), signal.data());

    channel1_.resize(coarse);
    channel2_.resize(coarse);
    const double scale = 1 / static_cast<double>(n);
    for (std::size_t k = 0; k < coarse; ++k) {
        channel1_[k] = signal[k * factor].real() * scale;
        channel2_[k] = signal[k * factor].imag() * scale;
    }
}

void LineResponse::channel1(std::int64_t first, std::span<double> out) const {
    copySamples(channel1_, first, out);
}

void LineResponse::channel2(std::int64_t first, std::span<double> out) const {
    copySamples(channel2_, first, out);
}

bool LineResponse::sameShot(const ResponseRequest& r) const {
    return r.arcBurning == request_.arcBurning && r.pulseWidthNs == request_.pulseWidthNs &&
           r.sampleIntervalNs == request_.sampleIntervalNs;
}

bool LineResponse::serves(const ResponseRequest& r) const {
    return sameShot(r) && (r.recordEndNs <= spanNs_ || spanNs_ >= reachNs_);
}

}  // namespace korvansim
