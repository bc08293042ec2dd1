#include "root/startup.h"

#include <array>
#include <cmath>
#include <cstdio>

#include "core/activity.h"
#include "core/calibration.h"
#include "files/captions.h"

namespace korvan::app {

namespace {

// The grid of picmain.
constexpr int Line3Count = 12;
constexpr int Line4Count = 9;

void setGrid(MainScreen& screen, bool shown) {
    MainControls& ui = screen.ui();
    for (int i = 0; i < Line3Count; ++i) ui.Line3[i].setVisible(shown);
    for (int i = 0; i < Line4Count; ++i) ui.Line4[i].setVisible(shown);
}

void hide(std::initializer_list<form::Control*> controls) {
    for (form::Control* control : controls) control->setVisible(false);
}

void setTraceScale(form::Surface& surface, double width) {
    surface.setScale(0, 128, width, -128);
}

}  // namespace

void ToggleGrid(Instrument& state, MainScreen& screen) {
    state.GridShown = !state.GridShown;
    setGrid(screen, state.GridShown);
}

std::string dateText(const form::Date& date) {
    std::array<char, 16> text{};
    std::snprintf(text.data(), text.size(), "%02d-%02d-%04d", date.month, date.day, date.year);
    return text.data();
}

void RunStartup(StartupContext& ctx) {
    StampActivity(ctx.state, ctx.loop);
    LoadPhase(ctx);
    InitialiseRest(ctx);
}

void LoadPhase(StartupContext& ctx) {
    Instrument& s = ctx.state;
    MainScreen& screen = ctx.screen;
    MainControls& ui = screen.ui();

    // L1. Nothing shows help on this platform; the path is kept for when
    // something does.
    s.HelpFile = ctx.appFolder + "/" + HelpFileName;

    // L2. The form's private state starts cleared (the members of the other
    // subsystems start cleared by their initialisers); the grid counts as
    // shown so that L9 hides it.
    s.GridShown = true;
    s.WaitingTrig = false;
    s.NewData = false;
    s.WaveBShown = FlagFalse;
    s.TrigDelay = 0;
    s.baseformstatus = false;
    s.ArcOnset = 0;

    // L3.
    hide({&ui.fileoutput, &ui.PictureAll, &ui.PicturePart, &ui.File1, &ui.File2, &ui.Label4,
          &ui.Label5, &ui.FrameCopyFileBar, &ui.picCopyFileBar, &ui.viewfigure, &ui.wavefilelist,
          &ui.showmessage, &ui.Line1, &ui.Line2});
    ui.cmdSelect[MenuButton::Difference].setVisible(true);
    for (int i = indexOf(MenuButton::VelocityList); i <= indexOf(MenuButton::DeleteFile); ++i)
        ui.cmdSelect[i].setVisible(false);

    // L4.
    setGrid(screen, true);
    for (int i = 1; i <= 7; ++i) {
        ui.Line4[i].setVisible(false);
        ui.Line9[i].setVisible(false);
    }

    // L5.
    s.Velocity = 160;
    ui.lblwavespeed.setCaption(std::to_string(static_cast<long>(s.Velocity)));
    s.LScope = static_cast<std::int32_t>(std::floor(2 * s.Velocity));
    ui.lblcablelength.setCaption(std::to_string(s.LScope));

    // L6.
    ui.lbltestdate.setCaption(dateText(ctx.loop.today()));

    // L7.
    s.Method = 1;
    LoadCalibration(s, ctx.appFolder, ctx.log);

    // L8.
    ui.lbldefault.setCaption("");
    ui.lbltimedelay.setCaption("");

    // L9.
    s.Xmove = 1;
    ToggleGrid(s, screen);

    // L10.
    s.sWidth = static_cast<std::int32_t>(std::floor(200 / s.Velocity)) * s.LScope;
    for (form::Surface* trace :
         {&ui.picmain, &ui.pic, &ui.PictureAll, &ui.PicturePart, &ui.viewfigure})
        setTraceScale(*trace, s.sWidth);
    setTraceScale(ui.picZoom, 200);

    // L11.
    for (std::size_t i = 0; i < s.PulseCodes.size(); ++i)
        s.PulseCodes[i] = static_cast<std::uint8_t>(i);

    // L12. The application carries on without the panel controller.
    if (!ctx.serial.MSComm1_PortOpen()) {
        if (ctx.log)
            ctx.log("cannot open the panel controller's serial port " + ctx.serial.device() + ": " +
                    ctx.serial.lastError());
        ctx.boxes.show(SerialFailedText, SerialFailedTitle);
    }

    // L13. Lets a first battery frame be handled.
    form::waitMs(ctx.loop, 200);

    // L14.
    s.Gain = 1;
    ui.lblPulseWidth.setCaption("200ns");
    s.RangeIndex = 3;
    s.PulseCode = s.PulseCodes[2];
    hide({&ui.cmdLeft, &ui.cmdRight, &ui.cmdStopLineMove, &ui.cmdUp, &ui.cmdDown});
}

void InitialiseRest(StartupContext& ctx) {
    Instrument& s = ctx.state;
    MainScreen& screen = ctx.screen;
    MainControls& ui = screen.ui();
    tarnixio::Api& api = ctx.api;

    // I1.
    ui.fileoutput.bringToFront();
    ui.cmdSelect[MenuButton::Difference].bringToFront();
    ui.lblFaultType.setTag("自动");

    // I2. The language button sits beside the confirm panel's buttons.
    form::Control& langue = ui.cmdLangue;
    const form::Control& ok = ui.fileoutputok;
    const form::Control& cancel = ui.fileoutputcancel;
    langue.move(static_cast<int>(cancel.left() - 1.5 * cancel.width()), ok.top() - 120,
                cancel.width(), cancel.height());

    // I3..I6.
    ctx.settings.readLanguage();
    ctx.settings.readAutoPowerOff();
    ctx.settings.readMouseCursorMode();
    ctx.settings.readOutputCable();

    // I7.
    s.DevIndex = 0;
    s.MemDepth = 131072;
    s.TrigSource = 4;
    s.TrigPos = 200;
    s.ZoomRate1 = 20000;
    s.ZoomRate2 = 20000;
    s.SampleInterval = 12.5;
    s.GndCh1 = 0;
    s.GndCh2 = 0;
    s.AcCh1 = 0;
    s.AcCh2 = 0;

    // I8. Without a board the instrument runs on in its demonstration mode.
    api.openhw(0);
    std::array<std::uint8_t, 101> scratch{};
    if (api.rdOffset(scratch.data(), 0) == 0) {
        if (ctx.log) ctx.log("no sampling board answered; running in demonstration mode");
        ctx.boxes.show(englishInterface(screen) ? NoBoardEnglish : NoBoardChinese,
                       ApplicationTitle);
    }

    // I9. Results ignored: the first capture sets the board up again in full.
    api.setDsoClk(8000, 0);
    api.setDsoRange(2, 0, 0);
    s.TrigPos = 200;
    api.setDsoDepth(s.MemDepth, 200, s.DevIndex);
    api.setAwgClk(4, 0);
    api.openDA(0);
    api.setGND(s.GndCh1, s.GndCh2, s.DevIndex);
    api.setAC(s.AcCh1, s.AcCh2, 0);
}

}  // namespace korvan::app
