#include "profile_text.h"

#include "text_encoding.h"

namespace korvan::services {
namespace {

bool holdsLineBreakOrNul(std::string_view text) {
    return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

// A section name the parse would read back as the same section.
bool isWritableSectionName(std::string_view name) {
    return !name.empty() && !holdsLineBreakOrNul(name);
}

// A key the parse would read back as the same key, not as a section
// header, a comment or a key with another name.
bool isWritableKeyName(std::string_view name) {
    return !name.empty() && !holdsLineBreakOrNul(name) &&
           name.find('=') == std::string_view::npos && name.front() != '[' && name.front() != ';';
}

}  // namespace

ProfileText::ProfileText(std::string bytes)
    : bytes_(std::move(bytes)),
      encoding_(isValidUtf8(bytes_) ? FileEncoding::Utf8 : FileEncoding::Gbk) {
    parseLines();
}

void ProfileText::parseLines() {
    std::size_t begin = 0;
    while (begin < bytes_.size()) {
        const std::size_t newline = bytes_.find('\n', begin);
        const std::size_t next = newline == std::string::npos ? bytes_.size() : newline + 1;
        std::size_t contentEnd = newline == std::string::npos ? bytes_.size() : newline;
        if (contentEnd > begin && bytes_[contentEnd - 1] == '\r') --contentEnd;
        lines_.push_back(parseLine(begin, contentEnd, next));
        begin = next;
    }
}

ProfileText::Line ProfileText::parseLine(std::size_t begin, std::size_t contentEnd,
                                         std::size_t next) const {
    Line line;
    line.begin = begin;
    line.contentEnd = contentEnd;
    line.next = next;

    std::string_view raw(bytes_.data() + begin, contentEnd - begin);
    if (begin == 0 && raw.starts_with(kUtf8Bom)) raw.remove_prefix(kUtf8Bom.size());
    const std::string decoded = encoding_ == FileEncoding::Utf8 ? std::string(raw) : gbkToUtf8(raw);
    const std::string_view text = trimBlanks(decoded);

    if (text.empty()) {
        line.kind = Line::Kind::Blank;
    } else if (text.front() == ';') {
        line.kind = Line::Kind::Comment;
    } else if (text.front() == '[') {
        const std::size_t close = text.rfind(']');
        if (close != std::string_view::npos) {
            line.kind = Line::Kind::Section;
            line.name = trimBlanks(text.substr(1, close - 1));
        }
    } else if (const std::size_t equals = text.find('='); equals != std::string_view::npos) {
        line.kind = Line::Kind::Key;
        line.name = trimBlanks(text.substr(0, equals));
        line.value = text.substr(equals + 1);
    }
    return line;
}

ProfileText::KeyPlace ProfileText::find(std::string_view section, std::string_view key) const {
    section = trimBlanks(section);
    key = trimBlanks(key);
    KeyPlace place;
    if (section.empty() || key.empty()) return place;
    std::size_t i = 0;
    for (; i < lines_.size(); ++i) {
        if (lines_[i].kind == Line::Kind::Section &&
            equalsIgnoringAsciiCase(lines_[i].name, section))
            break;
    }
    if (i == lines_.size()) return place;
    place.sectionLine = i;
    // Only the first section of that name is searched, as the Windows service does.
    for (++i; i < lines_.size() && lines_[i].kind != Line::Kind::Section; ++i) {
        if (lines_[i].kind == Line::Kind::Key && equalsIgnoringAsciiCase(lines_[i].name, key)) {
            place.keyLine = i;
            break;
        }
    }
    return place;
}

std::optional<std::string> ProfileText::rawValue(std::string_view section,
                                                 std::string_view key) const {
    const KeyPlace place = find(section, key);
    if (!place.keyLine) return std::nullopt;
    return lines_[*place.keyLine].value;
}

std::optional<std::string> ProfileText::encode(std::string_view utf8) const {
    if (encoding_ == FileEncoding::Gbk) return utf8ToGbk(utf8);
    if (!isValidUtf8(utf8)) return std::nullopt;
    return std::string(utf8);
}

std::string ProfileText::lineBreak() const {
    const std::size_t newline = bytes_.find('\n');
    if (newline == std::string::npos) return "\n";
    return newline > 0 && bytes_[newline - 1] == '\r' ? "\r\n" : "\n";
}

std::optional<std::string> ProfileText::withValue(std::string_view section, std::string_view key,
                                                  std::string_view value) const {
    section = trimBlanks(section);
    key = trimBlanks(key);
    if (!isWritableSectionName(section) || !isWritableKeyName(key) || holdsLineBreakOrNul(value)) {
        return std::nullopt;
    }
    const auto encodedValue = encode(value);
    if (!encodedValue) return std::nullopt;

    const KeyPlace place = find(section, key);
    if (place.keyLine) {
        // Keep the line's own spelling of the key and its spacing up to '=';
        // '=' is never part of a multibyte character in UTF-8 or GBK.
        const Line& line = lines_[*place.keyLine];
        const std::size_t equals = bytes_.find('=', line.begin);
        return bytes_.substr(0, equals + 1) + *encodedValue + bytes_.substr(line.contentEnd);
    }

    const std::string eol = lineBreak();
    const auto encodedKey = encode(key);
    if (!encodedKey) return std::nullopt;
    const std::string keyLine = *encodedKey + "=" + *encodedValue + eol;

    if (place.sectionLine) {
        // After the section's last non-blank line, so blank lines that
        // separate it from the next section stay where they are.
        std::size_t last = *place.sectionLine;
        for (std::size_t i = last + 1; i < lines_.size() && lines_[i].kind != Line::Kind::Section;
             ++i) {
            if (lines_[i].kind != Line::Kind::Blank) last = i;
        }
        const Line& anchor = lines_[last];
        const bool anchorHasBreak = bytes_[anchor.next - 1] == '\n';
        return bytes_.substr(0, anchor.next) + (anchorHasBreak ? "" : eol) + keyLine +
               bytes_.substr(anchor.next);
    }

    const auto encodedSection = encode(section);
    if (!encodedSection) return std::nullopt;
    const bool endsWithBreak = bytes_.empty() || bytes_.back() == '\n';
    return bytes_ + (endsWithBreak ? "" : eol) + "[" + *encodedSection + "]" + eol + keyLine;
}

}  // namespace korvan::services
