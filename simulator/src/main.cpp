// korvansim: the instrument's panel controller, sampling board and a cable
// under test, simulated. See docs/simulator.md.

#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <system_error>

#include "korvan_version.h"
#include "options.h"
#include "run_directory.h"
#include "scenario.h"
#include "simulator.h"
#include "unique_fd.h"
#ifdef KORVANSIM_USB_FRONT
#include "usb_front.h"
#endif

namespace {

constexpr int kBadUsage = 2;
constexpr int kFailure = 1;

void logLine(const std::string& text) {
    std::cerr << "korvansim: " << text << std::endl;
}

#ifndef KORVANSIM_USB_FRONT
// The USB front needs umockdev, which the instrument's package leaves out: it
// lives in korvansim-usb beside this program in the build tree, which takes
// the same command line.
int runUsbBuild(char** argv) {
    std::error_code error;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    const auto usbBuild = (self.parent_path() / "korvansim-usb").string();
    if (!error) ::execv(usbBuild.c_str(), argv);
    logLine("--usb needs korvansim-usb beside korvansim (built with umockdev; not installed)");
    return kBadUsage;
}
#endif

}  // namespace

int main(int argc, char** argv) {
    using namespace korvansim;
    Options options;
    Scenario scenario;
    try {
        options = parseOptions(std::vector<std::string>(argv + 1, argv + argc));
        if (options.answer == Answer::Help) {
            std::cout << kHelp;
            return 0;
        }
        if (options.answer == Answer::Version) {
            std::cout << "korvansim " << korvan::Version << "\n";
            return 0;
        }
#ifndef KORVANSIM_USB_FRONT
        if (options.usb) return runUsbBuild(argv);
#endif
        scenario = loadScenario(options.scenario);
    } catch (const UsageError& e) {
        std::cerr << "korvansim: " << e.what() << "\n" << kUsage;
        return kBadUsage;
    } catch (const ScenarioError& e) {
        logLine(e.what());
        return kBadUsage;
    }

    // SIGINT and SIGTERM arrive through a descriptor the poll loop watches,
    // so the simulator always leaves through its cleanup; SIGUSR1 (the
    // battery runs flat) comes the same way.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGUSR1);
    sigprocmask(SIG_BLOCK, &stopSignals, nullptr);
    signal(SIGPIPE, SIG_IGN);
    const UniqueFd stopFd(signalfd(-1, &stopSignals, SFD_CLOEXEC | SFD_NONBLOCK));
    if (!stopFd) {
        logLine("cannot watch for signals");
        return kFailure;
    }

    try {
        Simulator simulator(options, std::move(scenario), logLine);
#ifdef KORVANSIM_USB_FRONT
        std::unique_ptr<UsbFront> usb;
        if (options.usb)
            usb = std::make_unique<UsbFront>(simulator.board(), simulator.boardLock(),
                                             simulator.dir(), options.usbFault,
                                             options.usbSerialChip, logLine);
#endif
        std::cout << "ready" << std::endl;
        simulator.run(stopFd.get());
        logLine("stopped");
        return 0;
    } catch (const RunDirectoryError& e) {
        logLine(e.what());
        return kBadUsage;
    } catch (const TraceFileError& e) {
        logLine(e.what());
        return kBadUsage;
    } catch (const std::system_error& e) {
        logLine(e.what());
        return kFailure;
    } catch (const std::runtime_error& e) {
        logLine(e.what());
        return kFailure;
    }
}
