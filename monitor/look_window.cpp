/*
 * Builds the form and its four controls in declaration order, each control added onto the form,
 * then sets their places, captions and look.
 */
#include "look_window.h"

#include <string>

#include "look_texts.h"

namespace korvan::look {

LookWindow::LookWindow(form::EventLoop& loop)
    : form_("korvanLook"),
      lblTimer(form_.add(form::ControlKind::Label, "lblTimer", -1, form_)),
      Command1(form_.add(form::ControlKind::Button, "Command1", -1, form_)),
      Text1(form_.add(form::ControlKind::TextBox, "Text1", -1, form_)),
      Timer1(form_.add<form::Timer>("Timer1", -1, form_, loop)) {
    form_.setCaption(std::string(WindowCaption));
    form_.move(0, 0, 7845, 570);
    form_.setVisible(false);

    lblTimer.move(480, 195, 0, 0);
    lblTimer.setAutoSize(true);
    lblTimer.setFont({"宋体", 10.5, false});
    lblTimer.setForeColor(form::Color{0x000080});

    // Command1's left edge at 7890 lies past the form's width of 7845, and Text1's top at 840 lies
    // below its height of 570.
    Command1.move(7890, 120, 1365, 390);
    Command1.setCaption(std::string(CloseCaption));

    Text1.move(390, 840, 8700, 4665);

    Timer1.setTag("0");
}

}  // namespace korvan::look
