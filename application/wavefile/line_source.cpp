/*
 * Keeps a growing buffer filled by fill_, where pos_ marks the first unread byte and end_ the end
 * of what was read. lines() calls readMore until the unread bytes hold a '\n', and nextLine and
 * consume advance pos_ through them. readMore first moves the unread tail to the front, so a line
 * split between two chunks comes out whole.
 */
#include "wavefile/line_source.h"

#include <algorithm>
#include <cstring>

namespace korvan::wavefile {

LineSource::LineSource(Fill fill, std::size_t chunkBytes)
    : fill_(std::move(fill)), chunkBytes_(std::max<std::size_t>(chunkBytes, 64)) {
    // One byte more than a chunk, for the line end supplied after the last
    // line, and the padding.
    buffer_.resize(chunkBytes_ + 1 + ReadPadding);
}

bool LineSource::readMore() {
    if (finished_ || failed()) return false;
    if (pos_ > 0) {
        std::memmove(buffer_.data(), buffer_.data() + pos_, end_ - pos_);
        end_ -= pos_;
        pos_ = 0;
    }
    // The buffer grows by a chunk only when less than half a chunk of room is left after the move;
    // with a chunk of 64, that means under 32 bytes. This happens while one long line still lacks
    // its end.
    if (room() < chunkBytes_ / 2) {
        if (end_ >= MaxLineBytes) {
            error_ = "a line is longer than " + std::to_string(MaxLineBytes) + " bytes";
            return false;
        }
        buffer_.resize(buffer_.size() + chunkBytes_);
    }
    const std::ptrdiff_t got = fill_(std::span(buffer_.data() + end_, room()));
    if (got < 0) {
        error_ = "the file cannot be read";
        return false;
    }
    if (got == 0) {
        finished_ = true;
        // A last line without its line end still counts as a line.
        if (end_ > 0 && buffer_[end_ - 1] != '\n') buffer_[end_++] = '\n';
        return false;
    }
    end_ += static_cast<std::size_t>(got);
    return true;
}

std::string_view LineSource::lines() {
    for (;;) {
        const std::string_view unread(buffer_.data() + pos_, end_ - pos_);
        const std::size_t last = unread.rfind('\n');
        if (last != std::string_view::npos) return unread.substr(0, last + 1);
        if (!readMore()) {
            // The unread bytes still need returning even though this read found nothing more.
            if (finished_ && !failed() && pos_ < end_)
                return std::string_view(buffer_.data() + pos_, end_ - pos_);
            return {};
        }
    }
}

bool LineSource::nextLine(std::string_view& line) {
    const std::string_view block = lines();
    if (block.empty()) return false;
    const std::size_t lf = block.find('\n');
    line = block.substr(0, lf);
    // Drops the CR of a CR LF end.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    consume(lf + 1);
    return true;
}

bool LineSource::atEnd() {
    if (pos_ < end_) return false;
    readMore();
    return pos_ >= end_;
}

}  // namespace korvan::wavefile
