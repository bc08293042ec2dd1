#pragma once
// RxHex: the bytes received from the panel controller as text, two upper-case
// hex digits per byte, oldest first. A battery frame 0F 0E 0C L 0D reads
// "0F0E0C" L "0D" in it.
//
// Every trim removes whole bytes, so the text always starts on a byte and a
// frame start is searched for on byte boundaries only: "A0F0E0C4..." holds
// the digits 0F0E0C, but half a byte off, and they are no frame.

#include <optional>
#include <string>
#include <string_view>

namespace korvan::look {

class RxHexBuffer {
  public:
    // After a frame start is cut to the front, at most this many characters.
    static constexpr std::size_t MaxChars = 200;
    // Beyond this length the oldest byte is dropped after each evaluation, so
    // the text moves on to the next frame.
    static constexpr std::size_t SlideAfterChars = 30;

    void append(std::string_view bytes);
    // Cuts the text so that it starts at its first frame start and keeps at
    // most MaxChars characters; false (text unchanged) when there is none.
    bool cutAtFrameStart();
    // Without a frame start only the newest MaxChars characters are kept;
    // a frame start split across reads ("0F0E" then "0C...") stays whole.
    void keepNewest();
    // True when the text is long enough to hold a whole frame.
    bool holdsFrame() const { return text_.size() > 9; }
    // The level of the frame at the start: "0F0E0C", two digits, "0D".
    std::optional<int> frameLevel() const;
    // Drops the oldest byte when the text is longer than SlideAfterChars.
    void slide();

    const std::string& text() const { return text_; }
    void clear() { text_.clear(); }

  private:
    std::string text_;
};

}  // namespace korvan::look
