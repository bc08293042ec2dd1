#include "program_options.h"

#include <ostream>

#include "program_folder.h"

namespace korvan::services {

std::optional<ProgramOptions> parseProgramOptions(const std::vector<std::string>& args,
                                                  std::string_view program, std::string_view usage,
                                                  const std::set<std::string>& knownFlags,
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
        if (const auto eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = name.substr(eq + 1);
            name = name.substr(0, eq);
        }
        if (knownFlags.count(name) != 0 && !value) {
            options.flags.insert(name);
            continue;
        }
        if (name != "--home" && name != "--control") return fail("unknown option " + args[i]);
        if (!value) {
            if (i + 1 >= args.size()) return fail(name + " needs a value");
            value = args[++i];
        }
        if (value->empty()) return fail(name + " needs a non-empty value");
        (name == "--home" ? home : options.control) = *value;
    }
    const auto folder = applicationFolder(home);
    if (!folder) return fail("the application folder " + home + " does not exist");
    options.home = *folder;
    return options;
}

}  // namespace korvan::services
