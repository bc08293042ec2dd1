#pragma once
// A line object: two end points in its container's units, drawn above the
// container's content. Inside a surface the units follow the surface's user
// scale; the line keeps its physical place when the scale changes, as the
// design's grid lines (placed in twips) rely on.

#include "form/control.h"

namespace korvan::form {

enum class LineStyle { Solid, Dash, Dot };
enum class DrawMode { CopyPen, Xor };

class LineObject : public Control {
  public:
    LineObject(std::string name, int index, Control* container);

    // End points in the container's current units.
    double x1() const;
    double y1() const;
    double x2() const;
    double y2() const;
    void setX1(double v);
    void setY1(double v);
    void setX2(double v);
    void setY2(double v);
    void setPoints(double x1, double y1, double x2, double y2);

    // End points in twips from the container's top-left corner.
    double x1Twips() const { return x1_; }
    double y1Twips() const { return y1_; }
    double x2Twips() const { return x2_; }
    double y2Twips() const { return y2_; }
    void setPointsTwips(double x1, double y1, double x2, double y2);

    Color borderColor() const { return foreColor(); }
    void setBorderColor(Color c) { setForeColor(c); }
    LineStyle borderStyle() const { return style_; }
    void setBorderStyle(LineStyle s);
    int borderWidth() const { return width_; }
    void setBorderWidth(int w);
    DrawMode drawMode() const { return mode_; }
    void setDrawMode(DrawMode m);

  private:
    double toTwipsX(double v) const;
    double toTwipsY(double v) const;
    double fromTwipsX(double v) const;
    double fromTwipsY(double v) const;

    double x1_ = 0, y1_ = 0, x2_ = 0, y2_ = 0;
    LineStyle style_ = LineStyle::Solid;
    int width_ = 1;
    DrawMode mode_ = DrawMode::CopyPen;
};

}  // namespace korvan::form
