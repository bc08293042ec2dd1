#include "instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace korvan::services {

InstanceLock::InstanceLock(const std::string& path) {
    // O_NOFOLLOW: a symbolic link planted in the folder cannot make us create
    // or lock some other file.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        reason_ = path + ": " + std::strerror(errno);
        return;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        heldElsewhere_ = error == EWOULDBLOCK;
        reason_ = heldElsewhere_ ? path + " is locked by a running instance"
                                 : path + ": " + std::strerror(error);
        ::close(fd);
        return;
    }
    fd_ = fd;
}

InstanceLock::~InstanceLock() {
    if (fd_ >= 0) ::close(fd_);
}

std::string runtimeFolder(std::string& reason) {
    if (const char* xdg = std::getenv("XDG_RUNTIME_DIR"); xdg != nullptr && xdg[0] == '/')
        return xdg;

    std::error_code error;
    const std::filesystem::path temp = std::filesystem::temp_directory_path(error);
    const std::string folder =
        ((error ? std::filesystem::path("/tmp") : temp) / ("korvan-" + std::to_string(::getuid())))
            .string();
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        reason = folder + ": " + std::strerror(errno);
        return {};
    }
    // In a shared temporary folder the name may have been taken by someone
    // else first: use it only when it is really ours and closed to others.
    struct stat info {};
    if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) ||
        info.st_uid != ::getuid() || (info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        reason = folder + " is not a folder of this user's own";
        return {};
    }
    return folder;
}

}  // namespace korvan::services
