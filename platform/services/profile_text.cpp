#include "profile_text.h"

#include <algorithm>

#include "text_encoding.h"

namespace korvan::services {
namespace {

bool isAscii(std::string_view text) {
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    }
    return true;
}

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

ProfileText::Guess ProfileText::guessEncoding(std::string_view text) {
    if (text.starts_with(kUtf16LeBom)) return {TextEncoding::Utf16Le, kUtf16LeBom.size()};
    if (text.starts_with(kUtf16BeBom)) return {TextEncoding::Utf16Be, kUtf16BeBom.size()};
    if (text.starts_with(kUtf8Bom)) return {TextEncoding::Utf8, kUtf8Bom.size()};
    if (isValidUtf8(text) && !isAscii(text)) return {TextEncoding::Utf8, 0};
    return {TextEncoding::Gbk, 0};
}

ProfileText::ProfileText(std::string bytes) : bytes_(std::move(bytes)) {
    const Guess guess = guessEncoding(bytes_);
    encoding_ = guess.encoding;
    textBegin_ = guess.bomSize;
    unitSize_ = encoding_ == TextEncoding::Utf16Le || encoding_ == TextEncoding::Utf16Be ? 2 : 1;
    findTextBounds();
    parseLines();
}

char16_t ProfileText::unitAt(std::size_t offset) const {
    const auto byteAt = [&](std::size_t i) {
        return static_cast<char16_t>(static_cast<unsigned char>(bytes_[i]));
    };
    if (unitSize_ == 1) return byteAt(offset);
    return encoding_ == TextEncoding::Utf16Le
               ? static_cast<char16_t>(byteAt(offset) | byteAt(offset + 1) << 8)
               : static_cast<char16_t>(byteAt(offset) << 8 | byteAt(offset + 1));
}

bool ProfileText::isBreakAt(std::size_t offset) const {
    const char16_t unit = unitAt(offset);
    return unit == u'\r' || unit == u'\n';
}

// CR, LF and '=' are never part of a multibyte character in UTF-8 or GBK, nor
// of a surrogate pair in UTF-16, so a scan by code units finds only real ones.
std::size_t ProfileText::findUnit(char16_t unit, std::size_t from, std::size_t to) const {
    for (std::size_t at = from; at < to; at += unitSize_) {
        if (unitAt(at) == unit) return at;
    }
    return to;
}

void ProfileText::findTextBounds() {
    textBegin_ = std::min(textBegin_, bytes_.size());
    textEnd_ = textBegin_ + (bytes_.size() - textBegin_) / unitSize_ * unitSize_;
    while (textEnd_ > textBegin_ && unitAt(textEnd_ - unitSize_) == 0x1A) textEnd_ -= unitSize_;
}

void ProfileText::parseLines() {
    std::size_t begin = textBegin_;
    while (begin < textEnd_) {
        std::size_t contentEnd = begin;
        while (contentEnd < textEnd_ && !isBreakAt(contentEnd)) contentEnd += unitSize_;
        // One break: CR, LF, or CR LF.
        std::size_t next = contentEnd;
        if (next < textEnd_ && unitAt(next) == u'\r') next += unitSize_;
        if (next < textEnd_ && unitAt(next) == u'\n') next += unitSize_;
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

    const std::string decoded =
        toUtf8(std::string_view(bytes_).substr(begin, contentEnd - begin), encoding_);
    const std::string_view text = trimProfileBlanks(decoded);

    if (text.empty()) {
        line.kind = Line::Kind::Blank;
    } else if (text.front() == ';') {
        line.kind = Line::Kind::Comment;
    } else if (text.front() == '[') {
        const std::size_t close = text.rfind(']');
        if (close != std::string_view::npos) {
            line.kind = Line::Kind::Section;
            line.name = trimProfileBlanks(text.substr(1, close - 1));
        }
    } else if (const std::size_t equals = text.find('='); equals != std::string_view::npos) {
        line.kind = Line::Kind::Key;
        line.name = trimProfileBlanks(text.substr(0, equals));
        line.value = text.substr(equals + 1);
        line.equals = findUnit(u'=', begin, contentEnd);
    }
    return line;
}

// CR CR LF counts as one break here: it is what a text-mode write of CR LF
// leaves on Windows, and a file written so should go on looking the same.
// (For reading it is a break and a blank line, which comes to the same.)
std::size_t ProfileText::afterBreak(std::size_t offset) const {
    const auto unitIs = [&](std::size_t at, char16_t unit) {
        return at < textEnd_ && unitAt(at) == unit;
    };
    const std::size_t u = unitSize_;
    if (unitIs(offset, u'\n')) return offset + u;
    if (!unitIs(offset, u'\r')) return offset;
    if (unitIs(offset + u, u'\n')) return offset + 2 * u;
    if (unitIs(offset + u, u'\r') && unitIs(offset + 2 * u, u'\n')) return offset + 3 * u;
    return offset + u;
}

// The bytes of the file's first line break; CR LF in the file's encoding
// when it has none.
std::string ProfileText::fileLineBreak() const {
    const auto first = std::find_if(lines_.begin(), lines_.end(),
                                    [](const Line& line) { return line.next > line.contentEnd; });
    if (first == lines_.end()) return encode("\r\n").value_or("\r\n");
    return bytes_.substr(first->contentEnd, afterBreak(first->contentEnd) - first->contentEnd);
}

ProfileText::KeyPlace ProfileText::find(std::string_view section, std::string_view key) const {
    section = trimProfileBlanks(section);
    key = trimProfileBlanks(key);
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
    return fromUtf8(utf8, encoding_);
}

std::optional<std::string> ProfileText::withValue(std::string_view section, std::string_view key,
                                                  std::string_view value) const {
    auto edited = edit(section, key, value);
    // Without a byte-order mark the encoding is a guess from the whole file,
    // so an edit could flip it: replacing the one invalid UTF-8 sequence of a
    // file read as GBK makes it read as UTF-8, and a GBK value can happen to
    // be valid UTF-8. Either way every other line would then read differently.
    // Such an edit is refused rather than made.
    if (edited && guessEncoding(*edited).encoding != encoding_) return std::nullopt;
    return edited;
}

std::optional<std::string> ProfileText::edit(std::string_view section, std::string_view key,
                                             std::string_view value) const {
    section = trimProfileBlanks(section);
    key = trimProfileBlanks(key);
    if (!isWritableSectionName(section) || !isWritableKeyName(key) || holdsLineBreakOrNul(value)) {
        return std::nullopt;
    }
    const auto encodedValue = encode(value);
    if (!encodedValue) return std::nullopt;

    const KeyPlace place = find(section, key);
    if (place.keyLine) {
        // Keep the line's own spelling of the key and its spacing up to '='.
        const Line& line = lines_[*place.keyLine];
        return bytes_.substr(0, line.equals + unitSize_) + *encodedValue +
               bytes_.substr(line.contentEnd);
    }

    const std::string eol = fileLineBreak();
    const auto encodedKey = encode(key);
    const auto equals = encode("=");
    if (!encodedKey || !equals) return std::nullopt;
    const std::string keyLine = *encodedKey + *equals + *encodedValue + eol;

    // New lines go after a line break, or get one first.
    const auto insertAt = [&](std::size_t offset, const std::string& lines) {
        const bool onNewLine = offset == textBegin_ || isBreakAt(offset - unitSize_);
        return bytes_.substr(0, offset) + (onNewLine ? "" : eol) + lines + bytes_.substr(offset);
    };

    if (place.sectionLine) {
        // After the section's last non-blank line, so blank lines that
        // separate it from the next section stay where they are.
        std::size_t last = *place.sectionLine;
        for (std::size_t i = last + 1; i < lines_.size() && lines_[i].kind != Line::Kind::Section;
             ++i) {
            if (lines_[i].kind != Line::Kind::Blank) last = i;
        }
        return insertAt(afterBreak(lines_[last].contentEnd), keyLine);
    }

    const auto sectionLine = encode("[" + std::string(section) + "]");
    if (!sectionLine) return std::nullopt;
    return insertAt(textEnd_, *sectionLine + eol + keyLine);
}

}  // namespace korvan::services
