#pragma once
// Whole-file reads and atomic replacement for small configuration files.

#include <sys/types.h>

#include <cstddef>
#include <functional>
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

// The system calls on which a replacement's safety rests, in the order they
// come: the bytes written to the new file, the new file flushed to the disk,
// the rename over the old name, the folder flushed so the new name survives a
// power cut. Each answers as the system's own does (-1 and errno on failure),
// so a test can record the order and make any one fail.
struct ReplaceSteps {
    std::function<ssize_t(int fd, const void* data, std::size_t size)> write;
    std::function<int(int fd)> flushFile;
    std::function<int(const char* from, const char* to)> rename;
    std::function<int(int fd)> flushFolder;
    // The system's write, fsync, rename and fsync.
    static ReplaceSteps system();
};

// Replaces the file's content as one step: the bytes go to a temporary file
// in the same folder, which then takes the file's name. The file keeps its
// permission bits (a new file gets 0666 less the umask). A symbolic link is
// followed, so the file it points to is replaced, not the link. False when
// anything up to the rename fails; the old file is then untouched and the
// temporary file removed. Once renamed the file is in place: a folder flush
// that fails after it does not undo the write.
bool replaceFileAtomically(const std::string& path, std::string_view bytes,
                           const ReplaceSteps& steps = ReplaceSteps::system());

}  // namespace korvan::services
