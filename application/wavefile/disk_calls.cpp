/*
 * Passes each DiskCalls method straight to its POSIX or C library call and keeps nothing between
 * calls.
 */
#include "wavefile/disk_calls.h"

#include <unistd.h>

#include <cstdio>

namespace korvan::wavefile {

namespace {

class SystemDiskCalls final : public DiskCalls {
  public:
    ssize_t write(int fd, std::string_view bytes) override {
        return ::write(fd, bytes.data(), bytes.size());
    }
    int flushFile(int fd) override { return ::fsync(fd); }
    int rename(const std::filesystem::path& from, const std::filesystem::path& to) override {
        return std::rename(from.c_str(), to.c_str());
    }
    int flushFolder(int folderFd) override { return ::fsync(folderFd); }
};

}  // namespace

DiskCalls& systemDiskCalls() {
    // A function-local static is built once, on first use, with thread-safe initialisation, and
    // the same object is handed to every caller.
    static SystemDiskCalls calls;
    return calls;
}

}  // namespace korvan::wavefile
