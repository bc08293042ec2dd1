/*
 * Runs a program given by absolute path through posix_spawn with the caller's environment, waits
 * for it to end, and reports its exit status.
 */
#include "run_command.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>

extern char** environ;

namespace korvan::services {

std::optional<int> runCommand(const std::vector<std::string>& argv) {
    if (argv.empty() || argv.front().empty() || argv.front().front() != '/') return std::nullopt;
    std::vector<char*> arguments;
    arguments.reserve(argv.size() + 1);
    for (const std::string& argument : argv)
        arguments.push_back(const_cast<char*>(argument.c_str()));
    arguments.push_back(nullptr);

    pid_t child = 0;
    if (::posix_spawn(&child, arguments.front(), nullptr, nullptr, arguments.data(), environ) !=
        0) {
        return std::nullopt;
    }
    int status = 0;
    // A wait cut short by a signal (EINTR) is retried; any other wait error, or a child ended by a
    // signal, yields nullopt.
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) return std::nullopt;
    }
    if (!WIFEXITED(status)) return std::nullopt;
    return WEXITSTATUS(status);
}

}  // namespace korvan::services
