// Captures through the real acquisition library: libtarnixio.so loaded at run
// time as the application loads it, its sim: backend talking to a running
// korvansim, the pulse fired over the real pseudo-terminal. Checks what the
// application will see: where the launch and the echoes lie, their signs as
// the fault search reads them, pulse width and gain.

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "cable_physics.h"
#include "core/acquisition_gain.h"
#include "core/instrument.h"
#include "core/preprocess.h"
#include "core/range_steps.h"
#include "display/fault_search.h"
#include "display/find_fault.h"
#include "sim_process.h"
#include "tarnixio.h"

namespace korvansim {
namespace {

using namespace std::chrono_literals;
using simtest::PanelLine;
using simtest::SimProcess;

// Every export, bound by name like the application binds them.
class Tarnixio {
  public:
    Tarnixio() : handle_(::dlopen(TARNIXIO_PATH, RTLD_NOW | RTLD_LOCAL)) {
        if (!handle_) return;
#define TARNIXIO_EXPORT(name, ordinal, failure, params, args) \
    name = reinterpret_cast<decltype(&::name)>(::dlsym(handle_, #name));
#include "exports.def"
    }
    ~Tarnixio() {
        if (handle_) ::dlclose(handle_);
    }
    Tarnixio(const Tarnixio&) = delete;
    Tarnixio& operator=(const Tarnixio&) = delete;

    bool loaded() const {
        return handle_ != nullptr && openhw && readLaData;
    }

#define TARNIXIO_EXPORT(name, ordinal, failure, params, args) decltype(&::name) name = nullptr;
#include "exports.def"

  private:
    void* handle_;
};

// The application's acquisition values.
constexpr int kDepth = 131072;
constexpr int kTrigPos = 200;
constexpr double kSampleNs = 12.5;

constexpr std::uint8_t kPulse = 0x0C, kArcShot = 0x0A, kImpulseShot = 0x0B;

std::string shippedScenario(const std::string& name) {
    std::ifstream in(std::string(KORVANSIM_SCENARIO_DIR) + "/" + name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct Record {
    std::vector<std::uint8_t> raw;  // the read-out as the board delivers it
    std::vector<int> ch1, ch2;      // the read-out's points, de-interleaved
    int baseline = 0;               // level of channel 1 before the launch
};

class LibraryTest : public testing::Test {
  protected:
    void start(const std::string& scenarioText, std::vector<std::string> extra = {}) {
        extra.insert(extra.end(), {"--seed", "1"});
        sim = std::make_unique<SimProcess>(scenarioText, extra);
        ASSERT_TRUE(sim->ready());
        ASSERT_TRUE(lib.loaded()) << ::dlerror();
        ::setenv("TARNIXIO_BRIDGE", ("sim:" + sim->socketPath()).c_str(), 1);
        ASSERT_EQ(lib.openhw(0), 1);
        std::uint8_t scratch[101] = {};
        ASSERT_EQ(lib.rdOffset(scratch, 0), 1);
        panel = std::make_unique<PanelLine>(sim->panelPath());
        ASSERT_TRUE(panel->isOpen());
    }

    void TearDown() override {
        if (lib.loaded()) lib.closehw(0);
    }

    // Sets the board up as the application arms a capture, and runs it.
    void arm(int gain) {
        EXPECT_EQ(lib.setDsoClk(8000, 0), 1);
        EXPECT_EQ(lib.setDsoRange(2, 0, 0), 1);
        EXPECT_EQ(lib.setDsoDepth(kDepth, kTrigPos, 0), 1);
        EXPECT_EQ(lib.setAwgClk(4, 0), 1);
        EXPECT_EQ(lib.openDA(0), 1);
        // The application's own gain table.
        const auto setting = korvan::app::gainSetting(static_cast<std::int16_t>(gain));
        ASSERT_TRUE(setting) << "gain " << gain;
        lib.setZoomRate(setting->zoomRate1, korvan::app::Channel2ZoomRate);
        EXPECT_EQ(lib.setOffset(setting->offsetCode1, korvan::app::Channel2OffsetCode, 0), 1);
        EXPECT_EQ(lib.upDataOffset(8000, 0), 1);
        lib.setGND(0, 0, 0);
        lib.setAC(0, 0, 0);
        EXPECT_EQ(lib.setZoomRateHW(0), 1);
        EXPECT_EQ(lib.setDsoTrig(4, 2, 200, 0), 1);
        EXPECT_EQ(lib.runDso(0), 1);
    }

    bool waitForTrigger() {
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (std::chrono::steady_clock::now() < deadline) {
            const int status = lib.isDsoTriged(0);
            if (status == 1) return true;
            if (status != 0) return false;
            std::this_thread::sleep_for(2ms);
        }
        return false;
    }

    Record readRecord() {
        EXPECT_NE(lib.isDone(0), 1);
        std::vector<std::uint8_t> raw(2 * kDepth + 8);
        EXPECT_EQ(lib.readDsoData(raw.data(), kDepth, kTrigPos, 0), 1);
        Record r;
        r.raw = raw;
        for (int k = 0; k < kDepth; ++k) {
            r.ch1.push_back(raw[2 * static_cast<std::size_t>(k)]);
            r.ch2.push_back(raw[2 * static_cast<std::size_t>(k) + 1]);
        }
        std::vector<int> before(r.ch1.begin() + 20, r.ch1.begin() + kTrigPos - 20);
        std::nth_element(before.begin(), before.begin() + before.size() / 2, before.end());
        r.baseline = before[before.size() / 2];
        return r;
    }

    Record shoot(std::uint8_t command, int pulseCode, int gain) {
        arm(gain);
        EXPECT_TRUE(panel->sendCommand(command, static_cast<std::uint8_t>(pulseCode)));
        EXPECT_TRUE(waitForTrigger()) << sim->log();
        return readRecord();
    }

    Tarnixio lib;
    std::unique_ptr<SimProcess> sim;
    std::unique_ptr<PanelLine> panel;
};

// First point at or after `from` that differs from the baseline by more than
// `threshold` counts.
int firstDeviation(const Record& r, int from, int threshold) {
    for (int i = from; i < static_cast<int>(r.ch1.size()); ++i) {
        if (std::abs(r.ch1[static_cast<std::size_t>(i)] - r.baseline) > threshold) return i;
    }
    return -1;
}

double pulseWidthPoints(int code) {
    return pulseWidthNs(code) / kSampleNs;
}

double echoPoints(double distance, double velocity) {
    return 2 * distance / velocity * 1000 / kSampleNs;
}

// What the application makes of a read-out, by its own functions: the
// pre-processing of the capture pass for the low-voltage pulse method and the
// display range, the pass's alignment of the pulse onset to index 11, and the
// automatic fault search with the pulse-width caption of that range.
std::string applicationVerdict(const Record& r, std::int32_t rangeMetres, double velocity) {
    namespace app = korvan::app;
    namespace pp = korvan::app::preprocess;
    app::Instrument s;
    s.Method = 1;
    s.LScope = rangeMetres;
    s.Velocity = velocity;
    s.CursorMinX = 10;  // the screen's left edge plus the start cursor's margin
    const std::span<std::int32_t> ch1 = std::span(s.Ch1Buf).first(pp::ChannelSamples);
    const pp::ShotBuffers buffers{ch1, std::span(s.Ch2Buf).first(pp::ChannelSamples),
                                  std::span(s.InterpBuf).first(pp::ChannelSamples)};
    s.SampleInterval =
        pp::channel1FromReadout(r.raw, s.Method, s.LScope, buffers) == pp::Treatment::Interpolated
            ? 6.25
            : 12.5;
    // The pass moves the last sample before the onset to index OnsetIndex; an
    // onset earlier than that is not drawn.
    const auto onset = pp::findOnset(ch1, ch1[2]);
    if (!onset || static_cast<std::int64_t>(*onset) - 1 < pp::OnsetIndex) return "not aligned";
    pp::shiftedCopy(ch1, std::span(s.WaveA).first(pp::ChannelSamples),
                    static_cast<std::int64_t>(*onset) - 1 - pp::OnsetIndex, pp::ChannelSamples - 1);

    const char* caption = app::pulseWidthText(app::rangeIndexFor(rangeMetres));
    const app::FaultSearchResult found = app::searchFault(app::faultSearchInputOf(s, caption));
    if (!found.kind) return "no kind (search ended " + std::to_string(int(found.end)) + ")";
    return *found.kind == app::FaultKind::Short ? "short" : "open";
}

struct EchoCase {
    const char* scenario;
    double distance, velocity;
    int pulseCode, gain;
    int sign;             // +1 open-like, -1 short-like
    std::int32_t range;   // display range the operator would choose
    const char* verdict;  // the fault search's word; null: not checked
};

void PrintTo(const EchoCase& c, std::ostream* os) {
    *os << c.scenario;
}

class EchoTest : public LibraryTest, public testing::WithParamInterface<EchoCase> {};

TEST_P(EchoTest, EchoLiesTwoWayTimeAfterTheLaunchWithItsSign) {
    const auto& c = GetParam();
    start(shippedScenario(c.scenario));
    const Record r = shoot(kPulse, c.pulseCode, c.gain);

    // The launch at the read-out's point `pre`, every time.
    EXPECT_EQ(firstDeviation(r, 20, 3), kTrigPos);
    EXPECT_GT(r.ch1[kTrigPos], r.baseline + 20);  // the pulse is positive in sample values

    const int afterLaunch = kTrigPos + static_cast<int>(pulseWidthPoints(c.pulseCode)) + 4;
    const int echo = firstDeviation(r, afterLaunch, 4);
    ASSERT_GT(echo, 0);
    EXPECT_NEAR(echo - kTrigPos, echoPoints(c.distance, c.velocity), 1.0);
    const int leading = r.ch1[static_cast<std::size_t>(echo)] - r.baseline;
    EXPECT_EQ(leading > 0 ? 1 : -1, c.sign) << leading;
    if (c.verdict) {
        EXPECT_EQ(applicationVerdict(r, c.range, c.velocity), c.verdict);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Scenarios, EchoTest,
    testing::Values(EchoCase{"xlpe-short-730m.ini", 730, 172, 2, 1, -1, 1000, "short"},
                    EchoCase{"oilpaper-open-end-420m.ini", 420, 160, 1, 1, +1, 1000, "open"},
                    EchoCase{"ptfe-partial-short-150m.ini", 96, 213, 1, 1, -1, 400, "short"},
                    // A joint: a short dip, then a rise of nearly the same size.
                    EchoCase{"rubber-joint-900m.ini", 350, 220, 1, 3, -1, 400, nullptr}),
    [](const auto& info) {
        std::string name = info.param.scenario;
        name = name.substr(0, name.find('.'));
        std::replace(name.begin(), name.end(), '-', '_');
        return name;
    });

const char* const kShort730 = R"(
[cable]
velocity = 172
length = 1850
[fault]
distance = 730
kind = short
)";

// Points of the echo (after the launch) further than half its peak from the baseline.
int echoWidth(const Record& r, int from, int to) {
    int peak = 0;
    for (int i = from; i < to; ++i)
        peak = std::max(peak, std::abs(r.ch1[static_cast<std::size_t>(i)] - r.baseline));
    return static_cast<int>(std::count_if(r.ch1.begin() + from, r.ch1.begin() + to, [&](int x) {
        return std::abs(x - r.baseline) > peak / 2;
    }));
}

TEST_F(LibraryTest, WiderPulseGivesWiderEcho) {
    start(kShort730);
    const int echo = kTrigPos + static_cast<int>(echoPoints(730, 172));
    int previous = 0;
    for (const int code : {1, 3, 5}) {
        const Record r = shoot(kPulse, code, 1);
        const int width = echoWidth(r, echo - 5, echo + 400);
        EXPECT_GT(width, previous) << "code " << code;
        EXPECT_NEAR(width, pulseWidthPoints(code), 0.2 * pulseWidthPoints(code) + 3)
            << "code " << code;
        previous = width;
    }
}

TEST_F(LibraryTest, HigherGainGivesLargerAmplitudesUntilTheRails) {
    start(kShort730);
    const int echo = kTrigPos + static_cast<int>(echoPoints(730, 172));
    std::vector<int> dips;
    for (const int gain : {1, 2}) {
        const Record r = shoot(kPulse, 2, gain);
        EXPECT_NEAR(r.baseline, 128, 1) << "gain " << gain;  // calibrated offsets
        dips.push_back(r.baseline -
                       *std::min_element(r.ch1.begin() + echo, r.ch1.begin() + echo + 20));
    }
    // Gain step 1 shows the short well above the noise, step 2 twice as large.
    EXPECT_GT(dips[0], 20);
    EXPECT_LT(dips[0], 64);
    EXPECT_NEAR(dips[1], 2 * dips[0], 3);
    const Record high = shoot(kPulse, 2, 9);
    EXPECT_EQ(*std::max_element(high.ch1.begin() + kTrigPos, high.ch1.begin() + kTrigPos + 16),
              255);
    EXPECT_EQ(*std::min_element(high.ch1.begin() + echo, high.ch1.begin() + echo + 16), 0);
    EXPECT_EQ(firstDeviation(high, 20, 3), kTrigPos);
}

TEST_F(LibraryTest, ArcShotShowsTheFaultThePlainPulseMisses) {
    start(shippedScenario("pvc-arc-only-3200m.ini"));
    // 30 m output cable at the cable's velocity, fault 1260 m behind it.
    const int echo = kTrigPos + static_cast<int>(std::lround(echoPoints(1290, 168)));
    const Record plain = shoot(kPulse, 3, 1);
    for (int i = echo - 10; i < echo + 60; ++i) {
        EXPECT_LE(std::abs(plain.ch1[static_cast<std::size_t>(i)] - plain.baseline), 3) << i;
    }
    const Record arc = shoot(kArcShot, 3, 1);
    EXPECT_NEAR(firstDeviation(arc, kTrigPos + 60, 4) - kTrigPos, echoPoints(1290, 168), 1.0);
    EXPECT_LT(arc.ch1[static_cast<std::size_t>(echo) + 10], arc.baseline - 10);
    EXPECT_EQ(applicationVerdict(arc, 2000, 168), "short");
}

TEST_F(LibraryTest, ImpulseCurrentShotRepeatsEveryRoundTrip) {
    start(shippedScenario("epr-impulse-5000m.ini"));
    // Gain step 4: the later, weaker pulses stand well clear of the noise.
    const Record r = shoot(kImpulseShot, 4, 4);
    const double period = echoPoints(2100, 170);
    for (int n = 0; n < 3; ++n) {
        const int from = kTrigPos + static_cast<int>(n * period) - 5;
        EXPECT_NEAR(firstDeviation(r, from, 4) - kTrigPos, n * period, 2.0) << "pulse " << n;
        EXPECT_GT(r.ch1[static_cast<std::size_t>(kTrigPos + n * period) + 4], r.baseline)
            << "pulse " << n;
    }
}

TEST_F(LibraryTest, ForcedTriggerRecordsTheQuietLine) {
    start(kShort730);
    arm(1);
    EXPECT_EQ(lib.isDsoTriged(0), 0);
    EXPECT_EQ(lib.isDone(0), 1);
    EXPECT_EQ(lib.setForceTrig(0), 1);
    ASSERT_TRUE(waitForTrigger());
    const Record r = readRecord();
    EXPECT_EQ(firstDeviation(r, 0, 3), -1);
}

TEST_F(LibraryTest, ChannelTwoSeesTheLaunch) {
    start(kShort730);
    const Record r = shoot(kPulse, 2, 1);
    EXPECT_NEAR(r.ch2[kTrigPos - 1], 128, 2);
    EXPECT_GT(r.ch2[kTrigPos + 2], 150);
}

TEST_F(LibraryTest, RetriesCarryTheLibraryThroughFailures) {
    simtest::TempFolder temp;
    const std::string trace = temp.path() + "/trace.log";
    start(kShort730, {"--fail-every", "5", "--trace", trace});
    const Record r = shoot(kPulse, 2, 1);
    EXPECT_EQ(firstDeviation(r, 20, 3), kTrigPos);
    EXPECT_NEAR(firstDeviation(r, kTrigPos + 30, 4) - kTrigPos, echoPoints(730, 172), 1.0);

    std::ifstream in(trace);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    int failures = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].size() < 5 || lines[i].substr(lines[i].size() - 5) != " fail") continue;
        ++failures;
        ASSERT_LT(i + 1, lines.size());
        EXPECT_EQ(lines[i + 1], "reset") << "after line " << i + 1 << ": " << lines[i];
    }
    EXPECT_GT(failures, 10);
}

TEST_F(LibraryTest, OtherBoardFunctionsAnswer) {
    start(kShort730);
    EXPECT_NE(lib.isConfig(0), 0);
    EXPECT_EQ(lib.ioOutPutCtrl(0xA55A, 0), 1);
    EXPECT_EQ(lib.userTrig(0), 0);
    const float wave[2] = {300.7f, 65.2f};
    EXPECT_EQ(lib.writeWave(wave, 2, 0), 1);
    EXPECT_EQ(lib.setLaDepth(1000, 1000, 0), 1);
    EXPECT_EQ(lib.runLa(0), 1);
    EXPECT_EQ(lib.isLaTriged(0), 1);
    EXPECT_EQ(lib.isLaStoped(0), 1);
    std::vector<std::uint8_t> la(2 * 100 + 8);
    EXPECT_EQ(lib.readLaData(la.data(), 100, 0, 0), 1);
    // The analyser's counter pattern: consecutive points count up.
    EXPECT_EQ(static_cast<std::uint8_t>(la[2] - la[0]), 1);
    EXPECT_EQ(lib.wrOffset(10, 515, 0), 1);
    std::uint8_t scratch[101] = {};
    EXPECT_EQ(lib.openhw(0), 1);
    EXPECT_EQ(lib.rdOffset(scratch, 0), 1);
}

}  // namespace
}  // namespace korvansim
