/*
 * Routes the five side keys' events to per-menu steps kept in a map keyed by MenuButton. current()
 * picks the entry named by WorkSelect at the moment of each event, so a route or menu change takes
 * effect on the next key event. A held left or right key is marked only by its KeyHeld colour. The
 * holdRepeat_ timer steps on each tick while that colour lasts, and on the first tick that finds
 * it gone it stops itself and clears held_.
 */
#include "panel/side_key_router.h"

#include <stdexcept>
#include <string>

#include "core/activity.h"

namespace korvan::app {

namespace {

constexpr form::Color KeyHeld = form::colors::Red;
constexpr form::Color KeyIdle = form::colors::Blue;

}  // namespace

SideKeyRouter::SideKeyRouter(MenuState& menu, MainControls& ui, form::EventLoop& loop)
    : state_(menu), ui_(ui), loop_(loop), holdRepeat_("HoldRepeat", -1, nullptr, loop) {
    holdRepeat_.onTimer = [this] { HoldRepeat_Timer(); };
}

void SideKeyRouter::connect() {
    ui_.cmdUp.onClick = [this] { cmdUp_Click(); };
    ui_.cmdDown.onClick = [this] { cmdDown_Click(); };
    for (form::Control* key : {&ui_.cmdUp, &ui_.cmdDown}) {
        key->onMouseDown = [this, key](form::MouseButton, double, double) {
            cmdUpDown_MouseDown(*key);
        };
        key->onMouseUp = [this, key](form::MouseButton, double, double) {
            cmdUpDown_MouseUp(*key);
        };
    }
    for (form::Control* key : {&ui_.cmdLeft, &ui_.cmdRight}) {
        key->onMouseDown = [this, key](form::MouseButton button, double, double) {
            cmdLeftRight_MouseDown(*key, button);
        };
        key->onMouseUp = [this, key](form::MouseButton button, double, double) {
            cmdLeftRight_MouseUp(*key, button);
        };
    }
    ui_.cmdStopLineMove.onClick = [this] { cmdStopLineMove_Click(); };
}

void SideKeyRouter::route(MenuButton menu, SideKeySteps steps) {
    // emplace leaves an existing entry untouched and reports false, so a second route for the same
    // menu throws instead of quietly keeping the first steps.
    if (!routes_.emplace(menu, std::move(steps)).second)
        throw std::logic_error("side keys of menu button " + std::to_string(indexOf(menu)) +
                               " are routed twice");
}

const SideKeySteps* SideKeyRouter::current() const {
    // A WorkSelect with no route yields nullptr, and the keys then run no step.
    const auto found = routes_.find(static_cast<MenuButton>(state_.WorkSelect));
    return found == routes_.end() ? nullptr : &found->second;
}

void SideKeyRouter::cmdUp_Click() {
    // Only the up key counts as operator activity for the idle switch-off.
    StampActivity(state_, loop_);
    if (const SideKeySteps* steps = current()) run(steps->up);
}

void SideKeyRouter::cmdDown_Click() {
    if (const SideKeySteps* steps = current()) run(steps->down);
}

void SideKeyRouter::cmdUpDown_MouseDown(form::Control& key) {
    key.setBackColor(KeyHeld);
}

void SideKeyRouter::cmdUpDown_MouseUp(form::Control& key) {
    key.setBackColor(KeyIdle);
}

void SideKeyRouter::cmdLeftRight_MouseDown(form::Control& key, form::MouseButton button) {
    StampActivity(state_, loop_);
    // With the right mouse button the move latches: it goes on after the
    // release until the stop key, a limit or a drag on the trace ends it.
    ui_.cmdStopLineMove.setEnabled(button == form::MouseButton::Right);
    form::Control& other = &key == &ui_.cmdLeft ? ui_.cmdRight : ui_.cmdLeft;
    key.setBackColor(KeyHeld);
    other.setBackColor(KeyIdle);
    held_ = &key;
    // Interval 0 is the stopped state, as HoldRepeat_Timer uses it, so a repeat pending from an
    // earlier hold is stopped before this press steps.
    holdRepeat_.setInterval(0);
    stepHeldKey();
    // The first step may end the move itself through StopMove, which turns the key KeyIdle, and
    // then the repeat never starts. Example: a press at 0 ms steps at once, and a key still held
    // steps again at 1000, 1050, 1100 ms and so on.
    if (holding()) holdRepeat_.setInterval(HoldFirstRepeatMs);
}

void SideKeyRouter::cmdLeftRight_MouseUp(form::Control& key, form::MouseButton button) {
    // A right-button release leaves the key KeyHeld, so holding() stays true and the repeat goes
    // on; this is the latch. A left-button release makes it KeyIdle, and the next tick stops the
    // timer.
    if (button != form::MouseButton::Right) key.setBackColor(KeyIdle);
}

void SideKeyRouter::cmdStopLineMove_Click() {
    StampActivity(state_, loop_);
    StopMove();
}

void SideKeyRouter::StopMove() {
    ui_.cmdLeft.setBackColor(KeyIdle);
    ui_.cmdRight.setBackColor(KeyIdle);
    ui_.cmdStopLineMove.setEnabled(false);
}

bool SideKeyRouter::holding() const {
    return held_ != nullptr && held_->backColor() == KeyHeld;
}

void SideKeyRouter::stepHeldKey() {
    const SideKeySteps* steps = current();
    if (steps == nullptr) return;
    // held_ is non-null here, because the press sets it first and the timer calls this only after
    // holding() has checked it.
    run(held_ == &ui_.cmdLeft ? steps->left : steps->right);
}

void SideKeyRouter::HoldRepeat_Timer() {
    // A release or StopMove only recolours the key. This tick is where the timer is stopped and
    // held_ cleared, so one tick may pass after a release without a step.
    if (!holding()) {
        holdRepeat_.setInterval(0);
        held_ = nullptr;
        return;
    }
    stepHeldKey();
    // The step may have called StopMove, so holding() is checked again to keep a finished move
    // from being rescheduled.
    if (holding())
        holdRepeat_.setInterval(HoldRepeatMs);
    else
        holdRepeat_.setInterval(0);
}

}  // namespace korvan::app
