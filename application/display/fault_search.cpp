#include "display/fault_search.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "display/caption_number.h"

namespace korvan::app {
namespace {

// What ends the search as "Failure": the instrument's run-time errors.
struct SearchFault {};

// The last peak index a 16-bit integer holds.
constexpr std::int32_t PeakLimit = 32767;
// Slopes over this many samples back.
constexpr std::int32_t SlopeSpan = 10;
// Waves agree within this many counts (stable arc with a held wave).
constexpr std::int32_t AgreementTolerance = 1;
// A slope this close to the typical one counts as the trace's own.
constexpr std::int32_t SlopeTolerance = 1;
// Onsets up to this index mean the two waves never agreed near the start.
constexpr std::int32_t AgreementFallbackLimit = 9;
// Running-minimum rule: start value, samples without a new minimum, and how
// far before the stop the onset lies.
constexpr std::int32_t RunningMinimumStart = 99999;
constexpr std::int32_t RunWithoutNewMinimum = 3;
constexpr std::int32_t RunningMinimumBack = 5;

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
            const std::optional<std::int32_t> onset =
                heldWave() ? onsetAgainstHeldWave(result.peak) : onsetBySlope(result.peak);
            if (!onset) return ended(result, SearchEnd::Stopped);
            result.onset = *onset;
            return ended(result, *onset - start_ >= MinimumOnsetDistance ? SearchEnd::Found
                                                                         : SearchEnd::NoFind);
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
        // The round trip over the display range in ns, as samples, twice over.
        const double roundTripNs = divide(static_cast<double>(in_.lScope) * 2000, in_.velocity);
        end_ = divide(roundTripNs, in_.sampleInterval) * 2;
        start_ = captionNumber(in_.pulseWidthCaption) / 5 + static_cast<double>(in_.cursorMinX);
        result.windowStart = start_;
    }

    void findPeak(FaultSearchResult& result) {
        reference_ = sample(in_.waveA, 3);
        std::int64_t best = 0;
        const std::int64_t last = boundIndex(end_);
        for (std::int64_t i = boundIndex(start_); i <= last; ++i) {
            const std::int64_t deviation =
                std::llabs(heldWave() ? std::int64_t{sample(in_.waveA, i)} - sample(in_.waveB, i)
                                      : std::int64_t{sample(in_.waveA, i)} -
                                            static_cast<std::int64_t>(reference_));
            if (deviation > best) {
                if (i > PeakLimit) throw SearchFault{};
                best = deviation;
                result.peak = static_cast<std::int32_t>(i);
            }
        }
    }

    std::int32_t difference(std::int64_t i) const {
        return sample(in_.waveA, i) - sample(in_.waveB, i);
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
        std::int32_t minimum = RunningMinimumStart;
        std::int32_t run = 0;
        std::int32_t i = peak;
        for (; i >= 1; --i) {
            const std::int32_t t = sign * difference(i);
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
    // trace's typical one.
    std::optional<std::int32_t> onsetBySlope(std::int32_t peak) const {
        std::vector<std::int16_t> slope(SlopeLength, 0);
        const std::int64_t first = boundIndex(start_);
        for (std::int64_t i = first; i <= peak; ++i) {
            if (in_.stopRequested) return std::nullopt;
            if (i < 0 || i >= SlopeLength) throw SearchFault{};
            double s = 0;
            for (std::int64_t j = i - 1; j >= i - SlopeSpan; --j) {
                s = roundHalfEven(static_cast<double>(sample(in_.waveA, i) - sample(in_.waveA, j)) /
                                      static_cast<double>(i - j) +
                                  s);
            }
            slope[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(s);
        }

        std::vector<std::int32_t> histogram(2 * HistogramLimit + 1, 0);
        for (std::int64_t i = first; i <= peak; ++i) {
            const std::int32_t value = slope[static_cast<std::size_t>(i)];
            if (std::abs(value) > HistogramLimit) throw SearchFault{};
            auto& count = histogram[static_cast<std::size_t>(value + HistogramLimit)];
            if (count == PeakLimit) throw SearchFault{};
            ++count;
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

        std::int32_t l = peak;
        while (l >= 0 && std::abs(slope[static_cast<std::size_t>(l)] - typical) > SlopeTolerance)
            --l;
        return l;
    }

    const FaultSearchInput& in_;
    double start_ = 0;
    double end_ = 0;
    double reference_ = 0;
};

}  // namespace

FaultSearchResult searchFault(const FaultSearchInput& in) {
    return Search(in).run();
}

}  // namespace korvan::app
