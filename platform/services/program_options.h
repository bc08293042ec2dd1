#pragma once
// The command line korvanscan and korvanlook share: "--home DIR" (the
// instrument's application folder), "--control SOCKET" (the automation
// socket), each also as "--name=VALUE", a program's own flags, and "--help"
// and "--version", which answer at once.

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "services/program_folder.h"

namespace korvan::services {

struct ProgramOptions {
    // Absolute and existing (services/program_folder.h): the settings folder,
    // with korvan.ini and the calibration file; `data` holds wave/. Both are
    // --home when it is given.
    std::filesystem::path home;
    std::filesystem::path data;
    // Empty without --control.
    std::string control;
    // The flags given, of those the program knows.
    std::set<std::string> flags;
    // Set by --help (the usage) or --version ("PROGRAM VERSION"): the text
    // for standard output; the program prints it and ends with status 0.
    // Nothing else is read then, and the folders are left empty.
    std::optional<std::string> answer;
};

// `args` without the program name; the folders by applicationFolders() for
// this program and process. On a bad option, a missing or empty value, or
// folders that cannot be had: nullopt, after a line naming the fault and `usage` on
// `errors`, each line starting with `program`.
std::optional<ProgramOptions> parseProgramOptions(const std::vector<std::string>& args,
                                                  std::string_view program, std::string_view usage,
                                                  const std::set<std::string>& knownFlags,
                                                  std::ostream& errors);

// The same for a program in `programFolder` under `environment`.
std::optional<ProgramOptions> parseProgramOptions(const std::vector<std::string>& args,
                                                  std::string_view program, std::string_view usage,
                                                  const std::set<std::string>& knownFlags,
                                                  const std::filesystem::path& programFolder,
                                                  const UserEnvironment& environment,
                                                  std::ostream& errors);

}  // namespace korvan::services
