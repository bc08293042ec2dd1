// The fault search on traces of real cables worked out by ngspice (lossy
// lines of the cable's R, L and C behind the pulser's 10 V and 50 ohm),
// sampled, converted and treated as the board and the acquisition do. The
// files and the generator that wrote them: data/cables, tools/spicewaves.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "core/instrument.h"
#include "core/range_steps.h"
#include "core/trace_geometry.h"
#include "display/fault_search.h"

namespace korvan::app {
namespace {

struct CableTrace {
    double velocity = 0;
    std::int32_t lScope = 0;
    double sampleInterval = 0;
    Instrument::Wave a = Instrument::Wave(Instrument::WaveLength, 0);
    Instrument::Wave b = Instrument::Wave(Instrument::WaveLength, 0);

    // Wave A from index 0 as far as the file holds it; later samples hold
    // its last one.
    explicit CableTrace(const std::string& name) {
        std::ifstream file(std::string(KORVAN_TEST_DATA_DIR) + "/cables/" + name + ".txt");
        if (!file) throw std::runtime_error("no fixture " + name);
        std::string line;
        while (std::getline(file, line) && line.starts_with('#')) {
        }
        std::istringstream(line) >> velocity >> lScope >> sampleInterval;
        std::size_t i = 0;
        for (; i < a.size() && std::getline(file, line); ++i) a[i] = std::stoi(line);
        for (std::size_t k = i; k > 0 && k < a.size(); ++k) a[k] = a[i - 1];
    }

    // As korvanwave reads a stored file and the instrument after a capture:
    // the range's own pulse width, the cursor limit of the shown cursors.
    FaultSearchInput input() const {
        FaultSearchInput in;
        in.waveA = a;
        in.waveB = b;
        in.lScope = lScope;
        in.velocity = velocity;
        in.sampleInterval = sampleInterval;
        in.pulseWidthCaption = pulseWidthText(rangeIndexFor(lScope));
        in.cursorMinX = static_cast<float>(StartCursorMargin);
        return in;
    }
    double metresPerSample() const { return velocity * sampleInterval / 2000; }
    // The distance the end cursor shows, one sample after the onset.
    double distance(const FaultSearchResult& r) const {
        return (r.onset + 1 - StartCursorHome) * metresPerSample();
    }
    // Where the window starts and how far the launch still lies off the
    // baseline there.
    std::int32_t windowStart(const FaultSearchResult& r) const {
        return static_cast<std::int32_t>(std::lround(*r.windowStart));
    }
};

struct Cable {
    const char* file;
    double length;
    FaultKind kind;
};

// Before the launch settles the strongest deviation from the level before the
// pulse lies in the window's first samples: on a 0.4 mm pair the slow tail of
// a 1 us pulse, 127 counts off at the window start against an echo of 12 to
// 16; on the shortest range the trailing edge of the 50 ns launch. The echo
// is found within 1 % of the distance and one sample.
TEST(FaultSearchOnCables, TheEchoIsFoundBehindTheLaunch) {
    for (const Cable& c : {Cable{"pair04-2000-open", 2000, FaultKind::Open},
                           Cable{"pair04-2000-short", 2000, FaultKind::Short},
                           Cable{"pair04-20-open", 20, FaultKind::Open}}) {
        const CableTrace t(c.file);
        const FaultSearchResult r = searchFault(t.input());
        // What the trace shows: the deviation at the window start is the
        // strongest of the window.
        const std::int32_t start = t.windowStart(r);
        const std::int32_t reference = t.a[3];
        const std::int32_t atStart = std::abs(t.a[static_cast<std::size_t>(start)] - reference);
        const std::int32_t atEcho = std::abs(t.a[static_cast<std::size_t>(r.peak)] -
                                             t.a[static_cast<std::size_t>(r.onset)]);
        EXPECT_GT(atStart, atEcho) << c.file;

        ASSERT_EQ(r.end, SearchEnd::Found) << c.file;
        EXPECT_EQ(r.kind, c.kind) << c.file;
        EXPECT_NEAR(t.distance(r), c.length, 0.01 * c.length + t.metresPerSample()) << c.file;
    }
}

// On a 3 km pair a 2 us pulse's echo comes back two counts high, within the
// converter's noise: the tail and the noise hold no echo, and the answer
// stays "No Find" rather than a distance somewhere on the tail.
TEST(FaultSearchOnCables, AnEchoWithinTheNoiseIsNotFound) {
    const CableTrace t("pair04-3000-open");
    EXPECT_EQ(searchFault(t.input()).end, SearchEnd::NoFind);
}

// On a 5 km oil-paper cable with its skin effect (a ladder of 40 m pieces)
// the 2 us pulse's echo rises over hundreds of samples, by less than half a
// count a sample at its foot: the rounded slope reads 0 there, and a walk on
// the slope alone stops 54 m late, outside ±(1 % + 1 sample). Down the whole
// edge the onset lies within it.
TEST(FaultSearchOnCables, ASlowEchoIsFoundAtTheFootOfItsEdge) {
    const CableTrace t("paper-5000-open-skin");
    const FaultSearchResult r = searchFault(t.input());
    ASSERT_EQ(r.end, SearchEnd::Found);
    EXPECT_EQ(r.kind, FaultKind::Open);
    EXPECT_NEAR(t.distance(r), 5000, 0.01 * 5000 + t.metresPerSample());
}

// Traces the search read right before it looked behind the launch: the same
// onset, sample for sample.
TEST(FaultSearchOnCables, TracesFoundAtTheFirstLookKeepTheirOnset) {
    struct Row {
        Cable cable;
        std::int32_t onset;
    };
    for (const Row& row : {Row{{"coax75-100-short", 100, FaultKind::Short}, 170},
                           Row{{"paper-50-open", 50, FaultKind::Open}, 108},
                           Row{{"xlpe-200-open", 200, FaultKind::Open}, 386},
                           Row{{"pair05-500-short", 500, FaultKind::Short}, 885}}) {
        const CableTrace t(row.cable.file);
        const FaultSearchResult r = searchFault(t.input());
        ASSERT_EQ(r.end, SearchEnd::Found) << row.cable.file;
        EXPECT_EQ(r.kind, row.cable.kind) << row.cable.file;
        EXPECT_EQ(r.onset, row.onset) << row.cable.file;
        EXPECT_NEAR(t.distance(r), row.cable.length, 0.01 * row.cable.length + t.metresPerSample())
            << row.cable.file;
    }
}

}  // namespace
}  // namespace korvan::app
