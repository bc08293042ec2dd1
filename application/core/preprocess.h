#pragma once
// The pure steps that turn one board read-out into the trace: de-interleave,
// smoothing, 2x interpolation, pulse-onset search and the shifted copy. They
// work in place on caller-owned spans, allocate nothing, and every index they
// touch is checked against the spans' sizes, so that no setting can make them
// read or write outside the buffers.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace korvan::app::preprocess {

// Samples of one channel taken from a read-out, and of the aligned wave.
inline constexpr std::size_t ChannelSamples = 65536;
// Sample points skipped at the start of the read-out: more in the pulse-current
// method, whose pulse comes later after the trigger.
inline constexpr std::size_t SkipDefault = 100;
inline constexpr std::size_t SkipPulseCurrent = 150;
// The onset search looks at samples 0..OnsetSearchLast for the first one that
// differs from the reference by more than OnsetThreshold counts.
inline constexpr std::size_t OnsetSearchLast = 300;
inline constexpr std::int32_t OnsetThreshold = 3;
// The first sample that left the baseline is moved to index OnsetIndex + 1.
inline constexpr std::int32_t OnsetIndex = 10;

// Display ranges from this many metres keep the board's 12.5 ns per sample and
// are smoothed; shorter ones are interpolated to 6.25 ns.
inline constexpr std::int32_t LongRangeFrom = 32768;

// Integer quotients rounded to the nearest integer, halves to the even
// neighbour; exact for every sum of two or three 32-bit samples.
constexpr std::int32_t roundThird(std::int64_t sum) {
    // A third never ends in a half, so the nearest integer is floor((sum + 1) / 3).
    const std::int64_t n = sum + 1;
    const std::int64_t q = n / 3;
    return static_cast<std::int32_t>(q - static_cast<std::int64_t>(n % 3 != 0 && n < 0));
}
constexpr std::int32_t roundHalf(std::int64_t sum) {
    const std::int64_t q = sum >> 1;  // floor, also for negative sums
    return static_cast<std::int32_t>((sum & 1) != 0 ? q + (q & 1) : q);
}

// ch1[i] = raw[2(i + skip)], ch2[i] = raw[2(i + skip) + 1] for every i of the
// shorter of ch1 and ch2. Samples the read-out does not hold are set to 0.
void deinterleave(std::span<const std::uint8_t> raw, std::size_t skip, std::span<std::int32_t> ch1,
                  std::span<std::int32_t> ch2);

// Running three-point average in place: for i = 1 .. size-2 upwards,
// w[i] = round((w[i-1] + w[i] + w[i+1]) / 3), so w[i-1] is already smoothed.
// The first and the last element stay.
void smoothRunning(std::span<std::int32_t> wave);

// The same on two channels at once (their recurrences interleave, which keeps
// the processor busy while each waits for its previous result). Both spans
// must have the same size; otherwise each is smoothed on its own.
void smoothRunning(std::span<std::int32_t> a, std::span<std::int32_t> b);

// deinterleave followed by smoothRunning(ch1, ch2), in one pass over the
// read-out's bytes. False, with nothing written, when the read-out does not
// hold all the samples or the spans differ in size.
bool smoothedFromReadout(std::span<const std::uint8_t> raw, std::size_t skip,
                         std::span<std::int32_t> ch1, std::span<std::int32_t> ch2);

// The short range's treatment in one pass over the read-out's bytes: channel 1
// de-interleaved and stretched by interpolate2x into stretched, channel 2
// de-interleaved and smoothed by smoothRunning. False, with nothing written,
// when the read-out does not hold all the samples or the spans do not fit
// (equal, even sizes of 4 or more).
bool interpolatedFromReadout(std::span<const std::uint8_t> raw, std::size_t skip,
                             std::span<std::int32_t> stretched, std::span<std::int32_t> ch2);

// Stretches src to twice the sample rate into out (out.size() = n, normally
// 65536, using src[0 .. n/2]): out[2i] is the three-point mean around src[i],
// out[2i-1] the mean of src[i-1] and src[i], out[0] = src[0] and out[n-1] =
// src[n/2]. n must be even, src must hold at least n/2 + 1 samples and must not
// overlap out; anything else is a programming error (std::length_error).
void interpolate2x(std::span<const std::int32_t> src, std::span<std::int32_t> out);

// Index of the first sample among 0..last (within the wave) that differs from
// ref by more than threshold, or nothing when none does.
std::optional<std::size_t> findOnset(std::span<const std::int32_t> wave, std::int32_t ref,
                                     std::size_t last = OnsetSearchLast,
                                     std::int32_t threshold = OnsetThreshold);

// dst[j] = src[clamp(j + offset, 0, lastIndex)] for every j of dst, with
// lastIndex itself limited to the last element of src: a copy moved left by
// offset whose tail repeats sample lastIndex (and whose head repeats sample 0
// for a negative offset). src and dst may be the same buffer. An empty src
// gives zeros.
void shiftedCopy(std::span<const std::int32_t> src, std::span<std::int32_t> dst,
                 std::int64_t offset, std::size_t lastIndex);

// The working buffers of one read-out, each of ChannelSamples (or more).
struct ShotBuffers {
    std::span<std::int32_t> ch1;
    std::span<std::int32_t> ch2;
    std::span<std::int32_t> interp;
};

// What was done to channel 1.
enum class Treatment {
    // Long range: both channels smoothed, 12.5 ns per sample.
    Smoothed,
    // Short range: channel 1 stretched to 6.25 ns per sample, channel 2 smoothed.
    Interpolated,
    // Short range in the pulse-current method: taken as read.
    AsRead,
};

// De-interleaves the read-out (skipping 150 sample points in the pulse-current
// method, 100 otherwise) and treats it by range and method; channel 1 ends in
// buffers.ch1[0 .. ChannelSamples).
Treatment channel1FromReadout(std::span<const std::uint8_t> raw, int method, std::int32_t lscope,
                              const ShotBuffers& buffers);

}  // namespace korvan::app::preprocess
