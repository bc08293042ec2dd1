// Power-off: the configured action, the exit and log forms, and the way
// helper programs are started. The system form is never constructed here.

#include <gtest/gtest.h>

#include <sstream>

#include "services/fake_power_off.h"
#include "services/power_off_actions.h"
#include "services/run_command.h"

namespace korvan::services {
namespace {

TEST(PowerOffAction, ParsesSettingText) {
    const struct {
        const char* text;
        PowerOffAction expected;
    } cases[] = {
        {"system", PowerOffAction::System}, {"exit", PowerOffAction::Exit},
        {"EXIT", PowerOffAction::Exit},     {" Log\t", PowerOffAction::Log},
        {"log", PowerOffAction::Log},       {"", PowerOffAction::System},
        {"logs", PowerOffAction::System},   {"quit", PowerOffAction::System},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parsePowerOffAction(c.text), c.expected) << '"' << c.text << '"';
}

TEST(ExitPowerOff, CallsQuitOnceAndLogs) {
    std::ostringstream log;
    int quits = 0;
    ExitPowerOff powerOff([&] { ++quits; }, log);
    EXPECT_TRUE(powerOff.shutDown());
    EXPECT_EQ(quits, 1);
    EXPECT_NE(log.str().find("end"), std::string::npos);
}

TEST(ExitPowerOff, WithoutQuitFunctionReportsFailure) {
    std::ostringstream log;
    ExitPowerOff powerOff({}, log);
    EXPECT_FALSE(powerOff.shutDown());
    EXPECT_FALSE(log.str().empty());
}

TEST(LogPowerOff, OnlyLogs) {
    std::ostringstream log;
    LogPowerOff powerOff(log);
    EXPECT_TRUE(powerOff.shutDown());
    EXPECT_NE(log.str().find("power-off requested"), std::string::npos);
}

TEST(MakePowerOff, ExitAndLogActionsMakeTheirForms) {
    std::ostringstream log;
    int quits = 0;
    const auto quit = [&] { ++quits; };
    auto exitForm = makePowerOff(PowerOffAction::Exit, quit, log);
    auto logForm = makePowerOff(PowerOffAction::Log, quit, log);
    EXPECT_NE(dynamic_cast<ExitPowerOff*>(exitForm.get()), nullptr);
    EXPECT_NE(dynamic_cast<LogPowerOff*>(logForm.get()), nullptr);
    logForm->shutDown();
    EXPECT_EQ(quits, 0);
    exitForm->shutDown();
    EXPECT_EQ(quits, 1);
}

TEST(FakePowerOff, CountsCallsAndAnswersAsTold) {
    FakePowerOff powerOff;
    EXPECT_TRUE(powerOff.shutDown());
    powerOff.setResult(false);
    EXPECT_FALSE(powerOff.shutDown());
    EXPECT_EQ(powerOff.calls(), 2);
}

TEST(SystemPowerOffCommands, RunDirectlyWithFixedArguments) {
    const auto commands = SystemPowerOff::commands();
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(commands[0].front(), "/usr/bin/busctl");
    EXPECT_EQ(commands[1].front(), "/usr/bin/systemctl");
}

TEST(RunCommand, ReportsExitStatusAndStartFailures) {
    EXPECT_EQ(runCommand({"/bin/true"}), 0);
    EXPECT_EQ(runCommand({"/bin/false"}), 1);
    EXPECT_EQ(runCommand({"/no/such/program"}), std::nullopt);
    EXPECT_EQ(runCommand({}), std::nullopt);
    // No PATH search: a bare name is refused rather than looked up.
    EXPECT_EQ(runCommand({"true"}), std::nullopt);
}

TEST(RunCommand, PassesArgumentsWithoutAShell) {
    // With a shell in between, ";" would end the test command and "exit 3"
    // would run; passed as they are they are just two odd strings to compare.
    EXPECT_EQ(runCommand({"/usr/bin/test", "a;exit 3", "=", "a;exit 3"}), 0);
    EXPECT_EQ(runCommand({"/usr/bin/test", "$(echo x)", "=", "x"}), 1);
}

}  // namespace
}  // namespace korvan::services
