/*
 * Turns INI text into a Scenario. splitIniText yields the sections, and each is read by a
 * SectionReader that is handed a table of setter lambdas, one per accepted key, and runs them in
 * file order. Sections whose name starts with "fault" may repeat; every other section may appear
 * only once. After all sections are read, the faults are stably sorted by distance and checked to
 * lie inside the cable, with no two at the same spot. Every failure throws ScenarioError, prefixed
 * with the source name and, where known, the line.
 */
#include "scenario.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "ini_text.h"

namespace korvansim {
namespace {

// Reads the entries of one section against a table of the keys it accepts, so
// that a misspelt key is an error instead of a silently ignored setting.
class SectionReader {
  public:
    using Setter = std::function<void(const IniEntry&)>;

    // Keeps references, so the source name and the section must outlive the reader. A copy shares
    // the section but has its own setter table.
    SectionReader(std::string_view source, const IniSection& section)
        : source_(source), section_(section) {}

    // emplace does not overwrite, so registering a name twice keeps the first setter.
    void key(const std::string& name, Setter setter) { setters_.emplace(name, std::move(setter)); }

    // Per entry the checks run in this order: unknown key, repeated key, empty value, then the
    // setter. The first failure throws, and setters of earlier entries have already run by then.
    void apply() const {
        std::map<std::string, int> seen;
        for (const auto& entry : section_.entries) {
            const auto setter = setters_.find(entry.key);
            if (setter == setters_.end()) {
                std::string known;
                for (const auto& [name, unused] : setters_)
                    known += (known.empty() ? "" : ", ") + name;
                fail(entry.line, "unknown key '" + entry.key + "' in [" + section_.name +
                                     "] (known: " + known + ")");
            }
            // seen keeps the line of the first occurrence, which the message quotes.
            if (const auto [it, fresh] = seen.emplace(entry.key, entry.line); !fresh) {
                fail(entry.line, "'" + entry.key + "' given twice in [" + section_.name +
                                     "] (first on line " + std::to_string(it->second) + ")");
            }
            if (entry.value.empty()) fail(entry.line, "'" + entry.key + "' needs a value");
            setter->second(entry);
        }
    }

    // Looks at the raw entries, not at the setters. The readers call it after apply() to test
    // whether a key was given at all, whatever its value.
    bool has(const std::string& name) const {
        return std::any_of(section_.entries.begin(), section_.entries.end(),
                           [&](const IniEntry& e) { return e.key == name; });
    }

    [[noreturn]] void fail(int line, const std::string& what) const {
        throw ScenarioError(std::string(source_) + ":" + std::to_string(line) + ": " + what);
    }

    // strtod skips leading whitespace and also accepts hexadecimal such as "0x10". "12m" fails
    // because end stops at 'm'. "1e400" and very small values such as "1e-400" set ERANGE and
    // fail. inf and nan fail the finiteness test. Both bounds are inclusive.
    double number(const IniEntry& entry, double lowest, double highest) const {
        const char* begin = entry.value.c_str();
        char* end = nullptr;
        errno = 0;
        const double value = std::strtod(begin, &end);
        if (end == begin || *end != '\0' || errno == ERANGE || !std::isfinite(value)) {
            fail(entry.line, "'" + entry.key + "' must be a number, got '" + entry.value + "'");
        }
        if (value < lowest || value > highest) {
            std::ostringstream range;
            // The bounds print with default stream formatting, so kHuge appears as "1e+12".
            range << "'" << entry.key << "' = " << entry.value << " is outside " << lowest << " .. "
                  << highest;
            fail(entry.line, range.str());
        }
        return value;
    }

    // Names must match exactly, case included. fail() does not return, so no value is needed after
    // the loop.
    template <typename Enum>
    Enum choice(const IniEntry& entry,
                const std::vector<std::pair<std::string_view, Enum>>& options) const {
        std::string names;
        for (const auto& [name, value] : options) {
            if (entry.value == name) return value;
            names += (names.empty() ? "" : " | ") + std::string(name);
        }
        fail(entry.line,
             "'" + entry.key + "' must be one of " + names + ", got '" + entry.value + "'");
    }

    const IniSection& section() const { return section_; }

  private:
    std::string_view source_;
    const IniSection& section_;
    std::map<std::string, Setter> setters_;
};

// The upper limit for the resistance keys of faults.
constexpr double kHuge = 1e12;

// Keys of a cable given as a transmission line, per km as datasheets give them.
struct LineKeys {
    std::optional<CablePreset> preset;
    std::optional<double> resistance, skinResistance, inductance, capacitance, tanDelta;

    // Any one of these keys switches the cable to the transmission-line form.
    bool any() const {
        return preset || resistance || skinResistance || inductance || capacitance || tanDelta;
    }
};

// Starts from the preset's constants, or from defaults when there is no preset. Without a preset,
// both inductance and capacitance must be given.
LineConstants lineFrom(const SectionReader& r, const LineKeys& keys) {
    LineConstants line = keys.preset ? keys.preset->constants() : LineConstants{};
    if (!keys.preset && !(keys.inductance && keys.capacitance)) {
        r.fail(r.section().line,
               "[cable] given by its constants needs both 'inductance' (mH/km) and "
               "'capacitance' (nF/km), or a 'type'");
    }
    // Converts the per-km figures to per metre: ohm/km divided by 1000, mH/km times 1e-6 (0.25
    // mH/km gives 2.5e-7 H/m), and nF/km times 1e-12 (160 nF/km gives 1.6e-10 F/m).
    if (keys.resistance) line.resistance = *keys.resistance / 1000;
    if (keys.skinResistance) line.skinResistance = *keys.skinResistance / 1000;
    if (keys.inductance) line.inductance = *keys.inductance * 1e-6;
    if (keys.capacitance) line.capacitance = *keys.capacitance * 1e-12;
    if (keys.tanDelta) line.tanDelta = *keys.tanDelta;
    const double v = line.velocity();
    // Written as a negated range test so that a NaN velocity also fails. The range is the same one
    // the velocity key accepts.
    if (!(v >= 1 && v <= 299)) {
        std::ostringstream msg;
        msg << "[cable] constants give a velocity of " << v << " m/us, outside 1 .. 299";
        r.fail(r.section().line, msg.str());
    }
    return line;
}

// Joined with " | " in the order cablePresets() lists them.
std::string presetNames() {
    std::string names;
    for (const auto& p : cablePresets())
        names += (names.empty() ? "" : " | ") + std::string(p.name);
    return names;
}

void readCable(const SectionReader& base, CableSpec& cable) {
    // A local copy is needed because key() is not const. The lambdas capture r and line by
    // reference, which is fine because apply() runs before this function returns.
    SectionReader r = base;
    LineKeys line;
    r.key("velocity", [&](const IniEntry& e) { cable.velocity = r.number(e, 1, 299); });
    r.key("length", [&](const IniEntry& e) { cable.length = r.number(e, 1, 200000); });
    r.key("end", [&](const IniEntry& e) {
        cable.end = r.choice<CableEnd>(
            e,
            {{"open", CableEnd::Open}, {"short", CableEnd::Short}, {"matched", CableEnd::Matched}});
    });
    r.key("impedance", [&](const IniEntry& e) { cable.impedance = r.number(e, 0.1, 10000); });
    r.key("attenuation", [&](const IniEntry& e) { cable.attenuation = r.number(e, 0, 100); });
    r.key("dispersion", [&](const IniEntry& e) { cable.dispersion = r.number(e, 0, 10000); });
    r.key("type", [&](const IniEntry& e) {
        line.preset = findCablePreset(e.value);
        if (!line.preset) {
            r.fail(e.line, "'type' must be one of " + presetNames() + ", got '" + e.value + "'");
        }
    });
    r.key("resistance", [&](const IniEntry& e) { line.resistance = r.number(e, 0, 100000); });
    r.key("skin_resistance",
          [&](const IniEntry& e) { line.skinResistance = r.number(e, 0, 100000); });
    r.key("inductance", [&](const IniEntry& e) { line.inductance = r.number(e, 1e-4, 1000); });
    r.key("capacitance", [&](const IniEntry& e) { line.capacitance = r.number(e, 1e-2, 1e6); });
    r.key("tan_delta", [&](const IniEntry& e) { line.tanDelta = r.number(e, 0, 1); });
    r.apply();
    // Tested after apply(), since a missing key never reaches a setter.
    if (!r.has("length")) r.fail(r.section().line, "[cable] needs 'length' (m)");
    // The simple form needs only velocity besides length; impedance, attenuation and dispersion
    // keep their defaults.
    if (!line.any()) {
        if (!r.has("velocity")) r.fail(r.section().line, "[cable] needs 'velocity' (m/us)");
        return;
    }
    // A cable given as a line has its velocity and loss from its constants;
    // a second statement of them could only disagree.
    for (const char* simple : {"velocity", "impedance", "attenuation", "dispersion"}) {
        if (r.has(simple)) {
            r.fail(r.section().line, std::string("'") + simple +
                                         "' does not apply to a cable given by 'type' or its "
                                         "constants (the line constants set it)");
        }
    }
    // The derived figures overwrite the simple ones, and constants stays set so that its presence
    // tells which form was used.
    const LineConstants constants = lineFrom(r, line);
    cable.constants = constants;
    cable.velocity = constants.velocity();
    cable.impedance = constants.nominalImpedance();
    cable.attenuation = equivalentAttenuation(constants);
    cable.dispersion = equivalentDispersion(constants);
}

FaultSpec readFault(const SectionReader& base) {
    SectionReader r = base;
    FaultSpec fault;
    // The section name, such as "fault2", identifies the fault in later messages.
    fault.name = r.section().name;
    r.key("distance", [&](const IniEntry& e) { fault.distance = r.number(e, 0, 200000); });
    r.key("kind", [&](const IniEntry& e) {
        fault.kind = r.choice<FaultKind>(e, {{"open", FaultKind::Open},
                                             {"short", FaultKind::Short},
                                             {"impedance", FaultKind::Impedance},
                                             {"arc", FaultKind::Arc}});
    });
    r.key("resistance", [&](const IniEntry& e) { fault.resistance = r.number(e, 0, kHuge); });
    r.key("ratio", [&](const IniEntry& e) { fault.ratio = r.number(e, 0.01, 100); });
    r.key("span", [&](const IniEntry& e) { fault.span = r.number(e, 0, 200000); });
    r.key("arc_resistance",
          [&](const IniEntry& e) { fault.arcResistance = r.number(e, 0, kHuge); });
    r.apply();
    // A fault left at the default distance of 0 would also be rejected later by parseScenario's
    // range check.
    if (!r.has("distance")) r.fail(r.section().line, "[" + fault.name + "] needs 'distance' (m)");
    if (!r.has("kind"))
        r.fail(r.section().line,
               "[" + fault.name + "] needs 'kind' (open | short | impedance | arc)");

    // Keys that only make sense for some kinds are refused elsewhere, since a
    // value that silently does nothing is worse than a clear message.
    const auto onlyFor = [&](const std::string& key, std::initializer_list<FaultKind> kinds) {
        if (r.has(key) && std::find(kinds.begin(), kinds.end(), fault.kind) == kinds.end()) {
            r.fail(r.section().line, "'" + key + "' does not apply to a fault of kind " +
                                         std::string(toString(fault.kind)) + " in [" + fault.name +
                                         "]");
        }
    };
    onlyFor("resistance", {FaultKind::Open, FaultKind::Short, FaultKind::Arc});
    onlyFor("ratio", {FaultKind::Impedance});
    onlyFor("span", {FaultKind::Impedance});
    onlyFor("arc_resistance", {FaultKind::Arc});
    return fault;
}

// Has no required keys: an empty [output] section leaves the defaults.
void readOutput(const SectionReader& base, OutputCableSpec& output) {
    SectionReader r = base;
    r.key("length", [&](const IniEntry& e) { output.length = r.number(e, 0, 1000); });
    r.key("velocity", [&](const IniEntry& e) { output.velocity = r.number(e, 1, 299); });
    r.key("impedance", [&](const IniEntry& e) { output.impedance = r.number(e, 0.1, 10000); });
    r.apply();
}

void readInstrument(const SectionReader& base, InstrumentSpec& in) {
    SectionReader r = base;
    r.key("pulse_amplitude", [&](const IniEntry& e) { in.pulseAmplitude = r.number(e, 0, 10000); });
    r.key("source_impedance",
          [&](const IniEntry& e) { in.sourceImpedance = r.number(e, 0.1, 10000); });
    r.key("rise_time", [&](const IniEntry& e) { in.riseTime = r.number(e, 0, 10000); });
    r.key("noise", [&](const IniEntry& e) { in.noise = r.number(e, 0, 10000); });
    r.key("adc_noise", [&](const IniEntry& e) { in.adcNoise = r.number(e, 0, 100); });
    r.key("impulse_amplitude",
          [&](const IniEntry& e) { in.impulseAmplitude = r.number(e, 0, 10000); });
    // impulse_decay is capped below 1.
    r.key("impulse_decay", [&](const IniEntry& e) { in.impulseDecay = r.number(e, 0, 0.99); });
    r.key("impulse_tail", [&](const IniEntry& e) { in.impulseTail = r.number(e, 1, 100000); });
    r.apply();
}

// substr clamps to the string's length, so a name shorter than the prefix just compares unequal.
// "fault" itself and "faulty" both match.
bool startsWith(std::string_view s, std::string_view prefix) {
    return s.substr(0, prefix.size()) == prefix;
}

}  // namespace

Scenario parseScenario(std::string_view text, std::string_view sourceName) {
    Scenario scenario;
    const auto sections = splitIniText(text, sourceName);
    std::map<std::string, int> singleSections;
    bool haveCable = false;
    for (const auto& section : sections) {
        const SectionReader reader(sourceName, section);
        // Fault sections are never entered in singleSections, so any number of them, even with the
        // same name, are accepted.
        if (startsWith(section.name, "fault")) {
            scenario.faults.push_back(readFault(reader));
            continue;
        }
        if (const auto [it, fresh] = singleSections.emplace(section.name, section.line); !fresh) {
            reader.fail(section.line, "[" + section.name + "] appears twice (first on line " +
                                          std::to_string(it->second) + ")");
        }
        if (section.name == "cable") {
            readCable(reader, scenario.cable);
            haveCable = true;
        } else if (section.name == "output") {
            readOutput(reader, scenario.output);
        } else if (section.name == "instrument") {
            readInstrument(reader, scenario.instrument);
        } else {
            reader.fail(section.line, "unknown section [" + section.name +
                                          "] (known: [cable], [fault...], [output], [instrument])");
        }
    }
    // Required because the cable's length and velocity have no usable defaults.
    if (!haveCable) throw ScenarioError(std::string(sourceName) + ": no [cable] section");

    auto& faults = scenario.faults;
    // A stable sort keeps file order for equal distances, so the message below names the two
    // faults in file order.
    std::stable_sort(faults.begin(), faults.end(), [](const FaultSpec& a, const FaultSpec& b) {
        return a.distance < b.distance;
    });
    for (std::size_t i = 0; i < faults.size(); ++i) {
        const auto& f = faults[i];
        // An impedance fault reaches to the end of its span. On a 1000 m cable, one at 900 m with
        // a span of 150 m reaches 1050 m and is refused. A fault at exactly 0 m or 1000 m is
        // refused too.
        const double reach = f.distance + (f.kind == FaultKind::Impedance ? f.span : 0.0);
        if (f.distance <= 0 || reach >= scenario.cable.length) {
            std::ostringstream msg;
            msg << sourceName << ": [" << f.name << "] at " << f.distance << " m"
                << (reach != f.distance ? " (with its span)" : "")
                << " must lie inside the cable (0 .. " << scenario.cable.length << " m)";
            throw ScenarioError(msg.str());
        }
        // After sorting, equal distances are adjacent, so comparing neighbours is enough.
        if (i > 0 && faults[i - 1].distance == f.distance) {
            throw ScenarioError(std::string(sourceName) + ": [" + faults[i - 1].name + "] and [" +
                                f.name + "] lie at the same distance");
        }
    }
    return scenario;
}

Scenario loadScenario(const std::string& path) {
    std::error_code error;
    // Missing paths and folders fail here; an error from the status query also counts as "not a
    // regular file".
    if (!std::filesystem::is_regular_file(path, error)) {
        throw ScenarioError("cannot read scenario file '" + path + "': not a regular file");
    }
    // Binary mode passes the bytes through without newline translation.
    std::ifstream in(path, std::ios::binary);
    if (!in) throw ScenarioError("cannot read scenario file '" + path + "'");
    std::ostringstream text;
    text << in.rdbuf();
    // Only bad() is treated as a read failure. An empty file reads as empty text and fails later
    // with "no [cable] section".
    if (in.bad()) throw ScenarioError("cannot read scenario file '" + path + "'");
    return parseScenario(text.str(), path);
}

std::string_view toString(FaultKind kind) {
    switch (kind) {
        case FaultKind::Open:
            return "open";
        case FaultKind::Short:
            return "short";
        case FaultKind::Impedance:
            return "impedance";
        case FaultKind::Arc:
            return "arc";
    }
    // Returned only for a value outside the named enumerators.
    return "?";
}

std::string_view toString(CableEnd end) {
    switch (end) {
        case CableEnd::Open:
            return "open";
        case CableEnd::Short:
            return "short";
        case CableEnd::Matched:
            return "matched";
    }
    return "?";
}

}  // namespace korvansim
