// Instrument state as the automation socket reads it.

#include "core/state_query.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "app_fixture.h"

namespace korvan::app::testing {
namespace {

TEST(StateQueryTest, ScalarsAsJson) {
    Instrument s;
    s.FaultDistance = 235.5;
    s.TestDate = "02-05-\"10\"\n";
    s.datafilename = "\xb2\xa8\xd0\xce.TDR";  // a GBK name, not UTF-8
    s.WaitingTrig = true;
    s.WaveBShown = FlagTrue;
    s.PulseCode = 7;
    const struct {
        const char* name;
        const char* json;
    } cases[] = {
        {"Method", "1"},
        {"Velocity", "160"},
        {"velocity", "160"},
        {"LScope", "320"},
        {"SampleInterval", "12.5"},
        {"PulseCode", "7"},
        {"FaultDistance", "235.5"},
        {"WaitingTrig", "true"},
        {"WaveBShown", "-1"},
        {"OutCableCoef", "0"},
        {"MouseCursorMode", "\"\""},
        {"TestDate", "\"02-05-\\\"10\\\"\\n\""},
        {"datafilename", R"("\ufffd\ufffd\ufffd\ufffd.TDR")"},
        {"T2", "0"},
        {"DeltT", "0"},
        {"MenuTime", "0"},
    };
    for (const auto& c : cases) EXPECT_EQ(instrumentStateJson(s, c.name), c.json) << c.name;
}

// Wave samples are read singly or as half-open [a:b] ranges. Single index 65536 is valid and 65537
// is not, while a range may end at 65537; each array therefore has 65537 entries. An empty range
// gives [], and a reversed, open-ended, spaced, negative or unclosed form gives nullopt, as do
// unknown and empty names.
TEST(StateQueryTest, WaveSamplesAndHalfOpenRanges) {
    Instrument s;
    for (int i = 0; i < 20; ++i) s.WaveA[i] = 100 + i;
    s.WaveB[65536] = 255;
    const struct {
        const char* name;
        std::optional<std::string> json;
    } cases[] = {
        {"WaveA[0]", "100"},
        {"WaveA[3]", "103"},
        {"WaveB[65536]", "255"},
        {"wavea[1]", "101"},
        {"WaveA[0:3]", "[100,101,102]"},
        {"WaveA[5:5]", "[]"},
        {"WaveB[65535:65537]", "[0,255]"},
        {"WaveA[65537]", std::nullopt},
        {"WaveA[-1]", std::nullopt},
        {"WaveA[]", std::nullopt},
        {"WaveA[x]", std::nullopt},
        {"WaveA[1", std::nullopt},
        {"WaveA[3:2]", std::nullopt},
        {"WaveA[0:65538]", std::nullopt},
        {"WaveA[:3]", std::nullopt},
        {"WaveA[ 1]", std::nullopt},
        {"WaveC[1]", std::nullopt},
        {"Nothing", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(instrumentStateJson(s, c.name), c.json) << c.name;
}

// Every listed name must produce a value. Comparing the set's size with the list's size catches
// any duplicate, and each commonly read name must appear exactly once.
TEST(StateQueryTest, EveryListedNameAnswers) {
    const Instrument s;
    const std::vector<std::string> names = instrumentStateNames();
    ASSERT_FALSE(names.empty());
    for (const auto& name : names) EXPECT_TRUE(instrumentStateJson(s, name)) << name;
    // The list holds the names a client reads most, each once.
    const std::set<std::string> listed(names.begin(), names.end());
    EXPECT_EQ(listed.size(), names.size());
    for (const char* name : {"Method", "Velocity", "LScope", "FaultDistance", "WaitingTrig",
                             "sWidth", "T1", "T2", "MenuTime", "LowVoltCount", "FileColumns"})
        EXPECT_EQ(listed.count(name), 1u) << name;
}

class FrmMainStateTest : public AppFixture {};

// The written sample is read back at once, so stateJson reads the running application's state
// rather than a copy taken at start.
TEST_F(FrmMainStateTest, AnswersTheLiveState) {
    startApp();
    EXPECT_EQ(app->stateJson("sWidth"), "320");
    EXPECT_EQ(app->stateJson("RangeIndex"), "3");
    app->state().WaveA[100] = 42;
    EXPECT_EQ(app->stateJson("WaveA[100]"), "42");
}

}  // namespace
}  // namespace korvan::app::testing
