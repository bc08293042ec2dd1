#include "text_encoding.h"

#include <iconv.h>

#include <cerrno>

namespace korvan::services {
namespace {

constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

// Length of the UTF-8 sequence that starts at bytes[i], or 0 when it is not a
// valid, shortest-form scalar value.
std::size_t utf8SequenceLength(std::string_view bytes, std::size_t i) {
    const auto byteAt = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
    const unsigned char lead = byteAt(i);
    if (lead < 0x80) return 1;
    std::size_t length = 0;
    unsigned char minSecond = 0x80;
    unsigned char maxSecond = 0xBF;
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
    if (i + length > bytes.size()) return 0;
    if (byteAt(i + 1) < minSecond || byteAt(i + 1) > maxSecond) return 0;
    for (std::size_t k = 2; k < length; ++k) {
        if ((byteAt(i + k) & 0xC0) != 0x80) return 0;
    }
    return length;
}

class Converter {
  public:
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
            const int error = errno;
            output.append(buffer, out);
            input.remove_prefix(input.size() - inLeft);
            if (result != static_cast<std::size_t>(-1)) continue;
            if (error == E2BIG) continue;
            return Stop::BadInput;  // EILSEQ, or EINVAL for a cut-off character
        }
        return Stop::Done;
    }

  private:
    iconv_t handle_;
};

}  // namespace

bool isValidUtf8(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t length = utf8SequenceLength(bytes, i);
        if (length == 0) return false;
        i += length;
    }
    return true;
}

std::string gbkToUtf8(std::string_view gbk) {
    std::string output;
    output.reserve(gbk.size() * 3 / 2);
    Converter converter("UTF-8", "GBK");
    if (!converter.ok()) {
        // Without the converter only ASCII can be trusted.
        for (const char c : gbk) {
            if (static_cast<unsigned char>(c) < 0x80)
                output += c;
            else
                output += kReplacementCharacter;
        }
        return output;
    }
    while (converter.convert(gbk, output) == Converter::Stop::BadInput) {
        output += kReplacementCharacter;
        gbk.remove_prefix(1);
    }
    return output;
}

std::optional<std::string> utf8ToGbk(std::string_view utf8) {
    if (!isValidUtf8(utf8)) return std::nullopt;
    Converter converter("GBK", "UTF-8");
    if (!converter.ok()) return std::nullopt;
    std::string output;
    if (converter.convert(utf8, output) != Converter::Stop::Done) return std::nullopt;
    return output;
}

bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    const auto fold = [](char c) {
        return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    };
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (fold(a[i]) != fold(b[i])) return false;
    }
    return true;
}

std::string_view trimBlanks(std::string_view text) {
    const auto isBlank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return text;
}

std::string_view firstCharacters(std::string_view utf8, std::size_t count) {
    std::size_t end = 0;
    for (std::size_t n = 0; n < count && end < utf8.size(); ++n) {
        const std::size_t length = utf8SequenceLength(utf8, end);
        end += length == 0 ? 1 : length;
    }
    return utf8.substr(0, end);
}

}  // namespace korvan::services
