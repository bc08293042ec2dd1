// Any bytes on the panel line, delivered in pieces of any size: the parser
// must stay bounded and only report well-formed frames.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "panel_frames.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    korvansim::PanelFrameParser parser;
    std::vector<korvansim::PanelFrame> frames;
    // The first byte chooses the piece size, the rest is the line.
    const std::size_t piece = data[0] % 7 + 1;
    for (std::size_t at = 1; at < size; at += piece) {
        parser.feed(std::span(data + at, std::min(piece, size - at)), frames);
    }
    if (frames.size() > size / korvansim::kFrameSize) std::abort();
    return 0;
}
