#include "panel/battery_frames.h"

#include <array>
#include <cmath>
#include <exception>
#include <limits>

#include "core/activity.h"
#include "core/language.h"
#include "files/settings.h"
#include "form/color.h"
#include "panel/shut_down.h"

namespace korvan::app {

namespace {

constexpr std::uint8_t FrameStart1 = 0x0F;
constexpr std::uint8_t FrameStart2 = 0x0E;
constexpr std::uint8_t BatteryFrameCode = 0x0C;
// Only the first bytes of what is waiting are looked at.
constexpr std::size_t FrameWindow = 10;
constexpr int Segments = 4;

// The warning for the count of low frames just reached; nullptr leaves the
// text as it is (the count 72 has no text of its own).
struct LowVoltageWarning {
    const char* chinese;
    const char* english;
};

const LowVoltageWarning* warningFor(int count) {
    static constexpr std::array<LowVoltageWarning, 5> warnings{{
        {"电池欠压，四分钟后自动关机！", "Voltage too low,ShutDown after 4min."},
        {"电池欠压，三分钟后自动关机！", "Voltage too low,ShutDown after 3min."},
        {"电池欠压，两分后钟自动关机！", "Voltage too low,ShutDown after 2min."},
        {"电池欠压，一分钟后自动关机！", "Voltage too low,ShutDown after 1min."},
        {"电池欠压，即将自动关机！", "ShutDown at once,due to low voltage"},
    }};
    if (count < 18) return &warnings[0];
    if (count <= 35) return &warnings[1];
    if (count <= 53) return &warnings[2];
    if (count <= 71) return &warnings[3];
    if (count == 72) return nullptr;
    return &warnings[4];
}

}  // namespace

BatteryFrames::BatteryFrames(Instrument& state, MainScreen& screen, SerialLink& serial,
                             form::EventLoop& loop, form::MessageBoxes& boxes,
                             BatteryFrameOperations operations)
    : state_(state),
      screen_(screen),
      serial_(serial),
      loop_(loop),
      boxes_(boxes),
      operations_(std::move(operations)) {}

void BatteryFrames::connect() {
    serial_.onComm = [this] { MSComm1_OnComm(); };
}

void BatteryFrames::MSComm1_OnComm() {
    // The terminate prompt counts as activity while it waits for an answer.
    guarded([&] {
        if (screen_.ui().fileoutput.tag() == TerminatePromptTag) StampActivity(state_, loop_);
    });

    if (IdleCountdown()) return;

    // The array starts empty on every call, so a short read leaves zeros.
    std::array<int, FrameWindow> a{};
    guarded([&] {
        const std::string s = serial_.port().readAll();
        for (std::size_t i = 0; i < s.size() && i < a.size(); ++i)
            a[i] = static_cast<unsigned char>(s[i]);
    });

    if (a[0] == FrameStart1 && a[1] == FrameStart2 && a[2] == BatteryFrameCode) EvaluateLevel(a[3]);
}

// While the countdown runs, battery frames are read and dropped unseen.
bool BatteryFrames::IdleCountdown() {
    const double idle = IdleMs(state_, loop_) / 1000.0;
    if (idle <= IdleCountdownFromSeconds) return false;
    guarded([&] {
        const auto n = static_cast<long>(std::floor(IdleSwitchOffSeconds - idle));
        const std::string number = std::to_string(n);
        screen_.ui().BatStatusText.setText(englishInterface(screen_)
                                               ? "If unused,shut down.after " + number
                                               : "长时间不操作，自动关机倒计时：" + number + " 秒");
    });
    if (idle > IdleSwitchOffSeconds && switchOffEnabled()) SwitchOff();
    guarded([&] { (void)serial_.port().readAll(); });
    return true;
}

void BatteryFrames::EvaluateLevel(int level) {
    if (level < LevelLowVoltage) LowVoltage();
    if (level == LevelLowVoltage) {
        guarded([&] { SetSegments(0); });
        guarded([&] {
            if (state_.LowVoltCount < 18)
                SetStatus("电压低，用电源适配器充电6个小时！",
                          "Charging up for six hours is due to low voltage");
        });
    }
    if (level >= 73) guarded([&] { screen_.ui().BatStatusText.setText(""); });
    if (level >= LevelGood && state_.LowVoltCount > 0) --state_.LowVoltCount;
    // The ranges are tested one after another: 72 has just cleared the gauge
    // and now lights the left segment.
    if (level >= 72 && level <= 73) guarded([&] { SetSegments(1); });
    if (level >= 74 && level <= 75) guarded([&] { SetSegments(2); });
    if (level >= 76 && level <= 77) guarded([&] { SetSegments(3); });
    // Above 81 the gauge keeps what it shows.
    if (level >= 78 && level <= 81) guarded([&] { SetSegments(4); });
}

void BatteryFrames::LowVoltage() {
    guarded([&] { SetSegments(0); });
    // Held at its top rather than overflowing: with the switch-off disabled a
    // flat battery may keep sending low frames for hours.
    if (state_.LowVoltCount < std::numeric_limits<std::int16_t>::max()) ++state_.LowVoltCount;
    guarded([&] {
        if (const LowVoltageWarning* w = warningFor(state_.LowVoltCount))
            SetStatus(w->chinese, w->english);
    });
    if (state_.LowVoltCount >= LowFramesToSwitchOff && switchOffEnabled()) SwitchOff();
}

bool BatteryFrames::switchOffEnabled() const {
    return screen_.ui().BatShowl6.visible() && !screen_.ui().fileoutput.visible();
}

// A command that could not be written is reported as the handler's error
// and the shut-down still follows.
void BatteryFrames::SwitchOff() {
    ShutDownSequence(
        serial_, [this] { guarded([&] { run(operations_.SystemShutDown); }); },
        [this] { ReportError(); });
}

// Lights the `lit` segments from the left (BatValue(3) is the leftmost).
void BatteryFrames::SetSegments(int lit) {
    for (int i = 0; i < Segments; ++i)
        screen_.ui().BatValue[i].setBackColor(i >= Segments - lit ? form::colors::Red
                                                                  : form::colors::Cream);
}

void BatteryFrames::SetStatus(const char* chinese, const char* english) {
    screen_.ui().BatStatusText.setText(pick(screen_, chinese, english));
}

template <class Statement>
void BatteryFrames::guarded(Statement&& statement) {
    try {
        statement();
    } catch (const std::exception&) {
        ReportError();
    }
}

void BatteryFrames::ReportError() {
    boxes_.show(MscommErrorText, ApplicationTitle);
}

}  // namespace korvan::app
