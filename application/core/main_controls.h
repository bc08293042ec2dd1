#pragma once
// The controls of frmMain that the instrument logic works with, resolved once
// when the main screen is built. A subsystem writes `ui.lblFaultType` instead
// of looking a name up at the moment of a click: a misspelt member does not
// compile, and a member the layout lacks fails the construction of the screen
// in every test and at start-up, never at a press in the field.

#include <map>
#include <string>

#include "core/menu_button.h"
#include "form/file_list.h"
#include "form/form.h"
#include "form/line_object.h"
#include "form/surface.h"
#include "form/timer.h"

namespace korvan::app {

// The members of one control array ("cmdSelect(0..21)", "Line3(0..11)").
template <class T>
class ControlArray {
  public:
    ControlArray(const form::Form& form, const std::string& name);

    // Throws std::out_of_range for an index the array does not have.
    T& operator[](int index) const { return *members_.at(index); }
    T& operator[](MenuButton button) const { return (*this)[indexOf(button)]; }
    int count() const { return static_cast<int>(members_.size()); }

  private:
    std::map<int, T*> members_;
};

struct MainControls {
    explicit MainControls(const form::Form& frmMain);

    // Command panel: the soft buttons and the side keys.
    ControlArray<form::Control> cmdSelect;
    form::Control& cmdUp;
    form::Control& cmdDown;
    form::Control& cmdLeft;
    form::Control& cmdRight;
    form::Control& cmdStopLineMove;
    form::Control& cmdRun;
    form::Control& cmdLangue;
    form::Control& Frame4;
    form::Control& Frame7;
    form::Control& showmessage;
    form::Control& Label2;

    // Top status bar.
    form::Surface& Picture3;
    form::Control& lblMethod;
    form::Control& lblVolDiv;
    form::Surface& Picture4;
    ControlArray<form::Surface> picGainValue;
    form::Control& lblMoveStep;
    form::Control& BatShowl6;
    ControlArray<form::Control> BatValue;
    form::Control& lbltestdate;
    form::Surface& Picture2;
    form::Control& lblnum;

    // Trace area and what lies on it.
    form::Surface& picmain;
    form::Surface& pic;
    form::Surface& picZoom;
    form::Surface& picPreview;
    form::Surface& PictureAll;
    form::Surface& PicturePart;
    form::Surface& viewfigure;
    form::LineObject& Line1;
    form::LineObject& Line2;
    form::LineObject& lineZoomCenter;
    ControlArray<form::LineObject> Line3;
    ControlArray<form::LineObject> Line4;
    ControlArray<form::LineObject> Line6;
    ControlArray<form::LineObject> Line9;
    form::Control& lblpicoffset;
    form::Control& lbltimedelay;
    form::FileList& wavefilelist;
    form::FileList& File1;
    form::FileList& File2;
    form::Control& Label4;
    form::Control& Label5;
    form::Control& FrameCopyFileBar;
    form::Surface& picCopyFileBar;

    // Lower status lines.
    form::Control& BatStatus;
    form::Control& BatStatusText;
    form::Control& lblFaultType;
    form::Control& lblCableOutLength;
    form::Surface& Picture1;
    form::Control& lblcablelength;
    ControlArray<form::Control> lblcablelengthname;
    form::Control& lbldefault;
    form::Control& lblPulseWidth;
    ControlArray<form::Control> lblwavespeedname;
    form::Control& lblwavespeed;
    form::Control& lblTimer;

    // The confirm panel of shut-down, terminate and export.
    form::Control& fileoutput;
    form::Control& fileoutputok;
    form::Control& fileoutputcancel;
    form::Control& pcstatus;
    form::Control& Label1;

    form::Timer& TimerXin;
    form::Timer& TimerFault;
    form::Timer& Timerreflesh;
};

}  // namespace korvan::app
