#pragma once
// The control model: each screen element with exactly the properties the
// instrument's behaviour reads and writes. The Qt view observes the changes; the
// tests and the automation socket read the same properties.

#include <functional>
#include <string>
#include <vector>

#include "form/color.h"
#include "form/event_slot.h"

namespace korvan::form {

class Form;

enum class ControlKind { Form, Button, Label, Frame, Surface, TextBox, Line, FileList, Timer };

enum class Alignment { Left, Right, Centre };

// SizeNS and SizeWE are the resize arrows shown over a draggable line.
enum class MousePointer { Default, Hand, SizeNS, SizeWE };

struct Font {
    std::string face = "宋体";
    double size = 9;
    bool bold = false;
    friend bool operator==(const Font&, const Font&) = default;
};

// What changed, so that a view repaints only what it must.
enum class Change {
    Geometry,
    Visible,
    Enabled,
    Text,
    ToolTip,
    Tag,
    Colors,
    Font,
    Layout,
    ZOrder,
    Content,
    List
};

enum class MouseButton { None = 0, Left = 1, Right = 2 };

class Control {
  public:
    using Observer = std::function<void(Control&, Change)>;

    Control(ControlKind kind, std::string name, int index, Control* container);
    virtual ~Control();
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    ControlKind kind() const { return kind_; }
    const std::string& name() const { return name_; }
    // Index within a control array, or -1.
    int index() const { return index_; }
    // "cmdSelect(5)" for array members, else the plain name.
    std::string qualifiedName() const;
    Control* container() const { return container_; }
    const std::vector<Control*>& children() const { return children_; }
    // The form this control lives on (itself for a form).
    Form* form();

    // Place and size in twips within the container.
    int left() const { return left_; }
    int top() const { return top_; }
    int width() const { return width_; }
    int height() const { return height_; }
    void setLeft(int v) { move(v, top_, width_, height_); }
    void setTop(int v) { move(left_, v, width_, height_); }
    void setWidth(int v) { move(left_, top_, v, height_); }
    void setHeight(int v) { move(left_, top_, width_, v); }
    void move(int left, int top, int width, int height);

    bool visible() const { return visible_; }
    void setVisible(bool v);
    bool enabled() const { return enabled_; }
    void setEnabled(bool v);
    // Visible itself and every container up to a shown form: what a finger can reach.
    bool reachable() const;

    // Caption of buttons, labels, frames and forms; text of text boxes.
    const std::string& caption() const { return text_; }
    void setCaption(const std::string& v);
    const std::string& text() const { return text_; }
    void setText(const std::string& v) { setCaption(v); }

    const std::string& toolTip() const { return toolTip_; }
    void setToolTip(const std::string& v);
    const std::string& tag() const { return tag_; }
    void setTag(const std::string& v);

    Color backColor() const { return back_; }
    void setBackColor(Color c);
    Color foreColor() const { return fore_; }
    void setForeColor(Color c);
    // A transparent label has no background of its own.
    bool transparent() const { return transparent_; }
    void setTransparent(bool v);

    const Font& font() const { return font_; }
    void setFont(const Font& f);
    Alignment alignment() const { return alignment_; }
    void setAlignment(Alignment a);
    bool autoSize() const { return autoSize_; }
    void setAutoSize(bool v);
    bool border() const { return border_; }
    void setBorder(bool v);
    MousePointer mousePointer() const { return pointer_; }
    void setMousePointer(MousePointer p);

    // Front order among siblings; larger is in front.
    int zOrder() const { return zOrder_; }
    void bringToFront();

    // Events, raised by the view for real input, by the automation socket and
    // by code ("pressing a button from code raises its click").
    // Each takes one handler; binding a second one throws.
    EventSlot<> onClick;
    EventSlot<> onDblClick;
    EventSlot<MouseButton, double, double> onMouseDown;
    EventSlot<MouseButton, double, double> onMouseMove;
    EventSlot<MouseButton, double, double> onMouseUp;
    EventSlot<int> onKeyDown;
    EventSlot<int> onKeyUp;
    // Character input; a handler may set the code to 0 to swallow the key.
    EventSlot<int&> onKeyPress;

    void click();
    void doubleClick();
    void mouseDown(MouseButton b, double x, double y);
    void mouseMove(MouseButton b, double x, double y);
    void mouseUp(MouseButton b, double x, double y);
    void keyDown(int keyCode);
    void keyUp(int keyCode);
    // Types one character: raises the key-press handler and, unless it
    // swallowed the key, edits the text (8 is backspace).
    void typeChar(int keyAscii);

    // Observers are told after every change of a property.
    int addObserver(Observer observer);
    void removeObserver(int id);

  protected:
    void notify(Change change);

  private:
    friend class Form;
    ControlKind kind_;
    std::string name_;
    int index_;
    Control* container_;
    std::vector<Control*> children_;
    int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    bool visible_ = true;
    bool enabled_ = true;
    std::string text_;
    std::string toolTip_;
    std::string tag_;
    Color back_ = colors::ButtonFace;
    Color fore_ = colors::Black;
    bool transparent_ = false;
    Font font_;
    Alignment alignment_ = Alignment::Left;
    bool autoSize_ = false;
    bool border_ = false;
    MousePointer pointer_ = MousePointer::Default;
    int zOrder_ = 0;
    struct ObserverSlot {
        int id;
        Observer observer;
    };
    std::vector<ObserverSlot> observers_;
    int nextObserverId_ = 1;
};

}  // namespace korvan::form
