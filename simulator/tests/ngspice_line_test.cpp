// korvansim's line model against ngspice, an engine that shares none of its
// code: the same source, line and fault in both, compared at the instrument's
// terminals sample by sample.
//
// ngspice runs in batch mode on a netlist written into a temporary folder and
// writes v(in) as an ASCII raw file; its time points are interpolated
// linearly onto the board's sample instants ((k + 0.5) dt after the launch).
// The source is the same in both: a rectangle through one pole (an RC and a
// buffer in the netlist) behind the source resistance. Lines of constant R,
// L, C go through ngspice's LTRA model; a skin-effect line goes through a
// ladder of RLC cells whose series branch carries a skin-effect network
// (see skinLadder below).

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "cable_physics.h"
#include "line_constants.h"

namespace korvansim {
namespace {

namespace fs = std::filesystem;

class TempFolder {
  public:
    TempFolder() {
        std::string pattern = (fs::temp_directory_path() / "korvan-ngspice-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~TempFolder() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    const fs::path& path() const { return path_; }

  private:
    fs::path path_;
};

struct Trace {
    std::vector<double> time;
    std::vector<double> volts;

    double at(double t) const {
        const auto upper = std::upper_bound(time.begin(), time.end(), t);
        if (upper == time.begin()) return volts.front();
        if (upper == time.end()) return volts.back();
        const auto i = static_cast<std::size_t>(upper - time.begin());
        const double f = (t - time[i - 1]) / (time[i] - time[i - 1]);
        return volts[i - 1] + f * (volts[i] - volts[i - 1]);
    }
};

// Reads an ngspice ASCII raw file of two variables (time, one voltage).
Trace readRaw(const fs::path& path) {
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line) && line.rfind("Values:", 0) != 0) {
    }
    Trace trace;
    std::size_t index = 0;
    double time = 0, volts = 0;
    while (in >> index >> time >> volts) {
        trace.time.push_back(time * 1e9);
        trace.volts.push_back(volts);
    }
    return trace;
}

// Runs ngspice on the netlist (whose .control block writes `raw`); fails the
// test with ngspice's own words when it is missing or the run goes wrong.
Trace runNgspice(const std::string& netlist) {
    TempFolder folder;
    const fs::path circuit = folder.path() / "line.cir";
    const fs::path log = folder.path() / "ngspice.log";
    const fs::path raw = folder.path() / "line.raw";
    std::string text = netlist;
    const std::string marker = "@RAW@";
    text.replace(text.find(marker), marker.size(), raw.string());
    std::ofstream(circuit) << text;
    const std::string command =
        "ngspice -b '" + circuit.string() + "' > '" + log.string() + "' 2>&1";
    const int status = std::system(command.c_str());
    std::ostringstream said;
    said << std::ifstream(log).rdbuf();
    if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) == 127) {
        ADD_FAILURE() << "ngspice could not be run (it is a test dependency: "
                         "scripts/setup-deps.sh installs the Debian package 'ngspice'): "
                      << said.str();
        return {};
    }
    Trace trace = readRaw(raw);
    if (trace.time.size() < 10) ADD_FAILURE() << "ngspice gave no trace:\n" << said.str();
    return trace;
}

enum class Fault { Open, Short, Shunt };

struct LineCase {
    const char* name;
    LineConstants line;  // per metre
    double length;       // m
    Fault fault;
    double faultAt;    // m
    double shuntOhms;  // for Fault::Shunt
    double pulseNs;
    double sampleNs;
    std::size_t samples;
};

void PrintTo(const LineCase& c, std::ostream* os) {
    *os << c.name;
}

constexpr double kAmplitude = 10;  // V launched
constexpr double kSourceOhms = 50;
constexpr double kRiseNs = 20;  // a slower edge than the instrument's keeps ngspice's step large

Scenario scenarioOf(const LineCase& c) {
    Scenario s;
    s.cable.length = c.length;
    s.cable.end = CableEnd::Open;
    s.cable.constants = c.line;
    s.cable.velocity = c.line.velocity();
    s.cable.impedance = c.line.nominalImpedance();
    FaultSpec f;
    f.name = "fault";
    f.distance = c.faultAt;
    f.kind = c.fault == Fault::Open ? FaultKind::Open : FaultKind::Short;
    if (c.fault == Fault::Shunt) f.resistance = c.shuntOhms;
    s.faults = {f};
    s.instrument.pulseAmplitude = kAmplitude;
    s.instrument.sourceImpedance = kSourceOhms;
    s.instrument.riseTime = kRiseNs;
    return s;
}

// The source: a rectangle of open-circuit voltage Vg = A (Zs + Z0) / Z0,
// through one pole of time constant rise / 2.2, behind Zs.
std::string sourceNetlist(const LineCase& c) {
    const double z0 = c.line.nominalImpedance();
    const double vg = kAmplitude * (kSourceOhms + z0) / z0;
    const double tauNs = kRiseNs / 2.2;
    std::ostringstream n;
    n << "V1 a 0 PULSE(0 " << vg << " 0 1p 1p " << c.pulseNs << "n 1)\n"
      << "R1 a b 1k\nC1 b 0 " << tauNs << "p\nE1 c 0 b 0 1\n"
      << "Rs c in " << kSourceOhms << "\n";
    return n.str();
}

std::string faultNetlist(const LineCase& c) {
    switch (c.fault) {
        case Fault::Open:
            return "";  // the line just ends at the fault
        case Fault::Short:
            return "Rf f 0 1m\n";
        case Fault::Shunt:
            return "Rf f 0 " + std::to_string(c.shuntOhms) + "\n";
    }
    return "";
}

std::string controlNetlist(const LineCase& c) {
    const double endNs = c.sampleNs * static_cast<double>(c.samples);
    std::ostringstream n;
    n << ".control\nset filetype=ascii\ntran 2n " << endNs << "n 0 2n\nwrite @RAW@ v(in)\n"
      << ".endc\n.end\n";
    return n.str();
}

// LTRA: lossy line of constant R, L, G = 0, C.
std::string ltraNetlist(const LineCase& c) {
    std::ostringstream n;
    n << "* korvansim line check: " << c.name << "\n" << sourceNetlist(c);
    n << "O1 in 0 f 0 near\n";
    n << ".model near ltra r=" << c.line.resistance << " l=" << c.line.inductance
      << " g=0 c=" << c.line.capacitance << " len=" << c.faultAt << "\n";
    n << faultNetlist(c);
    if (c.fault != Fault::Open) {
        n << "O2 f 0 far 0 beyond\n";
        n << ".model beyond ltra r=" << c.line.resistance << " l=" << c.line.inductance
          << " g=0 c=" << c.line.capacitance << " len=" << c.length - c.faultAt << "\n";
    }
    n << controlNetlist(c);
    return n.str();
}

// A skin-effect line as a ladder of cells of length dx: series dx Z_int(f)
// and dx L, shunt dx C. The conductor's internal impedance
//   Z_int = sqrt(Rdc^2 + j 2 Rs^2 f / 1 MHz) = Rdc sqrt(1 + s / wc),
//   wc = pi 1 MHz Rdc^2 / Rs^2,
// is built as Rdc times a product of K zero-pole pairs spaced evenly on a log
// scale (zeros at 1.4 q^2k wc, poles at 1.4 q^(2k+1) wc, q = 2), which follows
// sqrt(1 + s / wc) within 1.5 % in size and 0.012 rad in phase from dc to
// 300 wc; written as partial fractions it is a resistor Rdc in series with K
// parallel R-L pairs, the skin-effect network of each cell.
struct SkinBranch {
    double ohms;     // per metre
    double henries;  // per metre
};

std::vector<SkinBranch> skinNetwork(const LineConstants& line) {
    constexpr double q = 2, offset = 1.4;
    constexpr int pairs = 9;
    const double rdc = line.resistance;
    const double wc =
        std::numbers::pi * 1e6 * rdc * rdc / (line.skinResistance * line.skinResistance);
    std::vector<double> zeros, poles;
    for (int k = 0; k < pairs; ++k) {
        zeros.push_back(offset * std::pow(q, 2 * k));
        poles.push_back(offset * std::pow(q, 2 * k + 1));
    }
    // H(s) = prod (1 + s/z)/(1 + s/p) = H(inf) + sum A_k / (s + p_k)
    //      = 1 - sum (A_k / p_k) s / (s + p_k): R_k = -Rdc A_k / p_k, L_k = R_k / (p_k wc).
    double atInfinity = 1;
    for (int k = 0; k < pairs; ++k) atInfinity *= poles[k] / zeros[k];
    std::vector<SkinBranch> branches;
    for (int k = 0; k < pairs; ++k) {
        double residue = atInfinity;
        for (int j = 0; j < pairs; ++j) {
            residue *= zeros[j] - poles[k];
            if (j != k) residue /= poles[j] - poles[k];
        }
        const double ohms = -rdc * residue / poles[k];
        branches.push_back({ohms, ohms / (poles[k] * wc)});
    }
    return branches;
}

std::string ladderNetlist(const LineCase& c, double cellMetres) {
    const auto cells = static_cast<int>(std::lround(c.length / cellMetres));
    const auto faultCell = static_cast<int>(std::lround(c.faultAt / cellMetres));
    const double dx = cellMetres;
    std::ostringstream n;
    n << "* korvansim skin-effect line check: " << c.name << "\n" << sourceNetlist(c);
    n << ".subckt cell a b\nR0 a m0 " << c.line.resistance * dx << "\n";
    const auto branches = skinNetwork(c.line);
    for (std::size_t k = 0; k < branches.size(); ++k) {
        n << "R" << k + 1 << " m" << k << " m" << k + 1 << " " << branches[k].ohms * dx << "\n"
          << "L" << k + 1 << " m" << k << " m" << k + 1 << " " << branches[k].henries * dx << "\n";
    }
    n << "Lx m" << branches.size() << " b " << c.line.inductance * dx << "\n"
      << "Cx b 0 " << c.line.capacitance * dx << "\n.ends\n";
    const auto node = [&](int k) {
        if (k == 0) return std::string("in");
        if (k == faultCell) return std::string("f");
        return "n" + std::to_string(k);
    };
    const int last = c.fault == Fault::Open ? faultCell : cells;
    for (int k = 0; k < last; ++k)
        n << "X" << k << " " << node(k) << " " << node(k + 1) << " cell\n";
    n << faultNetlist(c) << controlNetlist(c);
    return n.str();
}

std::vector<double> korvansimTrace(const LineCase& c) {
    ShotParameters shot;
    shot.pulseWidthNs = c.pulseNs;
    shot.sampleIntervalNs = c.sampleNs;
    shot.sampleCount = c.samples;
    return simulateShot(scenarioOf(c), shot).channel1;
}

std::vector<double> ngspiceTrace(const Trace& t, const LineCase& c) {
    std::vector<double> v(c.samples);
    for (std::size_t k = 0; k < c.samples; ++k)
        v[k] = t.at((static_cast<double>(k) + 0.5) * c.sampleNs);
    return v;
}

// First sample at or after `from` that lies more than half way from `base`
// to the echo's extreme in [from, to).
std::size_t halfWay(const std::vector<double>& v, std::size_t from, std::size_t to) {
    const double base = v[from];
    double extreme = base;
    for (std::size_t k = from; k < to; ++k)
        if (std::abs(v[k] - base) > std::abs(extreme - base)) extreme = v[k];
    for (std::size_t k = from; k < to; ++k)
        if (std::abs(v[k] - base) > std::abs(extreme - base) / 2) return k;
    return to;
}

double extremeOf(const std::vector<double>& v, std::size_t from, std::size_t to) {
    double extreme = 0;
    for (std::size_t k = from; k < to; ++k)
        if (std::abs(v[k]) > std::abs(extreme)) extreme = v[k];
    return extreme;
}

// What the comparison asks, worked out from the two engines' own errors:
//  - arrival: both take the wave's time from L C alone; ngspice's 2 ns step
//    and the interpolation move a half-height crossing by far less than a
//    sample, so the two must agree within one sample;
//  - echo height: LTRA's convolution and the FFT's fine grid each keep a
//    step's height within a fraction of a percent (they agree to 0.1 % on
//    these cases): within 1 % of each other;
//  - the launch's tail (what is left of the launch at its end, half way to
//    the echo and just before it): within 3 % of the tail, but at least 3 mV
//    (ngspice's interpolation over a 2 ns step on a slope).
struct Allowance {
    double echo = 0.01;        // share of the echo's height
    double tail = 0.03;        // share of the tail
    double tailVolts = 0.003;  // but never less than this
};

void compare(const LineCase& c, const std::vector<double>& ours, const std::vector<double>& spice,
             Allowance allow = {}) {
    SCOPED_TRACE(c.name);
    const double roundTrip = 2 * c.faultAt / c.line.velocity() * 1000;  // ns
    const auto due = static_cast<std::size_t>(roundTrip / c.sampleNs);
    const auto launchEnd = static_cast<std::size_t>((c.pulseNs + 3 * kRiseNs) / c.sampleNs) + 1;
    ASSERT_GT(due, launchEnd + 4) << "the case must keep the echo clear of the launch";
    const std::size_t from = due - 3;
    const std::size_t to = std::min(c.samples, due + launchEnd + 8);

    const auto oursAt = halfWay(ours, from, to);
    const auto spiceAt = halfWay(spice, from, to);
    EXPECT_NEAR(static_cast<double>(oursAt), static_cast<double>(spiceAt), 1.0) << "arrival";
    EXPECT_NEAR(static_cast<double>(oursAt), roundTrip / c.sampleNs, 2.0) << "arrival vs L C";

    const double oursEcho = extremeOf(ours, from, to) - ours[from];
    const double spiceEcho = extremeOf(spice, from, to) - spice[from];
    EXPECT_NEAR(oursEcho, spiceEcho, allow.echo * std::abs(spiceEcho)) << "echo height";

    const std::size_t mid = (launchEnd + due) / 2;
    for (std::size_t k : {launchEnd, mid, from}) {
        EXPECT_NEAR(ours[k], spice[k], std::max(allow.tailVolts, allow.tail * std::abs(spice[k])))
            << "launch tail at sample " << k;
    }
}

LineConstants constantLine(double ohms, double velocity, double ohmPerKm) {
    LineConstants line;
    const double v = velocity * 1e6;
    line.inductance = ohms / v;
    line.capacitance = 1 / (ohms * v);
    line.resistance = ohmPerKm / 1000;
    return line;
}

class NgspiceLtraTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(NgspiceLtraTest, SameTraceAtTheTerminals) {
    const LineCase& c = GetParam();
    const Trace spice = runNgspice(ltraNetlist(c));
    ASSERT_FALSE(spice.time.empty());
    compare(c, korvansimTrace(c), ngspiceTrace(spice, c));
}

// A power cable (XLPE, 30 ohm, 172 m/us, 0.6 ohm/km loop), a 0.4 mm telephone
// pair (280 ohm/km, 0.6 mH/km, 50 nF/km: the echo comes back at a quarter of
// its height on a creeping tail) and a 75 ohm coax (50 ohm/km).
INSTANTIATE_TEST_SUITE_P(Lines, NgspiceLtraTest,
                         ::testing::Values(LineCase{"xlpe_open", constantLine(30, 172, 0.6), 1000,
                                                    Fault::Open, 700, 0, 200, 12.5, 750},
                                           LineCase{"xlpe_shunt", constantLine(30, 172, 0.6), 1000,
                                                    Fault::Shunt, 500, 10, 200, 12.5, 550},
                                           LineCase{"pair_short", constantLine(109.5, 182.6, 280),
                                                    1000, Fault::Short, 600, 0, 500, 25, 400},
                                           LineCase{"pair_open", constantLine(109.5, 182.6, 280),
                                                    1000, Fault::Open, 400, 0, 500, 25, 300},
                                           LineCase{"coax_shunt", constantLine(75, 198, 50), 500,
                                                    Fault::Shunt, 300, 50, 100, 12.5, 400},
                                           LineCase{"coax_short", constantLine(75, 198, 50), 500,
                                                    Fault::Short, 150, 0, 100, 12.5, 250}),
                         [](const auto& info) { return std::string(info.param.name); });

// The 0.4 mm pair with its skin effect (415 ohm/km at 1 MHz beside 280 ohm/km
// at dc): the ladder of quarter-metre cells passes up to v / (pi dx) = 230 MHz,
// well above the 20 ns edge's band. Its cells and its fitted skin network
// each leave an error of about a percent (half-metre cells left 4 %, so the
// ladder converges on korvansim's trace), so here the echo height and the
// tail must agree within 3 % (tail: at least 3 mV), the arrival within one
// sample as before.
class NgspiceSkinLadderTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(NgspiceSkinLadderTest, SameTraceAtTheTerminals) {
    const LineCase& c = GetParam();
    const Trace spice = runNgspice(ladderNetlist(c, 0.25));
    ASSERT_FALSE(spice.time.empty());
    compare(c, korvansimTrace(c), ngspiceTrace(spice, c), {0.03, 0.03, 0.003});
}

LineConstants skinPair() {
    LineConstants line = constantLine(109.5, 182.6, 280);
    line.skinResistance = 415e-3;
    return line;
}

INSTANTIATE_TEST_SUITE_P(Lines, NgspiceSkinLadderTest,
                         ::testing::Values(LineCase{"pair_skin_short", skinPair(), 60, Fault::Short,
                                                    40, 0, 50, 12.5, 60},
                                           LineCase{"pair_skin_open", skinPair(), 60, Fault::Open,
                                                    40, 0, 50, 12.5, 60}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace korvansim
