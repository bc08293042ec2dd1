#pragma once
// The running programs from the kernel's process table (/proc): a process
// counts when the file name of its executable is the program's (also when
// it was replaced on disk while it runs: a package upgrade), it belongs to
// this user (its real user id) and to this user's session: it started with
// the same runtime folder ($XDG_RUNTIME_DIR, both without one alike), the
// scope of korvanlook's own one-instance lock. So a korvanscan of the same
// user elsewhere (a test rig beside the instrument's session) does not count.

#include <sys/types.h>

#include <optional>
#include <string>

#include "running_programs.h"

namespace korvan::services {

class ProcessTable final : public RunningPrograms {
  public:
    // This process's user and runtime folder, on /proc.
    ProcessTable();
    // `procRoot`, `user` and `runtimeFolder` (nullopt: none): where the table
    // is mounted and whose processes count; tests give their own.
    ProcessTable(std::string procRoot, uid_t user, std::optional<std::string> runtimeFolder);

    bool running(const std::string& program) override;

  private:
    std::string procRoot_;
    uid_t user_;
    std::optional<std::string> runtimeFolder_;
};

}  // namespace korvan::services
