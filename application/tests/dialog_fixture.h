#pragma once
// A dialog over the main form, as the composition root builds it: the main
// form registered with the desktop first and shown, the instrument state in
// its start values, message boxes answered as soon as they are shown (and
// kept in the log), and the automation socket's request handler beside them.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "automation/request_handler.h"
#include "core/instrument.h"
#include "core/main_screen.h"
#include "form/desktop.h"
#include "form/virtual_event_loop.h"

namespace korvan::app::testing {

class DialogFixture : public ::testing::Test {
  protected:
    DialogFixture() {
        desktop.registerForm(screen.form());
        screen.form().show();
        desktop.messageBoxes().setAutoAcknowledge(true);
    }

    void setLanguageButton(const char* caption) { screen.ui().cmdLangue.setCaption(caption); }
    const std::vector<form::MessageRecord>& messages() { return desktop.messageBoxes().log(); }

    // One request to the automation socket's handler; every request but
    // `wait` is answered before handle() returns.
    std::string ask(const std::string& request) {
        std::string reply = "no reply";
        handler.handle(request, [&reply](std::string r) { reply = std::move(r); });
        return reply;
    }

    form::VirtualEventLoop loop;
    form::Desktop desktop{loop};
    MainScreen screen{loop};
    Instrument state;

  private:
    struct NoState : automation::StateSource {
        std::optional<std::string> stateJson(const std::string&) const override {
            return std::nullopt;
        }
    } noState;
    automation::RequestHandler handler{desktop, noState};
};

// A keypad dialog of type Dialog over the main form.
template <class Dialog>
class KeypadFixture : public DialogFixture {
  protected:
    std::string entry() { return dialog("TxtInput").text(); }
    void press(const char* name, int index = -1) { dialog(name, index).click(); }
    // Opens the dialog, puts `text` in the entry and presses OK.
    void enter(const std::string& text) {
        dialog.show();
        dialog("TxtInput").setText(text);
        press("OKButton");
    }

    Dialog dialog{desktop, screen, state};
};

}  // namespace korvan::app::testing
