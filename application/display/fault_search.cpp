#include "display/fault_search.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

#include "display/caption_number.h"

namespace korvan::app {
namespace {

// What ends the search as "Failure": the instrument's run-time errors.
struct SearchFault {};

// Slopes over this many samples back.
constexpr std::int32_t SlopeSpan = 10;
// Waves agree within this many counts (stable arc with a held wave).
constexpr std::int32_t AgreementTolerance = 1;
// A slope this close to the typical one counts as the trace's own.
constexpr std::int32_t SlopeTolerance = 1;
// An echo's edge still rises this many counts over SlopeSpan samples where
// its rounded slope reads 0.
constexpr std::int64_t EdgeRise = 2;
// The foot of a slow edge is read through the height of a quarter of the
// peak's deviation (and of half of it).
constexpr std::int64_t QuarterShares = 4;
// Samples added up into one level where a single noisy sample must not decide.
constexpr std::int64_t LevelSpan = 5;
// Onsets up to this index mean the two waves never agreed near the start.
constexpr std::int32_t AgreementFallbackLimit = 9;
// Running-minimum rule: start value, samples without a new minimum, and how
// far before the stop the onset lies.
constexpr std::int32_t RunningMinimumStart = 99999;
constexpr std::int32_t RunWithoutNewMinimum = 3;
constexpr std::int32_t RunningMinimumBack = 5;
// Behind the launch: the tail's trend is read over this many pulse widths
// before each change; an echo's change stands this many times above the
// window's mean change; the leading edge is the first change of this share
// of the strongest.
constexpr std::int64_t TrendPulseWidths = 4;
constexpr double EchoOverNoise = 12;
constexpr double EchoShareOfStrongest = 0.75;

double roundHalfEven(double v) {
    return std::nearbyint(v);
}

// Sample i of a wave; an index outside the array is a fault.
std::int32_t sample(std::span<const std::int32_t> wave, std::int64_t i) {
    if (i < 0 || i >= static_cast<std::int64_t>(wave.size())) throw SearchFault{};
    return wave[static_cast<std::size_t>(i)];
}

double divide(double numerator, double denominator) {
    if (denominator == 0) throw SearchFault{};
    return numerator / denominator;
}

// A loop bound as the index it rounds to, kept within a range that the loops
// below leave through an index fault anyway.
std::int64_t boundIndex(double v) {
    const double r = roundHalfEven(v);
    if (!(r > -1e9)) return -1'000'000'000;
    if (r > 1e9) return 1'000'000'000;
    return static_cast<std::int64_t>(r);
}

class Search {
  public:
    explicit Search(const FaultSearchInput& in) : in_(in) {}

    FaultSearchResult run() {
        FaultSearchResult result;
        if (in_.methodStep >= 2) return result;
        try {
            window(result);
            findPeak(result);
            if (in_.stopRequested) return ended(result, SearchEnd::Stopped);
            result.kind =
                sample(in_.waveA, result.peak) < reference_ ? FaultKind::Short : FaultKind::Open;
            // The way the echo leaves the baseline: down for a short, up for an open.
            const int direction = *result.kind == FaultKind::Short ? -1 : 1;
            const std::optional<std::int32_t> onset =
                heldWave() ? onsetAgainstHeldWave(result.peak)
                           : onsetBySlope(result.peak, boundIndex(start_), topStart(result.peak),
                                          direction);
            if (!onset) return ended(result, SearchEnd::Stopped);
            result.onset = heldWave() ? *onset : footOfTheEdge(result.peak, *onset, direction);
            if (*onset - start_ >= MinimumOnsetDistance) return ended(result, SearchEnd::Found);
            if (heldWave()) return ended(result, SearchEnd::NoFind);
            // The strongest deviation was the launch itself, its trailing edge
            // or its slow tail: look once more for an echo behind it.
            const std::optional<Echo> echo = echoBehindTheLaunch();
            if (!echo) return ended(result, SearchEnd::NoFind);
            result.peak = echo->peak;
            result.kind = echo->kind;
            result.onset = echo->onset;
            return ended(result, SearchEnd::Found);
        } catch (const SearchFault&) {
            return ended(result, SearchEnd::Failed);
        }
    }

  private:
    static FaultSearchResult& ended(FaultSearchResult& r, SearchEnd end) {
        r.end = end;
        return r;
    }

    bool heldWave() const { return in_.waveBShown && in_.methodStep == 1; }

    void window(FaultSearchResult& result) {
        // The round trip over the display range in ns, as samples, twice over;
        // on long ranges that reaches past the recording, which then ends it.
        const double roundTripNs = divide(static_cast<double>(in_.lScope) * 2000, in_.velocity);
        end_ = divide(roundTripNs, in_.sampleInterval) * 2;
        if (end_ > RecordingLastSample) end_ = RecordingLastSample;
        // The launch lasts the pulse width: a fifth of it in nanoseconds, as
        // samples, keeps the window clear of the launch at every width.
        start_ =
            captionNanoseconds(in_.pulseWidthCaption) / 5 + static_cast<double>(in_.cursorMinX);
        result.windowStart = start_;
    }

    std::int64_t deviation(std::int64_t i) const {
        return std::llabs(heldWave() ? std::int64_t{sample(in_.waveA, i)} - sample(in_.waveB, i)
                                     : std::int64_t{sample(in_.waveA, i)} -
                                           static_cast<std::int64_t>(reference_));
    }

    void findPeak(FaultSearchResult& result) {
        reference_ = sample(in_.waveA, 3);
        best_ = 0;
        const std::int64_t last = boundIndex(end_);
        for (std::int64_t i = boundIndex(start_); i <= last; ++i) {
            const std::int64_t d = deviation(i);
            if (d > best_) {
                best_ = d;
                result.peak = static_cast<std::int32_t>(i);
            }
        }
    }

    // In 64 bits: samples of a damaged file may lie anywhere in 32.
    std::int64_t difference(std::int64_t i) const {
        return std::int64_t{sample(in_.waveA, i)} - sample(in_.waveB, i);
    }

    // Stable arc with a held wave: back from the peak to where the two waves
    // agree; when they never agree near the start, to where their difference
    // stops falling.
    std::optional<std::int32_t> onsetAgainstHeldWave(std::int32_t peak) const {
        std::int32_t k = peak;
        while (k >= 1 && std::abs(difference(k)) > AgreementTolerance) --k;
        if (in_.stopRequested) return std::nullopt;
        if (k > AgreementFallbackLimit) return k;

        const std::int32_t sign = sample(in_.waveA, k) > sample(in_.waveB, k) ? 1 : -1;
        std::int64_t minimum = RunningMinimumStart;
        std::int32_t run = 0;
        std::int32_t i = peak;
        for (; i >= 1; --i) {
            const std::int64_t t = sign * difference(i);
            if (t < minimum) {
                minimum = t;
                run = 0;
            } else if (++run > RunWithoutNewMinimum) {
                break;
            }
        }
        return i - RunningMinimumBack;
    }

    // Any other case: back from the peak to the last sample whose slope is the
    // trace's typical one. The slopes and their histogram run from `first` to
    // the peak; the walk starts at `from`.
    std::optional<std::int32_t> onsetBySlope(std::int32_t peak, std::int64_t first,
                                             std::int64_t from, std::int32_t direction) const {
        std::vector<std::int16_t> slope(SlopeLength, 0);
        // A peak past the slope array has its slopes up to the array's end.
        const std::int64_t lastSlope = std::min<std::int64_t>(peak, SlopeLength - 1);
        for (std::int64_t i = first; i <= lastSlope; ++i) {
            if (in_.stopRequested) return std::nullopt;
            if (i < 0 || i >= SlopeLength) throw SearchFault{};
            double s = 0;
            for (std::int64_t j = i - 1; j >= i - SlopeSpan; --j) {
                const std::int64_t rise = std::int64_t{sample(in_.waveA, i)} - sample(in_.waveA, j);
                s = roundHalfEven(static_cast<double>(rise) / static_cast<double>(i - j) + s);
            }
            // The slopes are 16-bit counts; one that does not fit is as
            // much a failure as one outside the histogram.
            if (std::abs(s) > std::numeric_limits<std::int16_t>::max()) throw SearchFault{};
            slope[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(s);
        }

        // Counts up to the whole window: more than 16 bits hold once the peak
        // lies past sample 32767.
        std::vector<std::int32_t> histogram(2 * HistogramLimit + 1, 0);
        for (std::int64_t i = first; i <= lastSlope; ++i) {
            const std::int32_t value = slope[static_cast<std::size_t>(i)];
            if (std::abs(value) > HistogramLimit) throw SearchFault{};
            ++histogram[static_cast<std::size_t>(value + HistogramLimit)];
        }

        std::int32_t typical = UndefinedTypicalSlope;
        std::int32_t most = 0;
        for (std::int32_t k = -TypicalSlopeLimit; k <= TypicalSlopeLimit; ++k) {
            const std::int32_t count = histogram[static_cast<std::size_t>(k + HistogramLimit)];
            if (count > most) {
                most = count;
                typical = k;
            }
        }

        auto l = static_cast<std::int32_t>(std::min<std::int64_t>(from, lastSlope));
        while (l >= 0 && std::abs(slope[static_cast<std::size_t>(l)] - typical) > SlopeTolerance)
            --l;
        // Rounded at every step, the slope reads 0 wherever the trace rises by
        // less than half a count a sample: on a slow, lossy echo the walk
        // stops halfway up its edge. On down the edge while the trace still
        // rose, in the echo's direction, by EdgeRise counts or more over the
        // last SlopeSpan samples.
        while (l - SlopeSpan >= first && direction * (std::int64_t{sample(in_.waveA, l)} -
                                                      sample(in_.waveA, l - SlopeSpan)) >=
                                             EdgeRise)
            --l;
        return l;
    }

    // The first sample of the echo's top: back from the peak while the
    // deviation stays at least half the peak's. A wide pulse's echo has a flat
    // top whose own slope is the trace's typical one, so a walk from anywhere
    // on it would stop there; from here the walk starts on the rising edge. A
    // rounded echo's upper half has no typical slope, so the walk from here
    // ends where the walk from the peak ends.
    std::int64_t topStart(std::int64_t peak) const {
        const std::int64_t first = boundIndex(start_);
        std::int64_t k = peak;
        while (k > first && 2 * deviation(k - 1) >= best_) --k;
        return k;
    }

    // The foot of a slow echo's edge, where the walk stopped partway up it:
    // the straight line through the edge's quarter and half height, taken
    // down to the level before the pulse. On a lossy line the edge rises
    // slowly at its foot and faster further up, so the line meets the
    // baseline between the true start and the walk's stop; on a sharp edge
    // the two heights lie a sample apart and the line ends where the walk
    // did. The line never reaches back past the last sample below the
    // quarter height that lies within EdgeRise counts of the level before the
    // pulse: an echo that climbs in two steps (a shelf, then the fault) has
    // left the baseline there, not where the line of its two steps would put
    // it. Only where the walk stopped on a rising edge: the trace there still
    // rose, in the echo's direction, over the SlopeSpan samples before, as
    // sums of LevelSpan samples so that one noisy sample does not decide.
    // The onset only moves back, and never so close to the window start that
    // a found echo would turn into "No Find".
    std::int32_t footOfTheEdge(std::int32_t peak, std::int32_t walked,
                               std::int32_t direction) const {
        const std::int64_t first = boundIndex(start_);
        if (walked - SlopeSpan - LevelSpan < first) return walked;
        const auto level = [&](std::int64_t i) {
            std::int64_t sum = 0;
            for (std::int64_t k = i - LevelSpan + 1; k <= i; ++k) sum += sample(in_.waveA, k);
            return sum;
        };
        if (direction * (level(walked) - level(walked - SlopeSpan)) <= 0) return walked;
        const std::int64_t half = topStart(peak);
        std::int64_t quarter = half;
        while (quarter > first && QuarterShares * deviation(quarter - 1) >= best_) --quarter;
        std::int64_t quiet = quarter;
        while (quiet > first && deviation(quiet) > EdgeRise) --quiet;
        const std::int64_t foot = std::max(2 * quarter - half, quiet);
        if (foot >= walked || static_cast<double>(foot) - start_ < MinimumOnsetDistance)
            return walked;
        return static_cast<std::int32_t>(foot);
    }

    struct Echo {
        std::int32_t peak;
        FaultKind kind;
        std::int32_t onset;
    };

    // The echo behind the launch. The launch does not end where the window
    // starts: on the shortest pulses its trailing edge still falls a few
    // samples into the window, and on a line with series resistance it
    // creeps back to the baseline over tens of microseconds, larger at the
    // window's start than a far echo. Against that slow tail an echo is a
    // sudden change: the trace's rise over the last SlopeSpan samples, less
    // what the tail's own trend over the samples before accounts for in the
    // same direction. The strongest such change that stands clear of the
    // noise is the echo; the onset walk then runs as on any trace, from the
    // window start past the launch's edge. Nothing when no change stands
    // clear of the noise or the onset lies too close to that start.
    std::optional<Echo> echoBehindTheLaunch() const {
        // A trace that ended in "No Find" keeps that answer rather than turn
        // into a failure on this second look.
        try {
            return echoBehind();
        } catch (const SearchFault&) {
            return std::nullopt;
        }
    }

    std::optional<Echo> echoBehind() const {
        const std::int64_t last = std::min<std::int64_t>(boundIndex(end_), RecordingLastSample);
        // Past the launch's trailing edge: on while the deviation still falls.
        std::int64_t first = boundIndex(start_);
        while (first < last && deviation(first + 1) < deviation(first)) ++first;

        const std::int64_t pulse = std::max<std::int64_t>(
            SlopeSpan,
            boundIndex(divide(captionNanoseconds(in_.pulseWidthCaption), in_.sampleInterval)));
        const std::int64_t trendSpan = TrendPulseWidths * pulse;
        const std::int64_t from = first + SlopeSpan;
        if (from > last) return std::nullopt;
        std::vector<double> change(static_cast<std::size_t>(last - from + 1));
        double strongest = 0;
        double sum = 0;
        for (std::int64_t i = from; i <= last; ++i) {
            const std::int64_t back = i - SlopeSpan;
            const std::int64_t trendFrom = std::max(first, back - trendSpan);
            // Differences in 64 bits, as everywhere here.
            const auto rise =
                static_cast<double>(std::int64_t{sample(in_.waveA, i)} - sample(in_.waveA, back));
            const double trend = back > trendFrom
                                     ? static_cast<double>(std::int64_t{sample(in_.waveA, back)} -
                                                           sample(in_.waveA, trendFrom)) *
                                           SlopeSpan / static_cast<double>(back - trendFrom)
                                     : 0;
            // The tail's trend explains a change in its own direction away;
            // it never adds to one against it (the trend over an echo's top
            // would double the trailing edge).
            const double c = rise * trend > 0 ? rise - trend : rise;
            change[static_cast<std::size_t>(i - from)] = c;
            strongest = std::max(strongest, std::abs(c));
            sum += std::abs(c);
        }
        const double typicalChange = sum / static_cast<double>(change.size());
        if (strongest == 0 || strongest < EchoOverNoise * typicalChange) return std::nullopt;

        // The first change near the strongest, then up to its own top: of an
        // echo's two edges the leading one, which a pulse's echo follows with
        // a trailing edge just as strong.
        const auto at = [&](std::int64_t i) {
            return std::abs(change[static_cast<std::size_t>(i - from)]);
        };
        std::int64_t peak = from;
        while (at(peak) < EchoShareOfStrongest * strongest) ++peak;
        while (peak < last && at(peak + 1) > at(peak)) ++peak;
        // Back over the edge's upper half, as from an echo's top.
        std::int64_t top = peak;
        while (top > from && 2 * at(top - 1) >= at(peak)) --top;

        const FaultKind kind =
            change[static_cast<std::size_t>(peak - from)] < 0 ? FaultKind::Short : FaultKind::Open;
        const std::optional<std::int32_t> onset = onsetBySlope(
            static_cast<std::int32_t>(peak), first, top, kind == FaultKind::Short ? -1 : 1);
        if (!onset || *onset - first < MinimumOnsetDistance) return std::nullopt;
        return Echo{static_cast<std::int32_t>(peak), kind, *onset};
    }

    const FaultSearchInput& in_;
    double start_ = 0;
    double end_ = 0;
    double reference_ = 0;
    // The peak's deviation.
    std::int64_t best_ = 0;
};

}  // namespace

FaultSearchResult searchFault(const FaultSearchInput& in) {
    return Search(in).run();
}

}  // namespace korvan::app
