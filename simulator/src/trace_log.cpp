/*
 * Writes each text as one line and flushes it at once, and turns a failed open into a
 * TraceFileError naming the path and errno's text.
 */
#include "trace_log.h"

#include <cerrno>
#include <cstring>

namespace korvansim {

TraceLog::TraceLog(const std::string& path) : file_(std::fopen(path.c_str(), "w")) {
    if (!file_)
        throw TraceFileError("cannot open trace file '" + path + "': " + std::strerror(errno));
}

void TraceLog::line(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), file_.get());
    std::fputc('\n', file_.get());
    std::fflush(file_.get());
}

}  // namespace korvansim
