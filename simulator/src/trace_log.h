#pragma once
// A log file of the simulator (--trace, --shot-times, --battery-log): one line
// per event, flushed as it is written, so a test can read it while the
// simulator runs.

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace korvansim {

class TraceFileError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class TraceLog {
  public:
    // Opens (truncates) the file; throws TraceFileError when it cannot.
    explicit TraceLog(const std::string& path);

    void line(std::string_view text);

  private:
    struct Closer {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    std::unique_ptr<std::FILE, Closer> file_;
};

}  // namespace korvansim
