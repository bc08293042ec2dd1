#include "small_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <random>
#include <system_error>

namespace korvan::services {
namespace {

class FileDescriptor {
  public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    // Closes now and reports whether the close succeeded (a late write error
    // can show up only here).
    bool close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

  private:
    int fd_;
};

bool writeAll(const ReplaceSteps& steps, int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = steps.write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// The file a path names in the end: a symbolic link is followed, also when
// the file it points to does not exist yet.
std::filesystem::path finalTarget(const std::string& path) {
    std::error_code error;
    const auto status = std::filesystem::symlink_status(path, error);
    if (error || !std::filesystem::is_symlink(status)) return path;
    const auto target = std::filesystem::weakly_canonical(path, error);
    return error ? std::filesystem::path(path) : target;
}

// Creates a fresh file beside `target` and returns its descriptor and name.
FileDescriptor createTemporaryBeside(const std::filesystem::path& target,
                                     std::filesystem::path& temporaryPath) {
    std::random_device entropy;
    for (int attempt = 0; attempt < 16; ++attempt) {
        temporaryPath = target;
        temporaryPath += ".tmp" + std::to_string(entropy());
        const int fd = ::open(temporaryPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return FileDescriptor(fd);
    }
    return FileDescriptor(-1);
}

void syncFolder(const ReplaceSteps& steps, const std::filesystem::path& folder) {
    FileDescriptor fd(
        ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.valid()) steps.flushFolder(fd.get());
}

}  // namespace

SmallFileRead readSmallFile(const std::string& path, std::size_t limit) {
    SmallFileRead result;
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!fd.valid()) {
        result.status = errno == ENOENT || errno == ENOTDIR ? SmallFileRead::Status::Missing
                                                            : SmallFileRead::Status::Unreadable;
        return result;
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        result.status = SmallFileRead::Status::Unreadable;
        return result;
    }
    if (static_cast<std::size_t>(info.st_size) > limit) {
        result.status = SmallFileRead::Status::TooLarge;
        return result;
    }
    // Read up to one byte beyond the limit so a file that grows meanwhile is
    // caught. The buffer starts at the size the file has now and grows only
    // if it does: a settings file of a few hundred bytes is read many times
    // at start-up, and clearing a buffer of the whole limit each time would
    // cost far more than the read.
    const std::size_t readLimit = limit + 1;
    std::string bytes(std::min(static_cast<std::size_t>(info.st_size) + 1, readLimit), '\0');
    std::size_t total = 0;
    while (total < readLimit) {
        if (total == bytes.size()) bytes.resize(std::min(2 * bytes.size(), readLimit));
        const ssize_t got = ::read(fd.get(), bytes.data() + total, bytes.size() - total);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            result.status = SmallFileRead::Status::Unreadable;
            return result;
        }
        if (got == 0) break;
        total += static_cast<std::size_t>(got);
    }
    if (total > limit) {
        result.status = SmallFileRead::Status::TooLarge;
        return result;
    }
    bytes.resize(total);
    result.status = SmallFileRead::Status::Ok;
    result.bytes = std::move(bytes);
    return result;
}

ReplaceSteps ReplaceSteps::system() {
    return {::write, ::fsync, ::rename, ::fsync};
}

bool replaceFileAtomically(const std::string& path, std::string_view bytes,
                           const ReplaceSteps& steps) {
    const std::filesystem::path target = finalTarget(path);
    struct stat existing {};
    const bool exists = ::stat(target.c_str(), &existing) == 0;
    if (exists && !S_ISREG(existing.st_mode)) return false;

    std::filesystem::path temporaryPath;
    FileDescriptor fd = createTemporaryBeside(target, temporaryPath);
    if (!fd.valid()) return false;

    bool ok = writeAll(steps, fd.get(), bytes);
    if (ok && exists) {
        ok = ::fchmod(fd.get(), existing.st_mode & 07777) == 0;
        // Keep the owner too where we may (running as root); otherwise the
        // file simply becomes ours, as any rewrite would make it.
        if (ok && (existing.st_uid != ::geteuid() || existing.st_gid != ::getegid())) {
            [[maybe_unused]] const int ignored =
                ::fchown(fd.get(), existing.st_uid, existing.st_gid);
        }
    }
    ok = ok && steps.flushFile(fd.get()) == 0;
    ok = fd.close() && ok;
    ok = ok && steps.rename(temporaryPath.c_str(), target.c_str()) == 0;
    if (!ok) {
        ::unlink(temporaryPath.c_str());
        return false;
    }
    syncFolder(steps, target.parent_path());
    return true;
}

}  // namespace korvan::services
