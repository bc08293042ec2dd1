/*
 * Assembles the instrument application. It builds the shared Instrument state, the main screen,
 * the settings file and the serial link, then the drawing, acquisition, fault search, stepping and
 * command menu subsystems, which reach each other only through lambdas that capture this. The
 * constructor ends by connecting every event handler. start() then runs the start-up sequence and
 * shows the form, and stateJson() reports named state as JSON.
 */
#include "core/frm_main.h"

#include "core/acquisition.h"
#include "core/acquisition_gain.h"
#include "core/calibration.h"
#include "core/startup.h"
#include "core/state_query.h"
#include "display/drawing.h"
#include "display/find_fault.h"
#include "display/stepping.h"
#include "files/captions.h"
#include "panel/command_menu.h"
#include "panel/gain_floor.h"

namespace korvan::app {

// serial_ and settings_ take *state_ and *screen_ by reference, so those objects must already
// exist when these two are built.
FrmMain::FrmMain(form::Desktop& desktop, tarnixio::Api& api, services::SerialPort& port,
                 services::PowerOff& powerOff, FrmMainConfig config)
    : desktop_(desktop),
      api_(api),
      powerOff_(powerOff),
      config_(std::move(config)),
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
    // faultFinder_ is still null at this point and the lambda dereferences it only when invoked,
    // so acquisition must not fire FindFault before the fault finder below has been made.
    hooks.FindFault = [this] { faultFinder_->FindFault(); };
    acquisition_ =
        std::make_unique<Acquisition>(*state_, *screen_, api_, loop, boxes, std::move(hooks));

    // These forward to acquisition_, drawing_ and the gain bar on behalf of the command menu,
    // which receives them by move further down.
    AcquisitionOperations operations;
    operations.RearmTrigger = [this] { acquisition_->RearmTrigger(); };
    operations.ApplyGain = [this] { acquisition_->ApplyGain(); };
    operations.ArmAcquisition = [this] { acquisition_->ArmAcquisition(); };
    operations.CapturePass = [this] { acquisition_->CapturePass(); };
    operations.MethodChanged = [this] { acquisition_->MethodChanged(); };
    operations.Drawing = [this] { drawing_->DrawMain(); };
    operations.ShowGainBar = [this] { ShowGainBar(*screen_, state_->Gain); };
    // Calculate is left empty; PressEndCursor acts as if cmdSelect button 11 were clicked, running
    // whatever handler that button has at the time.
    faultFinder_ = std::make_unique<FaultFinder>(
        *state_,
        FindFaultControls{(*screen_)("lblFaultType"), screen_->line("Line2"),
                          screen_->timer("TimerFault"), (*screen_)("lblPulseWidth"),
                          (*screen_)("picZoom")},
        FindFaultOperations{.Calculate = {},
                            .PressEndCursor = [this] { (*screen_)("cmdSelect", 11).click(); },
                            .EnglishInterface = [this] { return englishInterface(*screen_); }});
    // SettingSteps also gets an empty Calculate; its other operations go to acquisition's gain,
    // the gain floor on the shared state and the trace drawing.
    steps_ = std::make_unique<SettingSteps>(
        *state_, boxes,
        SteppingControls{(*screen_)("lblPulseWidth"), (*screen_)("lblwavespeed"),
                         (*screen_)("lblVolDiv")},
        SteppingOperations{.Calculate = {},
                           .ApplyGain = [this] { acquisition_->ApplyGain(); },
                           .GainFloor = [this] { GainFloor(*state_); },
                           .Drawing = [this] { drawing_->DrawMain(); },
                           .EnglishInterface = [this] { return englishInterface(*screen_); }});
    // operations is moved into the menu here and not touched afterwards.
    menu_ = std::make_unique<CommandMenu>(
        MenuContext{*state_, *screen_, loop, boxes, *serial_, *settings_, config_.log},
        std::move(operations));
    // Events are wired last, once every subsystem the handlers call exists.
    wireEvents();
}

FrmMain::~FrmMain() = default;

void FrmMain::wireEvents() {
    drawing_->connect();
    acquisition_->connect();
    menu_->connect();
    (*screen_)("lblFaultType").onClick = [this] { faultFinder_->lblFaultType_Click(); };
    wireStepKeys();
    (*screen_)("cmdLangue").onClick = [this] { settings_->cmdLangue_Click(); };
    (*screen_)("lblCableOutLength").onClick = [this] { settings_->lblCableOutLength_Click(); };
}

// The up and down keys step what the last menu button chose; they turn red
// while held, and only the up key counts as operator activity.
void FrmMain::wireStepKeys() {
    // WorkSelect picks the quantity: 2 pulse width, 3 velocity, 4 gain, 7 wave B; any other value
    // makes both keys do nothing.
    const auto step = [this](bool up) {
        switch (state_->WorkSelect) {
            case 2:
                up ? steps_->PulseWidthUp() : steps_->PulseWidthDown();
                break;
            case 3:
                up ? steps_->VelocityUp() : steps_->VelocityDown();
                break;
            case 4:
                up ? steps_->GainUp() : steps_->GainDown();
                break;
            case 7:
                up ? steps_->WaveBUp() : steps_->WaveBDown();
                break;
            default:
                break;
        }
    };
    form::Control& up = (*screen_)("cmdUp");
    form::Control& down = (*screen_)("cmdDown");
    up.onClick = [this, step] {
        // Only MenuTime is stamped here, with seconds since midnight; MenuTick is left as it was.
        state_->MenuTime = desktop_.loop().timeOfDay();
        step(true);
    };
    down.onClick = [step] { step(false); };
    // Release always sets blue rather than the colour the key had before the press.
    for (form::Control* key : {&up, &down}) {
        key->onMouseDown = [key](form::MouseButton, double, double) {
            key->setBackColor(form::colors::Red);
        };
        key->onMouseUp = [key](form::MouseButton, double, double) {
            key->setBackColor(form::colors::Blue);
        };
    }
}

void FrmMain::start() {
    StartupContext ctx{*state_,    *screen_, desktop_.loop(), desktop_.messageBoxes(),
                       api_,       *serial_, *settings_,      config_.appFolder,
                       config_.log};
    // Start-up runs before the form is shown, so its changes are in place at the first display.
    RunStartup(ctx);
    screen_->form().show();
}

// Delegates to instrumentStateJson on the shared state, passing its optional result straight
// through.
std::optional<std::string> FrmMain::stateJson(const std::string& name) const {
    return instrumentStateJson(*state_, name);
}

}  // namespace korvan::app
