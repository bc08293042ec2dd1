/*
 * Tests for reading scenarios: parseScenario takes INI text plus a file name and either returns a
 * Scenario or throws ScenarioError whose message starts with that name. The tests check defaults
 * for keys left out, faults sorted by distance, every optional key, and a table of refused inputs
 * with the phrase each error must contain. They also check cables given by a preset type or by
 * line constants, the round trip through legacyLine and the equivalent figures, and loadScenario
 * on missing paths, folders and every shipped .ini file.
 */
#include "scenario.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace korvansim {
namespace {

// Only the required cable keys plus two faults, written out of distance order; every other figure
// must equal the default-constructed spec's value, and each fault keeps its section name.
TEST(ScenarioTest, FileWithOnlyTheFixedKeysGetsTheDefaults) {
    const Scenario s = parseScenario(R"(
[cable]
velocity = 172      # m/us
length = 1850       ; m
end = short

[fault 2]
distance = 1200
kind = open

[fault]
distance = 730
kind = short
)",
                                     "min.ini");
    EXPECT_EQ(s.cable.velocity, 172);
    EXPECT_EQ(s.cable.length, 1850);
    EXPECT_EQ(s.cable.end, CableEnd::Short);
    // Compared with a default CableSpec rather than a literal, so the test follows any change of
    // the default.
    EXPECT_EQ(s.cable.impedance, CableSpec{}.impedance);
    EXPECT_EQ(s.output.length, 0);
    EXPECT_EQ(s.instrument.noise, InstrumentSpec{}.noise);
    ASSERT_EQ(s.faults.size(), 2u);
    // Sorted by distance, whatever the order in the file.
    EXPECT_EQ(s.faults[0].name, "fault");
    EXPECT_EQ(s.faults[0].distance, 730);
    EXPECT_EQ(s.faults[0].kind, FaultKind::Short);
    // A short fault with no 'resistance' key leaves the optional empty rather than holding zero.
    EXPECT_FALSE(s.faults[0].resistance.has_value());
    EXPECT_EQ(s.faults[1].kind, FaultKind::Open);
}

// Gives every optional key once; the capitalised [Cable] header is accepted, and sections named
// fault-joint and fault-hr are both read as faults.
TEST(ScenarioTest, OptionalKeysAreRead) {
    const Scenario s = parseScenario(R"(
[Cable]
velocity = 160
length = 5000
end = matched
impedance = 25
attenuation = 3.5
dispersion = 40
[fault-joint]
distance = 800
kind = impedance
ratio = 0.6
span = 2.5
[fault-hr]
distance = 1900
kind = arc
resistance = 50000
arc_resistance = 2
[output]
length = 30
velocity = 200
impedance = 50
[instrument]
pulse_amplitude = 12
source_impedance = 45
rise_time = 3
noise = 1
adc_noise = 0.5
impulse_amplitude = 6
impulse_decay = 0.5
impulse_tail = 250
)",
                                     "full.ini");
    EXPECT_EQ(s.cable.end, CableEnd::Matched);
    EXPECT_EQ(s.cable.dispersion, 40);
    // faults[0] is fault-joint at 800 m, which sorts before fault-hr at 1900 m.
    EXPECT_EQ(s.faults[0].ratio, 0.6);
    EXPECT_EQ(s.faults[0].span, 2.5);
    EXPECT_EQ(s.faults[1].resistance, 50000);
    EXPECT_EQ(s.faults[1].arcResistance, 2);
    EXPECT_EQ(s.output.velocity, 200);
    EXPECT_EQ(s.instrument.sourceImpedance, 45);
    EXPECT_EQ(s.instrument.impulseTail, 250);
}

// One refused input and a part of the message it must raise.
struct BadScenario {
    const char* text;
    const char* message;  // expected part of the error
};

// Lets googletest name a failing parameter by its expected message instead of dumping the struct's
// bytes.
void PrintTo(const BadScenario& c, std::ostream* os) {
    *os << c.message;
}

class BadScenarioTest : public testing::TestWithParam<BadScenario> {};

// Passes only if parsing throws ScenarioError, and its text both contains the expected phrase and
// begins with the file name passed to the parser.
TEST_P(BadScenarioTest, IsRefusedWithAClearMessage) {
    try {
        parseScenario(GetParam().text, "bad.ini");
        // FAIL() returns from the test body, so reaching it means the input was accepted.
        FAIL() << "accepted: " << GetParam().text;
    } catch (const ScenarioError& e) {
        EXPECT_NE(std::string(e.what()).find(GetParam().message), std::string::npos) << e.what();
        // rfind with position 0 matches only at the start, so this is a prefix check.
        EXPECT_EQ(std::string(e.what()).rfind("bad.ini", 0), 0u) << e.what();
    }
}

// Where the message carries a line number it counts from 1, and a missing key is reported at its
// section's header line, as in "bad.ini:4: [fault] needs 'distance'". Range cases probe both
// sides: velocity 0 and 400, a fault at 0 m and at 150 m on a 100 m cable, and a span of 20 that
// carries a fault at 90 m past the end.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadScenarioTest,
    testing::Values(
        BadScenario{"", "no [cable] section"},
        BadScenario{"[cable]\nlength = 100\n", "bad.ini:1: [cable] needs 'velocity'"},
        BadScenario{"[cable]\nvelocity = 160\n", "needs 'length'"},
        BadScenario{"[cable]\nvelocity = fast\nlength = 100\n",
                    "bad.ini:2: 'velocity' must be a number, got 'fast'"},
        BadScenario{"[cable]\nvelocity = 160m\nlength = 100\n", "must be a number"},
        BadScenario{"[cable]\nvelocity = 0\nlength = 100\n", "'velocity' = 0 is outside"},
        BadScenario{"[cable]\nvelocity = 400\nlength = 100\n", "is outside"},
        BadScenario{"[cable]\nvelocity = nan\nlength = 100\n", "must be a number"},
        BadScenario{"[cable]\nvelocity = 160\nlength = 100\nend = closed\n",
                    "bad.ini:4: 'end' must be one of open | short | matched, got 'closed'"},
        BadScenario{"[cable]\nvelocity = 160\nlenght = 100\n",
                    "bad.ini:3: unknown key 'lenght' in [cable]"},
        BadScenario{"[cable]\nvelocity = 160\nvelocity = 170\nlength = 100\n",
                    "bad.ini:3: 'velocity' given twice in [cable] (first on line 2)"},
        BadScenario{"[cable]\nvelocity =\nlength = 100\n", "bad.ini:2: 'velocity' needs a value"},
        BadScenario{"velocity = 160\n[cable]\n",
                    "bad.ini:1: 'velocity' appears before the first [section]"},
        BadScenario{"[cable]\nvelocity 160\n", "bad.ini:2: expected 'key = value'"},
        BadScenario{"[cable\nvelocity = 160\n", "bad.ini:1: a section line must end with ']'"},
        BadScenario{"[]\n", "empty section name"},
        BadScenario{"[cable]\nvelocity=160\nlength=100\n[cabel]\n",
                    "bad.ini:4: unknown section [cabel]"},
        BadScenario{"[cable]\nvelocity=160\nlength=100\n[cable]\nvelocity=170\nlength=100\n",
                    "[cable] appears twice (first on line 1)"},
        BadScenario{"[cable]\nvelocity=160\nlength=100\n[fault]\nkind=short\n",
                    "bad.ini:4: [fault] needs 'distance'"},
        BadScenario{"[cable]\nvelocity=160\nlength=100\n[fault]\ndistance=50\n",
                    "[fault] needs 'kind'"},
        BadScenario{"[cable]\nvelocity=160\nlength=100\n[fault]\ndistance=50\nkind=broken\n",
                    "'kind' must be one of open | short | impedance | arc"},
        BadScenario{"[cable]\nvelocity=160\nlength=100\n[fault]\ndistance=150\nkind=short\n",
                    "[fault] at 150 m must lie inside the cable (0 .. 100 m)"},
        BadScenario{"[cable]\nvelocity=160\nlength=100\n[fault]\ndistance=0\nkind=short\n",
                    "must lie inside"},
        BadScenario{
            "[cable]\nvelocity=160\nlength=100\n[fault]\ndistance=90\nkind=impedance\nspan=20\n",
            "(with its span) must lie inside"},
        BadScenario{"[cable]\nvelocity=160\nlength=100\n[fault a]\ndistance=50\nkind=short\n"
                    "[fault b]\ndistance=50\nkind=open\n",
                    "[fault a] and [fault b] lie at the same distance"},
        BadScenario{
            "[cable]\nvelocity=160\nlength=100\n[fault]\ndistance=50\nkind=short\nratio=2\n",
            "'ratio' does not apply to a fault of kind short"},
        BadScenario{"[cable]\nvelocity=160\nlength=100\n[fault]\ndistance=50\nkind="
                    "impedance\nresistance=2\n",
                    "'resistance' does not apply"},
        BadScenario{"[cable]\nvelocity=160\nlength=100\n[instrument]\nimpulse_decay=1.5\n",
                    "is outside"},
        // A cable given as a transmission line.
        BadScenario{"[cable]\ntype=pair-0.7\nlength=100\n",
                    "bad.ini:2: 'type' must be one of xlpe | oil-paper | pvc"},
        BadScenario{"[cable]\ntype=xlpe\nvelocity=172\nlength=100\n",
                    "'velocity' does not apply to a cable given by 'type' or its constants"},
        BadScenario{"[cable]\ninductance=0.6\ncapacitance=50\nimpedance=100\nlength=100\n",
                    "'impedance' does not apply"},
        BadScenario{"[cable]\ntype=xlpe\nattenuation=2\nlength=100\n",
                    "'attenuation' does not apply"},
        BadScenario{"[cable]\ntype=xlpe\ndispersion=20\nlength=100\n",
                    "'dispersion' does not apply"},
        BadScenario{"[cable]\ninductance=0.6\nresistance=280\nlength=100\n",
                    "needs both 'inductance' (mH/km) and 'capacitance' (nF/km)"},
        BadScenario{"[cable]\ncapacitance=50\nlength=100\n", "needs both"},
        // 0.001 mH/km and 0.01 nF/km: 1 / sqrt(1e-9 H/m x 1e-14 F/m) = 3e11 m/s.
        BadScenario{"[cable]\ninductance=0.001\ncapacitance=0.01\nlength=100\n",
                    "constants give a velocity of 316228 m/us, outside 1 .. 299"},
        BadScenario{"[cable]\ntype=xlpe\ntan_delta=2\nlength=100\n", "is outside"},
        BadScenario{"[cable]\ntype=coax-50\n", "needs 'length'"}));

// A 'type' key fills the optional constants from a preset, and the velocity and impedance fields
// are derived from them.
TEST(ScenarioTest, CableGivenByTypeTakesThePresetsConstants) {
    const Scenario s = parseScenario("[cable]\ntype = pair-0.4\nlength = 2000\n", "pair.ini");
    ASSERT_TRUE(s.cable.constants.has_value());
    const LineConstants& line = *s.cable.constants;
    // 110 ohm, 182 m/us: L = Z0 / v, C = 1 / (Z0 v); 280 ohm/km, 415 ohm/km at 1 MHz.
    EXPECT_NEAR(line.inductance, 110 / 182e6, 1e-12);
    EXPECT_NEAR(line.capacitance, 1 / (110 * 182e6), 1e-16);
    // Constants are stored per metre: 280 ohm/km is 0.28 ohm/m and 415 ohm/km is 0.415.
    EXPECT_DOUBLE_EQ(line.resistance, 0.28);
    EXPECT_DOUBLE_EQ(line.skinResistance, 0.415);
    EXPECT_DOUBLE_EQ(line.tanDelta, 2e-4);
    // The simple figures follow from the line, for code that reads them.
    EXPECT_NEAR(s.cable.velocity, 182, 1e-9);
    EXPECT_NEAR(s.cable.impedance, 110, 1e-9);
}

// Explicit constants replace the preset's values key by key; a key not given keeps the preset's
// value.
TEST(ScenarioTest, ConstantsOverrideThePresetAndSetTheVelocity) {
    const Scenario s = parseScenario(R"(
[cable]
type = pair-0.5
resistance = 200        # ohm/km
inductance = 0.6        # mH/km
capacitance = 50        # nF/km
length = 1000
)",
                                     "own.ini");
    const LineConstants& line = *s.cable.constants;
    EXPECT_DOUBLE_EQ(line.resistance, 0.2);
    EXPECT_DOUBLE_EQ(line.skinResistance, 0.332);  // kept from the preset
    // After conversion to per-metre units, 0.6 mH/km becomes 0.6e-6 H/m and 50 nF/km becomes
    // 50e-12 F/m.
    EXPECT_DOUBLE_EQ(line.inductance, 0.6e-6);
    EXPECT_DOUBLE_EQ(line.capacitance, 50e-12);
    // v = 1 / sqrt(0.6e-6 H/m x 50e-12 F/m) = 182.57 m/us; Z0 = sqrt(L / C) = 109.54 ohm.
    EXPECT_NEAR(s.cable.velocity, 182.574, 1e-3);
    EXPECT_NEAR(s.cable.impedance, 109.545, 1e-3);
}

// The derived velocity must fall inside 1 .. 299 m/us or parsing throws, checked just inside and
// just outside each limit.
TEST(ScenarioTest, VelocityFromTheConstantsIsHeldToTheSameLimitsAsAGivenOne) {
    // L mH/km and C nF/km: v = 1 / sqrt(L 1e-6 H/m x C 1e-12 F/m), held to 1 .. 299 m/us.
    const auto velocityOf = [](const char* inductance, const char* capacitance) {
        return parseScenario(std::string("[cable]\ninductance = ") + inductance +
                                 "\ncapacitance = " + capacitance + "\nlength = 100\n",
                             "v.ini")
            .cable.velocity;
    };
    // For 1 mH/km and 11.2 nF/km, L C = 1e-6 x 11.2e-12 = 1.12e-17, whose square root is 3.347e-9,
    // giving 2.988e8 m/s or 298.8 m/us; 1e6 nF/km is 1e-6 F/m, so L C = 1e-12 and v = 1 m/us.
    EXPECT_NEAR(velocityOf("1", "11.2"), 298.8, 0.1);       // just inside
    EXPECT_THROW(velocityOf("1", "11.1"), ScenarioError);   // 300.2 m/us
    EXPECT_NEAR(velocityOf("1", "1e6"), 1.0, 1e-9);         // 1 m/us exactly
    EXPECT_THROW(velocityOf("1.2", "1e6"), ScenarioError);  // 0.91 m/us
}

// Each case goes from the four simple figures to LineConstants with legacyLine and back with the
// line's own velocity and impedance and the two equivalent functions, and must land on the figures
// it started from.
TEST(ScenarioTest, SimpleFiguresMapToLineConstantsAndBack) {
    // velocity, impedance, attenuation (dB/km at the 5 MHz of a 100 ns pulse)
    // and dispersion (ns of rise per km) -> L, C, skin resistance, loss
    // tangent -> the same four figures. Attenuation at least the dielectric's
    // share (pi f tan(delta) / v), which the dispersion alone fixes.
    struct Case {
        double velocity, impedance, attenuation, dispersion;
    };
    // The last two cases have zero dispersion, and one has zero attenuation too, which is why each
    // tolerance below adds a small absolute term to its relative one.
    for (const Case c : {Case{160, 30, 2.0, 20}, Case{182, 100, 1.2, 15}, Case{213, 50, 10, 0},
                         Case{220, 40, 0, 0}}) {
        SCOPED_TRACE(c.velocity);
        // legacyLine builds the L, C, skin resistance and loss tangent that reproduce the given
        // figures.
        const LineConstants line = legacyLine(c.velocity, c.impedance, c.attenuation, c.dispersion);
        EXPECT_NEAR(line.velocity(), c.velocity, 1e-9 * c.velocity);
        EXPECT_NEAR(line.nominalImpedance(), c.impedance, 1e-9 * c.impedance);
        // Attenuation only has to come back within 1 %, the other three figures within about one
        // part in a million or a billion.
        EXPECT_NEAR(equivalentAttenuation(line), c.attenuation, 0.01 * c.attenuation + 1e-6);
        EXPECT_NEAR(equivalentDispersion(line), c.dispersion, 1e-6 * c.dispersion + 1e-9);
    }
    // Worked by hand for 160 m/us, 30 ohm, 20 ns/km: tan(delta) = D v / (1.34 pi)
    // = 20e-12 s/m x 160e6 m/s / 4.21 = 7.60e-4; its loss at 5 MHz, pi f tan(delta)
    // / v = 7.46e-5 Np/m, leaves 2 dB/km / 8686 - 7.46e-5 = 1.557e-4 Np/m to the
    // skin effect: Rs = 2 Z0 alpha / sqrt(5) = 4.18e-3 ohm/m at 1 MHz.
    const LineConstants line = legacyLine(160, 30, 2.0, 20);
    EXPECT_NEAR(line.tanDelta, 7.60e-4, 0.01e-4);
    EXPECT_NEAR(line.skinResistance, 4.18e-3, 0.01e-3);
    // legacyLine leaves the series resistance at zero, so the conductor loss rests on the skin
    // resistance alone.
    EXPECT_EQ(line.resistance, 0);
}

// Both a path that does not exist and a folder are refused with ScenarioError; the folder's
// message names it as not a regular file.
TEST(ScenarioFileTest, UnreadableFilesAreReported) {
    EXPECT_THROW(loadScenario("/nonexistent/scenario.ini"), ScenarioError);
    try {
        loadScenario(std::filesystem::temp_directory_path().string());
        FAIL() << "a folder was read as a scenario";
    } catch (const ScenarioError& e) {
        EXPECT_NE(std::string(e.what()).find("not a regular file"), std::string::npos);
    }
}

// Every .ini file in KORVANSIM_SCENARIO_DIR must load; other extensions are skipped, and requiring
// at least five files stops an empty or wrong folder from passing with nothing checked.
TEST(ScenarioFileTest, ShippedScenariosAreValid) {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(KORVANSIM_SCENARIO_DIR)) {
        if (entry.path().extension() != ".ini") continue;
        SCOPED_TRACE(entry.path().string());
        EXPECT_NO_THROW(loadScenario(entry.path().string()));
        ++count;
    }
    EXPECT_GE(count, 5);
}

}  // namespace
}  // namespace korvansim
