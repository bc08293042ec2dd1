#pragma once
// Saving the live measurement as a wave file under an automatic name:
// "wave" + date and time of the press + the operator's characters + the
// method's extension, in the application folder's wave folder. The save goes
// through a temporary file that is renamed over the target, so a failure
// leaves any earlier file of that name and the live state as they were.

#include <cstdint>
#include <optional>
#include <string>

#include "core/instrument.h"
#include "form/event_loop.h"
#include "wavefile/disk_calls.h"

namespace korvan::app {

// The folder of the application folder that holds the wave files.
inline constexpr const char* WaveFolderName = "wave";

// ".tdr", ".sim" or ".pcm" for methods 1..3; nothing for any other code.
std::optional<std::string> waveExtension(std::int16_t method);

// "wave2010-02-05 14时08分09秒": the date and the time of day (seconds since
// midnight), two digits for all but the year.
std::string waveTimeStamp(form::Date date, double timeOfDay);

// The automatic name for the loop's present moment: the time stamp, then the
// operator's characters, then the extension. Date and time are read apart, as
// each key press and OK do.
std::string automaticWaveName(const form::EventLoop& loop, const std::string& added,
                              const std::string& extension);

// True when the name stays a plain file of the wave folder: not empty, not
// "." or "..", no "/" and no NUL byte.
bool staysInWaveFolder(const std::string& name);

// Why a save did not happen.
enum class SaveProblem {
    None,
    NameLeavesFolder,  // refused before anything is written
    UnknownMethod,     // no extension for the method: refused before anything is written
    MissingFolder,
    DiskFull,
    ReadOnly,
    BadName,  // the system cannot create a file of that name
    Other,
};

struct SaveOutcome {
    SaveProblem problem = SaveProblem::None;
    // The step and the system's reason, for the log; for a save that holds,
    // what went wrong after the file was in place (empty when nothing did).
    std::string detail;
    bool ok() const { return problem == SaveProblem::None; }
};

// SaveNewFiles: writes the header of the live state (with `testDate`, the
// caption of lbltestdate) and wave A and B to appFolder/wave/fileName. Only a
// save that succeeded changes the live state: TestDate becomes the date
// written and SaveFileName the file's full path. The name is taken as an
// argument, not from SaveFileName, so a refused or failed save leaves the
// name of the last saved file in place.
SaveOutcome SaveNewFiles(Instrument& state, const std::string& fileName,
                         const std::string& testDate, const std::string& appFolder,
                         wavefile::DiskCalls& disk = wavefile::systemDiskCalls());

}  // namespace korvan::app
