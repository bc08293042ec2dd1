// Any bytes on the board socket: requests are served or the connection is
// ended; the board survives whatever registers they touch.
#include <cstddef>
#include <cstdint>

#include "bridge_session.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    korvansim::Board board([](const korvansim::CaptureRequest& r) {
        return korvansim::CaptureRecord{std::vector<std::uint8_t>(r.sampleCount, 128),
                                        std::vector<std::uint8_t>(r.sampleCount, 128)};
    });
    korvansim::BridgeService service(board, 3, nullptr);
    korvansim::BridgeSession session(service);
    std::vector<std::uint8_t> reply;
    std::span<const std::uint8_t> input(data, size);
    while (!input.empty()) {
        const auto outcome = session.serve(input, reply);
        if (outcome.close || outcome.consumed == 0) break;
        input = input.subspan(outcome.consumed);
    }
    return 0;
}
