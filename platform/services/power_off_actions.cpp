/*
 * Builds the power-off a setting chooses and implements the three ways of switching off.
 * SystemPowerOff tries logind first, then runs the fixed systemctl command through its runner, and
 * logs every step. ExitPowerOff calls its quit function, and LogPowerOff only logs. Each shutDown
 * returns whether the request was made.
 */
#include "power_off_actions.h"

#include <ostream>

#include "run_command.h"

namespace korvan::services {
namespace {

// Used only for the log line: {"a", "b"} gives "a b".
std::string joined(const std::vector<std::string>& argv) {
    std::string text;
    for (const std::string& argument : argv) {
        if (!text.empty()) text += ' ';
        text += argument;
    }
    return text;
}

}  // namespace

SystemPowerOff::SystemPowerOff(std::ostream& log, Logind* logind, CommandRunner run)
    : log_(log), logind_(logind), run_(run ? std::move(run) : CommandRunner(runCommand)) {}

std::vector<std::string> SystemPowerOff::fallbackCommand() {
    return {"/usr/bin/systemctl", "poweroff", "-i"};
}

bool SystemPowerOff::shutDown() {
    if (logind_ != nullptr) {
        log_ << "korvan: power-off: asking logind" << std::endl;
        // nullopt means logind took the request, so the fallback command is not run.
        const auto refusal = logind_->powerOff();
        if (!refusal) {
            log_ << "korvan: power-off: requested" << std::endl;
            return true;
        }
        log_ << "korvan: power-off: logind refused: " << *refusal << std::endl;
    }
    const auto command = fallbackCommand();
    log_ << "korvan: power-off: running " << joined(command) << std::endl;
    const auto status = run_(command);
    // This comparison holds only when the command started and exited with 0; a nullopt status goes
    // to the "could not run" message.
    if (status == 0) {
        log_ << "korvan: power-off: requested" << std::endl;
        return true;
    }
    if (status)
        log_ << "korvan: power-off: refused, exit status " << *status << std::endl;
    else
        log_ << "korvan: power-off: could not run " << command.front() << std::endl;
    return false;
}

ExitPowerOff::ExitPowerOff(std::function<void()> quit, std::ostream& log)
    : quit_(std::move(quit)), log_(log) {}

bool ExitPowerOff::shutDown() {
    // With no quit function there is nothing to end, so this counts as a failed request.
    if (!quit_) {
        log_ << "korvan: power-off: set to end the program, but there is nothing to end"
             << std::endl;
        return false;
    }
    log_ << "korvan: power-off: set to end the program; ending it" << std::endl;
    quit_();
    return true;
}

LogPowerOff::LogPowerOff(std::ostream& log) : log_(log) {}

bool LogPowerOff::shutDown() {
    log_ << "korvan: power-off requested (set to log only; the machine stays on)" << std::endl;
    return true;
}

std::unique_ptr<PowerOff> makePowerOff(PowerOffAction action, std::function<void()> quit,
                                       std::ostream& log, Logind* logind,
                                       SystemPowerOff::CommandRunner run) {
    switch (action) {
        case PowerOffAction::Exit:
            return std::make_unique<ExitPowerOff>(std::move(quit), log);
        case PowerOffAction::Log:
            return std::make_unique<LogPowerOff>(log);
        case PowerOffAction::System:
            break;
    }
    // System leaves the switch here, and so does any value the switch does not list.
    return std::make_unique<SystemPowerOff>(log, logind, std::move(run));
}

}  // namespace korvan::services
