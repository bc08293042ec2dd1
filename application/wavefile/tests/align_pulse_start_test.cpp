#include "wavefile/align_pulse_start.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include "wavefile/wave_record.h"

namespace korvan::wavefile {
namespace {

// Wave A flat at 100 with a pulse from index `pulse` on; wave B counts up, so
// every moved place can be seen.
struct Traces {
    Wave a = Wave(WaveLength, 100);
    Wave b = Wave(WaveLength, 0);
    explicit Traces(std::size_t pulse) {
        for (std::size_t i = pulse; i < WaveLength; ++i) a[i] = 200;
        std::iota(b.begin(), b.end(), 0);
    }
};

TEST(AlignPulseStart, MovesTheFirstSampleLeavingTheLevelToIndex11) {
    for (std::size_t pulse : {2u, 11u, 30u, 60u}) {
        Traces t(pulse);
        t.a[3] = 102;  // within 2 counts: not the start
        AlignPulseStart(1, t.a, t.b);
        EXPECT_EQ(t.a[10], pulse == 2 ? 200 : 100) << pulse;
        EXPECT_EQ(t.a[11], 200) << pulse;
        // Indexes 1..10 all take index 2's value, in both traces.
        for (std::size_t i = 1; i <= 10; ++i) EXPECT_EQ(t.b[i], 2) << pulse;
        EXPECT_EQ(t.b[11], static_cast<std::int32_t>(pulse));
        EXPECT_EQ(t.b[100], static_cast<std::int32_t>(100 + pulse - 11));
        // Places past the end of the trace take sample 65535.
        for (std::size_t i : {SampleLines - 1, SampleLines})
            EXPECT_EQ(t.b[i], static_cast<std::int32_t>(std::min(i + pulse - 11, SampleLines)))
                << pulse;
        // Indexes 0 and 65536 are not part of the file and stay.
        EXPECT_EQ(t.b[0], 0);
        EXPECT_EQ(t.b[SampleLines + 1], 65536);
    }
}

TEST(AlignPulseStart, AFlatTraceShiftsBy11AndIndex11TakesTheZeroAtIndex0) {
    Traces t(61);  // the pulse lies beyond the search
    AlignPulseStart(2, t.a, t.b);
    EXPECT_EQ(t.a[11], 0);
    EXPECT_EQ(t.b[11], 0);
    EXPECT_EQ(t.a[1], 100);
    EXPECT_EQ(t.b[12], 1);
    EXPECT_EQ(t.a[72], 200);  // 61 + 11
}

TEST(AlignPulseStart, MethodFourIsAlignedAndThePulseCurrentMethodNever) {
    Traces four(30);
    AlignPulseStart(4, four.a, four.b);
    EXPECT_EQ(four.b[11], 30);

    Traces three(30);
    const Traces before = three;
    AlignPulseStart(3, three.a, three.b);
    EXPECT_EQ(three.a, before.a);
    EXPECT_EQ(three.b, before.b);
}

TEST(AlignPulseStart, APreviewAlignsOnlyTheLinesItReadWithZerosBeyond) {
    Traces t(30);
    AlignPulseStart(1, t.a, t.b, 1280);
    EXPECT_EQ(t.b[11], 30);
    EXPECT_EQ(t.b[1280 - 19], 1280);  // k = 1261 + 30 - 11 = 1280: still read
    EXPECT_EQ(t.b[1280 - 18], 0);     // k = 1281: beyond the lines read
    EXPECT_EQ(t.b[1281], 1281);       // not touched
}

TEST(AlignPulseStart, ShortArraysAreCutToWhatTheyHold) {
    Wave a(40, 5);
    Wave b(40, 7);
    a[20] = 50;
    AlignPulseStart(1, a, b);
    EXPECT_EQ(a[11], 50);
    EXPECT_EQ(a[39], 0);  // k = 39 + 20 - 11 = 48 lies beyond the copy
    Wave empty;
    AlignPulseStart(1, empty, empty);
}

}  // namespace
}  // namespace korvan::wavefile
