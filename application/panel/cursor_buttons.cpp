/*
 * Drives the start- and end-cursor buttons. Each press resets the other button's cycle and
 * caption, restores picmain's scale, shows the cursors and left/right keys, then advances its own
 * step with nextStep. At step 2 the button shows its enlarging text, the matching cursor flag is
 * set and the zoom window opens on that cursor. At the other steps the window is hidden and Xmove
 * returns to the coarse step.
 */
#include "panel/cursor_buttons.h"

#include <cmath>

#include "core/menu_texts.h"
#include "panel/side_keys.h"

namespace korvan::app {

namespace {

// The cycle 1 -> 2 -> 3 -> 1; the zoom window is up at 2. The menu's prologue
// sets 3 when another button is pressed, so the next press starts at 1.
constexpr std::int16_t ZoomStep = 2;

// 1 goes to 2 and 2 to 3. Any value of 3 or more goes back to 1, and 0 goes to 1.
std::int16_t nextStep(std::int16_t step) {
    return step < 3 ? static_cast<std::int16_t>(step + 1) : std::int16_t{1};
}

}  // namespace

CursorButtons::CursorButtons(Instrument& state, MainScreen& screen, Cursors& cursors,
                             ZoomWindow& zoom)
    : s_(state), screen_(screen), ui_(screen.ui()), cursors_(cursors), zoom_(zoom) {}

void CursorButtons::useMainScale() {
    ui_.picmain.setScale(0, 128, s_.sWidth, -128);
}

void CursorButtons::coarseStep() {
    // For example, sWidth 800 gives floor(2)+1 = 3, and sWidth 1200 gives floor(3)+1 = 4.
    s_.Xmove = static_cast<std::int32_t>(std::floor(2.0 * s_.sWidth / 800.0)) + 1;
}

void CursorButtons::openZoom(const form::LineObject& cursor) {
    ui_.picZoom.setVisible(true);
    zoom_.centreOn(cursor);
    // Xmove is set before DrawZoom, so the window is drawn with the one-sample step already in
    // force.
    s_.Xmove = 1;
    zoom_.DrawZoom();
}

void CursorButtons::StartCursor() {
    ui_.lineZoomCenter.setBorderColor(form::colors::Red);
    useMainScale();
    // Resetting the other button to 3 means its next press starts its cycle at 1 without the zoom.
    s_.EndCursorStep = 3;
    ui_.cmdSelect[MenuButton::EndCursor].setCaption(inLanguage(screen_, menu_text::EndCursor));
    s_.WaitingTrig = false;
    ShowLeftRightKeys(screen_);
    cursors_.ShowCursors();

    s_.StartCursorStep = nextStep(s_.StartCursorStep);
    form::Control& button = ui_.cmdSelect[MenuButton::StartCursor];
    if (s_.StartCursorStep == ZoomStep) {
        button.setCaption(inLanguage(screen_, menu_text::StartEnlarging));
        s_.StartCursorOn = FlagTrue;
        s_.EndCursorOn = FlagFalse;
        openZoom(ui_.Line1);
    } else {
        button.setCaption(inLanguage(screen_, menu_text::StartCursor));
        ui_.picZoom.setVisible(false);
        coarseStep();
    }
}

void CursorButtons::EndCursor() {
    ui_.Line2.setVisible(true);
    ui_.lineZoomCenter.setBorderColor(form::colors::Blue);
    useMainScale();
    s_.StartCursorStep = 3;
    ui_.cmdSelect[MenuButton::StartCursor].setCaption(inLanguage(screen_, menu_text::StartCursor));
    cursors_.ShowCursors();
    // Only the end button restores the cursors and makes Line2 visible before stepping.
    cursors_.RestoreCursors();
    s_.WaitingTrig = false;
    ShowLeftRightKeys(screen_);

    s_.EndCursorStep = nextStep(s_.EndCursorStep);
    form::Control& button = ui_.cmdSelect[MenuButton::EndCursor];
    if (s_.EndCursorStep == ZoomStep) {
        s_.StartCursorOn = FlagFalse;
        s_.EndCursorOn = FlagTrue;
        button.setCaption(inLanguage(screen_, menu_text::EndEnlarging));
        openZoom(ui_.Line2);
    } else {
        button.setCaption(inLanguage(screen_, menu_text::EndCursor));
        ui_.picZoom.setVisible(false);
        coarseStep();
    }
}

}  // namespace korvan::app
