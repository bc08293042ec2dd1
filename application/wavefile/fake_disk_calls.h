#pragma once
// A DiskCalls for tests: it records each call in words, in order, and fails
// the one chosen (by its place in the record) with the error chosen; every
// other call is passed on to the system, so the files are really written.
//
// Writes may be cut short, as write(2) may: setWriteLimit passes at most that
// many bytes per call.
//
// A call names the file it works on: "write temporary", "flush temporary",
// "rename temporary to a.tdr", "flush folder wave", where "temporary" stands
// for the save's own temporary file, whose name changes from run to run.

#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "wavefile/disk_calls.h"

namespace korvan::wavefile {

class FakeDiskCalls final : public DiskCalls {
  public:
    // Fails the call recorded at `index` (0 for the first) with `error`.
    void failCall(std::size_t index, int error) {
        failIndex_ = index;
        error_ = error;
    }
    void setWriteLimit(std::size_t bytes) { writeLimit_ = bytes; }
    const std::vector<std::string>& calls() const { return calls_; }

    ssize_t write(int fd, std::string_view bytes) override {
        if (failing("write " + nameOf(fd))) return -1;
        return systemDiskCalls().write(fd, bytes.substr(0, writeLimit_));
    }
    int flushFile(int fd) override {
        if (failing("flush " + nameOf(fd))) return -1;
        return systemDiskCalls().flushFile(fd);
    }
    int rename(const std::filesystem::path& from, const std::filesystem::path& to) override {
        if (failing("rename " + shown(from) + " to " + shown(to))) return -1;
        return systemDiskCalls().rename(from, to);
    }
    int flushFolder(int folderFd) override {
        if (failing("flush folder " + nameOf(folderFd))) return -1;
        return systemDiskCalls().flushFolder(folderFd);
    }

  private:
    static std::string shown(const std::filesystem::path& path) {
        const std::string name = path.filename().string();
        return name.rfind(".korvan-save-", 0) == 0 ? "temporary" : name;
    }
    // The name of the file or folder open on `fd`, as the kernel knows it.
    static std::string nameOf(int fd) {
        std::error_code ec;
        const auto path = std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd), ec);
        return ec ? "fd " + std::to_string(fd) : shown(path);
    }
    bool failing(std::string call) {
        calls_.push_back(std::move(call));
        if (!failIndex_ || calls_.size() - 1 != *failIndex_) return false;
        errno = error_;
        return true;
    }

    std::vector<std::string> calls_;
    std::optional<std::size_t> failIndex_;
    int error_ = 0;
    std::size_t writeLimit_ = std::string_view::npos;
};

}  // namespace korvan::wavefile
