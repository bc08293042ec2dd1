#pragma once
// Opening a stored measurement on the main display (LoadWaveFile), the
// browser's opening read, and the pair Recorderdata / Recoverydata that keeps
// the live measurement aside while the browser is up and brings it back.
//
// A file of another method, or one whose header cannot be read, is not taken
// at all. The sample lines go straight into the live arrays, so a file damaged
// among them leaves the lines before the fault overwritten; the entry points
// then recover as the operator has always seen them do.
//
// Recorderdata keeps, and Recoverydata brings back, everything the browser and
// its previews change: the measurement of the design's kept copies, and also
// the cursors, the trigger delay, wave B's offset, the overlay shift and the
// spare fields, so that looking at stored files loses nothing of the live one.

#include <cstdint>
#include <functional>
#include <string>

#include "core/instrument.h"
#include "core/main_screen.h"
#include "core/trace_geometry.h"
#include "files/wave_file_texts.h"
#include "files/wave_header.h"
#include "form/event_loop.h"
#include "form/message_boxes.h"
#include "form/surface.h"
#include "wavefile/wave_record.h"

namespace korvan::app {

// Where a read was started: each shows its own messages.
enum class WaveReadEntry { OkButton, DoubleClick, OpeningRead };

// How a read ended, for the browser to carry on.
enum class WaveReadOutcome { Loaded, NotRead, WrongColumns, WrongMethod, Damaged };

// The fault distance as a file read shows it: a negative value is 0, above
// 100 m the whole metres, otherwise one decimal cut off (235.57 -> 235,
// 35.57 -> 35.5).
double roundedFaultDistance(double faultDistance);
// lblwavespeed after a read: "#00" (at least two digits, no decimals), "160"
// for a velocity of 0.
std::string fileVelocityText(double velocity);

// The header's fields into the live state, all but the method: a file is
// only taken when its method is the live one.
void takeHeader(Instrument& state, const wavefile::WaveHeader& header);

struct WaveLoadOperations {
    // Drawing(picmain, pic, WaveA, False).
    std::function<void()> DrawMain;
    // Today's date as the test-date label shows it.
    std::function<std::string()> TodayText;
};

// The command buttons of the main menu shown (0 to 8, 10 to 14, 16), those of
// the browser and the velocity submenu (17 to 21) hidden.
void showMainMenuButtons(MainScreen& screen);

class WaveFileLoader {
  public:
    WaveFileLoader(Instrument& state, MainScreen& screen, form::EventLoop& loop,
                   form::MessageBoxes& boxes, WaveLoadOperations operations);
    WaveFileLoader(const WaveFileLoader&) = delete;
    WaveFileLoader& operator=(const WaveFileLoader&) = delete;

    // Reads datafilename (FileColumns as counted for it) into the live state,
    // aligns and draws it. clickTime: the time of day of the double click.
    WaveReadOutcome LoadWaveFile(WaveReadEntry entry, double clickTime = 0);
    // The browser's first read of its first file: header and samples into the
    // live state, the range shown; nothing rounded, aligned or drawn. With no
    // file listed it ends silently.
    WaveReadOutcome OpeningRead(int fileCount);

    void Recorderdata();
    void Recoverydata(form::Surface& myPic);

    // lbldefault after rounding FaultDistance in place ("0" when it is 0).
    void showFaultDistance(bool keepTextWhenZero);
    // lblwavespeed, lbltestdate.
    void showVelocityAndDate();
    // A message box with the message's text and title in the display
    // language; an empty title shows the program's.
    void showMessage(const wave_text::Message& message);

  private:
    // Header and all sample lines into the live state: Loaded, Damaged, or
    // WrongMethod with nothing of the file taken.
    WaveReadOutcome readWholeFile();
    // A file refused before it was taken (columns, method): the message of
    // the entry point; on OK or a double click the kept measurement returns.
    void refused(const wave_text::Message& okButton, const wave_text::Message& doubleClick,
                 const wave_text::Message& opening, WaveReadEntry entry);
    // The column check, the read and the method check every entry point makes.
    WaveReadOutcome readChecked(WaveReadEntry entry);
    // A range below 100 m becomes smallRangeBecomes; sWidth and lblcablelength
    // follow. False (the read-error path taken) when no width can be formed.
    bool takeRange(std::int32_t smallRangeBecomes, WaveReadEntry entry);
    void scaleMainSurfaces();
    void hideBrowserList();
    void damaged(WaveReadEntry entry);

    Instrument& s_;
    MainScreen& screen_;
    form::EventLoop& loop_;
    form::MessageBoxes& boxes_;
    WaveLoadOperations operations_;
};

}  // namespace korvan::app
