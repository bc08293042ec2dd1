/*
 * Builds the search input from the instrument and the screen, runs searchFault, and turns its
 * result into screen changes in the order the search produced them: the end cursor at the window
 * start, then the kind word, then the word or cursor for how the search ended. After a NotRun or
 * Stopped end nothing more changes. Every other end presses the end-cursor menu and recomputes the
 * distance.
 */
#include "display/find_fault.h"

#include <cmath>

namespace korvan::app {

FaultFinder::FaultFinder(Instrument& state, FindFaultControls controls,
                         FindFaultOperations operations)
    : s_(state), ui_(controls), ops_(std::move(operations)) {}

void FaultFinder::show(const FaultWords& words) {
    // Without an EnglishInterface operation the Chinese words are shown.
    const bool english = ops_.EnglishInterface && ops_.EnglishInterface();
    ui_.lblFaultType.setCaption(english ? words.english : words.chinese);
}

void FaultFinder::placeEndCursor(double x) {
    ui_.Line2.setX1(x);
    ui_.Line2.setX2(x);
}

FaultSearchInput faultSearchInputOf(const Instrument& state, std::string_view pulseWidthCaption) {
    FaultSearchInput in;
    in.waveA = state.WaveA;
    in.waveB = state.WaveB;
    in.methodStep = state.MethodStep;
    in.waveBShown = state.WaveBShown != 0;
    in.lScope = state.LScope;
    in.velocity = state.Velocity;
    in.sampleInterval = state.SampleInterval;
    in.pulseWidthCaption = pulseWidthCaption;
    in.cursorMinX = state.CursorMinX;
    return in;
}

void FaultFinder::FindFault() {
    FaultSearchInput in = faultSearchInputOf(s_, ui_.lblPulseWidth.caption());
    // The abort flag is read once, here; the search only sees this copy.
    in.stopRequested = ui_.TimerFault.tag() == "stop";
    const FaultSearchResult found = searchFault(in);
    if (found.end == SearchEnd::NotRun) return;

    // The end cursor waits at the window start while the search runs.
    if (found.windowStart) {
        if (ops_.Calculate) ops_.Calculate();
        ui_.Line2.setVisible(true);
        placeEndCursor(*found.windowStart);
    }
    if (found.kind) show(*found.kind == FaultKind::Short ? ShortCircuitWord : OpenCircuitWord);

    switch (found.end) {
        case SearchEnd::NotRun:
        case SearchEnd::Stopped:
            return;
        case SearchEnd::Failed:
            show(FailureWord);
            return;
        case SearchEnd::NoFind:
            show(NoFindWord);
            break;
        case SearchEnd::Found:
            // The cursor goes one sample past the onset, onto the first sample of the reflection:
            // an onset of 1200 puts Line2 and then T2 at 1201.
            placeEndCursor(found.onset + 1);
            // T2 is read back from the line, rounded to a whole sample, so the menu press below
            // puts the cursor where the line already stands.
            s_.T2 = static_cast<std::int32_t>(std::nearbyint(ui_.Line2.x1()));
            break;
    }
    if (ops_.PressEndCursor) {
        ops_.PressEndCursor();
        if (ui_.picZoom.visible()) ops_.PressEndCursor();
    }
    if (ops_.Calculate) ops_.Calculate();
}

}  // namespace korvan::app
