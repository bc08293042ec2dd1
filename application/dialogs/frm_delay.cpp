#include "dialogs/frm_delay.h"

#include <cmath>
#include <string>

#include "core/saturate.h"
#include "dialogs/frm_delay_layout.h"

namespace korvan::app {

namespace {

constexpr KeypadTexts kTexts = {
    .prompt = {"输入延时值：", "Delay Value:"},
    .validRange = {"输入范围值应在0～50000(ns)", "Valid range 0～50000(ns)"}};
constexpr Bilingual kOutOfRange = {"对不起，请输入合适的范围值",
                                   "Sorry，please input proper delay time."};
// lblwavespeedname(2)'s title while the value beside it is the delay.
constexpr Bilingual kDelayTitle = {"采样延时：", "Trgi Delay："};

// An entry this long is refused before its value is looked at.
constexpr std::size_t kRefusedLength = 6;
constexpr std::int32_t kLongestDelayNs = 50000;

}  // namespace

FrmDelay::FrmDelay(form::Desktop& desktop, MainScreen& main, Instrument& state)
    : KeypadDialog(desktop, main, frmDelayForm(), frmDelayLayout(), kTexts), state_(state) {}

Bilingual FrmDelay::title() const {
    // frmDelay has no title in either language.
    return {"", ""};
}

void FrmDelay::accept() {
    const std::string text = withoutLeadingZeros(entry().text());
    if (!onlyDigits(text)) {
        // The keys and the typed-key filter let only digits in; anything else
        // was put there some other way and is refused as a typed key would be.
        tell(kNotANumber);
        entry().setText("");
        return;
    }
    if (text.size() >= kRefusedLength) {
        tell(kOutOfRange);
        entry().setText("0");
        return;
    }
    const std::int32_t nanoseconds = std::stoi(text);
    if (nanoseconds > kLongestDelayNs) {
        tell(kOutOfRange);
        entry().setText("");
        return;
    }

    MainControls& ui = main().ui();
    ui.lblwavespeedname[2].setCaption(inLanguage(kDelayTitle));
    ui.lblPulseWidth.setCaption(std::to_string(nanoseconds) + "ns");
    ui.lblwavespeedname[2].setVisible(true);
    ui.lblPulseWidth.setVisible(true);
    state_.TrigDelay = delayInSamples(nanoseconds, state_.SampleInterval);
    close();
}

std::int32_t delayInSamples(std::int32_t nanoseconds, double sampleInterval) {
    // An interval that is not a positive number (a damaged wave file) gives
    // no delay rather than a delay beyond every wave. The default rounding
    // mode takes halves to the even neighbour.
    if (!(sampleInterval > 0)) return 0;
    return clampToInt32(std::nearbyint(nanoseconds / sampleInterval));
}

}  // namespace korvan::app
