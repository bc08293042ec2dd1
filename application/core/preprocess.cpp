#include "core/preprocess.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace korvan::app::preprocess {

void deinterleave(std::span<const std::uint8_t> raw, std::size_t skip, std::span<std::int32_t> ch1,
                  std::span<std::int32_t> ch2) {
    const std::size_t count = std::min(ch1.size(), ch2.size());
    const std::size_t pointsHeld = raw.size() / 2;
    const std::size_t available = pointsHeld > skip ? std::min(count, pointsHeld - skip) : 0;
    const std::uint8_t* point = raw.data() + 2 * skip;
    for (std::size_t i = 0; i < available; ++i, point += 2) {
        ch1[i] = point[0];
        ch2[i] = point[1];
    }
    std::fill(ch1.begin() + static_cast<std::ptrdiff_t>(available),
              ch1.begin() + static_cast<std::ptrdiff_t>(count), 0);
    std::fill(ch2.begin() + static_cast<std::ptrdiff_t>(available),
              ch2.begin() + static_cast<std::ptrdiff_t>(count), 0);
}

void smoothRunning(std::span<std::int32_t> wave) {
    if (wave.size() < 3) return;
    // The previous result is carried in a register: the loop is a recurrence.
    std::int32_t previous = wave[0];
    std::int32_t current = wave[1];
    for (std::size_t i = 1; i + 1 < wave.size(); ++i) {
        const std::int32_t next = wave[i + 1];
        previous = roundThird(std::int64_t{previous} + current + next);
        wave[i] = previous;
        current = next;
    }
}

void smoothRunning(std::span<std::int32_t> a, std::span<std::int32_t> b) {
    if (a.size() != b.size() || a.size() < 3) {
        smoothRunning(a);
        smoothRunning(b);
        return;
    }
    std::int32_t previousA = a[0], currentA = a[1];
    std::int32_t previousB = b[0], currentB = b[1];
    for (std::size_t i = 1; i + 1 < a.size(); ++i) {
        const std::int32_t nextA = a[i + 1];
        const std::int32_t nextB = b[i + 1];
        previousA = roundThird(std::int64_t{previousA} + currentA + nextA);
        previousB = roundThird(std::int64_t{previousB} + currentB + nextB);
        a[i] = previousA;
        b[i] = previousB;
        currentA = nextA;
        currentB = nextB;
    }
}

void interpolate2x(std::span<const std::int32_t> src, std::span<std::int32_t> out) {
    const std::size_t n = out.size();
    const std::size_t half = n / 2;
    if (n < 2 || n % 2 != 0 || src.size() < half + 1)
        throw std::length_error(
            "interpolate2x: output must be even and the source hold half of it plus one");
    out[0] = src[0];
    for (std::size_t i = 1; i < half; ++i) {
        out[2 * i - 1] = roundHalf(std::int64_t{src[i - 1]} + src[i]);
        out[2 * i] = roundThird(std::int64_t{src[i - 1]} + src[i] + src[i + 1]);
    }
    out[n - 1] = src[half];
}

std::optional<std::size_t> findOnset(std::span<const std::int32_t> wave, std::int32_t ref,
                                     std::size_t last, std::int32_t threshold) {
    const std::size_t end = std::min(wave.size(), last + 1);
    for (std::size_t i = 0; i < end; ++i) {
        if (std::abs(static_cast<std::int64_t>(wave[i]) - ref) > threshold) return i;
    }
    return std::nullopt;
}

void shiftedCopy(std::span<const std::int32_t> src, std::span<std::int32_t> dst,
                 std::int64_t offset, std::size_t lastIndex) {
    if (dst.empty()) return;
    if (src.empty()) {
        std::fill(dst.begin(), dst.end(), 0);
        return;
    }
    const auto n = static_cast<std::int64_t>(dst.size());
    const auto last = static_cast<std::int64_t>(std::min(lastIndex, src.size() - 1));
    // Taken before anything is written: src and dst may be one buffer.
    const std::int32_t head = src[0];
    const std::int32_t tail = src[static_cast<std::size_t>(last)];
    // Positions j whose source j + offset lies in 0..last are copied directly.
    const std::int64_t first = std::clamp<std::int64_t>(-offset, 0, n);
    const std::int64_t end = std::clamp<std::int64_t>(last - offset + 1, first, n);
    if (end > first) {
        std::memmove(dst.data() + first, src.data() + (first + offset),
                     static_cast<std::size_t>(end - first) * sizeof(std::int32_t));
    }
    std::fill(dst.begin(), dst.begin() + first, head);
    std::fill(dst.begin() + end, dst.end(), tail);
}

namespace {

// roundThird for the sums of three samples of the read-out (0 .. 765): a
// multiply and a shift instead of a 64-bit division, which shortens the
// recurrence's critical path; floor(n / 3) = (n * 43691) >> 17 for n < 98304.
constexpr std::int32_t roundThirdOfBytes(std::uint32_t sum) {
    return static_cast<std::int32_t>(((sum + 1) * 43691u) >> 17);
}

// Two steps of the smoothing at once. A step is y' = floor((y + a + 1) / 3),
// where a is the sum of the two samples beside it, and since
// floor((floor(n / 3) + m) / 3) = floor((n + 3 m) / 9) for whole n, m >= 0,
// the step after it is y'' = floor((y + a + 1 + 3 (b + 1)) / 9): it waits for
// y, not for y', which halves the recurrence's critical path. (An unsigned
// division by a constant is itself a multiply and a shift.)
struct TwoSteps {
    std::uint32_t first;
    std::uint32_t second;
};
constexpr TwoSteps twoSmoothingSteps(std::uint32_t previous, std::uint32_t a, std::uint32_t b) {
    const std::uint32_t sum = previous + a;
    return {static_cast<std::uint32_t>(roundThirdOfBytes(sum)), (sum + 1 + 3 * (b + 1)) / 9u};
}

}  // namespace

bool smoothedFromReadout(std::span<const std::uint8_t> raw, std::size_t skip,
                         std::span<std::int32_t> ch1, std::span<std::int32_t> ch2) {
    const std::size_t count = ch1.size();
    if (ch2.size() != count || count < 3 || raw.size() / 2 < skip + count) return false;
    const std::uint8_t* point = raw.data() + 2 * skip;
    // The samples are read straight from the read-out, which keeps them, so the
    // smoothed values can be written at once.
    std::uint32_t previous1 = point[0], previous2 = point[1];
    ch1[0] = static_cast<std::int32_t>(previous1);
    ch2[0] = static_cast<std::int32_t>(previous2);
    std::size_t i = 1;
    for (; i + 2 < count; i += 2) {
        const std::uint8_t* at = point + 2 * i;
        const TwoSteps one = twoSmoothingSteps(previous1, at[0] + at[2], at[2] + at[4]);
        const TwoSteps two = twoSmoothingSteps(previous2, at[1] + at[3], at[3] + at[5]);
        ch1[i] = static_cast<std::int32_t>(one.first);
        ch1[i + 1] = static_cast<std::int32_t>(one.second);
        ch2[i] = static_cast<std::int32_t>(two.first);
        ch2[i + 1] = static_cast<std::int32_t>(two.second);
        previous1 = one.second;
        previous2 = two.second;
    }
    if (i + 1 < count) {  // an odd number of smoothed points: the last one alone
        const std::uint8_t* at = point + 2 * i;
        ch1[i] = roundThirdOfBytes(previous1 + at[0] + at[2]);
        ch2[i] = roundThirdOfBytes(previous2 + at[1] + at[3]);
    }
    ch1[count - 1] = point[2 * (count - 1)];
    ch2[count - 1] = point[2 * (count - 1) + 1];
    return true;
}

bool interpolatedFromReadout(std::span<const std::uint8_t> raw, std::size_t skip,
                             std::span<std::int32_t> stretched, std::span<std::int32_t> ch2) {
    const std::size_t count = ch2.size();
    if (stretched.size() != count || count < 4 || count % 2 != 0 || raw.size() / 2 < skip + count)
        return false;
    const std::uint8_t* point = raw.data() + 2 * skip;
    const auto ch1At = [point](std::size_t i) { return std::uint32_t{point[2 * i]}; };
    const auto ch2At = [point](std::size_t i) { return std::uint32_t{point[2 * i + 1]}; };
    const std::size_t half = count / 2;
    stretched[0] = static_cast<std::int32_t>(ch1At(0));
    ch2[0] = static_cast<std::int32_t>(ch2At(0));
    // Each round stretches one point of channel 1 and takes channel 2's
    // recurrence two steps on in one; the stretching fills the time the
    // recurrence waits for its previous result.
    std::uint32_t previous = ch2At(0);
    for (std::size_t j = 1; j < half; ++j) {
        const std::uint32_t pair = ch1At(j - 1) + ch1At(j);
        stretched[2 * j - 1] = roundHalf(pair);
        stretched[2 * j] = roundThirdOfBytes(pair + ch1At(j + 1));
        const TwoSteps steps = twoSmoothingSteps(previous, ch2At(2 * j - 1) + ch2At(2 * j),
                                                 ch2At(2 * j) + ch2At(2 * j + 1));
        ch2[2 * j - 1] = static_cast<std::int32_t>(steps.first);
        ch2[2 * j] = static_cast<std::int32_t>(steps.second);
        previous = steps.second;
    }
    stretched[count - 1] = static_cast<std::int32_t>(ch1At(half));
    ch2[count - 1] = static_cast<std::int32_t>(ch2At(count - 1));
    return true;
}

Treatment channel1FromReadout(std::span<const std::uint8_t> raw, int method, std::int32_t lscope,
                              const ShotBuffers& buffers) {
    const std::span<std::int32_t> ch1 = buffers.ch1.first(ChannelSamples);
    const std::span<std::int32_t> ch2 = buffers.ch2.first(ChannelSamples);
    const std::size_t skip = method == 3 ? SkipPulseCurrent : SkipDefault;
    if (lscope >= LongRangeFrom) {
        if (!smoothedFromReadout(raw, skip, ch1, ch2)) {
            deinterleave(raw, skip, ch1, ch2);
            smoothRunning(ch1, ch2);
        }
        return Treatment::Smoothed;
    }
    const std::span<std::int32_t> stretched = buffers.interp.first(ChannelSamples);
    if (method == 3 || !interpolatedFromReadout(raw, skip, stretched, ch2)) {
        deinterleave(raw, skip, ch1, ch2);
        if (method == 3) return Treatment::AsRead;
        interpolate2x(ch1, stretched);
        smoothRunning(ch2);
    }
    std::copy(stretched.begin(), stretched.end(), ch1.begin());
    return Treatment::Interpolated;
}

}  // namespace korvan::app::preprocess
