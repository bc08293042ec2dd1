/*
 * Resolves the main form's controls by name once, into plain references for single controls and
 * index-keyed maps for control arrays, checking each one's kind with dynamic_cast. ControlArray
 * collects every form control of a name that has a non-negative index. MainControls fills all its
 * members in its initialiser, so a kind mismatch throws std::bad_cast while the screen is being
 * built.
 */
#include "core/main_controls.h"

#include <stdexcept>

namespace korvan::app {

// Controls with index -1 are single controls and are skipped; if two share a name and index, the
// later one in controls() wins. A member of the wrong kind throws std::bad_cast from the reference
// cast.
template <class T>
ControlArray<T>::ControlArray(const form::Form& form, const std::string& name) {
    for (const auto& control : form.controls()) {
        if (control->name() == name && control->index() >= 0)
            members_[control->index()] = &dynamic_cast<T&>(*control);
    }
    // An array with no indexed member at all is treated as absent from the form.
    if (members_.empty()) throw std::out_of_range("control array " + name + " is not on the form");
}

// The constructor is defined only in this file, so these three element types are the only ones
// ControlArray can be used with.
template class ControlArray<form::Control>;
template class ControlArray<form::Surface>;
template class ControlArray<form::LineObject>;

namespace {

// Every lookup checks the kind as well as the name: a surface asked for as a
// line fails here, once, and not at the first draw.
template <class T>
T& resolve(const form::Form& form, const char* name) {
    // Index -1 asks for the single control of that name, not an array member.
    return dynamic_cast<T&>(form.at(name, -1));
}

// No cast here: a form::Control reference needs no kind check.
form::Control& control(const form::Form& form, const char* name) {
    return form.at(name, -1);
}

}  // namespace

// Members are initialised in their declaration order in the header, whatever order this list
// shows; each lookup runs only once, here.
MainControls::MainControls(const form::Form& f)
    : cmdSelect(f, "cmdSelect"),
      cmdUp(control(f, "cmdUp")),
      cmdDown(control(f, "cmdDown")),
      cmdLeft(control(f, "cmdLeft")),
      cmdRight(control(f, "cmdRight")),
      cmdStopLineMove(control(f, "cmdStopLineMove")),
      cmdRun(control(f, "cmdRun")),
      cmdLangue(control(f, "cmdLangue")),
      Frame4(control(f, "Frame4")),
      Frame7(control(f, "Frame7")),
      showmessage(control(f, "showmessage")),
      Label2(control(f, "Label2")),
      Picture3(resolve<form::Surface>(f, "Picture3")),
      lblMethod(control(f, "lblMethod")),
      lblVolDiv(control(f, "lblVolDiv")),
      Picture4(resolve<form::Surface>(f, "Picture4")),
      picGainValue(f, "picGainValue"),
      lblMoveStep(control(f, "lblMoveStep")),
      BatShowl6(control(f, "BatShowl6")),
      BatValue(f, "BatValue"),
      lbltestdate(control(f, "lbltestdate")),
      Picture2(resolve<form::Surface>(f, "Picture2")),
      lblnum(control(f, "lblnum")),
      picmain(resolve<form::Surface>(f, "picmain")),
      pic(resolve<form::Surface>(f, "pic")),
      picZoom(resolve<form::Surface>(f, "picZoom")),
      picPreview(resolve<form::Surface>(f, "picPreview")),
      PictureAll(resolve<form::Surface>(f, "PictureAll")),
      PicturePart(resolve<form::Surface>(f, "PicturePart")),
      viewfigure(resolve<form::Surface>(f, "viewfigure")),
      Line1(resolve<form::LineObject>(f, "Line1")),
      Line2(resolve<form::LineObject>(f, "Line2")),
      lineZoomCenter(resolve<form::LineObject>(f, "lineZoomCenter")),
      Line3(f, "Line3"),
      Line4(f, "Line4"),
      Line6(f, "Line6"),
      Line9(f, "Line9"),
      lblpicoffset(control(f, "lblpicoffset")),
      lbltimedelay(control(f, "lbltimedelay")),
      wavefilelist(resolve<form::FileList>(f, "wavefilelist")),
      File1(resolve<form::FileList>(f, "File1")),
      File2(resolve<form::FileList>(f, "File2")),
      Label4(control(f, "Label4")),
      Label5(control(f, "Label5")),
      FrameCopyFileBar(control(f, "FrameCopyFileBar")),
      picCopyFileBar(resolve<form::Surface>(f, "picCopyFileBar")),
      BatStatus(control(f, "BatStatus")),
      BatStatusText(control(f, "BatStatusText")),
      lblFaultType(control(f, "lblFaultType")),
      lblCableOutLength(control(f, "lblCableOutLength")),
      Picture1(resolve<form::Surface>(f, "Picture1")),
      lblcablelength(control(f, "lblcablelength")),
      lblcablelengthname(f, "lblcablelengthname"),
      lbldefault(control(f, "lbldefault")),
      lblPulseWidth(control(f, "lblPulseWidth")),
      lblwavespeedname(f, "lblwavespeedname"),
      lblwavespeed(control(f, "lblwavespeed")),
      lblTimer(control(f, "lblTimer")),
      fileoutput(control(f, "fileoutput")),
      fileoutputok(control(f, "fileoutputok")),
      fileoutputcancel(control(f, "fileoutputcancel")),
      pcstatus(control(f, "pcstatus")),
      Label1(control(f, "Label1")),
      TimerXin(resolve<form::Timer>(f, "TimerXin")),
      TimerFault(resolve<form::Timer>(f, "TimerFault")),
      Timerreflesh(resolve<form::Timer>(f, "Timerreflesh")) {}

}  // namespace korvan::app
