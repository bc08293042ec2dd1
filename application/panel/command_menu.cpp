/*
 * Every soft-button click goes through cmdSelect_Click. The index is checked, turned into a
 * MenuButton, and passed first to prologue and then to action. The prologue does the shared work
 * of any press: it tells the fault search to stop, reapplies the output-cable coefficient while
 * button 7 has that role, stamps activity, re-arms the trigger, recolours the buttons, records
 * WorkSelect and resets the sub-modes. Each action then either changes menu state and side keys
 * here or calls out through AcquisitionOperations, LaterActions and MethodButtons. The velocity
 * submenu swaps the main buttons for VelocityList and VelocityBack and later swaps them back.
 */
#include "panel/command_menu.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <initializer_list>

#include "core/activity.h"
#include "core/calibration.h"
#include "core/menu_texts.h"
#include "panel/gain_floor.h"
#include "panel/side_keys.h"

namespace korvan::app {

namespace {

// Yellow marks an idle button and red the one just pressed; the left and right keys go back to
// blue on every press.
constexpr form::Color ButtonIdle = form::colors::Yellow;
constexpr form::Color ButtonPressed = form::colors::Red;
constexpr form::Color CursorKeys = form::colors::Blue;

using B = MenuButton;

// The buttons of the main menu that the velocity submenu takes away.
constexpr std::array MainMenuButtons{B::Method,      B::DisplayRange, B::PulseWidth,   B::Gain,
                                     B::WaveA,       B::WaveB,        B::VerticalMove, B::SaveWave,
                                     B::StartCursor, B::EndCursor,    B::ShutDown,     B::WaveFiles,
                                     B::Export,      B::Difference};
// Shown in place of MainMenuButtons while the velocity submenu is open; setVelocitySubmenu
// switches both sets in one call so only one of them is visible.
constexpr std::array VelocitySubmenuButtons{B::VelocityList, B::VelocityBack};

// A linear search of a short list; an empty list gives false.
bool oneOf(MenuButton button, std::initializer_list<MenuButton> set) {
    for (MenuButton b : set)
        if (b == button) return true;
    return false;
}

// Buttons 0..14: the ones that reset the method's sub-modes when pressed.
bool mainMenuButton(MenuButton button) {
    // Depends on the declared order of MenuButton, so a button inserted before Export changes
    // which presses reset the sub-modes.
    return indexOf(button) <= indexOf(B::Export);
}

// The velocity submenu, the velocity list and the gain floor act only for methods 1 and 2; any
// other method skips them.
bool pulseOrArcMethod(const Instrument& s) {
    return s.Method == 1 || s.Method == 2;
}

}  // namespace

// ui_ and methodButtons_ use the members ctx_ and acquisition_, not the moved-from parameters.
// This works because those members are declared, and so initialised, before them.
CommandMenu::CommandMenu(MenuContext ctx, AcquisitionOperations acquisition, LaterActions later)
    : ctx_(std::move(ctx)),
      ui_(ctx_.screen.ui()),
      acquisition_(std::move(acquisition)),
      later_(std::move(later)),
      methodButtons_(ctx_, acquisition_) {}

void CommandMenu::connect() {
    // Each lambda captures its own index, so control i always dispatches i. They also capture
    // this, so the menu must outlive the controls' handlers.
    for (int i = 0; i < MenuButtonCount; ++i)
        ui_.cmdSelect[i].onClick = [this, i] { cmdSelect_Click(i); };
    ui_.lblcablelength.onClick = [this] { lblcablelength_Click(); };
}

void CommandMenu::cmdSelect_Click(int index) {
    // Out-of-range indexes are dropped before the cast, so no invalid MenuButton is ever made.
    if (index < 0 || index >= MenuButtonCount) return;
    const auto pressed = static_cast<MenuButton>(index);
    prologue(pressed);
    action(pressed);
}

// Button 7 doubles as the output-cable button, and only its caption tells the role: an English
// caption containing "output", or exactly the Chinese output-cable text.
bool CommandMenu::button7StepsOutputCable() {
    const std::string& caption = ui_.cmdSelect[B::VerticalMove].caption();
    return caption.find("output") != std::string::npos || caption == menu_text::OutputCable.chinese;
}

void CommandMenu::applyOutputCableCoefficient() {
    Instrument& s = ctx_.state;
    // Lengths 5, 30 and 50 pick their own coefficient. Any other length, such as 40, is reset to 5
    // and uses the 5 m coefficient before conversion by cableCorrectionNs.
    float coefficient = s.OutCable5Coef;
    if (s.OutCableLen == 30) {
        coefficient = s.OutCable30Coef;
    } else if (s.OutCableLen == 50) {
        coefficient = s.OutCable50Coef;
    } else if (s.OutCableLen != 5) {
        s.OutCableLen = 5;
    }
    s.OutCableCoef = cableCorrectionNs(coefficient, ctx_.log);
}

void CommandMenu::resetCursorCycles() {
    Instrument& s = ctx_.state;
    MainScreen& screen = ctx_.screen;
    // Step 3 ends the cycle, so the next press of either cursor button starts again at step 1.
    s.StartCursorStep = 3;
    s.EndCursorStep = 3;
    ui_.cmdSelect[B::StartCursor].setCaption(inLanguage(screen, menu_text::StartCursor));
    ui_.cmdSelect[B::EndCursor].setCaption(inLanguage(screen, menu_text::EndCursor));
    ui_.Line1.setVisible(false);
    ui_.Line2.setVisible(false);
    ui_.picZoom.setVisible(false);
    s.CursorsShown = FlagFalse;
}

void CommandMenu::prologue(MenuButton pressed) {
    Instrument& s = ctx_.state;
    MainScreen& screen = ctx_.screen;

    // A running automatic fault search goes on only while this reads "stop".
    ui_.TimerFault.setTag("OK");
    if (pressed == B::Method || pressed == B::WaveFiles)
        ui_.lblFaultType.setCaption(inLanguage(screen, menu_text::FindFault));
    // This runs on every press while button 7 has the cable role, so a changed OutCableLen takes
    // effect at the next press of any button.
    if (button7StepsOutputCable()) applyOutputCableCoefficient();
    StampActivity(s, ctx_.loop);

    ui_.picPreview.setVisible(false);
    ui_.showmessage.setVisible(false);
    ui_.cmdLeft.setBackColor(CursorKeys);
    ui_.cmdRight.setBackColor(CursorKeys);
    ui_.cmdStopLineMove.setEnabled(false);

    run(acquisition_.RearmTrigger);

    // The trigger-mode indicator keeps its colour: it shows the capture state.
    for (int i = 0; i < MenuButtonCount; ++i)
        if (i != indexOf(B::TriggerMode)) ui_.cmdSelect[i].setBackColor(ButtonIdle);
    // TriggerMode never turns red, and the loop above leaves its colour alone.
    if (pressed != B::TriggerMode) ui_.cmdSelect[pressed].setBackColor(ButtonPressed);

    // For example, a press of Gain stores indexOf(Gain).
    s.WorkSelect = static_cast<std::int16_t>(indexOf(pressed));

    // Hiding comes before the WaveA check, so under method 1 a press of WaveA shows Difference
    // again.
    if (oneOf(pressed,
              {B::PulseWidth, B::Velocity, B::Gain, B::VerticalMove, B::StartCursor, B::EndCursor}))
        ui_.cmdSelect[B::Difference].setVisible(false);
    if (pressed == B::WaveA && s.Method == 1) ui_.cmdSelect[B::Difference].setVisible(true);

    // A press of VerticalMove keeps VertMode, because its own action sets it to 1. A press of
    // StartCursor or EndCursor keeps the cursor cycles, so their actions carry them on.
    if (mainMenuButton(pressed) && pressed != B::VerticalMove) s.VertMode = 0;
    // Any main-menu press restarts the count, so only presses of TriggerMode, with no main-menu
    // press between them, reach TerminatePresses.
    if (mainMenuButton(pressed)) s.TrigModePresses = 0;
    if (mainMenuButton(pressed) && pressed != B::StartCursor && pressed != B::EndCursor)
        resetCursorCycles();
}

void CommandMenu::action(MenuButton pressed) {
    switch (pressed) {
        case B::Method:
            methodButtons_.SwitchMethod();
            break;
        case B::DisplayRange:
            run(later_.DisplayRange);
            break;
        case B::PulseWidth:
            pulseWidthButton();
            break;
        case B::Velocity:
            velocityButton();
            break;
        case B::Gain:
            gainButton();
            break;
        case B::WaveA:
            methodButtons_.CaptureWaveA();
            break;
        case B::WaveB:
            methodButtons_.HoldWaveB();
            break;
        case B::VerticalMove:
            verticalMoveButton();
            break;
        case B::SaveWave:
            run(later_.SaveWave);
            break;
        // This button lives on a hidden panel: a press from code runs the prologue only.
        case B::HiddenStartCursor:
            break;
        case B::StartCursor:
            run(later_.StartCursor);
            break;
        case B::EndCursor:
            run(later_.EndCursor);
            break;
        case B::ShutDown:
            run(later_.ShutDown);
            break;
        case B::WaveFiles:
            run(later_.OpenWaveBrowser);
            break;
        case B::Export:
            run(later_.ExportFiles);
            break;
        case B::TriggerMode:
            triggerModeButton();
            break;
        case B::Difference:
            methodButtons_.SubtractWaveB();
            break;
        case B::VelocityList:
            velocityListButton();
            break;
        case B::VelocityBack:
            velocityBackButton();
            break;
        case B::BrowserBack:
            run(later_.BrowserBack);
            break;
        case B::BrowserOk:
            run(later_.ConfirmWaveBrowser);
            break;
        case B::DeleteFile:
            run(later_.DeleteFile);
            break;
    }
}

void CommandMenu::pulseWidthButton() {
    // Method 3 hides the up and down keys and opens frmDelay; other methods set the width with
    // those keys.
    if (ctx_.state.Method == 3) {
        ui_.cmdUp.setVisible(false);
        ui_.cmdDown.setVisible(false);
        run(later_.frmDelay);
    } else {
        ui_.cmdUp.setVisible(true);
        ui_.cmdDown.setVisible(true);
    }
    ctx_.state.WaitingTrig = false;
    // The left, right, stop and run keys are hidden so that only the up and down keys remain for
    // this button.
    for (form::Control* key : {&ui_.cmdLeft, &ui_.cmdRight, &ui_.cmdStopLineMove, &ui_.cmdRun})
        key->setVisible(false);
}

void CommandMenu::setVelocitySubmenu(bool open) {
    for (MenuButton b : VelocitySubmenuButtons) ui_.cmdSelect[b].setVisible(open);
    for (MenuButton b : MainMenuButtons) ui_.cmdSelect[b].setVisible(!open);
}

void CommandMenu::velocityButton() {
    Instrument& s = ctx_.state;
    // The velocity text is refreshed before the submenu opens. Other methods skip the submenu but
    // still show the cursors and recalculate.
    if (pulseOrArcMethod(s)) {
        ui_.lblwavespeed.setCaption(velocityText(s.Velocity));
        setVelocitySubmenu(true);
    }
    run(later_.ShowCursors);
    run(later_.RestoreCursors);
    s.WaitingTrig = false;
    ShowUpDownKeys(ctx_.screen);
    run(later_.Calculate);
}

void CommandMenu::gainButton() {
    Instrument& s = ctx_.state;
    // The wave B offset and the wave B flag are cleared on every gain press.
    s.WaveBOffset = 0;
    s.WaitingTrig = false;
    ShowUpDownKeys(ctx_.screen);
    s.WaveBShown = FlagFalse;
}

void CommandMenu::verticalMoveButton() {
    // In the cable role the press only opens the cable-length dialog. It returns before VertMode
    // and the caption are set, so VertMode keeps its earlier value.
    if (button7StepsOutputCable()) {
        ctx_.settings.lblCableOutLength_Click();
        return;
    }
    Instrument& s = ctx_.state;
    s.WaitingTrig = false;
    ShowUpDownKeys(ctx_.screen);
    s.VertMode = 1;
    ui_.cmdSelect[B::VerticalMove].setCaption(inLanguage(ctx_.screen, menu_text::WaveVerticalMove));
}

void CommandMenu::triggerModeButton() {
    Instrument& s = ctx_.state;
    // Counting stops at the 16-bit limit rather than wrapping to a negative count.
    if (s.TrigModePresses < INT16_MAX)
        s.TrigModePresses = static_cast<std::int16_t>(s.TrigModePresses + 1);
    // The count is tested with >=, so the fifth press opens the prompt and so does every further
    // one until a main-menu button resets the count.
    if (s.TrigModePresses >= TerminatePresses) run(later_.TerminatePrompt);
}

void CommandMenu::velocityListButton() {
    Instrument& s = ctx_.state;
    // With any method but 1 or 2 the press does nothing past the prologue.
    if (!pulseOrArcMethod(s)) return;
    run(later_.VelocitySet);
    ui_.lblwavespeed.setCaption(velocityText(s.Velocity));
}

void CommandMenu::velocityBackButton() {
    Instrument& s = ctx_.state;
    if (!pulseOrArcMethod(s)) return;
    ui_.lblwavespeed.setCaption(velocityText(s.Velocity));
    setVelocitySubmenu(false);
    ui_.cmdUp.setVisible(false);
    ui_.cmdDown.setVisible(false);
}

void CommandMenu::lblcablelength_Click() {
    // For methods 1 and 2 the gain floor is applied first; ApplyGain and the length dialog then
    // run for every method.
    if (pulseOrArcMethod(ctx_.state)) GainFloor(ctx_.state);
    run(acquisition_.ApplyGain);
    run(later_.DialogLength);
}

}  // namespace korvan::app
