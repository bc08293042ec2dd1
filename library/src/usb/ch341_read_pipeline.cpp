#include "usb/ch341_read_pipeline.h"

#include <algorithm>

namespace tarnixio {

using namespace ch341;

namespace {

// A transfer's tag names the request it belongs to and which half it is.
enum class Half : std::size_t { Request = 0, Answer = 1 };

std::size_t tagFor(std::size_t request, Half half) {
    return request * 2 + static_cast<std::size_t>(half);
}

}  // namespace

Ch341ReadPipeline::Ch341ReadPipeline(std::size_t depth) : slots_(std::max<std::size_t>(depth, 1)) {}

bool Ch341ReadPipeline::read(UsbTransport& usb, std::span<std::uint8_t> buffer, std::size_t unit,
                             UsbTimeout timeout) {
    unit = std::clamp<std::size_t>(unit, 1, kCh341aReadUnit);
    const std::size_t requests = (buffer.size() + unit - 1) / unit;
    const auto slotOf = [&](std::size_t request) -> Slot& {
        return slots_[request % slots_.size()];
    };
    // Whatever failed, the transfers still out must end before their slots
    // can be given up or used again.
    const auto fail = [&usb] {
        usb.cancelPending();
        return false;
    };

    std::size_t submitted = 0;
    std::size_t delivered = 0;
    while (delivered < requests) {
        while (submitted < requests && submitted - delivered < slots_.size()) {
            Slot& slot = slotOf(submitted);
            slot.count = std::min(unit, buffer.size() - submitted * unit);
            slot.request = {kCmdEppReadData, static_cast<std::uint8_t>(slot.count)};
            slot.requestSent = slot.answered = false;
            if (usb.submitBulkOut(kBulkOut, slot.request, timeout,
                                  tagFor(submitted, Half::Request)) != UsbError::None)
                return fail();
            const auto room = std::span(slot.answer).first(answerRoomFor(slot.count));
            if (usb.submitBulkIn(kBulkIn, room, timeout, tagFor(submitted, Half::Answer)) !=
                UsbError::None)
                return fail();
            ++submitted;
        }

        const std::optional<Completion> done = usb.awaitCompletion();
        if (!done || done->result.error != UsbError::None) return fail();
        const std::size_t request = done->tag / 2;
        if (request < delivered || request >= submitted) return fail();
        Slot& slot = slotOf(request);
        if (done->tag % 2 == static_cast<std::size_t>(Half::Request)) {
            if (done->result.transferred != slot.request.size()) return fail();
            slot.requestSent = true;
        } else {
            // More than asked for is an answer that is not ours (left from an
            // earlier request); fewer is a short read. Either fails the read.
            if (done->result.transferred != slot.count) return fail();
            slot.answered = true;
        }

        // Answers are handed on in the order they were asked for.
        while (delivered < submitted && slotOf(delivered).requestSent &&
               slotOf(delivered).answered) {
            const Slot& ready = slotOf(delivered);
            std::copy_n(ready.answer.begin(), ready.count,
                        buffer.begin() + static_cast<std::ptrdiff_t>(delivered * unit));
            ++delivered;
        }
    }
    return true;
}

}  // namespace tarnixio
