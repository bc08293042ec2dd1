#pragma once
// Operations that one subsystem starts in another. The composition root binds
// every slot; a feature that is not built yet is bound to notBuiltYet, which
// logs its name, so no slot of the running program is ever empty.

#include <functional>
#include <string>

#include "core/log_sink.h"

namespace korvan::app {

using Operation = std::function<void()>;

// Runs the operation when it is bound (tests may leave slots empty).
inline void run(const Operation& operation) {
    if (operation) operation();
}

// The stand-in for a feature still to come: one line in the log, nothing for
// the operator to see, so scripted clients behave as if the press did nothing.
inline Operation notBuiltYet(LogSink log, std::string name) {
    return [log = std::move(log), name = std::move(name)] {
        if (log) log("not built yet: " + name);
    };
}

}  // namespace korvan::app
