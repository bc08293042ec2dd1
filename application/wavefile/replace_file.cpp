#include "wavefile/replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "wavefile/file_descriptor.h"
#include "wavefile/wave_writer.h"

namespace korvan::wavefile {

namespace {

SaveFailure failureOf(int error) {
    switch (error) {
        case ENOENT:
        case ENOTDIR:
            return SaveFailure::MissingFolder;
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            return SaveFailure::DiskFull;
        case EROFS:
        case EACCES:
        case EPERM:
            return SaveFailure::ReadOnly;
        case ENAMETOOLONG:
        case EINVAL:
        case EILSEQ:
        case EISDIR:
            return SaveFailure::BadName;
        default:
            return SaveFailure::Other;
    }
}

SaveResult failed(const char* step, int error) {
    return {failureOf(error), std::string(step) + ": " + std::strerror(error), ""};
}

// A name of the target's folder that no other save uses at the same time. It
// starts with a dot and ends in digits, so no file list of wave files shows it.
std::filesystem::path temporaryName(const std::filesystem::path& folder, int attempt) {
    const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
    return folder / (".korvan-save-" + std::to_string(::getpid()) + "-" +
                     std::to_string(ticks % 1000000007) + "-" + std::to_string(attempt));
}

bool writeAll(DiskCalls& disk, int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t put = disk.write(fd, bytes);
        if (put < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(put));
    }
    return true;
}

// Removes the temporary file when the save does not get as far as the rename.
class TemporaryFile {
  public:
    explicit TemporaryFile(std::filesystem::path path) : path_(std::move(path)) {}
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile() {
        if (!renamed_) ::unlink(path_.c_str());
    }
    const std::filesystem::path& path() const { return path_; }
    void renamed() { renamed_ = true; }

  private:
    std::filesystem::path path_;
    bool renamed_ = false;
};

}  // namespace

SaveResult replaceFile(const std::filesystem::path& target, std::string_view bytes,
                       DiskCalls& disk) {
    const std::filesystem::path name = target.filename();
    if (name.empty() || name == "." || name == "..")
        return {SaveFailure::BadName, "no file name in " + target.string(), ""};
    std::filesystem::path folder = target.parent_path();
    if (folder.empty()) folder = ".";

    FileDescriptor folderFd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folderFd.valid()) return failed("opening the folder", errno);

    constexpr int Attempts = 100;
    FileDescriptor file;
    std::filesystem::path temporary;
    for (int attempt = 0; attempt < Attempts && !file.valid(); ++attempt) {
        temporary = temporaryName(folder, attempt);
        file = FileDescriptor(
            ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        if (!file.valid() && errno != EEXIST) return failed("creating the file", errno);
    }
    if (!file.valid()) return failed("creating the file", EEXIST);
    TemporaryFile guard(temporary);

    if (!writeAll(disk, file.get(), bytes)) return failed("writing the file", errno);
    if (disk.flushFile(file.get()) != 0) return failed("flushing the file", errno);
    if (file.close() != 0) return failed("closing the file", errno);
    if (disk.rename(guard.path(), target) != 0) return failed("renaming the file", errno);
    guard.renamed();
    // The new name is on the disk only when the folder is flushed too. The
    // file is in place all the same, and any earlier one is gone: the save
    // is done, and the failed flush goes to the log.
    if (disk.flushFolder(folderFd.get()) != 0) {
        const int error = errno;
        return {SaveFailure::None, "", "flushing the folder: " + std::string(std::strerror(error))};
    }
    return {};
}

SaveResult saveWaveFile(const std::filesystem::path& target, const WaveRecord& record,
                        DiskCalls& disk) {
    if (const auto problem = unwritableField(record)) return {SaveFailure::Other, *problem, ""};
    std::string text;
    text.reserve(1 << 20);
    appendWaveFile(text, record);
    return replaceFile(target, text, disk);
}

}  // namespace korvan::wavefile
