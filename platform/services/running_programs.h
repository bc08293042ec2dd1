#pragma once
// Whether a program of this user runs, known from the process itself rather
// than from a window it shows: how the battery monitor knows korvanscan runs
// in a session whose windows it cannot see.

#include <string>

namespace korvan::services {

class RunningPrograms {
  public:
    virtual ~RunningPrograms() = default;
    // True when a process of this user runs the executable named `program`
    // (its file name, whatever folder it lies in).
    virtual bool running(const std::string& program) = 0;
};

}  // namespace korvan::services
