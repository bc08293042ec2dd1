/*
 * KorvanLook ties the window's events and the serial port's receive event to handlers that share
 * one state: the last sign of use on the monotonic clock, the low-battery count-down kept as text
 * in Timer1's tag, lowVoltage_, and the received bytes in rxHex_. Each tick checks for use, stands
 * by while the application runs, counts the low-battery tag down, then runs IdleCheck, which opens
 * the port or shuts down. Each receive event reads the bytes, turns a battery frame into
 * lowVoltage_ and the status line, and checks idleness again. Once endProgram sets ended_, every
 * handler returns at once.
 */
#include "korvan_look.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <exception>

#include "clock_text.h"
#include "look_texts.h"

namespace korvan::look {
namespace {

// Gives the std::string + string_view concatenations used throughout this file.
std::string operator+(std::string text, std::string_view more) {
    text.append(more);
    return text;
}

// The numeric value of a text as the design reads the tag: its leading
// number, 0 when there is none.
int numberIn(const std::string& text) {
    // std::from_chars leaves value untouched when no digits follow, so that case stays 0. A
    // leading minus is read, so the tag "-3" gives -3, which the count-down needs.
    int value = 0;
    const char* first = text.data();
    while (first != text.data() + text.size() && *first == ' ') ++first;
    std::from_chars(first, text.data() + text.size(), value);
    return value;
}

// Whole part (floor) of what is left of the idle time.
std::string secondsLeft(double idle) {
    // For example, idle 412.7 s gives floor(187.3) and so "187". Past ShutDownAfterSeconds the
    // text turns negative.
    return std::to_string(static_cast<long>(std::floor(ShutDownAfterSeconds - idle)));
}

}  // namespace

// The handlers capture this, so the window and the port call back into this object. That is why
// copying is deleted.
KorvanLook::KorvanLook(form::Desktop& desktop, LookServices services, LookConfig config)
    : desktop_(desktop),
      loop_(desktop.loop()),
      services_(services),
      config_(std::move(config)),
      window_(desktop.loop()) {
    window_.form().onMouseDown = [this](form::MouseButton, double, double) { Form_MouseDown(); };
    window_.Command1.onClick = [this] { Command1_Click(); };
    window_.Timer1.onTimer = [this] { Timer1_Timer(); };
    services_.port.onReceive = [this] { MSComm1_OnComm(); };
}

// Both idle time and lastActivity_ use this monotonic clock, so setting the wall clock does not
// change them.
double KorvanLook::now() const {
    return static_cast<double>(loop_.monotonicMs()) / 1000.0;
}

double KorvanLook::idleSeconds() const {
    return now() - lastActivity_;
}

int KorvanLook::countDown() const {
    return numberIn(window_.Timer1.tag());
}

void KorvanLook::log(const std::string& line) const {
    if (config_.log) config_.log(line);
}

// Stamping here makes idle time start at load. Without it, lastActivity_ would stay 0 and idle
// time would equal the clock's whole reading.
void KorvanLook::Form_Load() {
    desktop_.registerForm(window_.form());
    lowVoltage_ = false;
    window_.Timer1.setTag("0");
    window_.Timer1.setInterval(config_.tickMs);
    window_.form().hide();
    stampActivity();
}

void KorvanLook::Form_MouseDown() {
    stampActivity();
}

void KorvanLook::Command1_Click() {
    endProgram();
}

// Only ShutDownCancelValue (100) takes the shut-down path. Every other value ends the program.
void KorvanLook::Form_QueryUnload(int cancel, int /*unloadMode*/) {
    if (cancel == ShutDownCancelValue) {
        ShutDownMachine();
        return;
    }
    endProgram();
}

// ticks_ is counted only for ticks before the end. Because a closed port stamps activity, idle
// time grows only across ticks while the port is open.
void KorvanLook::Timer1_Timer() {
    if (ended_) return;
    ++ticks_;
    auto& port = services_.port;
    if (!port.isOpen()) stampActivity();

    checkForUse();

    // While the application runs, both the count-down and IdleCheck are skipped.
    if (applicationRunning()) {
        standByForApplication();
        return;
    }
    // The tag drops by one each tick while lowVoltage_ holds. Starting from "0", seven ticks give
    // -7, below LowBatteryLastTick (-6), so IdleCheck shuts down.
    if (lowVoltage_) window_.Timer1.setTag(std::to_string(countDown() - 1));
    IdleCheck();
}

// Idle above 300 s shows the window and the count-down, and above 600 s shuts down. The ended_
// check follows because a shut-down that succeeds ends the program.
void KorvanLook::IdleCheck() {
    if (ended_) return;
    if (idleSeconds() > CountdownFromSeconds) {
        window_.form().show();
        showIdleCountdown();
        if (idleSeconds() > ShutDownAfterSeconds) ShutDownMachine();
        if (ended_) return;
    }
    if (countDown() < LowBatteryLastTick) {
        ShutDownMachine();
        return;
    }
    auto& port = services_.port;
    if (!port.isOpen()) {
        appendToLog(std::string(PortOpening) + config_.serialDevice + PortOpened);
        // A port another program holds stays closed; the next tick tries again.
        port.setReceiveThreshold(ReceiveThreshold);
        if (!port.open(config_.serialDevice, PortSettings))
            log("cannot open " + config_.serialDevice + ": " + port.errorString());
    } else {
        // An open port only logs its state together with the current RxHex text.
        appendToLog(std::string(PortAlreadyOpen) + config_.serialDevice + PortIsOpen +
                    rxHex_.text());
    }
}

void KorvanLook::MSComm1_OnComm() {
    if (ended_) return;
    // A failing line (a port unplugged under us, a read error) ends this
    // receive event and nothing else: the next event or tick tries again.
    try {
        evaluateReceived();
    } catch (const std::exception& e) {
        log(std::string("serial receive: ") + e.what());
    }
}

// Without a frame start nothing is logged or evaluated. Levels 72 and 73 fall between LowLevel and
// HighLevel and change neither lowVoltage_ nor the window.
void KorvanLook::evaluateReceived() {
    auto& port = services_.port;
    rxHex_.append(port.readAll());
    if (!rxHex_.cutAtFrameStart()) {
        // Noise without a frame start would otherwise pile up for ever.
        rxHex_.keepNewest();
        return;
    }
    appendToLog(rxHex_.text());

    if (rxHex_.holdsFrame()) {
        if (const auto level = rxHex_.frameLevel()) {
            const std::string L = std::to_string(*level);
            window_.lblTimer.setCaption(std::string(CurrentLevel) + L);
            if (*level < LowLevel) {
                lowVoltage_ = true;
                const int t = countDown();
                // For example, tag -3 gives floor(-1.5) + 4 = 2 minutes, and tag 0 gives 4.
                const int minutes = static_cast<int>(std::floor(t / 2.0)) + 4;
                window_.lblTimer.setCaption(std::string(LevelIs) + L + TooLow +
                                            std::to_string(minutes) + MinutesToShutDown +
                                            timeText(loop_));
                window_.form().show();
            } else if (*level > HighLevel) {
                lowVoltage_ = false;
                window_.Timer1.setTag("0");
                window_.Text1.setText({});
                window_.lblTimer.setCaption(std::string(LevelIs) + L + " , " + timeText(loop_));
                window_.form().hide();
            }
        }
        // While the text is 30 characters or fewer, the same frame stays at the front and is
        // evaluated again on the next event.
        rxHex_.slide();
    }

    if (applicationRunning()) standByForApplication();
    if (IsWindowOpen(TerminalTitle)) {
        window_.lblTimer.setCaption(std::string(TerminalTitle) + IsRunningSuffix);
        closePort();
    }
    if (idleSeconds() > CountdownFromSeconds) {
        showIdleCountdown();
        if (idleSeconds() > ShutDownAfterSeconds) ShutDownMachine();
    }
}

// If the power-off is refused, shuttingDown_ is cleared so that a later tick or frame can start
// the path again.
void KorvanLook::ShutDownMachine() {
    // The path waits for the port with events running, so a tick or a frame
    // can ask for it again meanwhile; the running one carries on alone.
    if (shuttingDown_ || ended_) return;
    shuttingDown_ = true;
    log("shutting the machine down (idle " + std::to_string(static_cast<long>(idleSeconds())) +
        " s, count-down " + window_.Timer1.tag() + ")");
    window_.form().setCaption(std::string(ShuttingDownCaption) + dateTimeText(loop_));
    window_.lblTimer.setCaption(std::string(PortHeldElsewhere));

    auto& port = services_.port;
    // There is no limit on attempts: this loop runs until the port opens or the program ends.
    while (!port.isOpen() && !ended_) {
        port.setReceiveThreshold(ReceiveThreshold);
        port.open(config_.serialDevice, PortSettings);
        loop_.doEvents();
        if (!port.isOpen()) loop_.idle();
    }
    // The frame is written ShutDownFrameRepeats times, with events run between writes. A failed
    // write is only logged.
    for (int i = 0; i < ShutDownFrameRepeats && !ended_; ++i) {
        if (!port.write(ShutDownFrame))
            log("the shut-down frame could not be sent: " + port.errorString());
        loop_.doEvents();
    }
    if (ended_) return;

    if (services_.powerOff.shutDown()) {
        closePort();
        window_.form().hide();
        endProgram();
        return;
    }
    window_.form().setCaption(std::string(ShutDownRefused));
    shuttingDown_ = false;
}

bool KorvanLook::IsWindowOpen(std::string_view title) {
    return services_.windows.exists(std::string(title));
}

bool KorvanLook::applicationRunning() {
    return IsWindowOpen(ApplicationTitle) ||
           services_.programs.running(std::string(ApplicationProgram));
}

// With a readable pointer the session's idle time is never consulted. lastPointer_ starts at (0,0)
// and moves only on a counted move, so small steps add up: 6 px and then another 6 px make 12 >
// 10.
void KorvanLook::checkForUse() {
    if (const auto at = services_.pointer.read()) {
        if (std::abs(at->x - lastPointer_.x) + std::abs(at->y - lastPointer_.y) >
            PointerMoveThreshold) {
            stampActivity();
            lastPointer_ = *at;
            window_.lblTimer.setCaption(std::string(MouseMovedTo) + std::to_string(at->x) + " , " +
                                        std::to_string(at->y) + ",           " +
                                        dateTimeText(loop_));
        }
        return;
    }
    // The session was last used `idle` seconds ago; a press on the window
    // since then is the later use. Where nobody can tell, the machine counts
    // as in use now rather than be switched off under an operator's hands.
    const double idle = services_.sessionIdle.idleSeconds().value_or(0.0);
    // std::max keeps a later stamp, such as a press on the window, from being pushed back by the
    // session's older idle time.
    lastActivity_ = std::max(lastActivity_, now() - idle);
}

void KorvanLook::appendToLog(std::string_view text) {
    std::string log = window_.Text1.text();
    log.append(text);
    if (log.size() > Text1Limit) {
        // Keep the newest part, starting on a whole UTF-8 character.
        std::size_t cut = log.size() - Text1Limit;
        while (cut < log.size() && (static_cast<unsigned char>(log[cut]) & 0xC0) == 0x80) ++cut;
        log.erase(0, cut);
    }
    window_.Text1.setText(log);
}

void KorvanLook::showIdleCountdown() {
    window_.lblTimer.setCaption(std::string(IdleCountdown) + secondsLeft(idleSeconds()) + Seconds);
}

// Closing the port lets the application take it. On the next tick the closed port stamps activity,
// so idle time does not build up meanwhile.
void KorvanLook::standByForApplication() {
    window_.lblTimer.setCaption(std::string(ApplicationTitle) + IsRunningSuffix);
    window_.Timer1.setTag("0");
    lowVoltage_ = false;
    window_.Text1.setText({});
    window_.form().hide();
    closePort();
}

void KorvanLook::closePort() {
    if (services_.port.isOpen()) services_.port.close();
}

// endProgram runs only once. The tick's interval is set to 0 and the port closed before the quit
// callback runs.
void KorvanLook::endProgram() {
    if (ended_) return;
    ended_ = true;
    window_.Timer1.setInterval(0);
    closePort();
    if (config_.endProgram) config_.endProgram();
}

}  // namespace korvan::look
