#pragma once
// The wave file browser on the main form: the list of the current method's
// files in the wave folder, a preview of the selected one, opening it on the
// main display (OK or a double click), deleting it (Delete File, then OK),
// and Back, which brings the live measurement back.
//
// Only files the list holds can be deleted, and the name is checked against
// the folder again at the moment of deletion: nothing from outside the list
// reaches the file system's unlink.

#include <functional>
#include <string>

#include "core/instrument.h"
#include "core/log_sink.h"
#include "core/main_screen.h"
#include "files/load_wave.h"
#include "form/event_loop.h"
#include "form/surface.h"

namespace korvan::app {

struct WaveBrowserOperations {
    // Drawing(picPreview, picPreview, P, True).
    std::function<void(form::Surface& surface, Instrument::Wave& trace)> DrawPreview;
    // The up/down side keys offered, the others hidden.
    std::function<void()> ShowUpDownKeys;
    // Every side key hidden, as the main menu has them.
    std::function<void()> HideSideKeys;
};

// The list's file pattern for a method: "*.TDR", "*.SIM", "*.PCM"; other
// methods list nothing.
std::string waveFilePattern(std::int16_t method);
// A name that may be deleted from the wave folder: a plain file name, no
// folder part, not "." or "..".
bool isPlainFileName(const std::string& name);

class WaveBrowser {
  public:
    WaveBrowser(Instrument& state, MainScreen& screen, form::EventLoop& loop,
                WaveFileLoader& loader, std::string appFolder, WaveBrowserOperations operations,
                LogSink log);
    WaveBrowser(const WaveBrowser&) = delete;
    WaveBrowser& operator=(const WaveBrowser&) = delete;

    // The list's click and double click.
    void connect();

    // "波形导入": the browser comes up with the first file previewed and read.
    // The live state is kept when it opens, not on a second press inside it.
    void OpenWaveBrowser();
    // "确定": delete the selected file when a deletion is pending, else open it.
    void ConfirmWaveBrowser();
    // "删除文件": the next OK or double click deletes instead of opening.
    void DeleteFile();
    // "返回": cancel a pending deletion, or leave the browser with everything
    // live when it opened brought back.
    void BrowserBack();
    // The list's click (and every change of selection): the preview.
    void PreviewWaveFile();
    void wavefilelist_DblClick();
    // The up and down keys: the entry before or after the selected one. False
    // when the selection is at its end (or the list empty) and nothing moved.
    bool SelectPrevious();
    bool SelectNext();

    // The folder the list shows: the application folder's wave folder.
    std::string waveFolder() const;

  private:
    // Folder and pattern set again and the list read; FileCount follows.
    void listFiles();
    // datafilename and FileColumns for the selected entry.
    void takeSelectedFile();
    void showBackCaption(bool englishAllowed);
    // Removes the selected file; false (with a message) when it cannot.
    bool deleteSelected();
    // OK or double click with a deletion pending: the selected file deleted;
    // false when nothing was pending or nothing is listed.
    bool deletePendingFile();
    // The browser closes and the selected file is read onto the main display.
    void openSelected(WaveReadEntry entry, double clickTime);
    // The list after a deletion: shown, the first entry selected.
    void afterDeletion();
    bool previewSelected();

    Instrument& s_;
    MainScreen& screen_;
    form::EventLoop& loop_;
    WaveFileLoader& loader_;
    std::string appFolder_;
    WaveBrowserOperations operations_;
    LogSink log_;
    // The preview's own trace; wave A stays as it is while browsing.
    Instrument::Wave preview_ = Instrument::Wave(Instrument::WaveLength, 0);
    // The browser is up: from its opening until Back, OK or a double click
    // closes it.
    bool browsing_ = false;
};

}  // namespace korvan::app
