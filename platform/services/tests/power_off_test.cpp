// Power-off: the configured action, the exit and log forms, and the way
// helper programs are started. The system form is never constructed here.

#include <gtest/gtest.h>

#include <optional>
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

// The system form with a fake logind and a recording command runner: nothing
// here can reach the real machine.
TEST(SystemPowerOff, AsksLogindFirstAndFallsBackToSystemctlWithTheReasonLogged) {
    const struct {
        const char* what;
        bool withLogind;
        std::optional<std::string> refusal;
        std::optional<int> systemctlStatus;
        bool result;
        int commandsRun;
        const char* logged;
    } cases[] = {
        {"logind accepts", true, std::nullopt, 0, true, 0, "requested"},
        {"logind refuses, systemctl works", true,
         "org.freedesktop.DBus.Error.AccessDenied: Permission denied", 0, true, 1,
         "logind refused: org.freedesktop.DBus.Error.AccessDenied: Permission denied"},
        {"both refuse", true, "Interactive authentication required.", 1, false, 1,
         "refused, exit status 1"},
        {"no logind, systemctl missing", false, std::nullopt, std::nullopt, false, 1,
         "could not run /usr/bin/systemctl"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::ostringstream log;
        FakeLogind logind;
        logind.setRefusal(c.refusal);
        std::vector<std::vector<std::string>> ran;
        SystemPowerOff powerOff(log, c.withLogind ? &logind : nullptr,
                                [&](const std::vector<std::string>& argv) {
                                    ran.push_back(argv);
                                    return c.systemctlStatus;
                                });
        EXPECT_EQ(powerOff.shutDown(), c.result);
        EXPECT_EQ(logind.calls(), c.withLogind ? 1 : 0);
        ASSERT_EQ(static_cast<int>(ran.size()), c.commandsRun);
        if (!ran.empty()) {
            EXPECT_EQ(ran.front(),
                      (std::vector<std::string>{"/usr/bin/systemctl", "poweroff", "-i"}));
        }
        EXPECT_NE(log.str().find(c.logged), std::string::npos) << log.str();
    }
}

TEST(MakePowerOff, SystemActionUsesTheGivenLogind) {
    std::ostringstream log;
    FakeLogind logind;
    // A recording runner: should the logind path ever fall through, the
    // fallback command is recorded here, never run.
    int commandsRun = 0;
    auto powerOff = makePowerOff(PowerOffAction::System, {}, log, &logind,
                                 [&](const std::vector<std::string>&) {
                                     ++commandsRun;
                                     return std::optional<int>(0);
                                 });
    ASSERT_NE(dynamic_cast<SystemPowerOff*>(powerOff.get()), nullptr);
    EXPECT_TRUE(powerOff->shutDown());
    EXPECT_EQ(logind.calls(), 1);
    EXPECT_EQ(commandsRun, 0);
}

TEST(RunCommand, ReportsExitStatusAndStartFailures) {
    EXPECT_EQ(runCommand({"/bin/true"}), 0);
    EXPECT_EQ(runCommand({"/bin/false"}), 1);
    EXPECT_EQ(runCommand({"/no/such/program"}), std::nullopt);
    EXPECT_EQ(runCommand({}), std::nullopt);
    // No PATH search: a bare name is refused rather than looked up, and a
    // relative path too (from any working folder this one is /bin/true).
    EXPECT_EQ(runCommand({"true"}), std::nullopt);
    std::string upToRoot;
    for (int i = 0; i < 32; ++i) upToRoot += "../";
    EXPECT_EQ(runCommand({upToRoot + "bin/true"}), std::nullopt);
    // A command ended by a signal has no exit status: a power-off command
    // killed on its way is not a power-off requested.
    EXPECT_EQ(runCommand({"/bin/sh", "-c", "kill -KILL $$"}), std::nullopt);
}

TEST(RunCommand, PassesArgumentsWithoutAShell) {
    // With a shell in between, ";" would end the test command and "exit 3"
    // would run; passed as they are they are just two odd strings to compare.
    EXPECT_EQ(runCommand({"/usr/bin/test", "a;exit 3", "=", "a;exit 3"}), 0);
    EXPECT_EQ(runCommand({"/usr/bin/test", "$(echo x)", "=", "x"}), 1);
}

}  // namespace
}  // namespace korvan::services
