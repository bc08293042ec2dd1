#pragma once
// Button 14: every file of the wave folder, of all methods, copied to the
// folder "wave" on the removable disk. The confirm panel guides the operator:
// it waits for the disk, shows both folders and waits for OK, copies file by
// file with a progress bar that grows after every file, and shows the result
// until the panel's second button, now "Back", is pressed.

#include <filesystem>
#include <optional>
#include <string>

#include "core/instrument.h"
#include "core/log_sink.h"
#include "core/main_screen.h"
#include "form/event_loop.h"
#include "panel/confirm_panel.h"
#include "services/removable_disk.h"
#include "wavefile/disk_calls.h"

namespace korvan::app {

// The progress bar's full length in twips.
inline constexpr int CopyBarFullWidth = 11385;
// The folder of the disk the files go to.
inline constexpr const char* ExportFolderName = "wave";
// Between two looks for the disk while waiting for it, the instrument rests:
// each look reads the system's mount table.
inline constexpr std::uint32_t DiskLookIntervalMs = 200;

class ExportFiles {
  public:
    // The copies and the folders' flushes reach the disk through `diskCalls`.
    ExportFiles(Instrument& state, MainScreen& screen, form::EventLoop& loop, ConfirmPanel& panel,
                services::RemovableDisk& disk, std::string appFolder, LogSink log,
                wavefile::DiskCalls& diskCalls = wavefile::systemDiskCalls());

    // The action of button 14, after the menu's prologue.
    void run();

  private:
    // Waits until a disk is there or the panel is cancelled (nothing then).
    std::optional<std::filesystem::path> waitForDisk();
    void showFolders();
    // Copies every listed file; false at the first failure.
    bool copyAll(const std::filesystem::path& target);
    void showFinished();
    void showError(const std::string& why);

    Instrument& state_;
    MainScreen& screen_;
    MainControls& ui_;
    form::EventLoop& loop_;
    ConfirmPanel& panel_;
    services::RemovableDisk& disk_;
    std::filesystem::path waveFolder_;
    LogSink log_;
    wavefile::DiskCalls& diskCalls_;
};

}  // namespace korvan::app
