#pragma once
// The only Qt a program's main() sees: it owns the QApplication, the Qt event
// loop the form model runs on, the widgets that show the forms, the automation
// socket and screenshots. Everything behind it stays private to platform/qt.

#include <memory>
#include <string>

#include "automation/state_source.h"
#include "form/desktop.h"
#include "form/event_loop.h"
#include "qt/view_options.h"

namespace korvan::qt {

// In main():
//   QtRuntime runtime(argc, argv);            // first, so it is destroyed last
//   form::Desktop desktop(runtime.loop());
//   ... create and register the forms (the main form first) ...
//   runtime.startAutomation(path, desktop, state, error);   // with --control
//   runtime.show(desktop, options);          // before start-up shows anything
//   ... start-up ...
//   return runtime.exec();
// The runtime must outlive the desktop and its forms.
class QtRuntime {
  public:
    // Creates the QApplication (or uses the one that exists); argc and argv
    // must outlive the runtime.
    QtRuntime(int& argc, char** argv);
    ~QtRuntime();
    QtRuntime(const QtRuntime&) = delete;
    QtRuntime& operator=(const QtRuntime&) = delete;

    // The Qt event loop; create the Desktop on it.
    form::EventLoop& loop();

    // Creates the view of every form registered on the desktop (the first is
    // the main form, titled options.windowTitle) and of forms registered
    // later. A form's window is up while the form is shown (Form::show); its
    // control widgets are made when it is first shown, so controls must exist
    // by then. The twips-to-pixels factor is chosen here, once, from the main
    // form's size and the screen.
    void show(form::Desktop& desktop, const ViewOptions& options = {});

    // Listens on a Unix-domain socket at socketPath (owner-only). Call before
    // start-up so a client can answer its message boxes; `state` may answer
    // nothing until start-up has built the instrument state. False with a
    // reason when the socket cannot be created.
    bool startAutomation(const std::string& socketPath, form::Desktop& desktop,
                         const automation::StateSource& state, std::string& error);

    // Writes a PNG of the whole screen as shown.
    bool screenshot(const std::string& pngPath);

    // Runs the Qt loop until quit(); returns the exit code.
    int exec();
    // Leaves exec() once the events running now have returned to it.
    void quit(int code = 0);
    // Ends the process at once, with `code`, from inside any wait of the
    // program: nothing below the caller runs on (quit() would let the waits
    // under it carry on first, and a wait for a trigger may never end). The
    // automation socket's file is removed and output is flushed; the system
    // releases the serial port and the windows with the process.
    [[noreturn]] void endProcess(int code);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace korvan::qt
