#pragma once
// The instrument's shared state: the process-wide variables and the data
// members of the main form, under their design names and with their start
// values. The state is grouped by the subsystems that write it; Instrument
// joins the groups, so every design name is still `state.Name`, and a
// subsystem that only reads a group can be handed it const. Nothing here has
// behaviour.
//
// Types follow the design: 16-bit integers are int16_t, 32-bit integers
// int32_t, "single" is float. A flag that some code tests for -1 (true) rather
// than for non-zero is an int16_t holding -1 or 0; the other flags are bool.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace korvan::app {

// 16-bit flag values where the -1 test matters.
inline constexpr std::int16_t FlagTrue = -1;
inline constexpr std::int16_t FlagFalse = 0;

using Wave = std::vector<std::int32_t>;

// Wave arrays hold indexes 0..65536; the raw read-out buffer bytes 0..525000.
inline constexpr std::size_t WaveLength = 65537;
inline constexpr std::size_t RawBufLength = 525001;

// What the operator sets up. Written by start-up, the method buttons, the
// range and delay dialogs, the stepping keys, the velocity list and the
// wave-file reader.
struct MeasurementSettings {
    // 1 low-voltage pulse, 2 stable arc, 3 pulse current (4 only from a wave file).
    std::int16_t Method = 1;
    // Propagation velocity in m/us.
    double Velocity = 160;
    // Display range in metres: whole part of 2 x Velocity.
    std::int32_t LScope = 320;
    // Display-range / pulse-width step 1..8.
    std::int16_t RangeIndex = 3;
    // The pulse-width code sent with each capture command: a one-character
    // string in the design, kept as the character's code 0..7.
    std::uint8_t PulseCode = 2;
    // The eight pulse codes the range dialog assigns to PulseCode.
    std::array<std::uint8_t, 8> PulseCodes{0, 1, 2, 3, 4, 5, 6, 7};
    // Signal gain step 0..9.
    std::int16_t Gain = 1;
    // Trigger delay in samples.
    std::int32_t TrigDelay = 0;
    // Nanoseconds between two samples of the drawn wave (12.5, or 6.25 interpolated).
    double SampleInterval = 12.5;
};

// Acquisition settings handed to the library. Written by start-up and the
// acquisition cycle.
struct BoardSettings {
    std::int32_t MemDepth = 0x20000;
    std::int32_t TrigPos = 200;
    std::int32_t TrigSource = 4;
    std::int32_t ZoomRate1 = 20000;
    std::int32_t ZoomRate2 = 20000;
    std::int32_t AcCh1 = 0;
    std::int32_t AcCh2 = 0;
    std::int32_t GndCh1 = 0;
    std::int32_t GndCh2 = 0;
    std::int32_t DevIndex = 0;
};

// The captured traces. Written by the acquisition cycle; WaveA and WaveB also
// by the method buttons (clear, hold, difference) and the wave files.
struct CaptureState {
    // Raw read-out buffer filled by readDsoData: byte 2k channel 1, 2k+1 channel 2.
    std::vector<std::uint8_t> RawBuf = std::vector<std::uint8_t>(RawBufLength, 0);
    // A capture pass is armed and waits for its trigger; clearing it ends the wait.
    bool WaitingTrig = false;
    // OnlyGetWave has just read a wave.
    bool NewData = false;
    // Pulse-onset index kept while wave B is held in the stable-arc method.
    std::int32_t ArcOnset = 0;
    // Capture passes that drew a new wave A since start-up: lblnum's count.
    std::int32_t CaptureCount = 0;

    Wave WaveRaw = Wave(WaveLength, 0);
    // Wave A, the current trace (the array handed to Drawing), and wave B, the reference.
    Wave WaveA = Wave(WaveLength, 0);
    Wave WaveB = Wave(WaveLength, 0);
    Wave Ch1Buf = Wave(WaveLength, 0);
    Wave Ch2Buf = Wave(WaveLength, 0);
    Wave InterpBuf = Wave(WaveLength, 0);
};

// The output cable between instrument and cable under test. Written by the
// settings file, the calibration file and the menu's output-cable cycle.
struct OutputCable {
    // Output cable in use (5, 30 or 50 m) and the coefficients of the three lengths.
    std::int16_t OutCableLen = 0;
    float OutCable5Coef = 0;
    float OutCable30Coef = 0;
    float OutCable50Coef = 0;
    // Zero-time correction of the output cable in ns, subtracted from cursor times.
    std::int16_t OutCableCoef = 0;
};

// Read from the settings and the application folder at start-up.
struct Preferences {
    // Settings value for mouse moves of the cursor lines, trimmed and upper-cased.
    std::string MouseCursorMode;
    // The application's help file (the application folder + "/JS.chm"). Kept
    // so that a help viewer can be offered later; nothing opens it now.
    std::string HelpFile;
};

// The menu's own state. Written by the command menu and the method buttons;
// MenuTime also by every operator action that counts as activity.
struct MenuState {
    // Index of the cmdSelect button pressed last (see MenuButton).
    std::int16_t WorkSelect = 0;
    // Seconds since midnight at the last operator action (start-up stamps it).
    double MenuTime = 0;
    // The event loop's tick count at the same moment; the idle time is
    // measured on it (see core/activity.h).
    std::uint32_t MenuTick = 0;
    std::int16_t MethodStep = 0;
    std::int16_t WaveBStep = 0;
    std::int16_t VertMode = 0;
    std::int16_t StartCursorStep = 0;
    std::int16_t EndCursorStep = 0;
    std::int16_t TrigModePresses = 0;
    bool DiffReady = false;
};

// How the traces are drawn. Written by the drawing (TraceBaseline), the range
// change (sWidth), the method buttons and the stepping keys.
struct TraceView {
    // Width of the drawing's x range in samples.
    std::int32_t sWidth = 0;
    // Grid lines Line3 and Line4 are shown (false once start-up is done).
    bool GridShown = false;
    // Wave B is held as reference and drawn; tested for -1.
    std::int16_t WaveBShown = FlagFalse;
    std::int32_t TraceBaseline = 0;
    // Vertical shift of the second trace, trace units (steps of 4, -64..64).
    std::int16_t WaveBOffset = 0;
    // Method 3's overlay copy is built and drawn.
    std::int16_t OverlayOn = FlagFalse;
    // Shift of the method-3 overlay copy in samples, and its step.
    std::int16_t OverlayShift = 0;
    std::int16_t MoveStep = 0;
};

// Cursors, distance and the level marker. Written by the cursors, the fault
// search and the menu's cursor buttons.
struct CursorState {
    // Step of the cursor lines in samples.
    std::int32_t Xmove = 1;
    // Start and end cursor (sample indexes) and the time between them in ns.
    std::int32_t T1 = 0;
    std::int32_t T2 = 0;
    double DeltT = 0;
    // Fault distance in metres.
    double FaultDistance = 0;
    std::int32_t Line1Old = 0;
    std::int32_t Line2Old = 0;
    std::int16_t StartCursorOn = FlagFalse;
    std::int16_t EndCursorOn = FlagFalse;
    std::int16_t CursorsShown = FlagFalse;
    // Left limit of the start cursor: picmain's ScaleLeft + 10.
    float CursorMinX = 0;
    std::int16_t MarkerLevel = 0;
    std::int16_t MarkerGrab = FlagFalse;
};

// Wave files, the save dialog and the browser, with the live measurement kept
// aside while the browser previews others. Written by the wave-file code.
struct WaveFileState {
    // A wave file has been opened for viewing.
    bool FileLoaded = false;
    // Test date of a measurement read from a file.
    std::string TestDate;
    bool DeletePending = false;
    std::int16_t FileCount = 0;
    std::string datafilename;
    std::string SaveFileName;
    std::string SpareText;
    bool SpareFlag = false;
    std::int16_t SpareWord = 0;
    std::int16_t FileColumns = 0;

    bool baseformstatus = false;
    std::int32_t oldLScope = 0;
    double oldSamRate = 0;
    double oldfault = 0;
    std::int32_t oldsWidth = 0;
    double oldV = 0;
    std::string oldtestdate;
    Wave oldWaveA = Wave(WaveLength, 0);
    Wave oldWaveB = Wave(WaveLength, 0);
    // Kept beside the copies above: the browser clears the cursors, the
    // trigger delay, wave B's offset and the overlay shift, and a preview
    // writes the spare fields, yet Back must leave them as they were live.
    std::int32_t oldT1 = 0;
    std::int32_t oldT2 = 0;
    std::int32_t oldTrigDelay = 0;
    std::int16_t oldWaveBOffset = 0;
    std::int16_t oldOverlayShift = 0;
    std::string oldSpareText;
    bool oldSpareFlag = false;
    std::int16_t oldSpareWord = 0;
};

// The panel controller's battery frames, shut-down and export. Written by the
// serial link, the confirm panel and the export.
struct PowerState {
    // Low-voltage frames received, less the good ones.
    std::int16_t LowVoltCount = 0;
    bool ConfirmCancelled = false;
    bool ExportMode = false;
};

struct Instrument : MeasurementSettings,
                    BoardSettings,
                    CaptureState,
                    OutputCable,
                    Preferences,
                    MenuState,
                    TraceView,
                    CursorState,
                    WaveFileState,
                    PowerState {
    static constexpr std::size_t WaveLength = app::WaveLength;
    static constexpr std::size_t RawBufLength = app::RawBufLength;
    using Wave = app::Wave;
};

}  // namespace korvan::app
