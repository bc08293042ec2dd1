#include "files/wave_browser.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

#include "core/activity.h"
#include "core/menu_button.h"
#include "form/file_list.h"
#include "wavefile/align_pulse_start.h"
#include "wavefile/wave_reader.h"

namespace korvan::app {

namespace {

namespace wf = wavefile;

constexpr std::int32_t SmallestRange = 100;
constexpr std::int32_t RangeAtPreview = 400;

// Where the browser puts the preview strip, in front of the trace area.
constexpr int PreviewLeft = 220, PreviewTop = 4200, PreviewWidth = 11320, PreviewHeight = 2300;

bool knownColumns(std::int16_t columns) {
    return columns == wf::ColumnsWithSpareWord || columns == wf::ColumnsWithoutSpareWord;
}

}  // namespace

std::string waveFilePattern(std::int16_t method) {
    switch (method) {
        case 1:
            return "*.TDR";
        case 2:
            return "*.SIM";
        case 3:
            return "*.PCM";
        default:
            // A method read from a file (4) has no file type of its own.
            return "";
    }
}

bool isPlainFileName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string_view("/\0", 2)) == std::string::npos;
}

WaveBrowser::WaveBrowser(Instrument& state, MainScreen& screen, form::EventLoop& loop,
                         WaveFileLoader& loader, std::string appFolder,
                         WaveBrowserOperations operations, LogSink log)
    : s_(state),
      screen_(screen),
      loop_(loop),
      loader_(loader),
      appFolder_(std::move(appFolder)),
      operations_(std::move(operations)),
      log_(std::move(log)) {}

void WaveBrowser::connect() {
    form::FileList& list = screen_.fileList("wavefilelist");
    list.onClick = [this] { PreviewWaveFile(); };
    list.onDblClick = [this] { wavefilelist_DblClick(); };
}

std::string WaveBrowser::waveFolder() const {
    return appFolder_ + "/wave";
}

void WaveBrowser::listFiles() {
    form::FileList& list = screen_.fileList("wavefilelist");
    // The save dialog sets the pattern too, so it is set again before each listing.
    list.setPattern(waveFilePattern(s_.Method));
    list.setPath(waveFolder());
    s_.FileCount = static_cast<std::int16_t>(list.listCount());
}

void WaveBrowser::takeSelectedFile() {
    const form::FileList& list = screen_.fileList("wavefilelist");
    s_.datafilename = list.path() + "/" + list.fileName();
    s_.FileColumns = wf::CountFileColumns(s_.datafilename);
}

void WaveBrowser::showBackCaption(bool englishAllowed) {
    screen_.ui().cmdSelect[MenuButton::BrowserBack].setCaption(
        englishAllowed ? inLanguage(screen_, wave_text::Back) : wave_text::Back.chinese);
}

void WaveBrowser::OpenWaveBrowser() {
    // A second press inside the browser opens it afresh, but the live state
    // was kept when it first opened: what the previews changed is not it.
    if (!browsing_) loader_.Recorderdata();
    browsing_ = true;
    s_.WaveBOffset = 0;
    s_.OverlayShift = 0;
    s_.TrigDelay = 0;
    screen_("showmessage").setVisible(true);
    showBackCaption(true);
    s_.T1 = 0;
    s_.T2 = 0;
    s_.WaitingTrig = false;
    if (operations_.ShowUpDownKeys) operations_.ShowUpDownKeys();

    for (int i : {19, 20, 21}) screen_("cmdSelect", i).setVisible(true);
    for (int i : {0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 14, 16, 17, 18})
        screen_("cmdSelect", i).setVisible(false);

    form::Control& picPreview = screen_.surface("picPreview");
    picPreview.move(PreviewLeft, PreviewTop, PreviewWidth, PreviewHeight);
    picPreview.setVisible(true);
    picPreview.bringToFront();

    form::FileList& list = screen_.fileList("wavefilelist");
    list.setVisible(true);
    listFiles();
    // A different entry raises the list's click: the first file is previewed.
    if (s_.FileCount > 0) list.setListIndex(0);

    takeSelectedFile();
    if (loader_.OpeningRead(s_.FileCount) == WaveReadOutcome::Damaged) {
        // The damaged file stays listed; the selection moves on past it.
        const int next = list.listIndex() + 1;
        list.setListIndex(next < list.listCount() ? next : 0);
    }
}

void WaveBrowser::PreviewWaveFile() {
    form::FileList& list = screen_.fileList("wavefilelist");
    const int remembered = list.listIndex();
    StampActivity(s_, loop_);
    if (s_.ExportMode) return;

    screen_.surface("picPreview").setVisible(true);
    s_.FileCount = static_cast<std::int16_t>(list.listCount());
    // Nothing selected, nothing to preview.
    if (remembered < 0) return;
    list.setPath(waveFolder());
    takeSelectedFile();
    if (!knownColumns(s_.FileColumns)) {
        loader_.showMessage(wave_text::ColumnsPreview);
        return;
    }
    previewSelected();
    list.setListIndex(remembered);
}

bool WaveBrowser::previewSelected() {
    wf::WaveFileReader reader(s_.datafilename, wf::WaveFileReader::PreviewChunk);
    wf::WaveHeader header = liveHeader(s_);
    wf::ReadResult result = reader.readHeader(header);
    if (!result.ok()) {
        loader_.showMessage(wave_text::DamagedPreview);
        return false;
    }
    // Nothing of a file of another method is taken, not even for a look.
    if (header.Method != s_.Method) {
        loader_.showMessage(wave_text::MethodOk);
        return false;
    }
    takeHeader(s_, header);

    if (s_.LScope < SmallestRange) s_.LScope = RangeAtPreview;
    const auto lines = wf::previewSampleLines(s_.LScope, s_.Velocity, s_.SampleInterval);
    if (!traceWidth(s_.Velocity, s_.LScope, s_.SampleInterval, s_.sWidth) || !lines) {
        loader_.showMessage(wave_text::DamagedPreview);
        return false;
    }
    screen_("lblcablelength").setCaption(s_.LScope == 0 ? "640" : std::to_string(s_.LScope));

    // Twice a round trip over the range, but never more lines than a file
    // holds: a long range previews the whole file rather than failing.
    const std::size_t n = std::min(*lines, wf::SampleLines);
    std::fill(preview_.begin(), preview_.end(), 0);
    wf::WaveRecord record{header, std::move(preview_), std::move(s_.WaveB), s_.SpareWord};
    result = reader.readSamples(n, s_.FileColumns, record);
    preview_ = std::move(record.WaveA);
    s_.WaveB = std::move(record.WaveB);
    s_.SpareWord = record.SpareWord;
    if (!result.ok()) {
        loader_.showMessage(wave_text::DamagedPreview);
        return false;
    }

    loader_.showFaultDistance(true);
    loader_.showVelocityAndDate();
    wf::AlignPulseStart(s_.Method, preview_, s_.WaveB, n);
    form::Surface& picPreview = screen_.surface("picPreview");
    picPreview.setScale(0, 128, s_.sWidth, -128);
    if (operations_.DrawPreview) operations_.DrawPreview(picPreview, preview_);
    return true;
}

void WaveBrowser::wavefilelist_DblClick() {
    screen_.surface("picPreview").setVisible(false);
    const double clickTime = loop_.timeOfDay();
    if (s_.ExportMode) return;
    screen_.surface("viewfigure").setVisible(false);
    showBackCaption(false);
    listFiles();

    if (deletePendingFile()) return;
    openSelected(WaveReadEntry::DoubleClick, clickTime);
}

void WaveBrowser::ConfirmWaveBrowser() {
    if (deletePendingFile()) {
        // Nothing is pending any more: button 19 leaves again.
        showBackCaption(true);
        return;
    }
    screen_.surface("viewfigure").setVisible(false);
    showBackCaption(true);
    listFiles();
    openSelected(WaveReadEntry::OkButton, 0);
}

bool WaveBrowser::deletePendingFile() {
    if (!s_.DeletePending) return false;
    s_.DeletePending = false;
    // With nothing listed, the press opens (and so leaves) instead.
    if (s_.FileCount <= 0) return false;
    deleteSelected();
    afterDeletion();
    return true;
}

void WaveBrowser::openSelected(WaveReadEntry entry, double clickTime) {
    browsing_ = false;
    // The browser closes whatever the read then says: its list and its help
    // panel go, so no message ends up over the main menu's upper row.
    screen_("wavefilelist").setVisible(false);
    screen_("showmessage").setVisible(false);
    showMainMenuButtons(screen_);
    if (s_.FileCount == 0) return;
    listFiles();
    takeSelectedFile();
    loader_.LoadWaveFile(entry, clickTime);
}

void WaveBrowser::DeleteFile() {
    s_.DeletePending = true;
    screen_.ui().cmdSelect[MenuButton::BrowserBack].setCaption(
        inLanguage(screen_, wave_text::Cancel));
}

void WaveBrowser::BrowserBack() {
    showBackCaption(true);
    screen_.surface("viewfigure").setVisible(false);
    if (s_.DeletePending) {
        s_.DeletePending = false;
        return;
    }
    browsing_ = false;
    screen_("showmessage").setVisible(false);
    screen_("wavefilelist").setVisible(false);
    showMainMenuButtons(screen_);
    if (operations_.HideSideKeys) operations_.HideSideKeys();
    // Everything live when the browser opened comes back as it was: the
    // method never changed (a file of another method is refused), so its
    // set-up still stands, and wave A, the gain and the velocity stay.
    loader_.Recoverydata(screen_.surface("picmain"));
}

bool WaveBrowser::deleteSelected() {
    form::FileList& list = screen_.fileList("wavefilelist");
    const std::string name = list.fileName();
    if (!isPlainFileName(name)) return false;
    // Read the folder again now: only a file that is still listed under the
    // method's pattern, as a file, is removed.
    listFiles();
    namespace fs = std::filesystem;
    const fs::path path = fs::path(waveFolder()) / name;
    std::error_code ec;
    const auto& entries = list.entries();
    const bool listed = std::find(entries.begin(), entries.end(), name) != entries.end();
    if (!listed || !form::FileList::matches(name, list.pattern()) ||
        fs::symlink_status(path, ec).type() == fs::file_type::directory) {
        log_("korvanscan: not deleted, no longer listed: " + path.string());
        return false;
    }
    // unlink never removes a folder; a link is removed, not what it points at.
    if (::unlink(path.c_str()) != 0) {
        log_("korvanscan: cannot delete " + path.string() + ": " + std::strerror(errno));
        loader_.showMessage(wave_text::DeleteFailed);
        return false;
    }
    return true;
}

void WaveBrowser::afterDeletion() {
    form::FileList& list = screen_.fileList("wavefilelist");
    listFiles();
    list.setVisible(true);
    if (list.listCount() > 0) list.setListIndex(0);
}

bool WaveBrowser::SelectPrevious() {
    form::FileList& list = screen_.fileList("wavefilelist");
    s_.FileCount = static_cast<std::int16_t>(list.listCount());
    if (s_.FileCount < 1 || list.listIndex() < 1) return false;
    list.setListIndex(list.listIndex() - 1);
    return true;
}

bool WaveBrowser::SelectNext() {
    form::FileList& list = screen_.fileList("wavefilelist");
    s_.FileCount = static_cast<std::int16_t>(list.listCount());
    if (s_.FileCount < 1 || list.listIndex() >= s_.FileCount - 1) return false;
    list.setListIndex(list.listIndex() + 1);
    return true;
}

}  // namespace korvan::app
