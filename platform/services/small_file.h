#pragma once
// Whole-file reads and atomic replacement for small configuration files.

#include <cstddef>
#include <string>
#include <string_view>

namespace korvan::services {

struct SmallFileRead {
    enum class Status { Ok, Missing, TooLarge, Unreadable };
    Status status = Status::Missing;
    std::string bytes;
};

// Reads a regular file of at most `limit` bytes. Anything that is not a
// regular file (a FIFO, a device) is Unreadable, so a read never blocks.
SmallFileRead readSmallFile(const std::string& path, std::size_t limit);

// Replaces the file's content as one step: the bytes go to a temporary file
// in the same folder, which then takes the file's name. The file keeps its
// permission bits (a new file gets 0666 less the umask). A symbolic link is
// followed, so the file it points to is replaced, not the link. False when
// anything fails; the old file is then untouched.
bool replaceFileAtomically(const std::string& path, std::string_view bytes);

}  // namespace korvan::services
