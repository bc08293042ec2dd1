/*
 * Converts text between UTF-8 and GBK or UTF-16 through iconv, and checks UTF-8 with its own
 * shortest-form validator. Decoding with toUtf8 never fails: undecodable input becomes U+FFFD, one
 * per bad byte for UTF-8 and one per code unit otherwise, and when iconv cannot open a converter
 * only ASCII survives. Encoding with fromUtf8 is all or nothing, returning nullopt for invalid
 * UTF-8, a missing converter or an unencodable character. The remaining helpers change case or
 * trim ASCII blanks and count UTF-8 characters.
 */
#include "text_encoding.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>

namespace korvan::services {
namespace {

// U+FFFD in UTF-8, written wherever input cannot be decoded.
constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

// Length of the UTF-8 sequence that starts at bytes[i], or 0 when it is not a
// valid, shortest-form scalar value.
std::size_t utf8SequenceLength(std::string_view bytes, std::size_t i) {
    const auto byteAt = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
    const unsigned char lead = byteAt(i);
    if (lead < 0x80) return 1;
    std::size_t length = 0;
    // Only the second byte's range depends on the lead; any later byte just has to be 80–BF. For
    // example, E0 9F BF fails because 9F is below the A0 minimum.
    unsigned char minSecond = 0x80;
    unsigned char maxSecond = 0xBF;
    // C0 and C1 could only encode values below 0x80, so two-byte leads start at C2; continuation
    // bytes 80–BF and F5–FF fall through to the rejecting branch.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) minSecond = 0xA0;  // no overlong forms
        if (lead == 0xED) maxSecond = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) minSecond = 0x90;  // no overlong forms
        if (lead == 0xF4) maxSecond = 0x8F;  // nothing above U+10FFFF
    } else {
        return 0;
    }
    // Checked before any continuation byte is read, so a cut-off sequence such as E4 B8 at the end
    // returns 0 instead of reading past the view.
    if (i + length > bytes.size()) return 0;
    if (byteAt(i + 1) < minSecond || byteAt(i + 1) > maxSecond) return 0;
    for (std::size_t k = 2; k < length; ++k) {
        if ((byteAt(i + k) & 0xC0) != 0x80) return 0;
    }
    return length;
}

class Converter {
  public:
    // iconv_open signals failure with (iconv_t)-1, which is kept in the handle; callers must check
    // ok() before converting.
    Converter(const char* to, const char* from) : handle_(iconv_open(to, from)) {}
    ~Converter() {
        if (ok()) iconv_close(handle_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool ok() const { return handle_ != reinterpret_cast<iconv_t>(-1); }

    enum class Stop { Done, BadInput };

    // Converts as much of `input` as it can, appending to `output`; leaves
    // `input` at the first byte it could not convert.
    Stop convert(std::string_view& input, std::string& output) {
        char buffer[1024];
        while (!input.empty()) {
            char* in = const_cast<char*>(input.data());
            std::size_t inLeft = input.size();
            char* out = buffer;
            std::size_t outLeft = sizeof buffer;
            const std::size_t result = iconv(handle_, &in, &inLeft, &out, &outLeft);
            // errno is saved at once, before the append below can change it.
            const int error = errno;
            // Appended even on error, because iconv has already converted everything before the
            // stopping point.
            output.append(buffer, out);
            input.remove_prefix(input.size() - inLeft);
            if (result != static_cast<std::size_t>(-1)) continue;
            // E2BIG only means the buffer filled; the next round continues from the advanced input
            // with an empty buffer.
            if (error == E2BIG) continue;
            return Stop::BadInput;  // EILSEQ, or EINVAL for a cut-off character
        }
        return Stop::Done;
    }

  private:
    iconv_t handle_;
};

// Utf8, and any value outside the listed cases, fall through to "UTF-8".
const char* iconvName(TextEncoding encoding) {
    switch (encoding) {
        case TextEncoding::Gbk:
            return "GBK";
        case TextEncoding::Utf16Le:
            return "UTF-16LE";
        case TextEncoding::Utf16Be:
            return "UTF-16BE";
        case TextEncoding::Utf8:
            break;
    }
    return "UTF-8";
}

std::size_t codeUnitSize(TextEncoding encoding) {
    return encoding == TextEncoding::Utf16Le || encoding == TextEncoding::Utf16Be ? 2 : 1;
}

// Without a converter only ASCII can be trusted.
std::string asciiOnly(std::string_view bytes, TextEncoding encoding) {
    const std::size_t unit = codeUnitSize(encoding);
    std::string output;
    for (std::size_t i = 0; i < bytes.size(); i += unit) {
        // For UTF-16, each two-byte unit is assembled by byte order; a lone final byte is paired
        // with FF so it becomes a replacement. Little-endian "A\0" gives 0x0041, kept as 'A',
        // while 00 DC gives 0xDC00, replaced.
        char16_t value = static_cast<unsigned char>(bytes[i]);
        if (unit == 2) {
            const char16_t second =
                i + 1 < bytes.size() ? static_cast<unsigned char>(bytes[i + 1]) : 0xFF;
            value = encoding == TextEncoding::Utf16Le ? value | second << 8 : value << 8 | second;
        }
        if (value < 0x80)
            output += static_cast<char>(value);
        else
            output += kReplacementCharacter;
    }
    return output;
}

std::string repairedUtf8(std::string_view bytes) {
    std::string output;
    output.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t length = utf8SequenceLength(bytes, i);
        // Only one byte is skipped, so the next byte may start a valid sequence: FF E4 B8 AD gives
        // U+FFFD followed by 中.
        if (length == 0) {
            output += kReplacementCharacter;
            ++i;
        } else {
            output.append(bytes.substr(i, length));
            i += length;
        }
    }
    return output;
}

}  // namespace

bool isValidUtf8(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t length = utf8SequenceLength(bytes, i);
        if (length == 0) return false;
        i += length;
    }
    return true;
}

std::string toUtf8(std::string_view bytes, TextEncoding encoding) {
    if (encoding == TextEncoding::Utf8) return repairedUtf8(bytes);
    Converter converter("UTF-8", iconvName(encoding));
    if (!converter.ok()) return asciiOnly(bytes, encoding);
    std::string output;
    // The reservation is only an estimate; the string grows as needed.
    output.reserve(bytes.size() * 3 / 2);
    // A bad character costs one code unit, so UTF-16 keeps its alignment.
    const std::size_t unit = codeUnitSize(encoding);
    // convert leaves bytes at the bad input; the loop ends only when it returns Done with the
    // input empty. The std::min guards a trailing piece shorter than one unit, such as an odd
    // final byte of UTF-16.
    while (converter.convert(bytes, output) == Converter::Stop::BadInput) {
        output += kReplacementCharacter;
        bytes.remove_prefix(std::min(unit, bytes.size()));
    }
    return output;
}

std::optional<std::string> fromUtf8(std::string_view utf8, TextEncoding encoding) {
    // Validating first means a later iconv failure can only be a character the target lacks, and
    // then no partial output is returned.
    if (!isValidUtf8(utf8)) return std::nullopt;
    if (encoding == TextEncoding::Utf8) return std::string(utf8);
    Converter converter(iconvName(encoding), "UTF-8");
    if (!converter.ok()) return std::nullopt;
    std::string output;
    if (converter.convert(utf8, output) != Converter::Stop::Done) return std::nullopt;
    return output;
}

std::optional<std::string> utf8ToGbk(std::string_view utf8) {
    return fromUtf8(utf8, TextEncoding::Gbk);
}

// Only A–Z change; bytes of 0x80 and above, as in UTF-8 or GBK text, pass through unchanged.
char lowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string lowerAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = lowerAscii(c);
    return out;
}

std::string upperAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
    }
    return true;
}

std::string_view trimBlanks(std::string_view text) {
    const auto isBlank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return text;
}

// Empty or all-blank input gives an empty view. For "  a b  " the first non-blank is at 2 and the
// last at 4, giving "a b".
std::string_view trimProfileBlanks(std::string_view text) {
    const std::size_t first = text.find_first_not_of(kProfileBlanks);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(kProfileBlanks) - first + 1);
}

// Each invalid byte counts as one character and a valid sequence is never split; the result is a
// prefix view of the input.
std::string_view firstCharacters(std::string_view utf8, std::size_t count) {
    std::size_t end = 0;
    for (std::size_t n = 0; n < count && end < utf8.size(); ++n) {
        const std::size_t length = utf8SequenceLength(utf8, end);
        end += length == 0 ? 1 : length;
    }
    return utf8.substr(0, end);
}

}  // namespace korvan::services
