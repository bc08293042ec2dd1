/*
 * Shows message boxes that block the caller while the loop keeps running events, until the box is
 * acknowledged by its id or as the oldest open one.
 */
#include "form/message_boxes.h"

#include <algorithm>

#include "form/event_loop.h"

namespace korvan::form {

void MessageBoxes::show(const std::string& text, const std::string& title) {
    const MessageRecord record{nextId_++, title, text};
    log_.push_back(record);
    // With auto-acknowledge the box is only logged; it never opens and onShown is not raised.
    if (autoAcknowledge_) return;
    open_.push_back(record);
    if (onShown) onShown(record);
    while (isOpen(record.id)) {
        loop_.doEvents();
        // idle() is skipped once a handler run inside doEvents has closed the box.
        if (isOpen(record.id)) loop_.idle();
    }
}

bool MessageBoxes::isOpen(int id) const {
    return std::any_of(open_.begin(), open_.end(),
                       [id](const MessageRecord& r) { return r.id == id; });
}

bool MessageBoxes::acknowledge() {
    if (open_.empty()) return false;
    return acknowledge(open_.front().id);
}

bool MessageBoxes::acknowledge(int id) {
    const auto it = std::find_if(open_.begin(), open_.end(),
                                 [id](const MessageRecord& r) { return r.id == id; });
    if (it == open_.end()) return false;
    open_.erase(it);
    if (onClosed) onClosed(id);
    return true;
}

}  // namespace korvan::form
