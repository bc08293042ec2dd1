#pragma once
// The calls by which a save's bytes and names reach the disk: writing the new
// file, flushing it, renaming it over the target and flushing the folder that
// holds the name. Saving and the export go through this one interface, so a
// test can record the order of the calls and make any one of them fail; the
// program uses the system's calls.

#include <sys/types.h>

#include <filesystem>
#include <string_view>

namespace korvan::wavefile {

// Each call answers as its system call does: -1 (and errno) on failure.
class DiskCalls {
  public:
    virtual ~DiskCalls() = default;
    // write(2): the count of bytes written, which may be fewer than asked.
    virtual ssize_t write(int fd, std::string_view bytes) = 0;
    // fsync(2) of an open file: its bytes are on the disk.
    virtual int flushFile(int fd) = 0;
    // rename(2): `to` is replaced in one step.
    virtual int rename(const std::filesystem::path& from, const std::filesystem::path& to) = 0;
    // fsync(2) of an open folder: the names made or replaced in it are on the disk.
    virtual int flushFolder(int folderFd) = 0;
};

// The system's calls. The object holds nothing; every caller may share it.
DiskCalls& systemDiskCalls();

}  // namespace korvan::wavefile
