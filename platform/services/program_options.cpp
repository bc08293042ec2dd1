/*
 * Reads the command line the programs share and then resolves their folders. The short form
 * supplies the real program folder and the process environment; the long form walks args once,
 * returns early for --help or --version, and calls applicationFolders only after every option is
 * accepted. Every failure goes through fail, which prints the message and usage and returns
 * nullopt.
 */
#include "program_options.h"

#include <ostream>

#include "korvan_version.h"
#include "services/program_folder.h"

namespace korvan::services {

std::optional<ProgramOptions> parseProgramOptions(const std::vector<std::string>& args,
                                                  std::string_view program, std::string_view usage,
                                                  const std::set<std::string>& knownFlags,
                                                  std::ostream& errors) {
    return parseProgramOptions(args, program, usage, knownFlags, programFolder(),
                               UserEnvironment::fromProcess(), errors);
}

std::optional<ProgramOptions> parseProgramOptions(const std::vector<std::string>& args,
                                                  std::string_view program, std::string_view usage,
                                                  const std::set<std::string>& knownFlags,
                                                  const std::filesystem::path& programFolder,
                                                  const UserEnvironment& environment,
                                                  std::ostream& errors) {
    const auto fail = [&](const std::string& what) {
        errors << program << ": " << what << "\n" << usage;
        return std::nullopt;
    };
    ProgramOptions options;
    std::string home;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        std::optional<std::string> value;
        // Only an argument starting with "--" is split, at its first '=': "--home=a=b" gives name
        // --home and value a=b, while "-x=1" stays whole and is rejected as unknown.
        if (const auto eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = name.substr(eq + 1);
            name = name.substr(0, eq);
        }
        // Given with a value, as in "--help=x", these fall through and are rejected as unknown
        // options.
        if ((name == "--help" || name == "--version") && !value) {
            options.answer =
                name == "--help" ? std::string(usage) : std::string(program) + " " + Version + "\n";
            return options;
        }
        // A known flag given with a value falls through to the unknown-option check below.
        if (knownFlags.count(name) != 0 && !value) {
            options.flags.insert(name);
            continue;
        }
        if (name != "--home" && name != "--control") return fail("unknown option " + args[i]);
        if (!value) {
            // The next argument is taken as the value even when it starts with "--".
            if (i + 1 >= args.size()) return fail(name + " needs a value");
            value = args[++i];
        }
        // An empty value is refused; otherwise a repeated --home or --control keeps its last
        // value.
        if (value->empty()) return fail(name + " needs a non-empty value");
        (name == "--home" ? home : options.control) = *value;
    }
    std::string error;
    const auto folders = applicationFolders(home, programFolder, environment, error);
    if (!folders) return fail(error);
    options.home = folders->settings;
    options.data = folders->data;
    return options;
}

}  // namespace korvan::services
