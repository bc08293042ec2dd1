#pragma once
// Where the instrument's diagnostic lines go: standard error in the program,
// a recorder in the tests. Operators see message boxes; technicians read this.

#include <functional>
#include <string>

namespace korvan::app {

using LogSink = std::function<void(const std::string& line)>;

}  // namespace korvan::app
