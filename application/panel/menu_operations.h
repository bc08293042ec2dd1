#pragma once
// What the command menu starts in other subsystems. The composition root binds
// each to its owner; an operation left unbound does nothing, so the menu runs
// while the subsystems behind some buttons are still to come.

#include <functional>

namespace korvan::app {

using Operation = std::function<void()>;

// Runs the operation when it is bound.
inline void run(const Operation& operation) {
    if (operation) operation();
}

// The acquisition cycle and the drawing, used on every press and by the
// method and capture buttons.
struct AcquisitionOperations {
    // Trigger, zoom rates and run command sent to the board again.
    Operation RearmTrigger;
    // Gain to the board, lblVolDiv and the gain indicator.
    Operation ApplyGain;
    // Board set up in full, started, TimerXin started.
    Operation ArmAcquisition;
    // One capture: trigger wait, read-out, alignment, drawing.
    Operation CapturePass;
    // After Method changed: method-3 gain and the output-cable correction.
    Operation MethodChanged;
    // Drawing(picmain, pic, WaveA, false): the redraw of the main display.
    Operation Drawing;
    // The nine boxes of the gain indicator follow Gain.
    Operation ShowGainBar;
};

// The buttons and dialogs that belong to other subsystems. Each is what the
// button does after the common prologue; until bound, the press runs the
// prologue only.
struct LaterActions {
    // Button 1: WaitingTrig off, no side keys, T2 := 0, DialogLength shown.
    Operation DisplayRange;
    // The range dialog shown without waiting (also from lblcablelength).
    Operation DialogLength;
    // The trigger-delay dialog of the pulse-current method (button 2).
    Operation frmDelay;
    // Cursor operations of the velocity button (button 3).
    Operation ShowCursors;
    Operation RestoreCursors;
    Operation Calculate;
    // Button 8: WaitingTrig off, frmSaveFile shown.
    Operation SaveWave;
    // Buttons 10 and 11: the cursor and zoom cycles.
    Operation StartCursor;
    Operation EndCursor;
    // Button 12: the shut-down confirmation.
    Operation ShutDown;
    // Button 13: OpenWaveBrowser.
    Operation OpenWaveBrowser;
    // Button 14: the export to the removable disk.
    Operation ExportFiles;
    // Button 15 pressed the fifth time in a row (or more).
    Operation TerminatePrompt;
    // Button 17: the velocity list dialog, shown without waiting.
    Operation VelocitySet;
    // Buttons 19, 20, 21 of the browser menu.
    Operation BrowserBack;
    Operation ConfirmWaveBrowser;
    Operation DeleteFile;
};

}  // namespace korvan::app
