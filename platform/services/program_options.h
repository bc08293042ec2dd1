#pragma once
// The command line korvanscan and korvanlook share: "--home DIR" (the
// instrument's application folder), "--control SOCKET" (the automation
// socket), each also as "--name=VALUE", and a program's own flags.

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace korvan::services {

struct ProgramOptions {
    // Absolute and existing: --home, or the program's own folder.
    std::filesystem::path home;
    // Empty without --control.
    std::string control;
    // The flags given, of those the program knows.
    std::set<std::string> flags;
};

// `args` without the program name. On a bad option, a missing or empty value
// or a missing folder: nullopt, after a line naming the fault and `usage` on
// `errors`, each line starting with `program`.
std::optional<ProgramOptions> parseProgramOptions(const std::vector<std::string>& args,
                                                  std::string_view program, std::string_view usage,
                                                  const std::set<std::string>& knownFlags,
                                                  std::ostream& errors);

}  // namespace korvan::services
