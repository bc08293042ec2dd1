#pragma once
// FindFault on the main screen: runs the fault search (display/fault_search.h)
// on wave A and shows what it found: the kind of fault in lblFaultType, the end
// cursor Line2 where the reflection starts, the end-cursor menu selected and
// the distance recomputed. The acquisition cycle runs it from TimerFault three
// seconds after a capture; a tap on lblFaultType runs it on demand.
//
// The screen changes follow the search's own order, so a search that fails or
// is stopped half-way leaves what it had already shown: the end cursor at the
// window start, and the kind replaced by "Failure" when the fault came later.

#include <functional>
#include <string_view>

#include "core/instrument.h"
#include "display/fault_search.h"
#include "form/control.h"
#include "form/line_object.h"

namespace korvan::app {

struct FindFaultControls {
    form::Control& lblFaultType;
    form::LineObject& Line2;
    // Its tag is the abort flag: "stop" ends a search at its check points.
    form::Control& TimerFault;
    form::Control& lblPulseWidth;
    form::Control& picZoom;
};

struct FindFaultOperations {
    // The distance from the cursors.
    std::function<void()> Calculate;
    // cmdSelect(11) pressed from code: the end-cursor menu, which puts the end
    // cursor at T2.
    std::function<void()> PressEndCursor;
    // The language test of the screen.
    std::function<bool()> EnglishInterface;
};

// The result words of lblFaultType.
struct FaultWords {
    const char* chinese;
    const char* english;
};
inline constexpr FaultWords ShortCircuitWord{"短路故障", "Short Circuit"};
inline constexpr FaultWords OpenCircuitWord{"开路故障", "Disconnection"};
inline constexpr FaultWords NoFindWord{"没有找到故障点", "No Find"};
inline constexpr FaultWords FailureWord{"找故障点失败", "Failure"};

// What the search reads of the instrument: wave A and B, the method, the range,
// velocity and sample interval, the cursor limit, and lblPulseWidth's caption
// (which must outlive the input).
FaultSearchInput faultSearchInputOf(const Instrument& state, std::string_view pulseWidthCaption);

class FaultFinder {
  public:
    FaultFinder(Instrument& state, FindFaultControls controls, FindFaultOperations operations);
    FaultFinder(const FaultFinder&) = delete;
    FaultFinder& operator=(const FaultFinder&) = delete;

    void FindFault();
    void lblFaultType_Click() { FindFault(); }

  private:
    void show(const FaultWords& words);
    void placeEndCursor(double x);

    Instrument& s_;
    FindFaultControls ui_;
    FindFaultOperations ops_;
};

}  // namespace korvan::app
