#pragma once
// The file work of the export: the target folder made directly (no shell, no
// command file), each file copied over any earlier copy of its name through a
// temporary file that is flushed and renamed, and the folders flushed, so a
// stick pulled after "Finish!" holds every file whole.

#include <filesystem>
#include <string>

#include "wavefile/disk_calls.h"

namespace korvan::app {

// Makes `folder` when it is missing. False, with the reason in `why`, when
// it is not a folder afterwards.
bool makeExportFolder(const std::filesystem::path& folder, std::string& why);

// Copies `source` to `target`, replacing an earlier file of that name whole or
// not at all, writing and flushing through `disk`. False, with the reason in
// `why`, on any failure, a failed flush of the folder after the rename
// included: a disk that fails a flush may not hold what it was given.
bool copyReplacing(const std::filesystem::path& source, const std::filesystem::path& target,
                   std::string& why, wavefile::DiskCalls& disk);

// Flushes the folder's entries (names made, replaced) to the disk.
bool syncFolder(const std::filesystem::path& folder, std::string& why, wavefile::DiskCalls& disk);

}  // namespace korvan::app
