/*
 * Parses the client's byte stream one request at a time: a command byte, then a register byte for
 * A, or a little-endian 32-bit length for W and r, with W followed by its payload. Each request
 * adds one status byte (1 ok, 0 failed), and a good read adds its length of register bytes after
 * it. The session holds only the selected register address. Failure counters, board, stall and
 * trace come from the shared service, so each connection advances the same counters.
 */
#include "bridge_session.h"

#include <string>

namespace korvansim {
namespace {

constexpr std::uint8_t kOk = 1;
constexpr std::uint8_t kFailed = 0;
constexpr std::size_t kTracedBytes = 16;

// Byte 0 is least significant: 10 00 01 00 gives 65552.
std::uint32_t littleEndian32(std::span<const std::uint8_t> bytes) {
    return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
           static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

// Two lowercase digits per byte, high nibble first: 0xa5 gives "a5".
std::string hex(std::span<const std::uint8_t> bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    for (const std::uint8_t b : bytes) {
        out += kDigits[b >> 4];
        out += kDigits[b & 15];
    }
    return out;
}

}  // namespace

// Failed requests get " fail" appended; with no trace log nothing is written.
void BridgeSession::trace(const std::string& text, bool failed) const {
    if (service_.trace) service_.trace->line(failed ? text + " fail" : text);
}

BridgeSession::Outcome BridgeSession::serve(std::span<const std::uint8_t> input,
                                            std::vector<std::uint8_t>& reply,
                                            std::size_t replyLimit) {
    Outcome outcome;
    Board& board = service_.board;
    // The limit is tested only between requests, so one read can still take reply past replyLimit
    // by up to kMaxTransfer + 1 bytes.
    while (outcome.consumed < input.size() && !outcome.close && reply.size() < replyLimit) {
        // Marking all input consumed without a reply lets the caller drop it, so nothing buffered
        // is ever answered once the board is stalled.
        if (service_.stall.stalled()) {
            outcome.consumed = input.size();
            break;
        }
        const auto request = input.subspan(outcome.consumed);
        // Taken before the request runs, so a trace names the register in use when the request
        // arrived.
        const std::string at = " " + std::to_string(address_);
        switch (request[0]) {
            case 'O':
            case 'R':
                trace(request[0] == 'O' ? "open" : "reset", false);
                reply.push_back(kOk);
                outcome.consumed += 1;
                break;
            case 'C':
                trace("close", false);
                reply.push_back(kOk);
                outcome.consumed += 1;
                outcome.close = true;
                break;
            case 'A': {
                // A partial request returns without consuming it, so its bytes stay in input for
                // the next call.
                if (request.size() < 2) return outcome;
                const bool fails = service_.failSelection.nextFails();
                trace("addr " + std::to_string(request[1]), fails);
                // A failed selection keeps the previous address, so later transfers still go to
                // the old register.
                if (!fails) address_ = request[1];
                reply.push_back(fails ? kFailed : kOk);
                outcome.consumed += 2;
                break;
            }
            case 'W': {
                if (request.size() < 5) return outcome;
                const std::uint32_t length = littleEndian32(request.subspan(1, 4));
                if (length > kMaxTransfer) {
                    // The payload cannot be skipped safely: drop the connection.
                    trace("write" + at + " " + std::to_string(length), true);
                    reply.push_back(kFailed);
                    outcome.consumed = input.size();
                    outcome.close = true;
                    break;
                }
                if (request.size() < 5 + static_cast<std::size_t>(length)) return outcome;
                const auto data = request.subspan(5, length);
                const bool fails = service_.failTransfer.nextFails();
                // An empty write has no bytes to show, and no empty field either.
                const std::string shown =
                    hex(data.first(std::min<std::size_t>(length, kTracedBytes)));
                // Only the first 16 payload bytes are shown: a write of 0a ff 02 traces as
                // "0aff02".
                trace("write" + at + " " + std::to_string(length) +
                          (shown.empty() ? "" : " " + shown),
                      fails);
                if (!fails) {
                    // Every byte goes to the same register in order; the stall sees only writes
                    // the board accepted.
                    for (const std::uint8_t b : data) board.write(address_, b);
                    service_.stall.noteWrite(address_, data);
                }
                reply.push_back(fails ? kFailed : kOk);
                outcome.consumed += 5 + length;
                break;
            }
            case 'r': {
                if (request.size() < 5) return outcome;
                const std::uint32_t length = littleEndian32(request.subspan(1, 4));
                // This runs before the failure counter, so a silenced read does not advance
                // failTransfer.
                if (service_.stall.silences(address_, length)) {
                    // No reply, now or later: the client's time-out tells it.
                    if (service_.trace)
                        service_.trace->line("read" + at + " " + std::to_string(length) + " stall");
                    outcome.consumed = input.size();
                    return outcome;
                }
                // An oversized read has no payload to skip, so it is refused with 0 and only its 5
                // header bytes are consumed; unlike a write, the connection stays open.
                const bool refused = length > kMaxTransfer;
                const bool fails = refused || service_.failTransfer.nextFails();
                trace("read" + at + " " + std::to_string(length), fails);
                reply.push_back(fails ? kFailed : kOk);
                if (!fails) {
                    const std::size_t start = reply.size();
                    reply.resize(start + length);
                    // Each byte is a separate board.read of the selected register: a read of 4
                    // makes four successive reads of that address.
                    for (std::size_t i = 0; i < length; ++i)
                        reply[start + i] = board.read(address_);
                }
                outcome.consumed += 5;
                break;
            }
            default:
                // Not a request: the stream is out of step and cannot be trusted.
                reply.push_back(kFailed);
                outcome.consumed = input.size();
                outcome.close = true;
                break;
        }
    }
    return outcome;
}

}  // namespace korvansim
