#pragma once
// Saving a file so that no failure loses data: the bytes go to a new file in
// the target's folder, which is flushed to the disk and then renamed over the
// target, and the folder is flushed so the new name survives a power cut. A
// failure at any step removes the new file and leaves any earlier file of the
// target's name as it was. Once the rename is done the file is in place: a
// failing flush of the folder after it does not undo the save, it is only
// reported for the log.

#include <filesystem>
#include <string>
#include <string_view>

#include "wavefile/disk_calls.h"
#include "wavefile/wave_record.h"

namespace korvan::wavefile {

enum class SaveFailure {
    None,
    MissingFolder,  // the target's folder does not exist
    DiskFull,       // no space (or quota) left for the file
    ReadOnly,       // the disk or folder cannot be written
    BadName,        // the file name cannot be created (too long, not allowed, a folder)
    Other,          // anything else: the system's reason is in the detail
};

struct SaveResult {
    SaveFailure failure = SaveFailure::None;
    // The step and the system's reason, in words for a log.
    std::string detail;
    // A save that holds but whose folder could not be flushed: the reason,
    // in words for a log (the name may not survive a power cut).
    std::string warning;
    bool ok() const { return failure == SaveFailure::None; }
};

// The write, the flushes and the rename go through `disk`: the system's
// calls, or a test's recording fake.
SaveResult replaceFile(const std::filesystem::path& target, std::string_view bytes,
                       DiskCalls& disk = systemDiskCalls());

// Writes the record's file text to target by replaceFile. A record that
// cannot be written unchanged (unwritableField) is refused as Other before
// anything is touched.
SaveResult saveWaveFile(const std::filesystem::path& target, const WaveRecord& record,
                        DiskCalls& disk = systemDiskCalls());

}  // namespace korvan::wavefile
