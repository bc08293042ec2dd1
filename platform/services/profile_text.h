#pragma once
// The text of a profile (ini) file, parsed for lookup and edited in place.
// The original bytes are kept: an edit touches only the bytes of the line it
// changes or inserts, and names are matched on the text decoded to UTF-8, so
// GBK trail bytes that look like '[' or ']' never confuse the parse.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvan::services {

enum class FileEncoding { Utf8, Gbk };

class ProfileText {
  public:
    // Valid UTF-8 (with or without a byte-order mark) is UTF-8, anything else GBK.
    explicit ProfileText(std::string bytes);

    FileEncoding encoding() const { return encoding_; }
    const std::string& bytes() const { return bytes_; }

    // The text after '=' of the first matching key in the first matching
    // section, as written (not trimmed); nullopt when section or key is missing.
    std::optional<std::string> rawValue(std::string_view section, std::string_view key) const;

    // The file's bytes with the key set to `value`: its line changed, or the
    // key added at the end of its section, or a new section appended.
    // nullopt when a name or the value cannot be written (line breaks, '=' in
    // the key, or a character the file's encoding cannot hold).
    std::optional<std::string> withValue(std::string_view section, std::string_view key,
                                         std::string_view value) const;

  private:
    struct Line {
        enum class Kind { Blank, Comment, Section, Key, Other };
        Kind kind = Kind::Other;
        std::size_t begin = 0;       // first byte of the line
        std::size_t contentEnd = 0;  // end of the line without its line break
        std::size_t next = 0;        // first byte of the next line
        std::string name;            // section or key, trimmed, UTF-8
        std::string value;           // text after '=', UTF-8
    };
    struct KeyPlace {
        std::optional<std::size_t> sectionLine;
        std::optional<std::size_t> keyLine;
    };

    void parseLines();
    Line parseLine(std::size_t begin, std::size_t contentEnd, std::size_t next) const;
    KeyPlace find(std::string_view section, std::string_view key) const;
    std::optional<std::string> encode(std::string_view utf8) const;
    std::string lineBreak() const;

    std::string bytes_;
    FileEncoding encoding_;
    std::vector<Line> lines_;
};

}  // namespace korvan::services
