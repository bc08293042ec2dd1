#pragma once
// The confirm panel fileoutput over the lower bar, shared by the shut-down
// question, the terminate prompt and the export. Its two buttons only mark
// their press in their tags; the action that put the panel up waits, letting
// queued events run, until one of the marks appears. The cancel button also
// closes the panel and everything the export shows on the trace area.

#include "core/instrument.h"
#include "core/main_screen.h"
#include "form/event_loop.h"

namespace korvan::app {

// The tag of a panel button once it has been pressed.
inline constexpr const char* PanelButtonPressed = "OK";

enum class PanelAnswer { Ok, Cancel };

class ConfirmPanel {
  public:
    ConfirmPanel(Instrument& state, MainScreen& screen, form::EventLoop& loop);
    ConfirmPanel(const ConfirmPanel&) = delete;
    ConfirmPanel& operator=(const ConfirmPanel&) = delete;

    // Binds the clicks of fileoutputok and fileoutputcancel; the panel is then
    // their only owner.
    void connect();

    // OK: activity stamped, the press marked, the panel's tag "no".
    void fileoutputok_Click();
    // Cancel (or Back after an export): the press marked, ConfirmCancelled
    // set, ExportMode cleared, and the panel with the export lists, their
    // headings and the progress bar hidden (the browser's list too, during an
    // export only).
    void fileoutputcancel_Click();

    // Shows the buttons' own texts (OK, Cancel), clears both marks and waits,
    // letting queued events run, until one button is pressed; OK wins when both marks are found
    // together. A press answers the innermost wait only: when another question is put on the panel
    // while this one waits (a press of button 15 reaches the panel from the top bar), this wait
    // ends as cancelled once that one is answered, so an answer meant for the inner question, such
    // as OK after the language switch, never confirms a shut-down waiting below it.
    PanelAnswer WaitForAnswer();
    // Clears the cancel button's mark and waits until it is pressed.
    void WaitForCancel();

  private:
    Instrument& state_;
    MainScreen& screen_;
    MainControls& ui_;
    form::EventLoop& loop_;
    // Counts the waits for an answer begun; a wait that sees the count move
    // knows a question was put up inside it.
    unsigned questionsAsked_ = 0;
};

}  // namespace korvan::app
