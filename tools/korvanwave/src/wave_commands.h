#pragma once
// The commands of korvanwave that answer in text. Each writes its answer to
// `out` and what went wrong to `err`, and returns the exit status: 0 when
// every file was good, 1 when a file could not be used.

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <span>
#include <string>

#include "stored_wave.h"

namespace korvan::wavetool {

using Paths = std::span<const std::filesystem::path>;

struct Streams {
    std::ostream& out;
    std::ostream& err;
};

inline constexpr int ExitGood = 0;
inline constexpr int ExitBadFile = 1;
inline constexpr int ExitUsage = 2;

// A file that reads and can be measured on (no measurementProblems), or
// nothing after saying on err why not.
std::optional<StoredWave> measurableWave(const std::filesystem::path& path, Streams io);

// The header fields of each file, as a table or as a JSON array.
int runInfo(Paths files, bool json, Streams io);
// The samples of both traces with their index, time and distance.
int runCsv(const std::filesystem::path& file, Streams io);
// The automatic fault search on each file.
int runFind(Paths files, Streams io);
// "FILE: good" or "FILE: bad: why" per file; 1 when any is bad.
int runCheck(Paths files, Streams io);
// The first sample where the two files' wave A differ by more than
// `tolerance` counts, and its distance.
int runDiff(const std::filesystem::path& a, const std::filesystem::path& b, int tolerance,
            Streams io);
// Two-ended location from the echo times of the automatic search, or of the
// stored fault distances with `stored`.
int runLocate(const std::filesystem::path& a, const std::filesystem::path& b, double length,
              bool stored, Streams io);
// The velocity that puts the automatic search's point at the cable's known
// length (its text, whose last digit gives the length's uncertainty).
int runVelocity(const std::filesystem::path& file, const std::string& length, Streams io);

}  // namespace korvan::wavetool
