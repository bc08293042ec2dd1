#pragma once
// The running programs from the kernel's process table (/proc): a process
// counts when it belongs to this user (its real user id) and the file name
// of its executable is the program's. A program that was replaced on disk
// while it runs (a package upgrade) still counts.

#include <sys/types.h>

#include <string>

#include "running_programs.h"

namespace korvan::services {

class ProcessTable final : public RunningPrograms {
  public:
    // `procRoot` and `user`: where the table is mounted and whose processes
    // count; tests give a folder of their own.
    ProcessTable();
    ProcessTable(std::string procRoot, uid_t user);

    bool running(const std::string& program) override;

  private:
    std::string procRoot_;
    uid_t user_;
};

}  // namespace korvan::services
