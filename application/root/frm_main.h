#pragma once
// The composition root of korvanscan: it owns the instrument state and the
// main screen, wires the services and the control events to the subsystems,
// runs start-up and answers the automation socket's state requests.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "automation/state_source.h"
#include "binding/tarnixio_api.h"
#include "core/instrument.h"
#include "core/log_sink.h"
#include "core/main_screen.h"
#include "files/settings.h"
#include "form/desktop.h"
#include "panel/serial_link.h"
#include "services/power_off.h"
#include "services/removable_disk.h"
#include "services/serial_port.h"
#include "services/settings_file.h"

namespace korvan::app {

class Acquisition;
class BatteryFrames;
class CommandMenu;
class ConfirmPanel;
class ExportFiles;
class FaultFinder;
class FrmSaveFile;
class SettingSteps;
class ShutDownPrompts;
class CursorButtons;
class Cursors;
class DialogLength;
class FrmDelay;
class SideKeyRouter;
class TraceDrawing;
class VelocitySet;
class WaveBrowser;
class WaveFileLoader;
class ZoomWindow;

struct FrmMainConfig {
    // The application folder: korvan.ini, the calibration file, JS.chm.
    std::string appFolder;
    // The folder holding wave/; the application folder when empty. An
    // installed copy keeps settings and data in the user's separate XDG
    // folders.
    std::string dataFolder;
    // The panel controller's serial device ([Devices] SerialPort).
    std::string serialDevice = "/dev/ttyS1";
    // Where the export finds its disk ([Devices] ExportRoot and ExportDisk).
    std::string exportRoot = "/media/usb";
    services::DiskKind exportDisk = services::DiskKind::Removable;
    LogSink log;
    // Ends the program at once, from inside any wait (the main form
    // unloaded): the program's process end, or a fake in tests.
    std::function<void()> endProgram;
};

class FrmMain : public automation::StateSource {
  public:
    FrmMain(form::Desktop& desktop, tarnixio::Api& api, services::SerialPort& port,
            services::PowerOff& powerOff, FrmMainConfig config);
    ~FrmMain() override;
    FrmMain(const FrmMain&) = delete;
    FrmMain& operator=(const FrmMain&) = delete;

    // Runs start-up and then shows the main form.
    void start();

    std::optional<std::string> stateJson(const std::string& name) const override;

    Instrument& state() { return *state_; }
    MainScreen& screen() { return *screen_; }
    SerialLink& serial() { return *serial_; }
    Settings& settings() { return *settings_; }
    services::PowerOff& powerOff() { return powerOff_; }
    TraceDrawing& drawing() { return *drawing_; }
    Acquisition& acquisition() { return *acquisition_; }
    CommandMenu& menu() { return *menu_; }
    SideKeyRouter& sideKeys() { return *sideKeys_; }
    ConfirmPanel& confirmPanel() { return *confirmPanel_; }
    ShutDownPrompts& shutDownPrompts() { return *shutDown_; }
    FrmSaveFile& saveDialog() { return *saveDialog_; }
    Cursors& cursors() { return *cursors_; }

  private:
    void wireEvents();
    void bindFeaturesStillToCome();
    void routeSideKeys();
    void bindCursors();
    // The system shut-down; shared by button 12 and the automatic switch-offs.
    void SystemShutDown();

    form::Desktop& desktop_;
    tarnixio::Api& api_;
    services::PowerOff& powerOff_;
    FrmMainConfig config_;
    std::unique_ptr<Instrument> state_;
    std::unique_ptr<MainScreen> screen_;
    services::SettingsFile iniFile_;
    std::unique_ptr<SerialLink> serial_;
    std::unique_ptr<Settings> settings_;
    std::unique_ptr<TraceDrawing> drawing_;
    std::unique_ptr<Acquisition> acquisition_;
    std::unique_ptr<CommandMenu> menu_;
    std::unique_ptr<FaultFinder> faultFinder_;
    std::unique_ptr<SettingSteps> steps_;
    std::unique_ptr<SideKeyRouter> sideKeys_;
    std::unique_ptr<BatteryFrames> batteryFrames_;
    std::unique_ptr<WaveFileLoader> waveLoader_;
    std::unique_ptr<WaveBrowser> waveBrowser_;
    std::unique_ptr<ConfirmPanel> confirmPanel_;
    std::unique_ptr<ShutDownPrompts> shutDown_;
    std::unique_ptr<FrmSaveFile> saveDialog_;
    std::unique_ptr<services::RemovableDisk> exportDisk_;
    std::unique_ptr<ExportFiles> export_;
    std::unique_ptr<ZoomWindow> zoom_;
    std::unique_ptr<Cursors> cursors_;
    std::unique_ptr<CursorButtons> cursorButtons_;
    std::unique_ptr<DialogLength> dialogLength_;
    std::unique_ptr<FrmDelay> frmDelay_;
    std::unique_ptr<VelocitySet> velocitySet_;
};

}  // namespace korvan::app
