#pragma once
// What every widget of the view shares: the one twips-to-pixels factor, the
// fonts that stand for the design's faces, and the loop that operator input is
// queued on.

#include <QFont>
#include <QRect>
#include <QSizeF>
#include <QStringList>
#include <functional>

#include "form/control.h"
#include "form/event_loop.h"

namespace korvan::qt {

// The pixels per twip that let a form of `designTwips` fit `screen` pixels:
// full screen uses the whole screen; a window fits 90% of the available area
// and never grows beyond MaxWindowPixelsPerTwip.
double choosePixelsPerTwip(QSizeF designTwips, QSizeF screen, bool fullScreen);

// frmMain's design size, for a main form whose size is not set.
inline constexpr int DesignWidthTwips = 13590;
inline constexpr int DesignHeightTwips = 9255;

// 1.5 times the size at 96 dots per inch (15 twips a pixel): big enough to
// read on a large monitor without a window that dwarfs the layout.
inline constexpr double MaxWindowPixelsPerTwip = 0.1;

// Design faces that are Chinese fonts of the original system ("宋体", "SimSun",
// ...) and are shown with an installed CJK font.
bool isChineseFace(const std::string& face);

class ViewContext {
  public:
    ViewContext(double pixelsPerTwip, form::EventLoop& loop);

    double pixelsPerTwip() const { return pixelsPerTwip_; }
    int px(double twips) const;
    // A control's rectangle in its container, in pixels. Edges are rounded,
    // not sizes, so that controls that meet in twips meet on screen.
    QRect rect(const form::Control& control) const;
    // A font of `size` points spans size × 20 twips.
    QFont font(const form::Font& font) const;
    // Line widths are design pixels (15 twips each).
    double penWidth(int designPixels) const;
    // The installed CJK family the design's Chinese faces map to; empty when
    // none is installed.
    const QString& cjkFamily() const { return cjkFamily_; }

    // Queues operator input on the loop, so that the handlers run between
    // events as the instrument's own input does.
    void post(std::function<void()> input) const { loop_.post(std::move(input)); }

  private:
    double pixelsPerTwip_;
    form::EventLoop& loop_;
    QString cjkFamily_;
};

}  // namespace korvan::qt
