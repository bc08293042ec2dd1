/*
 * Maps each descriptor and direction pair to one QSocketNotifier and its callback; watch sets or
 * replaces the callback and switches the notifier on, unwatch only switches it off.
 */
#include "qt/qt_fd_watcher.h"

namespace korvan::qt {

void QtFdWatcher::watch(int fd, automation::Readiness direction, std::function<void()> ready) {
    const auto key = std::make_pair(fd, direction);
    Watch& w = watches_[key];
    w.ready = std::move(ready);
    if (!w.notifier) {
        const auto type = direction == automation::Readiness::Read ? QSocketNotifier::Read
                                                                   : QSocketNotifier::Write;
        w.notifier = std::make_unique<QSocketNotifier>(fd, type);
        QObject::connect(w.notifier.get(), &QSocketNotifier::activated, [this, key] {
            const auto it = watches_.find(key);
            // An activation for a watch switched off in the meantime is dropped.
            if (it == watches_.end() || !it->second.notifier->isEnabled()) return;
            // A copy: the callback may watch this descriptor again.
            const auto ready = it->second.ready;
            ready();
        });
    }
    w.notifier->setEnabled(true);
}

void QtFdWatcher::unwatch(int fd, automation::Readiness direction) {
    // Unwatching a pair never watched does nothing.
    const auto it = watches_.find({fd, direction});
    if (it != watches_.end()) it->second.notifier->setEnabled(false);
}

}  // namespace korvan::qt
