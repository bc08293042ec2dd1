/*
 * Keeps a fixed table of controls, each with the bilingual texts that can stand for its state.
 * of() records which of those texts each control shows now. showIn() writes the same text back in
 * the screen's current language. The two calls bracket a language switch, so of() must run before
 * the caption tables overwrite the captions.
 */
#include "panel/state_texts.h"

#include "core/menu_button.h"
#include "core/menu_texts.h"
#include "display/find_fault.h"
#include "files/wave_file_texts.h"

namespace korvan::app {

namespace {

constexpr Bilingual word(FaultWords w) {
    return {w.chinese, w.english};
}

struct StateControl {
    const char* name;
    // The cmdSelect index of the button, or -1 for the controls that are not cmdSelect.
    int index;
    std::vector<Bilingual> texts;
};

const std::vector<StateControl>& stateControls() {
    namespace t = menu_text;
    static const std::vector<StateControl> controls{
        {"lblMethod", -1, {t::LowVoltagePulse, t::StableArc, t::PulseCurrent}},
        {"cmdSelect", indexOf(MenuButton::PulseWidth), {t::PulseWidth, t::TrigDelay}},
        {"cmdSelect", indexOf(MenuButton::WaveB), {t::WaveB, t::ClearB, t::XAxis}},
        {"cmdSelect", indexOf(MenuButton::VerticalMove), {t::WaveVerticalMove, t::OutputCable}},
        {"cmdSelect", indexOf(MenuButton::StartCursor), {t::StartCursor, t::StartEnlarging}},
        {"cmdSelect", indexOf(MenuButton::EndCursor), {t::EndCursor, t::EndEnlarging}},
        {"cmdSelect", indexOf(MenuButton::TriggerMode), {t::NormalTrig, t::AutoTrig, t::WaitTrig}},
        {"cmdSelect", indexOf(MenuButton::BrowserBack), {wave_text::Back, wave_text::Cancel}},
        {"lblFaultType",
         -1,
         {t::FindFault, word(ShortCircuitWord), word(OpenCircuitWord), word(NoFindWord),
          word(FailureWord)}},
        {"fileoutputcancel", -1, {t::PanelCancel, export_text::Back}},
    };
    return controls;
}

}  // namespace

StateTexts StateTexts::of(MainScreen& screen) {
    StateTexts texts;
    const std::vector<StateControl>& controls = stateControls();
    for (std::size_t c = 0; c < controls.size(); ++c) {
        const std::string& caption = screen(controls[c].name, controls[c].index).caption();
        const std::vector<Bilingual>& candidates = controls[c].texts;
        for (std::size_t t = 0; t < candidates.size(); ++t) {
            // The caption is compared with both languages, because the switch can go either way.
            // The first match wins, and a caption that matches none records nothing, so showIn
            // leaves that control alone. Example: lblMethod showing StableArc's English text
            // records (0, 1).
            if (caption == candidates[t].chinese || caption == candidates[t].english) {
                texts.shown_.emplace_back(c, t);
                break;
            }
        }
    }
    return texts;
}

void StateTexts::showIn(MainScreen& screen) const {
    const std::vector<StateControl>& controls = stateControls();
    for (const auto& [c, t] : shown_)
        screen(controls[c].name, controls[c].index)
            .setCaption(inLanguage(screen, controls[c].texts[t]));
}

}  // namespace korvan::app
