#pragma once
// The header a wave file stores, taken from the live measurement: the one
// mapping that saving and the browser's keeping aside both use.

#include "core/instrument.h"
#include "wavefile/wave_record.h"

namespace korvan::app {

inline wavefile::WaveHeader liveHeader(const Instrument& s) {
    return {s.Method,         s.Velocity, s.LScope,    s.TraceBaseline,           s.FaultDistance,
            s.SampleInterval, s.TestDate, s.SpareText, s.WaveBShown != FlagFalse, s.SpareFlag};
}

}  // namespace korvan::app
