/*
 * Tests parseOptions, which turns a list of argument strings into an Options record or throws a
 * UsageError whose message names what is wrong. The cases cover both the "--name value" and
 * "--name=value" forms, the defaults left when options are absent, the fault-mode and USB options,
 * the inclusive ends of numeric ranges, and --help and --version, which make the answer something
 * other than Run. Each test builds its own argument vector and reads fields of the result, so no
 * state passes between tests.
 */
#include "options.h"

#include <gtest/gtest.h>

namespace korvansim {
namespace {

// Mixes the separate and "=" forms in one line. The battery schedule "0:80,60:71" is checked
// through levelAt(61) returning 71, so the entry at 60 still applies one unit later.
TEST(OptionsTest, FullCommandLine) {
    const Options o = parseOptions({"--dir", "/tmp/run", "--scenario=s.ini", "--trace", "t.log",
                                    "--shot-times", "shots.log", "--fail-every", "7", "--battery",
                                    "0:80,60:71", "--battery-interval", "0.5", "--seed", "12345",
                                    "--battery-log", "battery.log"});
    EXPECT_EQ(o.dir, "/tmp/run");
    EXPECT_EQ(o.scenario, "s.ini");
    EXPECT_EQ(o.trace, "t.log");
    EXPECT_EQ(o.shotTimes, "shots.log");
    EXPECT_EQ(o.batteryLog, "battery.log");
    EXPECT_EQ(o.failEvery, 7u);
    EXPECT_EQ(o.battery.levelAt(61), 71);
    EXPECT_DOUBLE_EQ(o.batteryInterval, 0.5);
    EXPECT_EQ(o.seed, 12345u);
}

// Only the two required options are given. The optional paths, the seed and batteryJumps all test
// false when absent, the interval falls back to 3.33, and the battery level at 0 is 80.
TEST(OptionsTest, Defaults) {
    const Options o = parseOptions({"--dir", "d", "--scenario", "s"});
    EXPECT_FALSE(o.trace);
    EXPECT_FALSE(o.shotTimes);
    EXPECT_FALSE(o.batteryLog);
    EXPECT_EQ(o.failEvery, 0u);
    EXPECT_DOUBLE_EQ(o.batteryInterval, 3.33);
    EXPECT_FALSE(o.seed);
    EXPECT_EQ(o.battery.levelAt(0), 80);
    EXPECT_EQ(o.stallReadout, 0u);
    EXPECT_EQ(o.panelGarbage, 0u);
    EXPECT_FALSE(o.batteryJumps);
}

// The values of --battery-jumps come back from next() in the order they were written: 90, then 0.
TEST(OptionsTest, FaultModes) {
    Options o = parseOptions({"--dir", "d", "--scenario", "s", "--stall-readout", "3",
                              "--panel-garbage=40", "--battery-jumps", "90,0"});
    EXPECT_EQ(o.stallReadout, 3u);
    EXPECT_EQ(o.panelGarbage, 40u);
    ASSERT_TRUE(o.batteryJumps);
    EXPECT_EQ(o.batteryJumps->next(), 90);
    EXPECT_EQ(o.batteryJumps->next(), 0);
}

// Each case must throw a UsageError whose text contains the expected fragment. "-3" and "3x" fail
// as non-numbers rather than on range, and "nan" is refused for the interval.
TEST(OptionsTest, BadCommandLinesSayWhatIsWrong) {
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    const std::vector<Case> cases{
        {{"--scenario", "s"}, "--dir DIR is required"},
        {{"--dir", "d"}, "--scenario FILE is required"},
        {{"--dir"}, "--dir needs a value"},
        {{"--dir", "d", "--scenario", "s", "--verbose"}, "unknown argument '--verbose'"},
        {{"--dir", "d", "--scenario", "s", "extra"}, "unknown argument 'extra'"},
        {{"--dir", "d", "--dir", "e", "--scenario", "s"}, "--dir given twice"},
        {{"--dir", "d", "--scenario", "s", "--fail-every", "0"}, "1 or more"},
        {{"--dir", "d", "--scenario", "s", "--fail-every", "-3"}, "expects a number"},
        {{"--dir", "d", "--scenario", "s", "--fail-every", "3x"}, "expects a number"},
        {{"--dir", "d", "--scenario", "s", "--seed", "abc"}, "--seed expects a number"},
        {{"--dir", "d", "--scenario", "s", "--battery-interval", "0"}, "between 0.01 and 86400"},
        {{"--dir", "d", "--scenario", "s", "--battery-interval", "nan"}, "--battery-interval"},
        {{"--dir", "d", "--scenario", "s", "--battery", "300"}, "--battery: bad level"},
        {{"--dir", "d", "--scenario", "s", "--stall-readout", "0"}, "1 or more"},
        {{"--dir", "d", "--scenario", "s", "--panel-garbage", "0"}, "1 to 512 bytes"},
        {{"--dir", "d", "--scenario", "s", "--panel-garbage", "513"}, "1 to 512 bytes"},
        {{"--dir", "d", "--scenario", "s", "--battery-jumps", "7,x"}, "--battery-jumps: bad level"},
        {{"--dir", "d", "--scenario", "s", "--battery", "78", "--battery-jumps", "random"},
         "exclude each other"},
    };
    // If a line is accepted, the test fails. It matches a substring, so the messages may carry
    // more text around the fragment.
    for (const auto& c : cases) {
        try {
            parseOptions(c.args);
            ADD_FAILURE() << "accepted: " << c.message;
        } catch (const UsageError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

// Range ends are inclusive: 0.01 and 86400 for the interval, and 1 and 512 bytes for panel
// garbage. Parsed doubles must equal the literals exactly, and 0.0099 and 86400.5 fall outside the
// range.
TEST(OptionsTest, TheEndsOfEachRangeAreTakenAndOneStepBeyondIsNot) {
    const auto with = [](const std::string& option, const std::string& value) {
        return parseOptions({"--dir", "d", "--scenario", "s", option, value});
    };
    EXPECT_EQ(with("--battery-interval", "0.01").batteryInterval, 0.01);
    EXPECT_EQ(with("--battery-interval", "86400").batteryInterval, 86400.0);
    EXPECT_EQ(with("--panel-garbage", "1").panelGarbage, 1u);
    EXPECT_EQ(with("--panel-garbage", "512").panelGarbage, 512u);
    EXPECT_EQ(with("--fail-every", "1").failEvery, 1u);
    EXPECT_EQ(with("--stall-readout", "1").stallReadout, 1u);
    EXPECT_THROW(with("--battery-interval", "0.0099"), UsageError);
    EXPECT_THROW(with("--battery-interval", "86400.5"), UsageError);
}

// --help and --version stand in for a run: nothing else is required or
// read after them, but as an option's value they are only that value.
TEST(OptionsTest, TheUsbFrontAndItsFaults) {
    // Without --usb, usb is false, the fault kind is None and usbSerialChip is false.
    const Options plain = parseOptions({"--dir", "d", "--scenario", "s"});
    EXPECT_FALSE(plain.usb);
    EXPECT_EQ(plain.usbFault.kind, UsbFaultKind::None);
    EXPECT_FALSE(plain.usbSerialChip);
    EXPECT_TRUE(parseOptions({"--dir", "d", "--scenario", "s", "--usb", "--usb-serial-chip"})
                    .usbSerialChip);

    struct Case {
        const char* fault;
        UsbFaultKind kind;
        unsigned atRead;
    };
    // A fault is written as "kind" or "kind@N". When no "@N" is given, as with stall, refuse-mode
    // and refuse-init, the read count is 1.
    for (const Case c :
         {Case{"stall", UsbFaultKind::Stall, 1}, Case{"short@1", UsbFaultKind::Short, 1},
          Case{"long@2", UsbFaultKind::Long, 2}, Case{"unplug@40", UsbFaultKind::Unplug, 40},
          Case{"hang@7", UsbFaultKind::Hang, 7}, Case{"refuse-mode", UsbFaultKind::RefuseMode, 1},
          Case{"refuse-init", UsbFaultKind::RefuseInit, 1}}) {
        const Options o =
            parseOptions({"--dir", "d", "--scenario", "s", "--usb", "--usb-fault", c.fault});
        EXPECT_TRUE(o.usb) << c.fault;
        EXPECT_EQ(o.usbFault.kind, c.kind) << c.fault;
        EXPECT_EQ(o.usbFault.atRead, c.atRead) << c.fault;
    }

    // Each list is added after the required options and must throw. The cases are --usb-fault
    // without --usb, a repeated --usb, a value given to --usb, an unknown kind, a count of 0, and
    // a missing or non-numeric count.
    for (const std::vector<std::string>& bad : std::vector<std::vector<std::string>>{
             {"--usb-fault", "stall"},             // without --usb
             {"--usb", "--usb"},                   // twice
             {"--usb=1"},                          // takes no value
             {"--usb", "--usb-fault", "melt"},     // no such fault
             {"--usb", "--usb-fault", "stall@0"},  // counted from 1
             {"--usb", "--usb-fault", "stall@"},   // no count
             {"--usb", "--usb-fault", "stall@x"},
         }) {
        std::vector<std::string> line{"--dir", "d", "--scenario", "s"};
        line.insert(line.end(), bad.begin(), bad.end());
        EXPECT_THROW(parseOptions(line), UsageError) << ::testing::PrintToString(bad);
    }
}

// --help or --version answers even when --scenario is missing, and the bad "--seed x" after it
// goes unread. Used as the value of --dir or --scenario, each is just that value.
TEST(OptionsTest, HelpAndVersionAnswerInsteadOfARun) {
    EXPECT_EQ(parseOptions({"--help"}).answer, Answer::Help);
    EXPECT_EQ(parseOptions({"--version"}).answer, Answer::Version);
    EXPECT_EQ(parseOptions({"--dir", "d", "--help", "--seed", "x"}).answer, Answer::Help);
    EXPECT_EQ(parseOptions({"--dir", "d", "--scenario", "s"}).answer, Answer::Run);
    const Options valued = parseOptions({"--dir", "--help", "--scenario", "--version"});
    EXPECT_EQ(valued.answer, Answer::Run);
    EXPECT_EQ(valued.dir, "--help");
    EXPECT_EQ(valued.scenario, "--version");
    // Arguments before --help are still checked: the unknown --verbose throws, and --help takes no
    // "=" value.
    EXPECT_THROW(parseOptions({"--verbose", "--help"}), UsageError);
    EXPECT_THROW(parseOptions({"--help=all"}), UsageError);
}

}  // namespace
}  // namespace korvansim
