#pragma once
// Socket readiness from the Qt loop: one QSocketNotifier per descriptor and
// direction. Notifiers are switched off rather than deleted when unwatched, as
// unwatching happens inside their own activation.

#include <QSocketNotifier>
#include <functional>
#include <map>
#include <memory>
#include <utility>

#include "automation/fd_watcher.h"

namespace korvan::qt {

class QtFdWatcher : public automation::FdWatcher {
  public:
    void watch(int fd, automation::Readiness direction, std::function<void()> ready) override;
    void unwatch(int fd, automation::Readiness direction) override;

  private:
    struct Watch {
        std::unique_ptr<QSocketNotifier> notifier;
        std::function<void()> ready;
    };
    std::map<std::pair<int, automation::Readiness>, Watch> watches_;
};

}  // namespace korvan::qt
