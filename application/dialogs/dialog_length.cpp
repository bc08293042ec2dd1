#include "dialogs/dialog_length.h"

#include <algorithm>
#include <string>

#include "core/range_steps.h"
#include "dialogs/dialog_length_layout.h"

namespace korvan::app {

namespace {

// Methods other than pulse current ask for 1.2 cable lengths, pulse current for
// three; the English title names three for every method.
constexpr Bilingual kTitle = {"请输入大于1.2倍以上电缆长度的显示范围值",
                              "Please input display range of three cable length"};
constexpr Bilingual kTitlePulseCurrent = {"请输入大于三倍以上电缆长度的显示范围值",
                                          "Please input display range of three cable length"};
constexpr KeypadTexts kTexts = {
    .prompt = {"请输入显示范围值：", "Display Range："},
    .validRange = {"输入范围值应在100～50,000(m)", "Valid range：100～50,000(m)"}};

constexpr std::int16_t kPulseCurrentMethod = 3;

// Longer entries are not read as a range at all: they count as 0.
constexpr std::size_t kLongestEntry = 6;

// The titles lblwavespeedname(2) has while it introduces the pulse width: the
// caption tables' two, and the English one of the method set-ups. Only the
// trigger delay's title stands for something else.
constexpr const char* kPulseWidthTitles[] = {menu_text::PulseWidthTitle.chinese,
                                             "Pulse:", menu_text::PulseWidthTitle.english};

// Timerreflesh redraws the trace for the new range this long after OK.
constexpr int kRedrawDelayMs = 100;

}  // namespace

DialogLength::DialogLength(form::Desktop& desktop, MainScreen& main, Instrument& state)
    : KeypadDialog(desktop, main, dialogLengthForm(), dialogLengthLayout(), kTexts),
      state_(state) {}

Bilingual DialogLength::title() const {
    return state_.Method == kPulseCurrentMethod ? kTitlePulseCurrent : kTitle;
}

bool DialogLength::pulseWidthShown() {
    const std::string& title = main().ui().lblwavespeedname[2].caption();
    return std::ranges::find(kPulseWidthTitles, title) != std::end(kPulseWidthTitles);
}

void DialogLength::accept() {
    std::string text = withoutLeadingZeros(entry().text());
    if (!onlyDigits(text)) {
        // The keys and the typed-key filter let only digits in; anything else
        // was put there some other way and is refused as a typed key would be.
        tell(kNotANumber);
        entry().setText("");
        return;
    }
    if (text.size() > kLongestEntry) text = "0";

    const std::int32_t metres = std::clamp(std::stoi(text), kShortestRange, kLongestRange);
    state_.LScope = metres;
    state_.RangeIndex = rangeIndexFor(metres);
    state_.PulseCode = state_.PulseCodes[static_cast<std::size_t>(state_.RangeIndex - 1)];
    // While the label titles the trigger delay, the value beside it is the
    // delay and stays.
    if (pulseWidthShown()) main().ui().lblPulseWidth.setCaption(pulseWidthText(state_.RangeIndex));

    main().ui().Timerreflesh.setInterval(kRedrawDelayMs);
    close();
}

}  // namespace korvan::app
