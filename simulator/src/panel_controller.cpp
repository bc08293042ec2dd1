/*
 * Turns bytes from the panel line into actions. receive passes them through the frame parser and
 * handles each complete frame in order. Shot commands with a valid pulse-width code fire the board
 * with the matching ShotKind. The shut-down command only counts a request, and any other code is
 * logged and dropped.
 */
#include "panel_controller.h"

#include <cstdio>

#include "cable_physics.h"

namespace korvansim {
namespace {

std::string hexByte(std::uint8_t value) {
    // "0xFF" is four characters plus the terminating NUL.
    char text[5];
    std::snprintf(text, sizeof text, "0x%02X", value);
    return text;
}

}  // namespace

void PanelController::receive(std::span<const std::uint8_t> bytes) {
    // Cleared first, so each call handles only the frames its own bytes completed.
    frames_.clear();
    parser_.feed(bytes, frames_);
    for (const auto& frame : frames_) handle(frame);
}

void PanelController::handle(const PanelFrame& frame) {
    ShotKind kind = ShotKind::Pulse;
    const char* name = "pulse";
    switch (frame.code) {
        case kCommandPulse:
            break;
        case kCommandArcShot:
            kind = ShotKind::ArcPulse;
            name = "arc shot";
            break;
        case kCommandImpulseShot:
            kind = ShotKind::ImpulseCurrent;
            name = "impulse-current shot";
            break;
        case kCommandShutdown:
            ++shutdownRequests_;
            log_("panel: shut-down request (command 0x07)");
            return;
        default:
            log_("panel: ignored unknown command " + hexByte(frame.code));
            return;
    }
    // Checked before firing: code 8, for instance, is logged and ignored, and the board is
    // untouched.
    if (frame.argument >= kPulseCodeCount) {
        log_("panel: ignored " + std::string(name) + " with pulse-width code " +
             hexByte(frame.argument) + " (codes 0..7)");
        return;
    }
    // The result says whether the shot was captured; false is logged as the board not being armed.
    const bool captured = board_.fire(kind, frame.argument);
    log_("panel: " + std::string(name) + " " + hexByte(frame.code) + ", " +
         std::to_string(static_cast<int>(pulseWidthNs(frame.argument))) + " ns" +
         (captured ? ", captured" : ", board not armed"));
}

}  // namespace korvansim
