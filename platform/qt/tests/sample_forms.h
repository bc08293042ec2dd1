/*
 * A two-form desktop for the view tests, built on the given loop. Every control is a member added
 * to its form in its own initialiser, so the declaration order below is the creation order. The
 * desktop and both forms come first, since each later member is added to one of them. Each control
 * names its parent control, so children sit inside frames. The constructor then registers the
 * forms and sets places and sizes in twips, colours, captions and fonts. Tests reach each control
 * through its field.
 */
#pragma once
// A small desktop in the shape of the instrument's: a black main form of the
// design size with a status bar, a trace surface with a grid line, a status
// label, a command panel of buttons, a text box and a file list, and a dialog.

#include "form/desktop.h"
#include "form/file_list.h"
#include "form/line_object.h"
#include "form/surface.h"
#include "form/timer.h"

namespace korvan::qt::testing {

struct SampleForms {
    // The timer is named in this initialiser list but is built last, in declaration order, after
    // main and every control exist.
    explicit SampleForms(form::EventLoop& loop)
        : desktop(loop), timer(main.add<form::Timer>("TimerFault", -1, main, loop)) {
        // Main is registered first, which makes it the main form for QtRuntime::show and
        // FormsView.
        desktop.registerForm(main);
        desktop.registerForm(dialog);
        // 13590 by 9255 twips is the design size that scale_and_fonts_test gives
        // choosePixelsPerTwip.
        main.move(0, 0, 13590, 9255);
        main.setBackColor({0x000000});
        bar.move(120, 120, 11810, 585);
        bar.setBackColor({0xC0FFFF});
        method.move(120, 120, 1335, 300);
        method.setCaption("低压脉冲法");
        method.setTransparent(true);
        method.setFont({"新宋体", 14.25, true});
        picmain.move(120, 540, 11810, 5895);
        picmain.setBackColor({0xFFE0C0});
        picmain.setForeColor({0xFF0000});
        picmain.setScale(0, 128, 1000, -128);
        picmain.setDrawWidth(2);
        // The grid line's ends are in twips inside picmain, not in picmain's user scale.
        grid.setPointsTwips(120, 0, 120, 5220);
        grid.setBorderColor({0x404040});
        status.move(120, 6380, 11805, 400);
        status.setBackColor({0xFF8000});
        // A zero size with autoSize set leaves the label's size to its caption.
        fault.move(4680, 75, 0, 0);
        fault.setAutoSize(true);
        fault.setTransparent(true);
        fault.setCaption("找故障点");
        fault.setFont({"新宋体", 14.25, true});
        panel.move(120, 7080, 11810, 1875);
        panel.setBackColor({0x0000FF});
        waveA.move(120, 120, 1575, 735);
        waveA.setCaption("波形A");
        waveA.setBackColor({0xFFFF00});
        waveA.setFont({"宋体", 12, true});
        other.move(1800, 120, 1575, 735);
        other.setCaption("Wave B");
        other.setFont({"宋体", 12, true});
        name.move(3600, 120, 2000, 400);
        name.setBackColor({0xFFFFFF});
        files.move(6000, 120, 3000, 1500);
        dialog.move(2000, 2000, 4000, 3000);
        dialog.setCaption("DialogLength");
        dialog.setBackColor({0xC0C0C0});
        key.move(240, 240, 1000, 600);
        key.setCaption("3");
    }

    form::Desktop desktop;
    form::Form main{"frmMain"};
    form::Form dialog{"DialogLength"};
    form::Control& bar = main.add(form::ControlKind::Frame, "Picture3", -1, main);
    form::Control& method = main.add(form::ControlKind::Label, "lblMethod", -1, bar);
    form::Surface& picmain = main.add<form::Surface>("picmain", -1, main);
    form::LineObject& grid = main.add<form::LineObject>("Line3", 0, picmain);
    form::Control& status = main.add(form::ControlKind::Frame, "BatStatus", -1, main);
    form::Control& fault = main.add(form::ControlKind::Label, "lblFaultType", -1, status);
    form::Control& panel = main.add(form::ControlKind::Frame, "Frame7", -1, main);
    // Two buttons share the name cmdSelect with indices 5 and 6; automation requests address this
    // one as cmdSelect(5).
    form::Control& waveA = main.add(form::ControlKind::Button, "cmdSelect", 5, panel);
    form::Control& other = main.add(form::ControlKind::Button, "cmdSelect", 6, panel);
    form::Control& name = main.add(form::ControlKind::TextBox, "txtName", -1, panel);
    form::FileList& files = main.add<form::FileList>("File1", -1, panel);
    // The dialog's only control, parented to the dialog form itself.
    form::Control& key = dialog.add(form::ControlKind::Button, "cmdKey", 3, dialog);
    // A reference, bound in the initialiser list to a timer that main owns.
    form::Timer& timer;
};

}  // namespace korvan::qt::testing
