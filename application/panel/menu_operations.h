#pragma once
// What the command menu starts in other subsystems. The composition root binds
// each to its owner, or to notBuiltYet while the feature is still to come.

#include "core/operation.h"

namespace korvan::app {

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
// button does after the common prologue.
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

// Every slot under its name: the composition root's test checks that the
// built program leaves none empty.
template <class Visit>
void forEachSlot(AcquisitionOperations& o, Visit visit) {
    visit("RearmTrigger", o.RearmTrigger);
    visit("ApplyGain", o.ApplyGain);
    visit("ArmAcquisition", o.ArmAcquisition);
    visit("CapturePass", o.CapturePass);
    visit("MethodChanged", o.MethodChanged);
    visit("Drawing", o.Drawing);
    visit("ShowGainBar", o.ShowGainBar);
}

template <class Visit>
void forEachSlot(LaterActions& a, Visit visit) {
    visit("DisplayRange", a.DisplayRange);
    visit("DialogLength", a.DialogLength);
    visit("frmDelay", a.frmDelay);
    visit("ShowCursors", a.ShowCursors);
    visit("RestoreCursors", a.RestoreCursors);
    visit("Calculate", a.Calculate);
    visit("SaveWave", a.SaveWave);
    visit("StartCursor", a.StartCursor);
    visit("EndCursor", a.EndCursor);
    visit("ShutDown", a.ShutDown);
    visit("OpenWaveBrowser", a.OpenWaveBrowser);
    visit("ExportFiles", a.ExportFiles);
    visit("TerminatePrompt", a.TerminatePrompt);
    visit("VelocitySet", a.VelocitySet);
    visit("BrowserBack", a.BrowserBack);
    visit("ConfirmWaveBrowser", a.ConfirmWaveBrowser);
    visit("DeleteFile", a.DeleteFile);
}

}  // namespace korvan::app
