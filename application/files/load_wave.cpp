/*
 * Reads a stored measurement into the live Instrument state and shows it, for three entry points
 * that differ in what they recover and what they report. Every read goes through readChecked: the
 * column count first, then readWholeFile with its method check. A refused or damaged file branches
 * to refused or damaged, which pick the entry's message and may bring back the measurement
 * Recorderdata kept. A loaded file then passes takeRange, which can still send it down the damaged
 * path. Recorderdata must run before the browser previews change the live state, because
 * Recoverydata restores whatever it last stored.
 */
#include "files/load_wave.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <utility>

#include "core/velocity_text.h"
#include "files/wave_header.h"
#include "wavefile/align_pulse_start.h"
#include "wavefile/wave_reader.h"

namespace korvan::app {

namespace {

namespace wf = wavefile;

// A stored range below this is not a range the display offers.
constexpr std::int32_t SmallestRange = 100;
// What a stored range below SmallestRange is replaced with: RangeAfterLoad for LoadWaveFile,
// RangeAtOpeningRead for OpeningRead.
constexpr std::int32_t RangeAfterLoad = 400;
constexpr std::int32_t RangeAtOpeningRead = 200;

// Only these two column counts are read; any other count is refused before the file is opened.
bool knownColumns(std::int16_t columns) {
    return columns == wf::ColumnsWithSpareWord || columns == wf::ColumnsWithoutSpareWord;
}

// "###0.00": the seconds a read took.
std::string secondsText(double seconds) {
    // %.2f keeps two decimals, so a read of 1.234 s shows as 1.23.
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%.2f", seconds);
    return buffer;
}

}  // namespace

void showMainMenuButtons(MainScreen& screen) {
    using B = MenuButton;
    MainControls& ui = screen.ui();
    for (B b : {B::VelocityList, B::VelocityBack, B::BrowserBack, B::BrowserOk, B::DeleteFile})
        ui.cmdSelect[b].setVisible(false);
    for (B b : {B::Method, B::DisplayRange, B::PulseWidth, B::Velocity, B::Gain, B::WaveA, B::WaveB,
                B::VerticalMove, B::SaveWave, B::StartCursor, B::EndCursor, B::ShutDown,
                B::WaveFiles, B::Export, B::Difference})
        ui.cmdSelect[b].setVisible(true);
}

double roundedFaultDistance(double faultDistance) {
    // The negated test sends NaN to 0 as well as zero and negatives. Only values above 100 keep
    // whole metres: 100 itself takes the one-decimal branch, where 1000 floored and divided by 10
    // stays 100.
    if (!(faultDistance > 0)) return 0;
    if (faultDistance > 100) return std::floor(faultDistance);
    return std::floor(faultDistance * 10) / 10;
}

std::string fileVelocityText(double velocity) {
    // Worked cases: 0 gives "160"; 7.5 rounds to 8 and prints "08"; -3.4 rounds to -3 and prints
    // "-03". An infinite or NaN value falls back to velocityText.
    if (velocity == 0) return "160";
    // The format rounds halves away from zero and pads to two digits.
    const double rounded = std::round(velocity);
    if (!std::isfinite(rounded)) return velocityText(velocity);
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, rounded < 0 ? "-%02.0f" : "%02.0f", std::fabs(rounded));
    return buffer;
}

void takeHeader(Instrument& s, const wf::WaveHeader& h) {
    s.Velocity = h.Velocity;
    s.LScope = h.LScope;
    s.TraceBaseline = h.TraceBaseline;
    s.FaultDistance = h.FaultDistance;
    s.SampleInterval = h.SampleInterval;
    s.TestDate = h.TestDate;
    s.SpareText = h.SpareText;
    s.WaveBShown = h.WaveBShown ? FlagTrue : FlagFalse;
    s.SpareFlag = h.SpareFlag;
}

WaveFileLoader::WaveFileLoader(Instrument& state, MainScreen& screen, form::EventLoop& loop,
                               form::MessageBoxes& boxes, WaveLoadOperations operations)
    : s_(state), screen_(screen), loop_(loop), boxes_(boxes), operations_(std::move(operations)) {}

// The method is compared before any sample is read, so a bad header or WrongMethod leaves the live
// state untouched.
WaveReadOutcome WaveFileLoader::readWholeFile() {
    wf::WaveFileReader reader{s_.datafilename};
    wf::WaveHeader header = liveHeader(s_);
    if (!reader.readHeader(header).ok()) return WaveReadOutcome::Damaged;
    // A file of another method is not taken at all: the live method, its
    // captions and its capture command stay together.
    if (header.Method != s_.Method) return WaveReadOutcome::WrongMethod;
    // The live arrays are lent to the record, so the read fills them in place
    // and a failure leaves what was read so far, as the live state would.
    wf::WaveRecord record{header, std::move(s_.WaveA), std::move(s_.WaveB), s_.SpareWord};
    const wf::ReadResult result = reader.readSamples(wf::SampleLines, s_.FileColumns, record);
    // Header and arrays are handed back whether or not the sample read succeeded. This keeps the
    // live arrays from being left moved-from, and the live state takes whatever was read.
    takeHeader(s_, record.header);
    s_.WaveA = std::move(record.WaveA);
    s_.WaveB = std::move(record.WaveB);
    s_.SpareWord = record.SpareWord;
    return result.ok() ? WaveReadOutcome::Loaded : WaveReadOutcome::Damaged;
}

void WaveFileLoader::showMessage(const wave_text::Message& message) {
    const std::string title = inLanguage(screen_, message.title);
    boxes_.show(inLanguage(screen_, message.text), title.empty() ? screen_.form().title() : title);
}

void WaveFileLoader::scaleMainSurfaces() {
    screen_.surface("picmain").setScale(0, 128, s_.sWidth, -128);
    screen_.surface("pic").setScale(0, 128, s_.sWidth, -128);
}

void WaveFileLoader::hideBrowserList() {
    screen_("wavefilelist").setVisible(false);
    screen_("showmessage").setVisible(false);
}

// On a double click the browser closes and the main menu returns, showing on picmain what the
// failed read left. From OK or the opening read the kept measurement comes back instead.
// Recoverydata runs before FileLoaded is set, so its date label follows the flag as it stood
// before.
void WaveFileLoader::damaged(WaveReadEntry entry) {
    if (entry == WaveReadEntry::DoubleClick) {
        screen_.surface("picmain").setScale(0, 128, s_.sWidth, -128);
        showMessage(wave_text::DamagedDoubleClick);
        screen_("viewfigure").setVisible(false);
        if (operations_.DrawMain) operations_.DrawMain();
        s_.FileLoaded = true;
        hideBrowserList();
        screen_.fileList("wavefilelist").refresh();
        showMainMenuButtons(screen_);
        return;
    }
    Recoverydata(screen_.surface("picmain"));
    s_.FileLoaded = true;
    // At the opening read the browser stays up: its menu keeps its list.
    if (entry == WaveReadEntry::OkButton) hideBrowserList();
    showMessage(entry == WaveReadEntry::OkButton ? wave_text::DamagedOk
                                                 : wave_text::DamagedOpening);
}

void WaveFileLoader::refused(const wave_text::Message& okButton,
                             const wave_text::Message& doubleClick,
                             const wave_text::Message& opening, WaveReadEntry entry) {
    // At the opening read only the message is shown; the live state is not restored.
    if (entry == WaveReadEntry::OpeningRead) return showMessage(opening);
    // The browser has closed: the display goes back to the measurement kept
    // when it opened, rather than to values the previews left behind.
    Recoverydata(screen_.surface("picmain"));
    showMessage(entry == WaveReadEntry::DoubleClick ? doubleClick : okButton);
}

WaveReadOutcome WaveFileLoader::readChecked(WaveReadEntry entry) {
    if (!knownColumns(s_.FileColumns)) {
        refused(wave_text::ColumnsOk, wave_text::ColumnsDoubleClick, wave_text::ColumnsOpening,
                entry);
        return WaveReadOutcome::WrongColumns;
    }
    const WaveReadOutcome outcome = readWholeFile();
    if (outcome == WaveReadOutcome::Damaged) damaged(entry);
    if (outcome == WaveReadOutcome::WrongMethod)
        refused(wave_text::MethodOk, wave_text::MethodDoubleClick, wave_text::MethodOk, entry);
    return outcome;
}

bool WaveFileLoader::takeRange(std::int32_t smallRangeBecomes, WaveReadEntry entry) {
    // Worked case: a stored LScope of 50 becomes 400 after LoadWaveFile and 200 at the opening
    // read; ranges of 100 and above are kept.
    if (s_.LScope < SmallestRange) s_.LScope = smallRangeBecomes;
    // A velocity of 0 leaves no trace width: the file is taken as damaged.
    if (!traceWidth(s_.Velocity, s_.LScope, s_.SampleInterval, s_.sWidth)) {
        damaged(entry);
        return false;
    }
    screen_("lblcablelength").setCaption(std::to_string(s_.LScope));
    return true;
}

WaveReadOutcome WaveFileLoader::LoadWaveFile(WaveReadEntry entry, double clickTime) {
    if (const WaveReadOutcome outcome = readChecked(entry); outcome != WaveReadOutcome::Loaded)
        return outcome;
    // Fault distance, velocity and date are shown before alignment and the range check, so a
    // failure in takeRange comes after these labels are set.
    showFaultDistance(false);
    showVelocityAndDate();
    wf::AlignPulseStart(s_.Method, s_.WaveA, s_.WaveB);
    if (!takeRange(RangeAfterLoad, entry)) return WaveReadOutcome::Damaged;
    scaleMainSurfaces();
    // The read time appears only for a double click, as the seconds from clickTime to now: a click
    // at 100.00 and an end at 101.23 show 1.23.
    if (entry == WaveReadEntry::DoubleClick)
        screen_("lblTimer")
            .setCaption(wave_text::ReadTime + secondsText(loop_.timeOfDay() - clickTime));
    if (operations_.DrawMain) operations_.DrawMain();
    s_.FileLoaded = true;
    hideBrowserList();
    return WaveReadOutcome::Loaded;
}

// Unlike LoadWaveFile, this neither rounds the fault distance, sets the velocity and date labels,
// aligns nor draws; instead it resets viewfigure's scale.
WaveReadOutcome WaveFileLoader::OpeningRead(int fileCount) {
    // With nothing listed there is nothing to read and nothing to say.
    if (fileCount <= 0) return WaveReadOutcome::NotRead;
    const WaveReadEntry entry = WaveReadEntry::OpeningRead;
    if (const WaveReadOutcome outcome = readChecked(entry); outcome != WaveReadOutcome::Loaded)
        return outcome;
    if (!takeRange(RangeAtOpeningRead, entry)) return WaveReadOutcome::Damaged;
    screen_.surface("viewfigure").resetScale();
    return WaveReadOutcome::Loaded;
}

void WaveFileLoader::showFaultDistance(bool keepTextWhenZero) {
    // The rounded value is stored back, so 35.57 stays 35.5 in the state too. With
    // keepTextWhenZero, a distance of 0 leaves the label as it was.
    if (s_.FaultDistance != 0) {
        s_.FaultDistance = roundedFaultDistance(s_.FaultDistance);
        screen_("lbldefault").setCaption(velocityText(s_.FaultDistance));
    } else if (!keepTextWhenZero) {
        screen_("lbldefault").setCaption("0");
    }
}

void WaveFileLoader::showVelocityAndDate() {
    screen_("lblwavespeed").setCaption(fileVelocityText(s_.Velocity));
    screen_("lbltestdate").setCaption(s_.TestDate);
}

// Only FlagFalse counts as wave B hidden; any other flag value is kept as shown.
void WaveFileLoader::Recorderdata() {
    s_.oldSamRate = s_.SampleInterval;
    s_.oldtestdate = s_.TestDate;
    s_.oldV = s_.Velocity;
    s_.oldsWidth = s_.sWidth;
    s_.oldLScope = s_.LScope;
    s_.oldfault = s_.FaultDistance;
    s_.baseformstatus = s_.WaveBShown != FlagFalse;
    s_.oldWaveA = s_.WaveA;
    s_.oldWaveB = s_.WaveB;
    s_.oldT1 = s_.T1;
    s_.oldT2 = s_.T2;
    s_.oldTrigDelay = s_.TrigDelay;
    s_.oldWaveBOffset = s_.WaveBOffset;
    s_.oldOverlayShift = s_.OverlayShift;
    s_.oldSpareText = s_.SpareText;
    s_.oldSpareFlag = s_.SpareFlag;
    s_.oldSpareWord = s_.SpareWord;
}

// The scale is set from the restored sWidth before DrawMain, so the redraw uses the kept width. A
// kept range of 0 shows as "640". The date label shows the kept date once a file has been loaded;
// otherwise it shows today's text, or nothing when TodayText is unset.
void WaveFileLoader::Recoverydata(form::Surface& myPic) {
    s_.TestDate = s_.oldtestdate;
    s_.SampleInterval = s_.oldSamRate;
    s_.Velocity = s_.oldV;
    s_.LScope = s_.oldLScope;
    s_.sWidth = s_.oldsWidth;
    s_.FaultDistance = s_.oldfault;
    s_.WaveBShown = s_.baseformstatus ? FlagTrue : FlagFalse;
    s_.T1 = s_.oldT1;
    s_.T2 = s_.oldT2;
    s_.TrigDelay = s_.oldTrigDelay;
    s_.WaveBOffset = s_.oldWaveBOffset;
    s_.OverlayShift = s_.oldOverlayShift;
    s_.SpareText = s_.oldSpareText;
    s_.SpareFlag = s_.oldSpareFlag;
    s_.SpareWord = s_.oldSpareWord;
    myPic.setScale(0, 128, s_.sWidth, -128);
    s_.WaveA = s_.oldWaveA;
    s_.WaveB = s_.oldWaveB;
    if (operations_.DrawMain) operations_.DrawMain();
    screen_("lblwavespeed").setCaption(fileVelocityText(s_.Velocity));
    screen_("lblcablelength").setCaption(s_.LScope == 0 ? "640" : std::to_string(s_.LScope));
    showFaultDistance(false);
    screen_("lbltestdate")
        .setCaption(s_.FileLoaded
                        ? s_.TestDate
                        : (operations_.TodayText ? operations_.TodayText() : std::string{}));
}

}  // namespace korvan::app
