/*
 * Copies every file of the wave folder to an export folder on a removable disk, using the shared
 * confirm panel for each stage. run sets ExportMode and shows the panel, then waitForDisk polls
 * until a disk is mounted or the operator cancels. The folder is made, both lists are shown, and
 * WaitForAnswer asks for OK. copyAll copies file by file, growing the progress bar, then flushes
 * the target folder and its parent; any failure goes to showError. On success showFinished waits
 * for Back and restores the panel's buttons.
 */
#include "panel/export.h"

#include <cmath>
#include <vector>

#include "core/menu_texts.h"
#include "files/save_wave.h"
#include "panel/export_copy.h"
#include "panel/side_keys.h"

namespace korvan::app {

namespace fs = std::filesystem;

namespace {

// Every file of the folder, whatever its method.
constexpr const char* AllFiles = "*.*";

}  // namespace

ExportFiles::ExportFiles(Instrument& state, MainScreen& screen, form::EventLoop& loop,
                         ConfirmPanel& panel, services::RemovableDisk& disk, std::string appFolder,
                         LogSink log, wavefile::DiskCalls& diskCalls)
    : state_(state),
      screen_(screen),
      ui_(screen.ui()),
      loop_(loop),
      panel_(panel),
      disk_(disk),
      waveFolder_(fs::path(appFolder) / WaveFolderName),
      log_(std::move(log)),
      diskCalls_(diskCalls) {}

void ExportFiles::run() {
    ui_.cmdSelect[MenuButton::Difference].setVisible(false);
    state_.ExportMode = true;
    // Cleared so that a cancel left over from an earlier question does not end the disk wait at
    // once.
    state_.ConfirmCancelled = false;
    ui_.pcstatus.setVisible(false);
    ui_.Label1.setVisible(true);
    ui_.fileoutput.setVisible(true);

    const std::optional<fs::path> disk = waitForDisk();
    if (!disk) return;
    // Made now, while the operator looks at the folders; a disk that refuses
    // it fails the copy after OK with the disk's message.
    const fs::path target = *disk / ExportFolderName;
    std::string why;
    // A failure here is only logged; copyAll makes the folder again and reports the failure there.
    if (!makeExportFolder(target, why) && log_) log_("export: " + why);

    showFolders();
    ui_.Label1.setCaption(inLanguage(screen_, export_text::DiskReady));
    // On Cancel, fileoutputcancel_Click has already hidden the panel and the lists.
    if (panel_.WaitForAnswer() == PanelAnswer::Cancel) return;

    if (copyAll(target)) showFinished();
}

std::optional<fs::path> ExportFiles::waitForDisk() {
    // The first pass looks at once, and later passes every DiskLookIntervalMs. The unsigned
    // subtraction still gives the right elapsed time when the tick count wraps.
    std::uint32_t lastLook = loop_.tickCount();
    for (bool firstLook = true;; firstLook = false) {
        const std::uint32_t now = loop_.tickCount();
        if (firstLook || now - lastLook >= DiskLookIntervalMs) {
            lastLook = now;
            if (std::optional<fs::path> disk = disk_.mountedDisk()) return disk;
        }
        // The cancel check comes after the look, so a disk found in the same pass wins over a
        // cancel.
        if (state_.ConfirmCancelled) {
            ui_.fileoutput.setVisible(false);
            state_.ConfirmCancelled = false;
            return std::nullopt;
        }
        loop_.doEvents();
        loop_.idle();
        ui_.Label1.setCaption(inLanguage(screen_, export_text::InsertDisk));
    }
}

void ExportFiles::showFolders() {
    for (form::Control* c :
         std::vector<form::Control*>{&ui_.fileoutput, &ui_.File1, &ui_.File2, &ui_.Label4,
                                     &ui_.Label5, &ui_.FrameCopyFileBar, &ui_.picCopyFileBar})
        c->setVisible(true);
    ui_.picCopyFileBar.setBackColor(form::colors::Cream);
    ui_.File1.setPattern(AllFiles);
    ui_.File1.setPath(waveFolder_.string());
    ui_.File2.setPattern(AllFiles);
}

bool ExportFiles::copyAll(const fs::path& target) {
    std::string why;
    // A failure here ends the export before any file is copied.
    if (!makeExportFolder(target, why)) {
        showError(why);
        return false;
    }
    ui_.File2.setPath(target.string());
    ui_.File1.setPattern(AllFiles);
    ui_.File1.setPath(waveFolder_.string());
    form::Surface& bar = ui_.picCopyFileBar;
    bar.setWidth(CopyBarFullWidth);
    bar.setBackColor(form::colors::Cream);
    ui_.Label1.setCaption(inLanguage(screen_, export_text::Copying));

    // The names are read from File1's listing once; files added during the copy are not exported.
    const std::vector<std::string> names = ui_.File1.entries();
    const double count = static_cast<double>(names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        // The first failed copy stops the export; files already copied stay on the disk.
        if (!copyReplacing(waveFolder_ / names[i], target / names[i], why, diskCalls_)) {
            showError(why);
            return false;
        }
        // With 4 files the bar grows to a quarter, a half, three quarters and then all of
        // CopyBarFullWidth. With no files the loop never runs, so count is never used as a
        // divisor.
        bar.setWidth(static_cast<int>(std::nearbyint((i + 1) / count * CopyBarFullWidth)));
        bar.setBackColor(form::colors::Red);
        ui_.File2.refresh();
    }
    // Every copy flushed its file and the folder; the folder's own entry on
    // the disk is flushed once more, so a stick pulled after "Finish!" keeps
    // a folder made by this export.
    if (!syncFolder(target, why, diskCalls_) ||
        !syncFolder(target.parent_path(), why, diskCalls_)) {
        showError(why);
        return false;
    }
    return true;
}

void ExportFiles::showFinished() {
    ui_.FrameCopyFileBar.setVisible(false);
    ui_.picCopyFileBar.setVisible(false);
    ui_.Label1.setCaption(inLanguage(screen_, export_text::Finished));
    HideSideKeys(screen_);
    ui_.fileoutputcancel.setCaption(inLanguage(screen_, export_text::Back));
    ui_.wavefilelist.setVisible(false);
    // With OK hidden, Back is the only answer, and WaitForCancel returns once it is pressed.
    ui_.fileoutputok.setVisible(false);
    panel_.WaitForCancel();
    ui_.fileoutputok.setVisible(true);
    // The panel's next question, the next export's disk wait included, has
    // its cancel button again.
    ui_.fileoutputcancel.setCaption(inLanguage(screen_, menu_text::PanelCancel));
}

void ExportFiles::showError(const std::string& why) {
    if (log_) log_("export failed: " + why);
    // The panel itself is left up, so the operator closes it with its cancel button.
    ui_.Label1.setCaption(inLanguage(screen_, export_text::UsbError));
    for (form::Control* c :
         std::vector<form::Control*>{&ui_.FrameCopyFileBar, &ui_.File1, &ui_.File2, &ui_.Label4,
                                     &ui_.Label5, &ui_.wavefilelist, &ui_.showmessage})
        c->setVisible(false);
}

}  // namespace korvan::app
