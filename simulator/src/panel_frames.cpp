#include "panel_frames.h"

#include <algorithm>

namespace korvansim {

void PanelFrameParser::feed(std::span<const std::uint8_t> bytes, std::vector<PanelFrame>& frames) {
    for (const std::uint8_t byte : bytes) {
        pending_[size_++] = byte;
        // Drop leading bytes until the pending ones can still start a frame.
        // Each byte is dropped at most once, so the work per byte is bounded.
        while (size_ > 0) {
            const bool startOk =
                pending_[0] == kFrameStart1 && (size_ < 2 || pending_[1] == kFrameStart2);
            const bool endOk = size_ < kFrameSize || pending_[kFrameSize - 1] == kFrameEnd;
            if (startOk && endOk) break;
            std::copy(pending_.begin() + 1, pending_.begin() + static_cast<std::ptrdiff_t>(size_),
                      pending_.begin());
            --size_;
        }
        if (size_ == kFrameSize) {
            frames.push_back(PanelFrame{pending_[2], pending_[3]});
            size_ = 0;
        }
    }
}

std::array<std::uint8_t, kFrameSize> batteryFrame(std::uint8_t level) {
    return {kFrameStart1, kFrameStart2, kBatteryReport, level, kFrameEnd};
}

}  // namespace korvansim
