#include "dialogs/velocity_set.h"

#include <array>
#include <optional>

#include "core/menu_button.h"
#include "core/velocity_text.h"
#include "dialogs/velocity_set_layout.h"

namespace korvan::app {

namespace {

struct Cable {
    int line;
    Bilingual text;
    std::int32_t velocity;
};

// The spaces line the velocities up in one column.
constexpr std::array kCables = {
    Cable{1, {"XLPE交联聚乙烯电缆   172m/us", "XLPE                 172m/us"}, 172},
    Cable{2, {"油浸纸绝缘电缆       160m/us", "OilPaper Cable       160m/us"}, 160},
    Cable{3, {"橡胶电缆             220m/us", "Rubber Cable         220m/us"}, 220},
    Cable{4, {"10kV塑料电缆     大约172m/us", "10kV Plastic Cable   172m/us"}, 172},
    Cable{6, {"PVC聚氯乙烯      大约168m/us", "PVC                  168m/us"}, 168},
    Cable{7, {"EPR乙烯-丙烯     大约170m/us", "EPR                  170m/us"}, 170},
    Cable{8, {"PTFE聚四氟乙烯   大约213m/us", "PTFE                 213m/us"}, 213},
    Cable{9, {"市话通讯电缆     大约182m/us", "Communication Cable  182m/us"}, 182},
};

constexpr Bilingual kHeading = {"常规电缆波速度列表", "Velocity list"};

constexpr int kFirstLine = 1, kLastLine = 9, kHeadingLine = 10;
// Velocity(0) lies out of sight; a click on it counts as one on line 1.
constexpr int kHiddenFirstLine = 0;

// The velocity of the line marked at design time: what OK takes when nothing
// (or nothing plausible) has been chosen, and what the choice returns to.
constexpr std::int32_t kDefaultVelocity = 172;
constexpr std::int32_t kSlowestPlausible = 100;

std::optional<std::int32_t> velocityOfLine(int line) {
    for (const Cable& cable : kCables)
        if (cable.line == line) return cable.velocity;
    return std::nullopt;
}

}  // namespace

VelocitySet::VelocitySet(form::Desktop& desktop, MainScreen& main, Instrument& state)
    : DesignedForm(velocitySetForm(), velocitySetLayout(), desktop.loop()),
      main_(main),
      state_(state) {
    for (int i = kHiddenFirstLine; i <= kHeadingLine; ++i)
        (*this)("Velocity", i).onClick = [this, i] { lineClicked(i); };
    (*this)("OKButton").onClick = [this] { accept(); };
    (*this)("CancelButton").onClick = [this] { form().hide(); };
    desktop.registerForm(form());
}

void VelocitySet::show() {
    if (!form().shown()) {
        applyLanguage();
        const form::Form& screen = main_.form();
        form().move(screen.left() + kVelocitySetLeft, screen.top() + kVelocitySetTop,
                    form().width(), form().height());
    }
    form().show();
    form().bringToFront();
}

void VelocitySet::applyLanguage() {
    const char* heading = inDialogLanguage(main_, kHeading);
    form().setCaption(heading);
    (*this)("Velocity", kHeadingLine).setCaption(heading);
    (*this)("OKButton").setCaption(inDialogLanguage(main_, kDialogOk));
    (*this)("CancelButton").setCaption(inDialogLanguage(main_, kDialogCancel));
    for (const Cable& cable : kCables)
        (*this)("Velocity", cable.line).setCaption(inDialogLanguage(main_, cable.text));
}

void VelocitySet::lineClicked(int index) {
    if (index == kHiddenFirstLine) index = kFirstLine;
    for (int line = kFirstLine; line <= kLastLine; ++line)
        if (line != index) (*this)("Velocity", line).setBackColor(kVelocityLineColor);
    (*this)("Velocity", index).setBackColor(kVelocityMarkColor);
    // Line 5 and the heading carry no velocity: the click only marks them.
    if (const auto velocity = velocityOfLine(index)) chosen_ = *velocity;
}

void VelocitySet::accept() {
    if (chosen_ < kSlowestPlausible) chosen_ = kDefaultVelocity;
    state_.Velocity = chosen_;
    main_.ui().lblwavespeed.setCaption(velocityText(state_.Velocity));
    chosen_ = kDefaultVelocity;
    // The list shows again what the next OK takes without a click.
    markDesignLine();
    // The end cursor follows, as if the operator had pressed its button.
    main_.ui().cmdSelect[MenuButton::EndCursor].click();
    form().hide();
}

void VelocitySet::markDesignLine() {
    for (int line = kHiddenFirstLine; line <= kLastLine; ++line)
        (*this)("Velocity", line)
            .setBackColor(line == kFirstLine ? kVelocityMarkColor : kVelocityLineColor);
    (*this)("Velocity", kHeadingLine).setBackColor(kVelocitySetBackColor);
}

}  // namespace korvan::app
