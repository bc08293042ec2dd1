/*
 * Builds every subsystem of the main screen around one Instrument and one MainScreen, both owned
 * here. It joins the subsystems through lambdas that capture this and reach each other through the
 * owning pointers. Those pointers are dereferenced only when a lambda is called, so a hook may
 * name a subsystem built later in the constructor, as long as nothing calls it first. The
 * constructor then fills the menu's LaterActions, routes the side keys per menu button and binds
 * the control events. start() runs start-up before the form appears.
 */
#include "root/frm_main.h"

#include "core/acquisition.h"
#include "core/acquisition_gain.h"
#include "core/calibration.h"
#include "core/state_query.h"
#include "dialogs/dialog_length.h"
#include "dialogs/frm_delay.h"
#include "dialogs/velocity_set.h"
#include "display/cursors.h"
#include "display/drawing.h"
#include "display/find_fault.h"
#include "display/overlay_shift.h"
#include "display/stepping.h"
#include "display/zoom.h"
#include "files/captions.h"
#include "files/load_wave.h"
#include "files/save_dialog.h"
#include "files/wave_browser.h"
#include "panel/battery_frames.h"
#include "panel/command_menu.h"
#include "panel/confirm_panel.h"
#include "panel/cursor_buttons.h"
#include "panel/export.h"
#include "panel/gain_floor.h"
#include "panel/shut_down.h"
#include "panel/side_key_router.h"
#include "panel/side_keys.h"
#include "panel/state_texts.h"
#include "root/startup.h"

namespace korvan::app {
namespace {

// An empty dataFolder falls back to appFolder, so wave files then sit beside the settings file; a
// folder that is set is kept as given.
FrmMainConfig withDataFolder(FrmMainConfig config) {
    if (config.dataFolder.empty()) config.dataFolder = config.appFolder;
    return config;
}

}  // namespace

// Members are initialised in declaration order, not in this list's order. iniFile_ reads
// config_.appFolder, and serial_ and settings_ take *state_, so config_ and state_ must stay
// declared before them.
FrmMain::FrmMain(form::Desktop& desktop, tarnixio::Api& api, services::SerialPort& port,
                 services::PowerOff& powerOff, FrmMainConfig config)
    : desktop_(desktop),
      api_(api),
      powerOff_(powerOff),
      config_(withDataFolder(std::move(config))),
      // The wave arrays are large; they live on the heap, allocated once.
      state_(std::make_unique<Instrument>()),
      screen_(std::make_unique<MainScreen>(desktop.loop())),
      iniFile_(config_.appFolder + "/" + SettingsFileName),
      serial_(std::make_unique<SerialLink>(port, desktop.loop(), *state_)),
      settings_(std::make_unique<Settings>(*state_, *screen_, iniFile_, desktop.messageBoxes(),
                                           config_.log)) {
    serial_->setDevice(config_.serialDevice);
    desktop_.registerForm(screen_->form());

    form::EventLoop& loop = desktop.loop();
    form::MessageBoxes& boxes = desktop.messageBoxes();
    drawing_ = std::make_unique<TraceDrawing>(*state_, *screen_, loop);
    AcquisitionHooks hooks;
    hooks.Drawing = [this] { drawing_->DrawMain(); };
    hooks.SendPanelCommand = [this](std::uint8_t code) { return serial_->SendPanelCommand(code); };
    hooks.LoadCalibration = [this] { LoadCalibration(*state_, config_.appFolder, config_.log); };
    // faultFinder_ is still null here, and the hook reads it only when called, so nothing may call
    // it until the finder below exists.
    hooks.FindFault = [this] { faultFinder_->FindFault(); };
    acquisition_ =
        std::make_unique<Acquisition>(*state_, *screen_, api_, loop, boxes, std::move(hooks));

    AcquisitionOperations operations;
    operations.RearmTrigger = [this] { acquisition_->RearmTrigger(); };
    operations.ApplyGain = [this] { acquisition_->ApplyGain(); };
    operations.ArmAcquisition = [this] { acquisition_->ArmAcquisition(); };
    operations.CapturePass = [this] { acquisition_->CapturePass(); };
    operations.MethodChanged = [this] { acquisition_->MethodChanged(); };
    operations.Drawing = [this] { drawing_->DrawMain(); };
    operations.ShowGainBar = [this] { ShowGainBar(*screen_, state_->Gain); };
    // Calculate goes through the menu's LaterActions, which bindCursors fills later, so the finder
    // runs whichever Calculate is bound when it calls.
    faultFinder_ = std::make_unique<FaultFinder>(
        *state_,
        FindFaultControls{screen_->ui().lblFaultType, screen_->ui().Line2, screen_->ui().TimerFault,
                          screen_->ui().lblPulseWidth, screen_->ui().picZoom},
        FindFaultOperations{
            .Calculate = [this] { run(menu_->later().Calculate); },
            .PressEndCursor = [this] { screen_->ui().cmdSelect[MenuButton::EndCursor].click(); },
            .EnglishInterface = [this] { return englishInterface(*screen_); }});
    // SettingSteps reaches the gain, the gain floor and the redraw only through these operations,
    // each resolved at call time.
    steps_ = std::make_unique<SettingSteps>(
        *state_, boxes,
        SteppingControls{screen_->ui().lblPulseWidth, screen_->ui().lblwavespeed,
                         screen_->ui().lblVolDiv},
        SteppingOperations{.Calculate = [this] { run(menu_->later().Calculate); },
                           .ApplyGain = [this] { acquisition_->ApplyGain(); },
                           .GainFloor = [this] { GainFloor(*state_); },
                           .Drawing = [this] { drawing_->DrawMain(); },
                           .EnglishInterface = [this] { return englishInterface(*screen_); }});
    waveLoader_ = std::make_unique<WaveFileLoader>(
        *state_, *screen_, loop, boxes,
        WaveLoadOperations{.DrawMain = [this] { drawing_->DrawMain(); },
                           .TodayText = [this] { return dateText(desktop_.loop().today()); }});
    waveBrowser_ = std::make_unique<WaveBrowser>(
        *state_, *screen_, loop, *waveLoader_, config_.dataFolder,
        WaveBrowserOperations{.DrawPreview =
                                  [this](form::Surface& picPreview, Instrument::Wave& trace) {
                                      drawing_->Drawing(picPreview, picPreview, trace, true);
                                  },
                              .ShowUpDownKeys = [this] { ShowUpDownKeys(*screen_); },
                              .HideSideKeys = [this] { HideSideKeys(*screen_); }},
        config_.log);
    menu_ = std::make_unique<CommandMenu>(
        MenuContext{*state_, *screen_, loop, boxes, *serial_, *settings_, config_.log},
        std::move(operations));
    // bindCursors routes three menus into this router and routeSideKeys routes the rest; a menu
    // routed by both would throw.
    sideKeys_ = std::make_unique<SideKeyRouter>(*state_, screen_->ui(), loop);
    // The frame 0x07 goes out from the handler itself; this is the system's part.
    batteryFrames_ = std::make_unique<BatteryFrames>(
        *state_, *screen_, *serial_, loop, boxes,
        BatteryFrameOperations{.SystemShutDown = [this] { SystemShutDown(); }});
    // Built before the shut-down prompts and the export, which both hold a reference to it.
    confirmPanel_ = std::make_unique<ConfirmPanel>(*state_, *screen_, loop);
    // EndProgram runs config_.endProgram, so a test's fake takes the place of the process end.
    shutDown_ = std::make_unique<ShutDownPrompts>(
        *state_, *screen_, *serial_, *confirmPanel_,
        ShutDownOperations{.SystemShutDown = [this] { SystemShutDown(); },
                           .EndProgram = [this] { run(config_.endProgram); }},
        config_.log);
    saveDialog_ =
        std::make_unique<FrmSaveFile>(desktop, *screen_, *state_, config_.dataFolder, config_.log);
    // export_ holds *exportDisk_. Being declared earlier, exportDisk_ is destroyed after export_
    // and so outlives it.
    exportDisk_ = services::makeRemovableDisk(config_.exportDisk, config_.exportRoot);
    export_ = std::make_unique<ExportFiles>(*state_, *screen_, loop, *confirmPanel_, *exportDisk_,
                                            config_.dataFolder, config_.log);
    dialogLength_ = std::make_unique<DialogLength>(desktop_, *screen_, *state_);
    frmDelay_ = std::make_unique<FrmDelay>(desktop_, *screen_, *state_);
    velocitySet_ = std::make_unique<VelocitySet>(desktop_, *screen_, *state_);
    // bindCursors needs the menu and the router built above. wireEvents comes last and ends by
    // connecting the side keys.
    bindFeaturesStillToCome();
    bindCursors();
    wireEvents();
}

// Each feature that lands replaces its line here with the real binding.
void FrmMain::bindFeaturesStillToCome() {
    LaterActions& later = menu_->later();
    // The display range stops waiting for a trigger, hides the side keys and zeroes T2 before the
    // dialog opens; the DialogLength action below opens the same dialog without these steps.
    later.DisplayRange = [this] {
        state_->WaitingTrig = false;
        HideSideKeys(*screen_);
        state_->T2 = 0;
        dialogLength_->show();
    };
    later.DialogLength = [this] { dialogLength_->show(); };
    later.frmDelay = [this] { frmDelay_->show(); };
    // Saving also stops waiting for a trigger before the save dialog shows.
    later.SaveWave = [this] {
        state_->WaitingTrig = false;
        saveDialog_->show();
    };
    later.ShutDown = [this] { shutDown_->ShutDown(); };
    later.OpenWaveBrowser = [this] { waveBrowser_->OpenWaveBrowser(); };
    later.ExportFiles = [this] { export_->run(); };
    later.TerminatePrompt = [this] { shutDown_->TerminatePrompt(); };
    later.VelocitySet = [this] { velocitySet_->show(); };
    later.BrowserBack = [this] { waveBrowser_->BrowserBack(); };
    later.ConfirmWaveBrowser = [this] { waveBrowser_->ConfirmWaveBrowser(); };
    later.DeleteFile = [this] { waveBrowser_->DeleteFile(); };
}

// The cursors, the zoom window and the cursor buttons; the left and right
// keys of the cursor menus and of the X-axis overlay.
void FrmMain::bindCursors() {
    MainControls& ui = screen_->ui();
    zoom_ = std::make_unique<ZoomWindow>(*state_, ui);
    // Cursors reach the router only through StopMove, so a cursor step can end a held left or
    // right move.
    cursors_ =
        std::make_unique<Cursors>(*state_, ui, desktop_.loop(), *zoom_,
                                  CursorHooks{.Drawing = [this] { drawing_->DrawMain(); },
                                              .StopMove = [this] { sideKeys_->StopMove(); }});
    cursorButtons_ = std::make_unique<CursorButtons>(*state_, *screen_, *cursors_, *zoom_);
    LaterActions& later = menu_->later();
    later.ShowCursors = [this] { cursors_->ShowCursors(); };
    later.RestoreCursors = [this] { cursors_->RestoreCursors(); };
    later.Calculate = [this] { cursors_->Calculate(); };
    later.StartCursor = [this] { cursorButtons_->StartCursor(); };
    later.EndCursor = [this] { cursorButtons_->EndCursor(); };
    sideKeys_->route(MenuButton::StartCursor, {.left = [this] { cursors_->StartCursorLeft(); },
                                               .right = [this] { cursors_->StartCursorRight(); }});
    sideKeys_->route(MenuButton::EndCursor, {.left = [this] { cursors_->EndCursorLeft(); },
                                             .right = [this] { cursors_->EndCursorRight(); }});
    // The overlay hooks are copied into both lambdas, so the shifts keep their drawing and stop
    // operations after this function returns.
    const OverlayHooks overlay{.Drawing = [this] { drawing_->DrawMain(); },
                               .StopMove = [this] { sideKeys_->StopMove(); }};
    sideKeys_->route(MenuButton::WaveB,
                     {.left = [this, overlay] { OverlayShiftLeft(*state_, overlay); },
                      .right = [this, overlay] { OverlayShiftRight(*state_, overlay); }});
}

// Defined here, where every forward-declared subsystem is a complete type, because destroying a
// unique_ptr needs the full type. Members go in reverse declaration order, so the subsystems are
// destroyed before the screen and state they refer to.
FrmMain::~FrmMain() = default;

// Its result is not acted on: a refusal is the power-off's to log, and the
// instrument stays as it is.
void FrmMain::SystemShutDown() {
    (void)powerOff_.shutDown();
}

void FrmMain::wireEvents() {
    drawing_->connect();
    acquisition_->connect();
    menu_->connect();
    batteryFrames_->connect();
    confirmPanel_->connect();
    cursors_->connect();
    screen_->ui().cmdLangue.onClick = [this] {
        // The caption tables reset every text; what shows a state follows it
        // into the new language.
        const StateTexts stateTexts = StateTexts::of(*screen_);
        settings_->cmdLangue_Click();
        stateTexts.showIn(*screen_);
        // The terminate question is renewed only after the captions and state texts are settled in
        // the new language.
        shutDown_->LanguageChanged();
    };
    // Closing the main window takes the way the terminate prompt takes.
    screen_->form().onCloseRequest = [this] { shutDown_->Form_QueryUnload(); };
    screen_->ui().lblCableOutLength.onClick = [this] { settings_->lblCableOutLength_Click(); };
    screen_->ui().lblFaultType.onClick = [this] { faultFinder_->lblFaultType_Click(); };
    waveBrowser_->connect();
    routeSideKeys();
}

// The up and down keys step what the last menu button chose.
void FrmMain::routeSideKeys() {
    SettingSteps& steps = *steps_;
    // The lambdas capture steps by reference. steps_ is declared before sideKeys_ and so outlives
    // the routes that refer to it.
    sideKeys_->route(MenuButton::PulseWidth, {.up = [&steps] { steps.PulseWidthUp(); },
                                              .down = [&steps] { steps.PulseWidthDown(); }});
    sideKeys_->route(MenuButton::Velocity, {.up = [&steps] { steps.VelocityUp(); },
                                            .down = [&steps] { steps.VelocityDown(); }});
    sideKeys_->route(MenuButton::Gain,
                     {.up = [&steps] { steps.GainUp(); }, .down = [&steps] { steps.GainDown(); }});
    sideKeys_->route(MenuButton::VerticalMove, {.up = [&steps] { steps.WaveBUp(); },
                                                .down = [&steps] { steps.WaveBDown(); }});
    // In the browser the keys move the file list's selection.
    const SideKeySteps fileList{.up =
                                    [this] {
                                        // A false result from the browser's selection calls
                                        // StopMove, the same way a step ends a move at its limit.
                                        if (!waveBrowser_->SelectPrevious()) sideKeys_->StopMove();
                                    },
                                .down =
                                    [this] {
                                        if (!waveBrowser_->SelectNext()) sideKeys_->StopMove();
                                    }};
    // The same two steps are copied under three menu buttons, so the keys move the list whichever
    // browser button was pressed last.
    for (MenuButton browserMenu :
         {MenuButton::WaveFiles, MenuButton::BrowserBack, MenuButton::BrowserOk})
        sideKeys_->route(browserMenu, fileList);
    // connect only binds events; routes are looked up on each key event, so a route added after
    // this still takes effect.
    sideKeys_->connect();
}

void FrmMain::start() {
    StartupContext ctx{*state_,    *screen_, desktop_.loop(), desktop_.messageBoxes(),
                       api_,       *serial_, *settings_,      config_.appFolder,
                       config_.log};
    RunStartup(ctx);
    screen_->form().show();
}

std::optional<std::string> FrmMain::stateJson(const std::string& name) const {
    return instrumentStateJson(*state_, name);
}

}  // namespace korvan::app
