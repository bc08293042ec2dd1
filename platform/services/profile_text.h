#pragma once
// The text of a profile (ini) file, parsed for lookup and edited in place.
// The original bytes are kept: an edit touches only the bytes of the line it
// changes or inserts, and names are matched on the text decoded to UTF-8, so
// GBK trail bytes that look like '[' or ']' never confuse the parse.
//
// Lines end at CR, LF or CR LF, as the Windows service reads them, and the
// file is scanned in code units of its encoding, so a UTF-16 file is split on
// its own 16-bit CR and LF. A run of ^Z at the very end (the DOS end-of-file
// mark) stays the end of the file when lines are added.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text_encoding.h"

namespace korvan::services {

class ProfileText {
  public:
    // A UTF-16 or UTF-8 byte-order mark names the encoding; without one, text
    // with valid UTF-8 beyond ASCII is UTF-8, and anything else is the ANSI
    // code page GBK. An empty or ASCII-only file is thus GBK: whatever is
    // written into it is written as the Windows service would write it.
    explicit ProfileText(std::string bytes);

    TextEncoding encoding() const { return encoding_; }
    const std::string& bytes() const { return bytes_; }

    // The text after '=' of the first matching key in the first matching
    // section, as written (not trimmed); nullopt when section or key is missing.
    std::optional<std::string> rawValue(std::string_view section, std::string_view key) const;

    // The file's bytes with the key set to `value`: its line changed, or the
    // key added at the end of its section, or a new section appended. Added
    // lines end as the file's lines do (CR LF in a file without any).
    // nullopt when a name or the value cannot be written (line breaks, '=' in
    // the key, or a character the file's encoding cannot hold), or when the
    // edited file would be read in another encoding than this one.
    std::optional<std::string> withValue(std::string_view section, std::string_view key,
                                         std::string_view value) const;

  private:
    struct Line {
        enum class Kind { Blank, Comment, Section, Key, Other };
        Kind kind = Kind::Other;
        std::size_t begin = 0;       // first byte of the line
        std::size_t equals = 0;      // the '=' of a key line
        std::size_t contentEnd = 0;  // end of the line without its line break
        std::size_t next = 0;        // first byte of the next line
        std::string name;            // section or key, trimmed, UTF-8
        std::string value;           // text after '=', UTF-8
    };
    struct Guess {
        TextEncoding encoding = TextEncoding::Gbk;
        std::size_t bomSize = 0;
    };
    struct KeyPlace {
        std::optional<std::size_t> sectionLine;
        std::optional<std::size_t> keyLine;
    };

    static Guess guessEncoding(std::string_view text);
    std::optional<std::string> edit(std::string_view section, std::string_view key,
                                    std::string_view value) const;
    char16_t unitAt(std::size_t offset) const;
    bool isBreakAt(std::size_t offset) const;
    std::size_t findUnit(char16_t unit, std::size_t from, std::size_t to) const;
    void findTextBounds();
    void parseLines();
    Line parseLine(std::size_t begin, std::size_t contentEnd, std::size_t next) const;
    std::size_t afterBreak(std::size_t offset) const;
    std::string fileLineBreak() const;
    KeyPlace find(std::string_view section, std::string_view key) const;
    std::optional<std::string> encode(std::string_view utf8) const;

    std::string bytes_;
    TextEncoding encoding_ = TextEncoding::Gbk;
    std::size_t unitSize_ = 1;
    std::size_t textBegin_ = 0;  // after the byte-order mark
    std::size_t textEnd_ = 0;    // before a final ^Z run (and an odd byte of UTF-16)
    std::vector<Line> lines_;
};

}  // namespace korvan::services
