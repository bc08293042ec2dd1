#include "panel/command_menu.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <initializer_list>

#include "core/calibration.h"
#include "files/menu_texts.h"
#include "panel/gain_floor.h"
#include "panel/side_keys.h"

namespace korvan::app {

namespace {

constexpr form::Color ButtonIdle = form::colors::Yellow;
constexpr form::Color ButtonPressed = form::colors::Red;
constexpr form::Color CursorKeys = form::colors::Blue;

// The buttons of the main menu that the velocity submenu takes away.
constexpr std::array<int, 14> MainMenuButtons{0, 1, 2, 4, 5, 6, 7, 8, 10, 11, 12, 13, 14, 16};
constexpr std::array<int, 2> VelocitySubmenuButtons{17, 18};

bool oneOf(int index, std::initializer_list<int> set) {
    for (int i : set)
        if (i == index) return true;
    return false;
}

bool pulseOrArcMethod(const Instrument& s) {
    return s.Method == 1 || s.Method == 2;
}

}  // namespace

CommandMenu::CommandMenu(MenuContext ctx, AcquisitionOperations acquisition, LaterActions later)
    : ctx_(std::move(ctx)),
      acquisition_(std::move(acquisition)),
      later_(std::move(later)),
      methodButtons_(ctx_, acquisition_) {}

void CommandMenu::connect() {
    for (int i = 0; i < SoftButtonCount; ++i)
        ctx_.screen("cmdSelect", i).onClick = [this, i] { cmdSelect_Click(i); };
    ctx_.screen("lblcablelength").onClick = [this] { lblcablelength_Click(); };
}

void CommandMenu::cmdSelect_Click(int index) {
    if (index < 0 || index >= SoftButtonCount) return;
    prologue(index);
    action(index);
}

bool CommandMenu::button7StepsOutputCable() {
    const std::string& caption = ctx_.screen("cmdSelect", 7).caption();
    return caption.find("output") != std::string::npos || caption == menu_text::OutputCable.chinese;
}

void CommandMenu::applyOutputCableCoefficient() {
    Instrument& s = ctx_.state;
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
    s.StartCursorStep = 3;
    s.EndCursorStep = 3;
    screen("cmdSelect", 10).setCaption(inLanguage(screen, menu_text::StartCursor));
    screen("cmdSelect", 11).setCaption(inLanguage(screen, menu_text::EndCursor));
    for (const char* name : {"Line1", "Line2", "picZoom"}) screen(name).setVisible(false);
    s.CursorsShown = FlagFalse;
}

void CommandMenu::prologue(int index) {
    Instrument& s = ctx_.state;
    MainScreen& screen = ctx_.screen;

    // A running automatic fault search goes on only while this reads "stop".
    screen.timer("TimerFault").setTag("OK");
    if (index == 0 || index == 13)
        screen("lblFaultType").setCaption(inLanguage(screen, menu_text::FindFault));
    if (button7StepsOutputCable()) applyOutputCableCoefficient();
    s.MenuTime = ctx_.loop.timeOfDay();

    screen("picPreview").setVisible(false);
    screen("showmessage").setVisible(false);
    screen("cmdLeft").setBackColor(CursorKeys);
    screen("cmdRight").setBackColor(CursorKeys);
    screen("cmdStopLineMove").setEnabled(false);

    run(acquisition_.RearmTrigger);

    // The trigger-mode indicator keeps its colour: it shows the capture state.
    for (int i = 0; i < SoftButtonCount; ++i)
        if (i != TriggerModeButton) screen("cmdSelect", i).setBackColor(ButtonIdle);
    if (index != TriggerModeButton) screen("cmdSelect", index).setBackColor(ButtonPressed);

    s.WorkSelect = static_cast<std::int16_t>(index);

    if (oneOf(index, {2, 3, 4, 7, 10, 11})) screen("cmdSelect", 16).setVisible(false);
    if (index == 5 && s.Method == 1) screen("cmdSelect", 16).setVisible(true);

    const bool mainMenuButton = index <= 14;
    if (mainMenuButton && index != 7) s.VertMode = 0;
    if (mainMenuButton) s.TrigModePresses = 0;
    if (mainMenuButton && index != 10 && index != 11) resetCursorCycles();
}

void CommandMenu::action(int index) {
    switch (index) {
        case 0:
            methodButtons_.SwitchMethod();
            break;
        case 1:
            run(later_.DisplayRange);
            break;
        case 2:
            pulseWidthButton();
            break;
        case 3:
            velocityButton();
            break;
        case 4:
            gainButton();
            break;
        case 5:
            methodButtons_.CaptureWaveA();
            break;
        case 6:
            methodButtons_.HoldWaveB();
            break;
        case 7:
            verticalMoveButton();
            break;
        case 8:
            run(later_.SaveWave);
            break;
        // Button 9 lives on a hidden panel: a press from code runs the prologue only.
        case 9:
            break;
        case 10:
            run(later_.StartCursor);
            break;
        case 11:
            run(later_.EndCursor);
            break;
        case 12:
            run(later_.ShutDown);
            break;
        case 13:
            run(later_.OpenWaveBrowser);
            break;
        case 14:
            run(later_.ExportFiles);
            break;
        case 15:
            triggerModeButton();
            break;
        case 16:
            methodButtons_.SubtractWaveB();
            break;
        case 17:
            velocityListButton();
            break;
        case 18:
            velocityBackButton();
            break;
        case 19:
            run(later_.BrowserBack);
            break;
        case 20:
            run(later_.ConfirmWaveBrowser);
            break;
        case 21:
            run(later_.DeleteFile);
            break;
        default:
            break;
    }
}

void CommandMenu::pulseWidthButton() {
    MainScreen& screen = ctx_.screen;
    if (ctx_.state.Method == 3) {
        screen("cmdUp").setVisible(false);
        screen("cmdDown").setVisible(false);
        run(later_.frmDelay);
    } else {
        screen("cmdUp").setVisible(true);
        screen("cmdDown").setVisible(true);
    }
    ctx_.state.WaitingTrig = false;
    for (const char* key : {"cmdLeft", "cmdRight", "cmdStopLineMove", "cmdRun"})
        screen(key).setVisible(false);
}

void CommandMenu::setVelocitySubmenu(bool open) {
    for (int i : VelocitySubmenuButtons) ctx_.screen("cmdSelect", i).setVisible(open);
    for (int i : MainMenuButtons) ctx_.screen("cmdSelect", i).setVisible(!open);
}

void CommandMenu::velocityButton() {
    Instrument& s = ctx_.state;
    if (pulseOrArcMethod(s)) {
        ctx_.screen("lblwavespeed").setCaption(velocityText(s.Velocity));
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
    s.WaveBOffset = 0;
    s.WaitingTrig = false;
    ShowUpDownKeys(ctx_.screen);
    s.WaveBShown = FlagFalse;
}

void CommandMenu::verticalMoveButton() {
    if (button7StepsOutputCable()) {
        ctx_.settings.lblCableOutLength_Click();
        return;
    }
    Instrument& s = ctx_.state;
    s.WaitingTrig = false;
    ShowUpDownKeys(ctx_.screen);
    s.VertMode = 1;
    ctx_.screen("cmdSelect", 7).setCaption(inLanguage(ctx_.screen, menu_text::WaveVerticalMove));
}

void CommandMenu::triggerModeButton() {
    Instrument& s = ctx_.state;
    // Counting stops at the 16-bit limit rather than wrapping to a negative count.
    if (s.TrigModePresses < INT16_MAX)
        s.TrigModePresses = static_cast<std::int16_t>(s.TrigModePresses + 1);
    if (s.TrigModePresses >= TerminatePresses) run(later_.TerminatePrompt);
}

void CommandMenu::velocityListButton() {
    Instrument& s = ctx_.state;
    if (!pulseOrArcMethod(s)) return;
    run(later_.VelocitySet);
    ctx_.screen("lblwavespeed").setCaption(velocityText(s.Velocity));
}

void CommandMenu::velocityBackButton() {
    Instrument& s = ctx_.state;
    if (!pulseOrArcMethod(s)) return;
    ctx_.screen("lblwavespeed").setCaption(velocityText(s.Velocity));
    setVelocitySubmenu(false);
    ctx_.screen("cmdUp").setVisible(false);
    ctx_.screen("cmdDown").setVisible(false);
}

void CommandMenu::lblcablelength_Click() {
    if (pulseOrArcMethod(ctx_.state)) GainFloor(ctx_.state);
    run(acquisition_.ApplyGain);
    run(later_.DialogLength);
}

}  // namespace korvan::app
