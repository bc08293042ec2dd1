#pragma once
// The main screen frmMain: every control under its design name, built from the
// layout tables in their design state (before start-up). No behaviour lives
// here; handlers are wired by the composition root.

#include <memory>
#include <string>

#include "form/event_loop.h"
#include "form/file_list.h"
#include "form/form.h"
#include "form/line_object.h"
#include "form/surface.h"
#include "form/timer.h"

namespace korvan::app {

struct ControlSpec;

class MainScreen {
  public:
    explicit MainScreen(form::EventLoop& loop);
    ~MainScreen();
    MainScreen(const MainScreen&) = delete;
    MainScreen& operator=(const MainScreen&) = delete;

    // "frmMain", its caption (the window title) is "KORVAN200".
    form::Form& form();
    const form::Form& form() const;

    // By design name and array index (-1 for a plain control); throws
    // std::out_of_range for a name frmMain lacks, and std::bad_cast when the
    // control is not of the asked kind.
    form::Control& operator()(const std::string& name, int index = -1);
    form::Surface& surface(const std::string& name, int index = -1);
    form::LineObject& line(const std::string& name, int index = -1);
    form::Timer& timer(const std::string& name);
    form::FileList& fileList(const std::string& name);

  private:
    void build(const ControlSpec& row, form::EventLoop& loop);

    std::unique_ptr<form::Form> form_;
};

}  // namespace korvan::app
