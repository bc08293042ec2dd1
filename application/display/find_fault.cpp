#include "display/find_fault.h"

#include <cmath>

#include "display/fault_search.h"

namespace korvan::app {

FaultFinder::FaultFinder(Instrument& state, FindFaultControls controls,
                         FindFaultOperations operations)
    : s_(state), ui_(controls), ops_(std::move(operations)) {}

void FaultFinder::show(const FaultWords& words) {
    const bool english = ops_.EnglishInterface && ops_.EnglishInterface();
    ui_.lblFaultType.setCaption(english ? words.english : words.chinese);
}

void FaultFinder::placeEndCursor(double x) {
    ui_.Line2.setX1(x);
    ui_.Line2.setX2(x);
}

void FaultFinder::FindFault() {
    FaultSearchInput in;
    in.waveA = s_.WaveA;
    in.waveB = s_.WaveB;
    in.methodStep = s_.MethodStep;
    in.waveBShown = s_.WaveBShown != 0;
    in.lScope = s_.LScope;
    in.velocity = s_.Velocity;
    in.sampleInterval = s_.SampleInterval;
    in.pulseWidthCaption = ui_.lblPulseWidth.caption();
    in.cursorMinX = s_.CursorMinX;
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
            placeEndCursor(found.onset + 1);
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
