// The fault search on synthetic traces: the window, the peak, the kind, both
// onset rules, and every way it ends (not run, failed, stopped, no find, found).

#include "display/fault_search.h"

#include <gtest/gtest.h>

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

TEST(FaultSearch, TheWindowStartsAtAFifthOfThePulseCaptionsNumberPastTheCursorLimit) {
    struct Case {
        std::string caption;
        float cursorMinX;
        double start;
    };
    for (const Case& c : {Case{"200ns", 10, 50}, Case{"1us", 10, 10.2}, Case{"50ns", 0, 10},
                          Case{"10us", 10, 12}, Case{"", 10, 10}}) {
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
        // 50,000 m at 160 m/us and 12.5 ns: the window reaches sample 100,000.
        {"window past the arrays",
         [](Trace& t) {
             t.in.lScope = 50000;
             t.in.sampleInterval = 12.5;
         },
         true, false},
        {"peak past 32767",
         [](Trace& t) {
             t.in.lScope = 15000;
             t.level(40000, 40100, 60);
         },
         true, false},
        // "1us" without the cursor limit starts the window at sample 0: the
        // slope there would reach back before the trace.
        {"slope before the trace",
         [](Trace& t) {
             t.in.pulseWidthCaption = "1us";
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

TEST_F(HeldWave, TheAbortFlagEndsTheSearchBeforeTheKindIsShown) {
    t.level(700, 720, 150);
    t.in.stopRequested = true;
    const auto r = t.search();
    EXPECT_EQ(r.end, SearchEnd::Stopped);
    EXPECT_FALSE(r.kind);
}

}  // namespace
}  // namespace korvan::app
