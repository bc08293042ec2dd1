#pragma once
// The widgets of the controls that hold no others: buttons, labels, text boxes
// and file lists.

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "form/file_list.h"
#include "qt/bound_widget.h"

namespace korvan::qt {

QColor toQColor(form::Color color);

class ButtonWidget : public BoundWidget<QPushButton> {
  public:
    ButtonWidget(form::Control& control, const ViewContext& ctx, QWidget* parent);

  protected:
    void sync(form::Change change) override;

  private:
    // The design's font, made smaller when the caption would not fit the
    // button: our CJK font sets Latin text wider than the design's faces did.
    void fitCaption();
};

class LabelWidget : public BoundWidget<QLabel> {
  public:
    LabelWidget(form::Control& control, const ViewContext& ctx, QWidget* parent);

  protected:
    void sync(form::Change change) override;
    // An auto-size label takes the size of its text at its place.
    void placeWidget() override;
    bool clicksOnRelease() const override { return true; }
};

// The text belongs to the model: keys are typed into the control (its
// key-press handler may swallow them) and the widget shows the result.
class TextBoxWidget : public BoundWidget<QLineEdit> {
  public:
    TextBoxWidget(form::Control& control, const ViewContext& ctx, QWidget* parent);

  protected:
    void sync(form::Change change) override;
    void keyInput(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;

  private:
    void typeText(const QString& text);
};

class FileListWidget : public BoundWidget<QListWidget> {
  public:
    FileListWidget(form::FileList& list, const ViewContext& ctx, QWidget* parent);

  protected:
    void sync(form::Change change) override;
    void mousePressEvent(QMouseEvent* event) override;

  private:
    form::FileList& list_;
    // The selected row when the last press began (-1: none): a click on it
    // raises Click itself, as no change of selection does. The release that
    // ends a double click raises no itemClicked, so no preview follows the
    // double click's opening of the file.
    int rowAtPress_ = -1;
};

}  // namespace korvan::qt
