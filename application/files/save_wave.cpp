/*
 * Builds the automatic wave-file name from the event loop's date and time of day, checks that a
 * chosen name stays a plain entry of the wave folder, and saves the live state's header with wave
 * A, wave B and the spare word through wavefile::saveWaveFile. SaveNewFiles refuses a bad name
 * before anything is written, translates the writer's failure codes into SaveProblem, and changes
 * TestDate and SaveFileName only after the writer reports success.
 */
#include "files/save_wave.h"

#include <cmath>
#include <cstdio>
#include <filesystem>

#include "files/wave_header.h"
#include "wavefile/replace_file.h"

namespace korvan::app {

namespace {

std::string twoDigits(int value) {
    char text[16];
    // "%02d" pads to two digits, so 5 becomes "05", while 123 stays "123".
    std::snprintf(text, sizeof text, "%02d", value);
    return text;
}

// Failures with a namesake map across one to one; Other, or any value the switch does not name,
// ends as SaveProblem::Other.
SaveProblem problemOf(wavefile::SaveFailure failure) {
    using F = wavefile::SaveFailure;
    switch (failure) {
        case F::None:
            return SaveProblem::None;
        case F::MissingFolder:
            return SaveProblem::MissingFolder;
        case F::DiskFull:
            return SaveProblem::DiskFull;
        case F::ReadOnly:
            return SaveProblem::ReadOnly;
        case F::BadName:
            return SaveProblem::BadName;
        case F::Other:
            break;
    }
    return SaveProblem::Other;
}

wavefile::WaveRecord recordOf(const Instrument& state, const std::string& testDate) {
    wavefile::WaveRecord record;
    record.header = liveHeader(state);
    // The caller's date replaces the one liveHeader copied, because state.TestDate changes only
    // after a successful save.
    record.header.TestDate = testDate;
    record.WaveA = state.WaveA;
    record.WaveB = state.WaveB;
    record.SpareWord = state.SpareWord;
    return record;
}

}  // namespace

std::optional<std::string> waveExtension(std::int16_t method) {
    switch (method) {
        case 1:
            return ".tdr";
        case 2:
            return ".sim";
        case 3:
            return ".pcm";
        default:
            return std::nullopt;
    }
}

std::string waveTimeStamp(form::Date date, double timeOfDay) {
    // Flooring first drops fractional seconds: 50889.7 gives 50889, then 14 hours, 8 minutes and 9
    // seconds; the % 24 keeps the hour below 24 even at 86400 or more.
    const long seconds = std::lround(std::floor(timeOfDay));
    const int hour = static_cast<int>(seconds / 3600 % 24);
    const int minute = static_cast<int>(seconds / 60 % 60);
    const int second = static_cast<int>(seconds % 60);
    return "wave" + std::to_string(date.year) + "-" + twoDigits(date.month) + "-" +
           twoDigits(date.day) + " " + twoDigits(hour) + "时" + twoDigits(minute) + "分" +
           twoDigits(second) + "秒";
}

std::string automaticWaveName(const form::EventLoop& loop, const std::string& added,
                              const std::string& extension) {
    const double timeOfDay = loop.timeOfDay();
    return waveTimeStamp(loop.today(), timeOfDay) + added + extension;
}

bool staysInWaveFolder(const std::string& name) {
    // The two-argument string keeps the NUL byte in the set; a plain "/\0" literal would stop at
    // the NUL and test only "/".
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string("/\0", 2)) == std::string::npos;
}

SaveOutcome SaveNewFiles(Instrument& state, const std::string& fileName,
                         const std::string& testDate, const std::string& appFolder,
                         wavefile::DiskCalls& disk) {
    if (!staysInWaveFolder(fileName))
        return {SaveProblem::NameLeavesFolder, "refused name \"" + fileName + "\""};
    const std::filesystem::path target =
        std::filesystem::path(appFolder) / WaveFolderName / fileName;
    const wavefile::SaveResult result =
        wavefile::saveWaveFile(target, recordOf(state, testDate), disk);
    // On failure the live state is untouched, and the detail carries the target path ahead of the
    // writer's reason.
    if (!result.ok()) return {problemOf(result.failure), target.string() + ": " + result.detail};
    state.TestDate = testDate;
    state.SaveFileName = target.string();
    // A warning still counts as a save: the problem stays None, and the detail carries what went
    // wrong after the file was in place.
    if (!result.warning.empty())
        return {SaveProblem::None, target.string() + ": " + result.warning};
    return {};
}

}  // namespace korvan::app
