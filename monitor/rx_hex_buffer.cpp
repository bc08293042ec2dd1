/*
 * Keeps received bytes as upper-case hex text. append adds two digits per byte, cutAtFrameStart
 * and keepNewest trim the text, frameLevel reads the level from the frame at the front, and slide
 * steps past it.
 */
#include "rx_hex_buffer.h"

namespace korvan::look {
namespace {

constexpr std::string_view FrameStart = "0F0E0C";
constexpr std::string_view FrameEnd = "0D";
constexpr char Digits[] = "0123456789ABCDEF";

// Only '0'–'9' and 'A'–'F' are handled, which is all that append writes.
int digitValue(char c) {
    return c <= '9' ? c - '0' : c - 'A' + 10;
}

}  // namespace

void RxHexBuffer::append(std::string_view bytes) {
    text_.reserve(text_.size() + 2 * bytes.size());
    for (const char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        text_ += Digits[b >> 4];
        text_ += Digits[b & 0x0F];
    }
}

bool RxHexBuffer::cutAtFrameStart() {
    // Stepping by 2 tests byte-aligned offsets only. In "A0F0E0C" the match at offset 1 is never
    // tested.
    for (std::size_t at = 0; at + FrameStart.size() <= text_.size(); at += 2) {
        if (text_.compare(at, FrameStart.size(), FrameStart) == 0) {
            text_ = text_.substr(at, MaxChars);
            return true;
        }
    }
    return false;
}

void RxHexBuffer::keepNewest() {
    if (text_.size() > MaxChars) text_.erase(0, text_.size() - MaxChars);
}

std::optional<int> RxHexBuffer::frameLevel() const {
    // The frame start must sit at offset 0 and "0D" at offsets 8–9. holdsFrame requires at least
    // 10 characters.
    if (!holdsFrame() || text_.compare(0, FrameStart.size(), FrameStart) != 0 ||
        text_.compare(8, FrameEnd.size(), FrameEnd) != 0) {
        return std::nullopt;
    }
    // For example, "0F0E0C480D" gives 4·16 + 8 = 72.
    return digitValue(text_[6]) * 16 + digitValue(text_[7]);
}

void RxHexBuffer::slide() {
    if (text_.size() > SlideAfterChars) text_.erase(0, 2);
}

}  // namespace korvan::look
