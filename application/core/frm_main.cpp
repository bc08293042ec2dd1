#include "core/frm_main.h"

#include "core/startup.h"
#include "core/state_query.h"

namespace korvan::app {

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
    wireEvents();
}

FrmMain::~FrmMain() = default;

void FrmMain::wireEvents() {
    (*screen_)("cmdLangue").onClick = [this] { settings_->cmdLangue_Click(); };
    (*screen_)("lblCableOutLength").onClick = [this] { settings_->lblCableOutLength_Click(); };
}

void FrmMain::start() {
    StartupContext ctx{*state_, *screen_, desktop_.loop(), desktop_.messageBoxes(), api_,
                       *serial_, *settings_, config_.appFolder, config_.log};
    RunStartup(ctx);
    screen_->form().show();
}

std::optional<std::string> FrmMain::stateJson(const std::string& name) const {
    return instrumentStateJson(*state_, name);
}

}  // namespace korvan::app
