#pragma once
// A drawing surface (picture box) with a user scale and a retained display
// list: what is drawn stays, in user units, until cleared, so that a view can
// repaint it crisply at any size and a test can read what was drawn.

#include <string>
#include <vector>

#include "form/control.h"

namespace korvan::form {

struct Segment {
    double x1, y1, x2, y2;
    Color color;
    int width;
};

struct TextItem {
    double x, y;
    std::string text;
    Color color;
    Font font;
};

class Surface : public Control {
  public:
    Surface(std::string name, int index, Control* container);

    // Scale (left, top)-(right, bottom): the user coordinates of the corners.
    void setScale(double left, double top, double right, double bottom);
    // Back to twips, the scale of a fresh surface.
    void resetScale();
    double scaleLeft() const;
    double scaleTop() const;
    double scaleWidth() const;
    double scaleHeight() const;

    double toTwipsX(double x) const;
    double toTwipsY(double y) const;
    double fromTwipsX(double twips) const;
    double fromTwipsY(double twips) const;

    int drawWidth() const { return drawWidth_; }
    void setDrawWidth(int w) { drawWidth_ = w < 1 ? 1 : w; }

    // Erases the drawn content; child line objects stay.
    void clear();
    // A segment in user units with the fore colour and line width.
    void line(double x1, double y1, double x2, double y2);
    // Prints a line of text at the current position and moves it one text line down.
    void print(const std::string& text);
    double currentX() const { return currentX_; }
    double currentY() const { return currentY_; }
    void setCurrent(double x, double y) {
        currentX_ = x;
        currentY_ = y;
    }

    const std::vector<Segment>& segments() const { return segments_; }
    const std::vector<TextItem>& texts() const { return texts_; }
    // Increases with every change of the drawn content, so a view can tell
    // whether it must repaint.
    unsigned long long contentVersion() const { return version_; }

  private:
    void contentChanged();

    bool userScale_ = false;
    double scaleLeft_ = 0, scaleTop_ = 0, scaleWidth_ = 1, scaleHeight_ = 1;
    int drawWidth_ = 1;
    double currentX_ = 0, currentY_ = 0;
    std::vector<Segment> segments_;
    std::vector<TextItem> texts_;
    unsigned long long version_ = 0;
};

}  // namespace korvan::form
