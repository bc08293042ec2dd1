#pragma once
// Whole lines of a file, read in chunks as far as they are asked for: a reader
// that needs the first thousand lines of a large file reads little more than
// those.

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace korvan::wavefile {

class LineSource {
  public:
    // Places up to span.size() bytes; returns how many, 0 at the end of the
    // data, or a negative value when the data cannot be read.
    using Fill = std::function<std::ptrdiff_t(std::span<char>)>;

    // A line may not be longer than this (a wave file's lines are short; this
    // only stops a damaged file from filling the memory).
    static constexpr std::size_t MaxLineBytes = 1 << 20;
    // Bytes after the end of lines() that may be loaded (never used): lets a
    // parser load whole 8-byte words near the end.
    static constexpr std::size_t ReadPadding = 16;

    LineSource(Fill fill, std::size_t chunkBytes);

    // The unread bytes, holding at least one whole line: they end with '\n'
    // (one is supplied after a last line that has no line end). Empty at the
    // end of the data, or when failed().
    std::string_view lines();
    // Marks bytes at the front of lines() as read.
    void consume(std::size_t bytes) { pos_ += bytes; }
    // The next line without its end (LF or CR LF), consumed; nothing at the
    // end of the data.
    bool nextLine(std::string_view& line);
    // No byte is left to read.
    bool atEnd();

    bool failed() const { return !error_.empty(); }
    const std::string& error() const { return error_; }

  private:
    // Reads once more after the unread bytes; false at the end or on failure.
    bool readMore();
    // Bytes a read may fill: all but the supplied line end and the padding.
    std::size_t room() const { return buffer_.size() - 1 - ReadPadding - end_; }

    Fill fill_;
    std::size_t chunkBytes_;
    std::vector<char> buffer_;
    std::size_t pos_ = 0;
    std::size_t end_ = 0;
    bool finished_ = false;
    std::string error_;
};

}  // namespace korvan::wavefile
