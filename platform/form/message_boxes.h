#pragma once
// Message boxes with an OK button. Modal by meaning: the caller waits, and
// other events keep running meanwhile. The view shows each as a real dialog;
// tests and the automation socket read and acknowledge them.

#include <functional>
#include <string>
#include <vector>

namespace korvan::form {

class EventLoop;

struct MessageRecord {
    int id = 0;
    std::string title;
    std::string text;
};

class MessageBoxes {
  public:
    explicit MessageBoxes(EventLoop& loop) : loop_(loop) {}

    // Shows the message and returns once OK has been pressed on it.
    void show(const std::string& text, const std::string& title);

    // Open boxes, oldest first.
    const std::vector<MessageRecord>& open() const { return open_; }
    // Every box shown since start.
    const std::vector<MessageRecord>& log() const { return log_; }
    // Presses OK on the oldest open box; false when none is open.
    bool acknowledge();
    bool acknowledge(int id);

    // Tests without an operator: every box is answered as soon as it is shown.
    void setAutoAcknowledge(bool on) { autoAcknowledge_ = on; }

    // For the view: a box was opened or closed.
    std::function<void(const MessageRecord&)> onShown;
    std::function<void(int id)> onClosed;

  private:
    bool isOpen(int id) const;

    EventLoop& loop_;
    std::vector<MessageRecord> open_;
    std::vector<MessageRecord> log_;
    int nextId_ = 1;
    bool autoAcknowledge_ = false;
};

}  // namespace korvan::form
