// The fault search on synthetic traces: the window, the peak, the kind, both
// onset rules, and every way it ends (not run, failed, stopped, no find, found).

#include "display/fault_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "core/instrument.h"
#include "display/caption_number.h"

namespace korvan::app {
namespace {

constexpr std::int32_t Baseline = 128;

// A low-voltage pulse trace at rest on the baseline; the search sees it
// through a window of 1000 m at 160 m/us and 6.25 ns (samples 50..4000 with
// "200ns" and the cursor limit at 10).
struct Trace {
    Instrument::Wave a = Instrument::Wave(Instrument::WaveLength, Baseline);
    Instrument::Wave b = Instrument::Wave(Instrument::WaveLength, Baseline);
    FaultSearchInput in;

    Trace() {
        in.methodStep = 0;
        in.lScope = 1000;
        in.velocity = 160;
        in.sampleInterval = 6.25;
        in.pulseWidthCaption = "200ns";
        in.cursorMinX = 10;
    }
    // Samples from..to of wave A (inclusive) at this level.
    void level(std::size_t from, std::size_t to, std::int32_t value) {
        for (std::size_t i = from; i <= to; ++i) a[i] = value;
    }
    FaultSearchResult search() {
        in.waveA = a;
        in.waveB = b;
        return searchFault(in);
    }
};

TEST(FaultSearch, ACleanShortIsFoundOneSampleBeforeItsFirstLowSample) {
    Trace t;
    t.level(600, 700, 100);
    const auto r = t.search();
    EXPECT_EQ(r.end, SearchEnd::Found);
    EXPECT_EQ(r.kind, FaultKind::Short);
    EXPECT_EQ(r.peak, 600);
    EXPECT_EQ(r.onset, 599);
    EXPECT_DOUBLE_EQ(*r.windowStart, 50);
}

TEST(FaultSearch, AnOpenWithARisingEdgeIsFoundWhereTheEdgeLeavesTheBaseline) {
    Trace t;
    // Edge over three samples, then the echo's top.
    t.a[800] = 140;
    t.a[801] = 160;
    t.level(802, 900, 180);
    const auto r = t.search();
    EXPECT_EQ(r.end, SearchEnd::Found);
    EXPECT_EQ(r.kind, FaultKind::Open);
    EXPECT_EQ(r.peak, 802);
    EXPECT_EQ(r.onset, 799);
}

TEST(FaultSearch, OfTwoEqualDeviationsTheEarlierIsThePeak) {
    Trace t;
    t.level(1200, 1300, 160);
    t.level(600, 700, 96);
    const auto r = t.search();
    EXPECT_EQ(r.peak, 600);
    EXPECT_EQ(r.kind, FaultKind::Short);
}

TEST(FaultSearch, AFlatTraceFindsNothing) {
    for (const std::int32_t first : {Baseline, Baseline - 1}) {
        Trace t;
        t.a[0] = first;
        const auto r = t.search();
        EXPECT_EQ(r.end, SearchEnd::NoFind);
        EXPECT_EQ(r.peak, 0);
        // The kind is read at sample 0: open unless it lies below the reference.
        EXPECT_EQ(r.kind, first >= Baseline ? FaultKind::Open : FaultKind::Short);
        EXPECT_LT(r.onset, 50);
    }
}

TEST(FaultSearch, AReflectionRightAtTheWindowStartIsNoFind) {
    Trace t;
    t.level(55, 200, 90);
    const auto r = t.search();
    EXPECT_EQ(r.end, SearchEnd::NoFind);
    EXPECT_EQ(r.kind, FaultKind::Short);
}

// The launch lasts the pulse width: the window starts a fifth of the width in
// nanoseconds, as samples, past the cursor limit, whatever the caption's unit.
TEST(FaultSearch, TheWindowStartsAtAFifthOfThePulseWidthInNanosecondsPastTheCursorLimit) {
    struct Case {
        std::string caption;
        float cursorMinX;
        double start;
    };
    for (const Case& c :
         {Case{"200ns", 10, 50}, Case{"1us", 10, 210}, Case{"1us", 0, 200}, Case{"50ns", 0, 10},
          Case{"500ns", 10, 110}, Case{"2us", 10, 410}, Case{"10us", 10, 2010}, Case{"", 10, 10}}) {
        Trace t;
        t.in.pulseWidthCaption = c.caption;
        t.in.cursorMinX = c.cursorMinX;
        EXPECT_DOUBLE_EQ(*t.search().windowStart, c.start) << c.caption;
    }
}

TEST(FaultSearch, CaptionNumbersAreReadLikeTheInstrumentsOwnNumberRule) {
    EXPECT_DOUBLE_EQ(captionNumber("500ns"), 500);
    EXPECT_DOUBLE_EQ(captionNumber(" 2us"), 2);
    EXPECT_DOUBLE_EQ(captionNumber("1.5us"), 1.5);
    EXPECT_DOUBLE_EQ(captionNumber("ns"), 0);
}

TEST(FaultSearch, PulseWidthCaptionsAreReadInNanoseconds) {
    EXPECT_DOUBLE_EQ(captionNanoseconds("50ns"), 50);
    EXPECT_DOUBLE_EQ(captionNanoseconds("500ns"), 500);
    EXPECT_DOUBLE_EQ(captionNanoseconds("1us"), 1000);
    EXPECT_DOUBLE_EQ(captionNanoseconds("10us"), 10000);
    EXPECT_DOUBLE_EQ(captionNanoseconds(" 2us"), 2000);
    EXPECT_DOUBLE_EQ(captionNanoseconds("1.5us"), 1500);
    EXPECT_DOUBLE_EQ(captionNanoseconds("200"), 200);
    EXPECT_DOUBLE_EQ(captionNanoseconds("us"), 0);
    EXPECT_DOUBLE_EQ(captionNanoseconds(""), 0);
}

// A microsecond pulse's launch (160 samples at 6.25 ns for "1us") lies before
// the window, which starts at 210: the echo is the strongest deviation.
TEST(FaultSearch, AMicrosecondPulsesLaunchLiesBeforeTheWindow) {
    struct Case {
        std::string caption;
        std::size_t launchSamples;
    };
    for (const Case& c : {Case{"1us", 160}, Case{"2us", 320}, Case{"10us", 1600}}) {
        Trace t;
        t.in.pulseWidthCaption = c.caption;
        t.in.lScope = 5000;
        t.level(11, 10 + c.launchSamples, 250);
        t.level(4011, 4200, 100);
        const auto r = t.search();
        EXPECT_EQ(r.end, SearchEnd::Found) << c.caption;
        EXPECT_EQ(r.kind, FaultKind::Short) << c.caption;
        EXPECT_EQ(r.onset, 4010) << c.caption;
    }
}

TEST(FaultSearch, ThePulseCurrentMethodIsNotSearched) {
    Trace t;
    t.in.methodStep = 2;
    t.level(600, 700, 100);
    const auto r = t.search();
    EXPECT_EQ(r.end, SearchEnd::NotRun);
    EXPECT_FALSE(r.windowStart);
    EXPECT_FALSE(r.kind);
}

// Every run-time fault of the search ends it as a failure, at the point the
// fault arises: before the window is known, after the cursor went to the window
// start, or after the kind was shown.
TEST(FaultSearch, RunTimeFaultsEndTheSearchAsAFailure) {
    struct Case {
        std::string name;
        void (*set)(Trace&);
        bool windowKnown;
        bool kindKnown;
    };
    const std::vector<Case> cases{
        {"velocity 0", [](Trace& t) { t.in.velocity = 0; }, false, false},
        {"sample interval 0", [](Trace& t) { t.in.sampleInterval = 0; }, false, false},
        // Without a pulse width and without the cursor limit the window starts
        // at sample 0: the slope there would reach back before the trace.
        {"slope before the trace",
         [](Trace& t) {
             t.in.pulseWidthCaption = "";
             t.in.cursorMinX = 0;
             t.level(600, 700, 100);
         },
         true, true},
        // A full-scale step within one sample: its ten backward slopes add up
        // to 255 x (1 + 1/2 + ... + 1/10), about 747.
        {"slope outside the histogram",
         [](Trace& t) {
             t.level(0, 599, 0);
             t.level(600, 700, 255);
         },
         true, true},
    };
    for (const Case& c : cases) {
        Trace t;
        c.set(t);
        const auto r = t.search();
        EXPECT_EQ(r.end, SearchEnd::Failed) << c.name;
        EXPECT_EQ(r.windowStart.has_value(), c.windowKnown) << c.name;
        EXPECT_EQ(r.kind.has_value(), c.kindKnown) << c.name;
    }
}

TEST(FaultSearch, TheAbortFlagEndsTheSearchRightAfterThePeakSearch) {
    Trace t;
    t.level(600, 700, 100);
    t.in.stopRequested = true;
    const auto r = t.search();
    EXPECT_EQ(r.end, SearchEnd::Stopped);
    EXPECT_TRUE(r.windowStart);
    EXPECT_FALSE(r.kind);
}

// When no slope of the window lies in -128..128 the trace's own slope is taken
// as 0, a flat line: a window that is one steep ramp walks back to its start
// and finds nothing.
TEST(FaultSearch, AWindowWithoutATypicalSlopeFindsNothing) {
    Trace t;
    t.in.lScope = 100;  // window 50..400
    for (std::size_t i = 0; i < Instrument::WaveLength; ++i)
        t.a[i] = static_cast<std::int32_t>(i) * 20;
    const auto r = t.search();
    EXPECT_EQ(r.end, SearchEnd::NoFind);
    EXPECT_EQ(r.peak, 400);
    EXPECT_EQ(r.onset, 49);
}

// The window reaches twice the range's round trip. At 6.25 ns and 160 m/us
// that is 4 samples per metre of range: 16,383 m reach sample 65,532 and
// 16,384 m sample 65,536, past the recording's last sample, 65,535. Such a
// window ends there.
TEST(FaultSearch, AWindowPastTheRecordingEndsAtItsLastSample) {
    struct Case {
        std::int32_t lScope;
        double sampleInterval;
    };
    for (const Case& c :
         {Case{16383, 6.25}, Case{16384, 6.25}, Case{24000, 6.25}, Case{50000, 12.5}}) {
        Trace t;
        t.in.lScope = c.lScope;
        t.in.sampleInterval = c.sampleInterval;
        // A capture leaves the arrays' last index at 0.
        t.a[65536] = 0;
        t.level(600, 700, 100);
        const auto r = t.search();
        EXPECT_EQ(r.end, SearchEnd::Found) << c.lScope;
        EXPECT_EQ(r.onset, 599) << c.lScope;
    }
}

// The recording's last sample, 65,535, belongs to the window; the arrays'
// index 65,536 holds no sample (a capture leaves it 0) and does not. The
// slopes end at the slope array's last entry, 65,525.
TEST(FaultSearch, AnEchoAtTheRecordingsLastSampleIsFound) {
    Trace t;
    t.in.lScope = 50000;
    t.in.sampleInterval = 12.5;
    // A ramp up to the last sample, 2 counts a sample from 65,500 on.
    for (std::size_t i = 65500; i <= 65535; ++i)
        t.a[i] = Baseline + 2 * static_cast<std::int32_t>(i - 65499);
    t.a[65536] = 0;
    const auto r = t.search();
    EXPECT_EQ(r.peak, 65535);
    EXPECT_EQ(r.kind, FaultKind::Open);
    EXPECT_EQ(r.end, SearchEnd::Found);
    // 65,499 is the last sample on the baseline: its slopes look back on the baseline.
    EXPECT_EQ(r.onset, 65499);
}

// A 40 km cable at 160 m/us and 12.5 ns has its echo near sample 40,000, past
// what 16 bits hold; on a quiet trace nearly all of those 40,000 slopes are 0,
// more than a 16-bit count holds.
TEST(FaultSearch, AnEchoPastSample32767IsFound) {
    for (const std::size_t echo : {std::size_t{32767}, std::size_t{32768}, std::size_t{40011}}) {
        Trace t;
        t.in.lScope = 50000;
        t.in.sampleInterval = 12.5;
        t.level(echo, echo + 300, 100);
        const auto r = t.search();
        EXPECT_EQ(r.end, SearchEnd::Found) << echo;
        EXPECT_EQ(r.peak, static_cast<std::int32_t>(echo));
        EXPECT_EQ(r.onset, static_cast<std::int32_t>(echo) - 1);
    }
}

// The onset must lie 12 samples or more past the window start (50 here).
TEST(FaultSearch, TheOnsetMustLieTwelveSamplesPastTheWindowStart) {
    struct Case {
        std::size_t echo;
        SearchEnd end;
        std::int32_t onset;
    };
    for (const Case& c : {Case{62, SearchEnd::NoFind, 61}, Case{63, SearchEnd::Found, 62}}) {
        Trace t;
        t.level(c.echo, c.echo + 100, 100);
        const auto r = t.search();
        EXPECT_EQ(r.onset, c.onset) << c.echo;
        EXPECT_EQ(r.end, c.end) << c.echo;
    }
}

// Where the walk back from the peak ends, by the echo's shape. It starts
// below the echo's top, where the deviation falls under half the peak's, and
// stops at the first sample whose slope lies within 1 of the trace's typical
// slope (0 on a flat trace).
TEST(FaultSearch, TheWalkBackEndsWhereTheEchoLeavesTheBaseline) {
    struct Case {
        const char* name;
        void (*shape)(Trace&);
        std::int32_t peak;
        std::int32_t onset;
    };
    const std::vector<Case> cases{
        // Before the edge come a sample of slope 2 (129 after 128 and a dip to
        // 127: 1 + 2/2, then 1/3 .. 1/10 round away) and one of slope 1 (128
        // after the dip: 1, then 0/2 .. 0/10). The walk stops at the slope 1.
        {"slopes of typical + 2, then + 1, before the edge",
         [](Trace& t) {
             t.a[798] = 127;
             t.a[799] = 128;
             t.a[800] = 129;
             t.a[801] = 140;
             t.a[802] = 160;
             t.level(803, 900, 180);
         },
         803, 799},
        // A wide pulse's echo has a flat top; with noise its strongest sample
        // lies anywhere on it, and the slope there, over ten samples of the
        // top, is the trace's typical one: a walk from the peak would stop at
        // 869, on the top.
        {"flat top",
         [](Trace& t) {
             t.a[800] = 140;
             t.a[801] = 152;
             t.a[802] = 164;
             t.level(803, 900, 170);
             t.a[870] = 171;
         },
         870, 799},
        // A rounded echo has no top to cross: the walk from its peak reaches
        // 799 on its own, and so does the walk from 804 (149, over half the
        // peak's 42 counts).
        {"rounded",
         [](Trace& t) {
             const std::int32_t rounded[] = {129, 131, 135, 141, 149, 157, 163, 167, 169, 170,
                                             169, 167, 163, 157, 149, 141, 135, 131, 129};
             for (std::size_t k = 0; k < std::size(rounded); ++k) t.a[800 + k] = rounded[k];
         },
         809, 799},
    };
    for (const Case& c : cases) {
        Trace t;
        c.shape(t);
        const auto r = t.search();
        EXPECT_EQ(r.peak, c.peak) << c.name;
        EXPECT_EQ(r.end, SearchEnd::Found) << c.name;
        EXPECT_EQ(r.onset, c.onset) << c.name;
    }
}

// A slow, lossy echo rises by less than half a count a sample: its rounded
// slope reads 0 all along the edge, and the walk would stop where it starts,
// halfway up (1050). It goes on down the edge while the trace still rose by 2
// counts or more over the last 10 samples: to 1003, whose 10 samples before
// rose by one.
TEST(FaultSearch, OnASlowEchoTheWalkGoesDownTheWholeEdge) {
    for (const std::int32_t direction : {1, -1}) {
        Trace t;
        for (std::int32_t i = 1000; i <= 1100; ++i)
            t.a[static_cast<std::size_t>(i)] = Baseline + direction * (2 * (i - 999) / 5);
        t.level(1101, 1300, Baseline + direction * 40);
        const auto r = t.search();
        EXPECT_EQ(r.end, SearchEnd::Found) << direction;
        EXPECT_EQ(r.kind, direction > 0 ? FaultKind::Open : FaultKind::Short);
        EXPECT_EQ(r.onset, 1003) << direction;
    }
}

// Edges slower still, rising by one count every 10 samples: the walk stops
// halfway up, on the sample before a step, and over the 10 samples before it
// the trace rose by one count only. The onset is then the foot of the edge:
// the straight line through the quarter and the half height of the echo,
// taken down to the baseline, but no further back than the last sample
// before the quarter height within 2 counts of the baseline.
//  - a ramp of 80 counts over 800 samples from 1000 (up or down): the walk
//    stops at 1390; the line through 20 counts (first at 1191) and 40 (1391)
//    meets the baseline at 991, before 1020, the last sample within 2 counts;
//  - the same ramp from 40: that sample is 60, ten samples past the window
//    start, and the walk's 430 stays;
//  - a foot slower than the rest, one count every 20 samples for 10 counts
//    from 1000, then one every 10 up to 80 from 1200: 20 counts are first
//    reached at 1291, 40 at 1491, and the line meets the baseline at 1091,
//    after 1040, the last sample within 2 counts.
// After a shelf the trace no longer rises where the walk stops, and the
// walk's stop stays (TheTopReachesDownToHalfThePeaksDeviation, below).
TEST(FaultSearch, OnAnEdgeTooSlowForTheWalkTheOnsetIsItsFoot) {
    struct Case {
        const char* name;
        std::int32_t from;
        std::int32_t direction;
        // Samples per count of the first 10 counts.
        std::int32_t footSamplesPerCount;
        std::int32_t onset;
    };
    for (const Case& c : {Case{"ramp up", 1000, 1, 10, 1020}, Case{"ramp down", 1000, -1, 10, 1020},
                          Case{"ramp at the window start", 40, 1, 10, 430},
                          Case{"slower foot", 1000, 1, 20, 1091}}) {
        Trace t;
        const std::int32_t footEnd = c.from + 10 * c.footSamplesPerCount;
        const auto put = [&](std::int32_t i, std::int32_t counts) {
            t.a[static_cast<std::size_t>(i)] = Baseline + c.direction * counts;
        };
        for (std::int32_t i = c.from; i < footEnd; ++i)
            put(i, (i - c.from + c.footSamplesPerCount - 1) / c.footSamplesPerCount);
        for (std::int32_t i = footEnd; i <= footEnd + 700; ++i) put(i, 10 + (i - footEnd + 9) / 10);
        for (std::int32_t i = footEnd + 701; i <= footEnd + 900; ++i) put(i, 80);
        const auto r = t.search();
        EXPECT_EQ(r.end, SearchEnd::Found) << c.name;
        EXPECT_EQ(r.kind, c.direction > 0 ? FaultKind::Open : FaultKind::Short) << c.name;
        EXPECT_EQ(r.onset, c.onset) << c.name;
    }
}

// The top is where the deviation is at least half the peak's: a shelf at
// exactly half the echo (20 of 40 counts) belongs to the top, so the walk
// starts before it; a shelf one count lower does not, and the walk, starting
// above it, stops on it.
TEST(FaultSearch, TheTopReachesDownToHalfThePeaksDeviation) {
    struct Case {
        std::int32_t shelf;
        std::int32_t onset;
    };
    for (const Case& c : {Case{Baseline + 20, 799}, Case{Baseline + 19, 829}}) {
        Trace t;
        t.level(800, 829, c.shelf);
        t.level(830, 900, Baseline + 40);
        const auto r = t.search();
        EXPECT_EQ(r.peak, 830);
        EXPECT_EQ(r.end, SearchEnd::Found);
        EXPECT_EQ(r.onset, c.onset) << c.shelf;
    }
}

// The slopes go into a histogram of -500..500; a steeper one is a failure.
// A step of 172 counts whose sample before lies 3 counts up adds up to a slope
// of 500 (169, then 86 .. 17 over 2 .. 10 samples, rounded at every step); 174
// counts with 8 up to 501.
TEST(FaultSearch, ASlopeBeyond500EndsTheSearchAsAFailure) {
    struct Case {
        std::int32_t step;
        std::int32_t before;
        SearchEnd end;
    };
    // The last row's slopes do not even fit the 16 bits they are kept in.
    for (const Case& c : {Case{172, 3, SearchEnd::Found}, Case{174, 8, SearchEnd::Failed},
                          Case{INT32_MAX - 40, 3, SearchEnd::Failed}}) {
        Trace t;
        t.level(0, Instrument::WaveLength - 1, 40);
        t.a[599] = 40 + c.before;
        t.level(600, 700, 40 + c.step);
        EXPECT_EQ(t.search().end, c.end) << c.step;
    }
}

// A launch whose slow tail is still 83 counts off the baseline at the window
// start (50) and settles by sample 2100: stronger there than a far echo.
struct TailTrace : Trace {
    TailTrace() {
        level(11, 19, Baseline + 100);
        for (std::size_t i = 20; i <= 2100; ++i)
            a[i] = Baseline + static_cast<std::int32_t>(
                                  std::lround(90 * std::exp(-static_cast<double>(i - 20) / 400)));
    }
};

// Behind the launch's tail an echo is found where it leaves the settled
// trace, with its kind from the direction it leaves it in: a short's echo
// runs the way the tail falls, and still is not taken for it.
TEST(FaultSearch, TheEchoBehindTheLaunchsTailIsFound) {
    for (const std::int32_t echo : {15, -15}) {
        TailTrace t;
        t.level(2500, 2699, Baseline + echo);
        const auto r = t.search();
        EXPECT_EQ(r.end, SearchEnd::Found) << echo;
        EXPECT_EQ(r.kind, echo > 0 ? FaultKind::Open : FaultKind::Short) << echo;
        EXPECT_EQ(r.onset, 2499) << echo;
    }
}

// A pulse's echo ends in an edge of its own, here a count or four stronger
// than the leading one (the trace dips below the baseline after it). The
// leading edge counts from three quarters of the strongest change on: 15 of
// 19 counts is the echo's start, 15 of 21 is not, and that trace's answer
// lies on the trailing edge.
TEST(FaultSearch, BehindTheLaunchTheLeadingEdgeOfAnEchoCounts) {
    struct Case {
        std::int32_t dip;
        std::int32_t onset;
    };
    for (const Case& c : {Case{4, 2499}, Case{6, 2699}}) {
        TailTrace t;
        t.level(2500, 2699, Baseline + 15);
        t.level(2700, 2799, Baseline - c.dip);
        const auto r = t.search();
        EXPECT_EQ(r.end, SearchEnd::Found) << c.dip;
        EXPECT_EQ(r.onset, c.onset) << c.dip;
    }
}

// Behind the launch as well, a slow echo's onset lies at the foot of its
// edge: here a slow foot (0.3 counts a sample, its rounded slope 0) under a
// steep rise. The walk from the steep part stops at the foot's top, 2559,
// and goes on down to 2505, whose 10 samples before rose by one count.
TEST(FaultSearch, BehindTheLaunchASlowEchoIsFoundAtTheFootOfItsEdge) {
    TailTrace t;
    for (std::int32_t i = 2500; i < 2560; ++i)
        t.a[static_cast<std::size_t>(i)] = Baseline + 3 * (i - 2499) / 10;
    for (std::int32_t i = 2560; i < 2570; ++i)
        t.a[static_cast<std::size_t>(i)] = Baseline + 18 + 3 * (i - 2559);
    t.level(2570, Instrument::WaveLength - 1, Baseline + 48);
    const auto r = t.search();
    EXPECT_EQ(r.end, SearchEnd::Found);
    EXPECT_EQ(r.kind, FaultKind::Open);
    EXPECT_EQ(r.onset, 2505);
}

// A damaged file's samples may lie anywhere in 32 bits: behind the launch
// their differences do not overflow, and a slope past the histogram there
// leaves the first look's "No Find" rather than turn it into a failure.
TEST(FaultSearch, BehindTheLaunchExtremeSamplesLeaveNoFind) {
    Trace t;
    std::fill(t.a.begin(), t.a.end(), 0);
    t.level(40, 60, INT32_MAX);
    t.level(990, 999, INT32_MAX);
    t.level(1000, 1100, -INT32_MAX);
    EXPECT_EQ(t.search().end, SearchEnd::NoFind);
}

// Behind the launch only a change that stands clear of the noise is an echo:
// twelve times the mean change over the window. On a trace that wanders by
// a count either way an echo of 10 counts changes the trace by up to 12, 11.4
// times the mean; one of 11 counts by up to 13, 12.3 times.
TEST(FaultSearch, BehindTheLaunchAChangeWithinTheNoiseIsNoEcho) {
    struct Case {
        std::int32_t echo;
        SearchEnd end;
    };
    for (const Case& c : {Case{10, SearchEnd::NoFind}, Case{11, SearchEnd::Found}}) {
        TailTrace t;
        for (std::size_t i = 20; i < Instrument::WaveLength; ++i)
            t.a[i] += static_cast<std::int32_t>(((std::uint64_t{i} * 2654435761U) >> 7) % 3) - 1;
        for (std::size_t i = 2500; i < 2700; ++i) t.a[i] += c.echo;
        EXPECT_EQ(t.search().end, c.end) << c.echo;
    }
}

// The launch's trailing edge that still falls into the window is passed
// while the deviation falls, and no further: the window then starts at 53,
// the first sample back on the baseline, and an echo whose onset lies 12
// samples behind that counts; 11 do not.
TEST(FaultSearch, BehindTheLaunchTheWindowStartsWhereItsTrailingEdgeEnds) {
    struct Case {
        std::size_t echo;
        SearchEnd end;
    };
    for (const Case& c : {Case{66, SearchEnd::Found}, Case{65, SearchEnd::NoFind}}) {
        Trace t;
        t.level(11, 49, Baseline + 100);
        t.a[50] = Baseline + 90;
        t.a[51] = Baseline + 60;
        t.a[52] = Baseline + 30;
        // From 53 on the trace is back on the baseline.
        t.level(c.echo, c.echo + 30, Baseline + 40);
        const auto r = t.search();
        EXPECT_EQ(r.end, c.end) << c.echo;
        if (c.end == SearchEnd::Found) {
            EXPECT_EQ(r.onset, static_cast<std::int32_t>(c.echo) - 1);
        }
    }
}

class HeldWave : public ::testing::Test {
  protected:
    void SetUp() override {
        t.in.methodStep = 1;
        t.in.waveBShown = true;
    }
    Trace t;
};

TEST_F(HeldWave, TheOnsetIsTheLastSampleWhereBothWavesAgree) {
    t.level(700, 720, 150);
    t.a[698] = 129;  // within the tolerance of one count
    t.a[699] = 131;
    const auto r = t.search();
    EXPECT_EQ(r.end, SearchEnd::Found);
    EXPECT_EQ(r.kind, FaultKind::Open);
    EXPECT_EQ(r.peak, 700);
    EXPECT_EQ(r.onset, 698);
}

TEST_F(HeldWave, TheHeldWaveIsTheReferenceOfThePeak) {
    // Both waves carry the same launch; only wave A has the arc's short.
    t.level(20, 40, 220);
    for (std::size_t i = 20; i <= 40; ++i) t.b[i] = 220;
    t.level(900, 950, 110);
    EXPECT_EQ(t.search().peak, 900);
}

TEST_F(HeldWave, WavesThatNeverAgreeFallBackToTheRunningMinimum) {
    // Wave A lies 20 counts above wave B from the first sample on, falling
    // to 10 above at 300 and rising to 60 above at 400.
    for (std::size_t i = 0; i < Instrument::WaveLength; ++i) t.a[i] = Baseline + 20;
    for (std::size_t i = 300; i < 400; ++i) t.a[i] = Baseline + 10;
    t.level(400, 450, Baseline + 60);
    const auto r = t.search();
    EXPECT_EQ(r.peak, 400);
    // From the peak down the difference is 60, then 10 at 399 (a new minimum),
    // then 398, 397, 396, 395 bring no new minimum: the loop stops at 395.
    EXPECT_EQ(r.onset, 395 - 5);
    EXPECT_EQ(r.end, SearchEnd::Found);
}

// With a held wave there is no second look to stand in for the first: an
// onset 12 samples past the window start (50) is found, 11 is not.
TEST_F(HeldWave, TheOnsetMustLieTwelveSamplesPastTheWindowStart) {
    struct Case {
        std::size_t echo;
        SearchEnd end;
    };
    for (const Case& c : {Case{63, SearchEnd::Found}, Case{62, SearchEnd::NoFind}}) {
        t = Trace{};
        t.in.methodStep = 1;
        t.in.waveBShown = true;
        t.level(c.echo, c.echo + 40, 150);
        const auto r = t.search();
        EXPECT_EQ(r.onset, static_cast<std::int32_t>(c.echo) - 1) << c.echo;
        EXPECT_EQ(r.end, c.end) << c.echo;
    }
}

// With a held wave the reference is the arc's own trace, not the launch's
// tail: a difference that falls away right at the window start stays "No
// Find", with no second look behind it (which would find the one at 900).
TEST_F(HeldWave, ADifferenceAtTheWindowStartStaysNoFind) {
    t.a[50] = Baseline + 100;
    t.a[51] = Baseline + 70;
    t.a[52] = Baseline + 40;
    t.a[53] = Baseline + 10;
    t.level(900, 950, Baseline + 22);
    EXPECT_EQ(t.search().end, SearchEnd::NoFind);
}

TEST_F(HeldWave, TheAbortFlagEndsTheSearchBeforeTheKindIsShown) {
    t.level(700, 720, 150);
    t.in.stopRequested = true;
    const auto r = t.search();
    EXPECT_EQ(r.end, SearchEnd::Stopped);
    EXPECT_FALSE(r.kind);
}

}  // namespace
}  // namespace korvan::app
