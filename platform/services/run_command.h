#pragma once
// Starting a helper program directly, without a shell: the program and every
// argument are passed as they are, so nothing in them is ever interpreted.

#include <optional>
#include <string>
#include <vector>

namespace korvan::services {

// Runs `argv[0]` (an absolute path; no PATH search) with the arguments and
// waits for it. Returns its exit status, or nullopt when it could not be
// started or did not exit normally.
std::optional<int> runCommand(const std::vector<std::string>& argv);

}  // namespace korvan::services
