// How close the automatic fault search comes to the true distance, over two
// sweeps of simulated cables. The first: opens and shorts from 20 m to 40 km,
// every velocity of the velocity list, three noise levels, on korvansim's
// default cable. The second: the cable families as lossy lines (power cables
// of six insulations, telephone pairs of four gauges, two coaxes) from 20 m to
// each family's practical limit, with an open end, a shorted end or a shunt
// fault, at the same noise levels. Each case sets the
// velocity and the range an operator would choose (the smallest range step
// above the cable length, with the pulse width of that step), captures with
// "波形A" and reads what the search shows three seconds later.
//
// The whole chain runs in this process: korvansim's cable physics, board and
// panel controller, the acquisition library on an in-process bridge, and
// korvanscan's own frmMain on the virtual event loop, so a sweep of hundreds of
// captures takes minutes rather than hours of real time.
//
// Usage: accuracy_sweep [--families-only | --default-only] [--csv CASES.csv]
//                       [OUTPUT.md [PLOT.png [FAMILIES.png]]]   (default: print only)
// Prints the share of cases within +-(1 % of the distance + 1 sample), the
// worst errors, writes the tables as Markdown when a file is named, and the
// errors as pictures when more are; --csv writes one line per case.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "board.h"
#include "board_bridge.h"
#include "cable_physics.h"
#include "display/find_fault.h"
#include "form/desktop.h"
#include "form/line_object.h"
#include "form/virtual_event_loop.h"
#include "library.h"
#include "line_constants.h"
#include "panel_controller.h"
#include "panel_line.h"
#include "root/frm_main.h"
#include "services/fake_power_off.h"
#include "shot_renderer.h"

#if KORVAN_ACCURACY_PLOT
#include <QGuiApplication>

#include "accuracy_plot.h"
#endif

namespace {

using korvan::app::SearchEnd;

struct Noise {
    const char* name;
    double inputMillivolts;
    double converterCounts;
};
constexpr Noise NoiseLevels[] = {{"quiet", 0.5, 0.2}, {"default", 2, 0.35}, {"noisy", 10, 1.0}};
constexpr double Velocities[] = {160, 168, 170, 172, 182, 213, 220};
constexpr double Lengths[] = {20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000, 40000};
// Upper limits of the range steps and their pulse widths.
constexpr int RangeSteps[] = {120, 400, 1000, 2000, 5000, 10000, 15000, 50000};
constexpr const char* PulseCaptions[] = {"50ns", "100ns", "200ns", "500ns",
                                         "1us",  "2us",   "5us",   "10us"};

// A cable family: a preset line of korvansim's and the longest run of it
// measured in practice.
struct Family {
    const char* preset;
    const char* group;
    double longest;  // m
};
constexpr Family Families[] = {
    {"xlpe", "power", 40000},   {"oil-paper", "power", 40000}, {"pvc", "power", 40000},
    {"epr", "power", 40000},    {"rubber", "power", 40000},    {"ptfe", "power", 40000},
    {"pair-0.4", "pair", 5000}, {"pair-0.5", "pair", 5000},    {"pair-0.6", "pair", 5000},
    {"pair-0.9", "pair", 5000}, {"coax-50", "coax", 2000},     {"coax-75", "coax", 2000},
};

enum class Reflector { OpenEnd, ShortEnd, Shunt };
// A shunt fault of half the line's impedance (rho = -1/2) at the distance, on
// a cable a quarter longer, open at its end.
constexpr double ShuntShare = 0.5;
constexpr double ShuntCableShare = 1.25;

struct Case {
    double length;  // m: the distance of the nearest reflection
    bool open;
    double velocity;
    const Noise* noise;
    const Family* family = nullptr;  // none: the default cable of the first sweep
    Reflector reflector = Reflector::OpenEnd;
};

const char* reflectorName(Reflector r) {
    switch (r) {
        case Reflector::OpenEnd:
            return "open";
        case Reflector::ShortEnd:
            return "short";
        case Reflector::Shunt:
            return "shunt";
    }
    return "?";
}

korvansim::Scenario scenarioOf(const Case& c) {
    korvansim::Scenario s;
    s.cable.velocity = c.velocity;
    s.cable.length = c.length;
    s.cable.end = c.open ? korvansim::CableEnd::Open : korvansim::CableEnd::Short;
    if (c.family != nullptr) {
        const auto line = korvansim::findCablePreset(c.family->preset)->constants();
        s.cable.constants = line;
        s.cable.velocity = line.velocity();
        s.cable.impedance = line.nominalImpedance();
        if (c.reflector == Reflector::Shunt) {
            s.cable.length = ShuntCableShare * c.length;
            s.cable.end = korvansim::CableEnd::Open;
            korvansim::FaultSpec f;
            f.name = "shunt";
            f.distance = c.length;
            f.kind = korvansim::FaultKind::Short;
            f.resistance = ShuntShare * line.nominalImpedance();
            s.faults = {f};
        }
    }
    s.instrument.noise = c.noise->inputMillivolts;
    s.instrument.adcNoise = c.noise->converterCounts;
    return s;
}

struct Outcome {
    Case c{};
    int rangeIndex = 0;
    std::string word;
    SearchEnd end = SearchEnd::NotRun;
    double shown = 0;  // distance from the cursors
    double error = 0;
    double tolerance = 0;
    bool within = false;
    std::string reason;
};

class FolderWithSettings {
  public:
    FolderWithSettings() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "korvan-accuracy-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
        std::ofstream(path_ + "/korvan.ini") << "[系统设置]\n";
    }
    ~FolderWithSettings() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

// The simulated instrument: one board, one panel controller and one frmMain
// for the whole sweep; each case brings its own cable.
class Instrument {
  public:
    Instrument()
        : board_([this](const korvansim::CaptureRequest& r) { return renderer_->render(r); }),
          controller_(board_, [](const std::string&) {}),
          line_(controller_),
          library_(
              [this](std::int32_t) { return std::make_unique<korvan::bench::BoardBridge>(board_); },
              [](std::chrono::milliseconds) {}) {
        desktop_.messageBoxes().setAutoAcknowledge(true);
        korvan::app::FrmMainConfig config;
        config.appFolder = home_.path();
        config.serialDevice = "panel";
        config.log = [](const std::string&) {};
        app_ = std::make_unique<korvan::app::FrmMain>(desktop_, library_, line_, powerOff_, config);
        app_->start();
        loop_.runFor(1000);
    }

    Outcome measure(const Case& c) {
        const korvansim::Scenario s = scenarioOf(c);
        renderer_ = std::make_unique<korvansim::ShotRenderer>(s, seed_++);

        Outcome o;
        o.c = c;
        auto& st = app_->state();
        auto& screen = app_->screen();
        // The velocity of the list and the range step above the cable.
        st.Velocity = c.velocity;
        screen("lblwavespeed").setCaption(std::to_string(static_cast<int>(c.velocity)));
        // The operator knows the cable's length, not where its fault lies.
        const double cableLength = renderer_->scenario().cable.length;
        int step = 0;
        while (step < 7 && RangeSteps[step] <= cableLength) ++step;
        o.rangeIndex = step + 1;
        st.LScope = RangeSteps[step];
        st.RangeIndex = static_cast<std::int16_t>(step + 1);
        st.PulseCode = static_cast<std::uint8_t>(step);
        screen("lblPulseWidth").setCaption(PulseCaptions[step]);
        screen.timer("Timerreflesh").setInterval(100);
        loop_.runFor(200);

        // Every case starts from the start-up gain, which the wave-A button
        // raises to the floor of short ranges; and from the cursor limit that
        // showing the cursors once sets (the first search after start-up runs
        // without it).
        st.Gain = 1;
        st.CursorMinX = 10;
        screen("lblFaultType").setCaption("找故障点");
        screen("cmdSelect", 5).click();
        loop_.runFor(3500);

        o.word = screen("lblFaultType").caption();
        // The start cursor stands on the launch at sample 11 once the cursors are shown.
        const double t1 = st.T1 != 0 ? st.T1 : 11;
        o.shown = std::max(
            0.0,
            st.Velocity * (std::abs(st.T2 - t1) * st.SampleInterval - st.OutCableCoef) * 0.001 / 2);
        const double sampleMetres = st.Velocity * st.SampleInterval * 0.001 / 2;
        o.error = o.shown - c.length;
        o.tolerance = 0.01 * c.length + sampleMetres;
        explain(o, sampleMetres);
        return o;
    }

  private:
    // Runs the search once more on what is on the screen, to tell why it
    // ended where it did.
    void explain(Outcome& o, double sampleMetres) {
        auto& st = app_->state();
        const std::string caption = app_->screen()("lblPulseWidth").caption();
        const auto r = korvan::app::searchFault(korvan::app::faultSearchInputOf(st, caption));
        o.end = r.end;
        const double echoSample = 11 + o.c.length / sampleMetres;
        const double start = r.windowStart.value_or(0);
        if (r.end == SearchEnd::Found && std::abs(o.error) <= o.tolerance) {
            o.within = true;
            o.reason = "";
        } else if (r.end == SearchEnd::Failed && std::nearbyint(start) < 10) {
            o.reason = "window starts before sample 10";
        } else if (r.end == SearchEnd::Failed) {
            o.reason = "slope outside -500..500";
        } else if (echoHeight(o) < 3 * o.c.noise->inputMillivolts / 1000) {
            o.reason = "echo below the noise";
        } else if (r.peak < echoSample - 3) {
            o.reason = "launch is the strongest deviation";
        } else if (r.peak > 1.5 * echoSample) {
            o.reason = "a later echo is stronger";
        } else if (r.end == SearchEnd::NoFind) {
            o.reason = "onset too close to the window start";
        } else {
            o.reason = o.error < 0 ? "onset walk stopped early" : "onset walk stopped late";
        }
        o.within = r.end == SearchEnd::Found && std::abs(o.error) <= o.tolerance;
    }

    // The echo's height at the terminals without noise (V): how far the trace
    // moves from just before the echo's due time over the pulse's width after it.
    double echoHeight(const Outcome& o) const {
        const auto& st = app_->state();
        korvansim::ShotParameters shot;
        shot.pulseWidthNs = korvansim::pulseWidthNs(st.PulseCode);
        shot.sampleIntervalNs = st.SampleInterval;
        const double due = 2 * o.c.length / (o.c.velocity / 1000) / st.SampleInterval;
        const double span = 3 * shot.pulseWidthNs / st.SampleInterval + 20;
        shot.sampleCount = static_cast<std::size_t>(due + span);
        korvansim::Scenario quiet = renderer_->scenario();
        const auto v = korvansim::simulateShot(quiet, shot).channel1;
        const auto from = static_cast<std::size_t>(std::max(0.0, due - 3));
        double height = 0;
        for (std::size_t k = from; k < v.size(); ++k)
            height = std::max(height, std::abs(v[k] - v[from]));
        return height;
    }

    FolderWithSettings home_;
    korvan::form::VirtualEventLoop loop_;
    korvan::form::Desktop desktop_{loop_};
    std::unique_ptr<korvansim::ShotRenderer> renderer_;
    korvansim::Board board_;
    korvansim::PanelController controller_;
    korvan::bench::PanelLine line_;
    tarnixio::Library library_;
    korvan::services::FakePowerOff powerOff_;
    std::unique_ptr<korvan::app::FrmMain> app_;
    std::uint64_t seed_ = 1;
};

// Why a case misses, as found by looking at the traces; none of these lies in
// the simulator (the short cables, whose echoes are clean, are found within a
// sample).
const std::map<std::string, const char*> Explanations{
    {"launch is the strongest deviation",
     "The launch, or its tail, is still the strongest deviation in the window, which starts a "
     "fifth of the pulse width in nanoseconds (as samples) past the cursor limit."},
    {"onset walk stopped late",
     "The walk back from the echo's top stopped above the echo's start: a noise sample on the "
     "rising edge whose slope came within 1 of the trace's typical one, or, on the slow echo of "
     "a long lossy path (the skin effect's rise grows with the square of the path), slopes along "
     "the rising edge that round to the typical one."},
    {"onset walk stopped early",
     "The walk back ran past the echo's start into the baseline before it met a sample of "
     "typical slope: on a noisy short cable the baseline's own slopes there lay more than 1 "
     "from the typical one."},
    {"window starts before sample 10",
     "Without the cursor limit (cursors never shown since start-up) a window that starts "
     "before sample 10 has slopes that reach before the trace."},
    {"a later echo is stronger", "A second echo is stronger than the first in the window."},
    {"onset too close to the window start",
     "The onset lies within 12 samples of the window start."},
    {"slope outside -500..500", "An edge steep enough for its slope sum to leave the histogram."},
    {"echo below the noise",
     "The echo, as korvansim renders it without noise, moves the trace by less than three times "
     "the input noise (rms): the line's loss over the path has taken it below what any search "
     "can tell from the noise."},
};

std::string metres(double m) {
    std::ostringstream out;
    out.precision(m < 100 ? 3 : 6);
    out << m;
    return out.str();
}

// The cases of one row of a table: how many, how many within tolerance, the
// worst error of a found point and why the others missed.
struct Row {
    int cases = 0, within = 0, rangeIndex = 0;
    double worst = 0;
    std::map<std::string, int> reasons;
};

// A row's columns from the range on: range, pulse, within, worst, misses.
void writeRowTail(std::ostringstream& out, const Row& r) {
    out << RangeSteps[r.rangeIndex - 1] << " | " << PulseCaptions[r.rangeIndex - 1] << " | "
        << r.within << "/" << r.cases << " | " << metres(r.worst) << " | ";
    bool first = true;
    for (const auto& [reason, n] : r.reasons) {
        out << (first ? "" : "; ") << n << "× " << reason;
        first = false;
    }
    out << " |\n";
}

std::string table(const std::vector<Outcome>& outcomes) {
    // One row per cable length and end: the share within tolerance over the
    // velocities and noise levels, the worst error, and why cases missed.
    std::map<std::pair<double, bool>, Row> rows;
    for (const auto& o : outcomes) {
        Row& r = rows[{o.c.length, o.c.open}];
        ++r.cases;
        r.rangeIndex = o.rangeIndex;
        if (o.within)
            ++r.within;
        else
            ++r.reasons[o.word + ": " + o.reason];
        if (o.end == SearchEnd::Found && std::abs(o.error) > std::abs(r.worst)) r.worst = o.error;
    }
    std::ostringstream out;
    out << "| cable | end | range (m) | pulse | within | worst error of a found point (m) | "
           "misses: word shown and reason |\n|---|---|---|---|---|---|---|\n";
    for (const auto& [key, r] : rows) {
        out << "| " << metres(key.first) << " m | " << (key.second ? "open" : "short") << " | ";
        writeRowTail(out, r);
    }
    return out.str();
}

std::string familyTable(const std::vector<Outcome>& outcomes) {
    // One row per family and length: the share within tolerance over the
    // three reflections and noise levels, the worst error, why cases missed.
    std::map<std::pair<int, double>, Row> rows;
    std::map<int, std::pair<int, int>> families;  // within, cases
    for (const auto& o : outcomes) {
        const int family = static_cast<int>(o.c.family - Families);
        Row& r = rows[{family, o.c.length}];
        ++r.cases;
        ++families[family].second;
        r.rangeIndex = o.rangeIndex;
        if (o.within) {
            ++r.within;
            ++families[family].first;
        } else {
            ++r.reasons[std::string(reflectorName(o.c.reflector)) + " → " + o.word + ": " +
                        o.reason];
        }
        if (o.end == SearchEnd::Found && std::abs(o.error) > std::abs(r.worst)) r.worst = o.error;
    }
    std::ostringstream out;
    out << "| family | within | share |\n|---|---|---|\n";
    for (const auto& [family, counts] : families) {
        char share[16];
        std::snprintf(share, sizeof share, "%.1f %%", 100.0 * counts.first / counts.second);
        out << "| " << Families[family].preset << " | " << counts.first << "/" << counts.second
            << " | " << share << " |\n";
    }
    out << "\n| family | distance | range (m) | pulse | within | worst error of a found point (m) "
           "| misses: reflection → word shown: reason |\n|---|---|---|---|---|---|---|\n";
    for (const auto& [key, r] : rows) {
        out << "| " << Families[key.first].preset << " | " << metres(key.second) << " m | ";
        writeRowTail(out, r);
    }
    return out.str();
}

bool writeCsv(const std::string& path, const std::vector<Outcome>& outcomes) {
    std::ofstream out(path);
    out << "family,reflection,distance_m,velocity,noise,range_m,pulse,word,end,shown_m,error_m,"
           "tolerance_m,within,reason\n";
    for (const auto& o : outcomes) {
        const char* end = o.end == SearchEnd::Found    ? "found"
                          : o.end == SearchEnd::NoFind ? "no-find"
                          : o.end == SearchEnd::Failed ? "failed"
                                                       : "not-run";
        out << (o.c.family ? o.c.family->preset : "default") << "," << reflectorName(o.c.reflector)
            << "," << o.c.length << "," << o.c.velocity << "," << o.c.noise->name << ","
            << RangeSteps[o.rangeIndex - 1] << "," << PulseCaptions[o.rangeIndex - 1] << ","
            << o.word << "," << end << "," << o.shown << "," << o.error << "," << o.tolerance << ","
            << (o.within ? 1 : 0) << ",\"" << o.reason << "\"\n";
    }
    return static_cast<bool>(out);
}

}  // namespace

#if KORVAN_ACCURACY_PLOT
// The tolerance along the length axis at one velocity, with the sample
// interval of the range an operator takes for each length.
korvan::bench::ToleranceCurve toleranceCurve(double velocity, unsigned colour) {
    korvan::bench::ToleranceCurve c;
    c.colour = colour;
    for (double length = 10; length <= 63000; length *= 1.02) {
        int step = 0;
        while (step < 7 && RangeSteps[step] <= length) ++step;
        const double interval = RangeSteps[step] >= 32768 ? 12.5 : 6.25;
        c.lengths.push_back(length);
        c.percent.push_back(100 * (0.01 * length + velocity * interval / 2000) / length);
    }
    return c;
}

bool writePlot(const std::string& path, const std::vector<Outcome>& outcomes, long within,
               const char* what, const char* legend) {
    std::vector<korvan::bench::PlotMark> marks;
    std::map<double, int> next;
    for (const auto& o : outcomes) ++next[o.c.length];
    const int places = std::max_element(next.begin(), next.end(), [](auto& a, auto& b) {
                           return a.second < b.second;
                       })->second;
    next.clear();
    for (const auto& o : outcomes)
        marks.push_back({o.c.length, o.end == SearchEnd::Found ? o.error : -o.c.length,
                         o.c.reflector == Reflector::OpenEnd, next[o.c.length]++, places});
    const korvan::bench::ToleranceCurve tolerance[] = {toleranceCurve(160, 0x2E8B2E),
                                                       toleranceCurve(220, 0x8BC88B)};
    char title[200];
    std::snprintf(title, sizeof title,
                  "Automatic fault search on %zu simulated captures (%s): %ld within tolerance",
                  outcomes.size(), what, within);
    std::string error;
    if (korvan::bench::writeAccuracyPlot(path, title, legend, marks, tolerance, error)) return true;
    std::fprintf(stderr, "accuracy_sweep: %s\n", error.c_str());
    return false;
}
#endif

namespace {

long countWithin(const std::vector<Outcome>& outcomes) {
    return static_cast<long>(
        std::count_if(outcomes.begin(), outcomes.end(), [](const Outcome& o) { return o.within; }));
}

void printWorst(const std::vector<Outcome>& outcomes) {
    std::vector<Outcome> found;
    for (const auto& o : outcomes)
        if (o.end == SearchEnd::Found) found.push_back(o);
    std::sort(found.begin(), found.end(), [](const Outcome& a, const Outcome& b) {
        return std::abs(a.error) / a.tolerance > std::abs(b.error) / b.tolerance;
    });
    std::printf("worst found points (error / tolerance):\n");
    for (std::size_t i = 0; i < std::min<std::size_t>(8, found.size()); ++i) {
        const auto& o = found[i];
        std::printf("  %-9s %6.0f m %-5s v %3.0f %-7s shown %9.1f m  error %+9.1f m  (%.1fx)  %s\n",
                    o.c.family ? o.c.family->preset : "default", o.c.length,
                    reflectorName(o.c.reflector), o.c.velocity, o.c.noise->name, o.shown, o.error,
                    std::abs(o.error) / o.tolerance, o.reason.c_str());
    }
}

std::string percent(long part, std::size_t whole) {
    char share[16];
    std::snprintf(share, sizeof share, "%.1f",
                  100.0 * static_cast<double>(part) / static_cast<double>(whole));
    return share;
}

// The lengths of the first sweep up to a family's longest run.
std::vector<double> lengthsUpTo(double longest) {
    std::vector<double> out;
    for (double l : Lengths)
        if (l <= longest) out.push_back(l);
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    bool familiesOnly = false;
    bool defaultOnly = false;
    std::string csv;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--families-only") {
            familiesOnly = true;
        } else if (arg == "--default-only") {
            defaultOnly = true;
        } else if (arg == "--csv" && i + 1 < argc) {
            csv = argv[++i];
        } else {
            files.push_back(arg);
        }
    }

    const auto started = std::chrono::steady_clock::now();
    Instrument instrument;
    std::vector<Outcome> outcomes;
    if (!familiesOnly) {
        for (const double length : Lengths)
            for (const bool open : {true, false})
                for (const double v : Velocities)
                    for (const Noise& n : NoiseLevels)
                        outcomes.push_back(
                            instrument.measure({length, open, v, &n, nullptr,
                                                open ? Reflector::OpenEnd : Reflector::ShortEnd}));
        std::fprintf(stderr, "default cable done (%zu cases)\n", outcomes.size());
    }
    std::vector<Outcome> families;
    for (const Family& f : Families) {
        if (defaultOnly) break;
        const double velocity = korvansim::findCablePreset(f.preset)->constants().velocity();
        for (const double length : lengthsUpTo(f.longest))
            for (const Reflector r : {Reflector::OpenEnd, Reflector::ShortEnd, Reflector::Shunt})
                for (const Noise& n : NoiseLevels)
                    families.push_back(instrument.measure(
                        {length, r != Reflector::ShortEnd, velocity, &n, &f, r}));
        std::fprintf(stderr, "%s done (%zu cases)\n", f.preset, families.size());
    }

    const long within = countWithin(outcomes);
    const long familiesWithin = countWithin(families);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("%.1f s\n", seconds);
    if (!outcomes.empty()) {
        std::printf("default cable: %zu cases, %ld within +-(1 %% + 1 sample), %s %%\n",
                    outcomes.size(), within, percent(within, outcomes.size()).c_str());
        printWorst(outcomes);
    }
    if (!families.empty()) {
        std::printf("cable families: %zu cases, %ld within +-(1 %% + 1 sample), %s %%\n",
                    families.size(), familiesWithin,
                    percent(familiesWithin, families.size()).c_str());
        printWorst(families);
    }
    const std::string rows = outcomes.empty() ? "" : table(outcomes);
    const std::string familyRows = families.empty() ? "" : familyTable(families);
    std::printf("%s\n%s", rows.c_str(), familyRows.c_str());

    if (!csv.empty()) {
        std::vector<Outcome> all = outcomes;
        all.insert(all.end(), families.begin(), families.end());
        if (!writeCsv(csv, all)) {
            std::fprintf(stderr, "accuracy_sweep: cannot write %s\n", csv.c_str());
            return 1;
        }
    }
#if KORVAN_ACCURACY_PLOT
    if (files.size() > 1) {
        // Pictures are painted offscreen: no display is needed or touched.
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        int qtArgc = 1;
        QGuiApplication painter(qtArgc, argv);
        if (!outcomes.empty() && !writePlot(files[1], outcomes, within, "default cable",
                                            "red diamonds: open ends   blue crosses: shorted ends"))
            return 1;
        if (files.size() > 2 &&
            !writePlot(files[2], families, familiesWithin, "cable families",
                       "red diamonds: open ends   blue crosses: shorted ends and shunt faults"))
            return 1;
    }
#endif
    if (!files.empty()) {
        std::ofstream out(files[0]);
        out << "# Accuracy of the automatic fault search\n\n"
            << "Measured by `bench/accuracy`. One command reruns the whole of it and rewrites "
               "this page, its two pictures and the table of every case:\n\n"
            << "```\nbuild/default/bin/accuracy_sweep --csv docs/accuracy-cases.csv "
               "docs/accuracy.md \\\n    docs/images/accuracy-errors.png "
               "docs/images/accuracy-families.png\n```\n\n"
            << "(build it with `scripts/build.sh accuracy_sweep`; `--families-only` runs the "
               "second sweep alone, `--default-only` the first.) How the search works: "
               "[fault-search.md](fault-search.md); "
               "how korvansim models the cable: [simulator.md](simulator.md).\n\n";
        if (!outcomes.empty()) {
            out << "## The default cable\n\n"
                << outcomes.size() << " simulated captures, " << within << " ("
                << percent(within, outcomes.size())
                << " %) within ±(1 % of the distance + 1 sample).\n\n"
                << "![Error of the found distance against the cable's length, one mark per case, "
                   "with the tolerance](images/accuracy-errors.png)\n\n"
                << "Each case: korvansim's cable (velocity of the list, open or shorted end, no "
                   "other fault, default attenuation and dispersion, which korvansim turns into "
                   "the equivalent line constants) behind the in-process board and panel "
                   "controller, the acquisition library, and korvanscan's frmMain on the virtual "
                   "loop; velocity and range set as the operator would (range: the smallest step "
                   "above the cable length, with its pulse width), gain 1 raised by the floor, "
                   "captured with \"波形A\", and the end cursor read 3 s later. The distance is "
                   "Calculate's formula with the start cursor on sample 11, where the launch is "
                   "aligned. Noise levels: quiet 0.5 mV + 0.2 counts, default 2 mV + 0.35 counts, "
                   "noisy 10 mV + 1 count (rms).\n\n"
                << "Before the search was mended, the same sweep found 216 cases (46 %) within "
                   "the tolerance: none from 2 km on (the window started inside the launch for "
                   "every microsecond pulse, and at 50,000 m it reached past the recording and "
                   "ended in \"Failure\"), and 10 to 16 of 21 at 500 m and 1 km (the walk back "
                   "stopped on the flat top of a wide pulse's echo).\n\n"
                << rows << "\n";
        }
        if (!families.empty()) {
            out << "## Cable families\n\n"
                << families.size() << " simulated captures, " << familiesWithin << " ("
                << percent(familiesWithin, families.size())
                << " %) within ±(1 % of the distance + 1 sample).\n\n"
                << "![Error of the found distance against the distance, cable families, one mark "
                   "per case, with the tolerance](images/accuracy-families.png)\n\n"
                << "Each case as above, on a preset cable of korvansim's (see simulator.md for the "
                   "line constants and their sources) with the preset's own velocity: an open end, "
                   "a shorted end, or a shunt fault of half the line's impedance (reflection -1/2) "
                   "with the cable going on for a quarter of the distance beyond it to an open "
                   "end. "
                   "Distances from 20 m to each family's practical limit (power cables 40 km, "
                   "telephone pairs 5 km, coax 2 km), the range chosen by the cable's length, the "
                   "same three noise levels.\n\n"
                << familyRows << "\n";
        }
        out << "## Why cases miss\n\n";
        std::map<std::string, bool> seen;
        for (const auto* set : {&outcomes, &families})
            for (const auto& o : *set)
                if (!o.within) seen[o.reason] = true;
        for (const auto& [reason, yes] : seen) {
            const auto found = Explanations.find(reason);
            out << "- **" << reason << "**: " << (found != Explanations.end() ? found->second : "")
                << "\n";
        }
    }
    return 0;
}
