/*
 * Performs the export's file work with POSIX calls and std::filesystem. makeExportFolder creates
 * the target folder. copyReplacing reads a source file whole into memory and passes the bytes to
 * replaceFile, which writes through the injected DiskCalls. syncFolder opens a folder and flushes
 * its entries through the same DiskCalls. Every function reports failure by returning false with a
 * readable reason in `why`, and the folder must exist before copyReplacing writes into it.
 */
#include "panel/export_copy.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "wavefile/file_descriptor.h"
#include "wavefile/replace_file.h"

namespace korvan::app {

namespace {

// Stores the reason and returns false, so each failure path is a single return statement.
bool failed(std::string& why, const std::string& what) {
    why = what;
    return false;
}

// The whole file; wave files are well under a megabyte.
bool readWhole(const std::filesystem::path& path, std::string& bytes, std::string& why) {
    const wavefile::FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!file.valid()) return failed(why, "opening " + path.string() + ": " + std::strerror(errno));
    bytes.clear();
    // Reads in 64 KiB chunks until read returns 0 at end of file; a 150 KiB file takes three reads
    // plus the final zero read.
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = ::read(file.get(), buffer, sizeof buffer);
        if (got == 0) return true;
        if (got < 0) {
            // A read interrupted by a signal is retried, not reported.
            if (errno == EINTR) continue;
            return failed(why, "reading " + path.string() + ": " + std::strerror(errno));
        }
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
}

}  // namespace

bool makeExportFolder(const std::filesystem::path& folder, std::string& why) {
    std::error_code ec;
    // The error is kept rather than thrown, and an existing folder passes, because the check below
    // looks only at what is there afterwards.
    std::filesystem::create_directory(folder, ec);
    if (std::filesystem::is_directory(folder)) return true;
    // When creation reported no error but the path is still not a folder, the reason given is that
    // a file of that name is in the way.
    return failed(why, "making " + folder.string() + ": " +
                           (ec ? ec.message() : std::string("a file of that name is there")));
}

bool copyReplacing(const std::filesystem::path& source, const std::filesystem::path& target,
                   std::string& why, wavefile::DiskCalls& disk) {
    std::string bytes;
    if (!readWhole(source, bytes, why)) return false;
    const wavefile::SaveResult result = wavefile::replaceFile(target, bytes, disk);
    if (!result.ok()) return failed(why, target.string() + ": " + result.detail);
    // A warning from replaceFile also counts as a failure, so a copy is only reported done when
    // nothing was flagged.
    if (!result.warning.empty()) return failed(why, target.string() + ": " + result.warning);
    return true;
}

bool syncFolder(const std::filesystem::path& folder, std::string& why, wavefile::DiskCalls& disk) {
    // O_DIRECTORY makes the open fail on anything that is not a folder, so only a directory
    // descriptor reaches flushFolder.
    const wavefile::FileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir.valid())
        return failed(why, "opening " + folder.string() + ": " + std::strerror(errno));
    if (disk.flushFolder(dir.get()) != 0)
        return failed(why, "flushing " + folder.string() + ": " + std::strerror(errno));
    return true;
}

}  // namespace korvan::app
