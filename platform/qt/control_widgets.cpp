#include "qt/control_widgets.h"

#include <QFontMetrics>
#include <QInputMethodEvent>
#include <algorithm>

namespace korvan::qt {

namespace {

Qt::Alignment toQtAlignment(form::Alignment a) {
    switch (a) {
        case form::Alignment::Right:
            return Qt::AlignRight;
        case form::Alignment::Centre:
            return Qt::AlignHCenter;
        case form::Alignment::Left:
            break;
    }
    return Qt::AlignLeft;
}

QString cssColor(form::Color c) {
    return QStringLiteral("#%1").arg(c.rgb, 6, 16, QLatin1Char('0'));
}

// Fore and back colour, and whether the widget paints a background at all.
void applyPalette(QWidget& widget, const form::Control& control, QPalette::ColorRole back,
                  QPalette::ColorRole fore) {
    QPalette palette = widget.palette();
    palette.setColor(back, toQColor(control.backColor()));
    palette.setColor(fore, toQColor(control.foreColor()));
    widget.setPalette(palette);
}

}  // namespace

QColor toQColor(form::Color color) {
    return {color.red(), color.green(), color.blue()};
}

// ---- button

ButtonWidget::ButtonWidget(form::Control& control, const ViewContext& ctx, QWidget* parent)
    : BoundWidget(control, ctx, parent) {
    connect(this, &QPushButton::clicked, this,
            [this] { ctx_.post([&c = control_] { c.click(); }); });
}

void ButtonWidget::sync(form::Change change) {
    BoundWidget::sync(change);
    switch (change) {
        case form::Change::Text:
            setText(QString::fromStdString(control_.caption()));
            fitCaption();
            break;
        case form::Change::Font:
        case form::Change::Geometry:
            fitCaption();
            break;
        case form::Change::Colors: {
            // A style sheet, because the platform styles ignore a button's
            // palette background, and the design's coloured buttons are signals.
            const QString back = cssColor(control_.backColor());
            const QString fore = cssColor(control_.foreColor());
            setStyleSheet(
                QStringLiteral(
                    "QPushButton { background-color: %1; color: %2; border: 2px outset #a0a0a0;"
                    " padding: 0px; }"
                    "QPushButton:pressed { border-style: inset; }"
                    "QPushButton:disabled { color: #808080; }")
                    .arg(back, fore));
            break;
        }
        default:
            break;
    }
}

void ButtonWidget::fitCaption() {
    QFont font = ctx_.font(control_.font());
    // Room inside the 2 px border and a little air on either side.
    const int room = width() - 8;
    const int designSize = font.pixelSize();
    if (room > 0 && designSize > 0) {
        const int smallest = std::max(1, designSize * 6 / 10);
        int size = designSize;
        for (;;) {
            const QFontMetrics metrics(font);
            int widest = 0;
            for (const QString& line : text().split(QLatin1Char('\n')))
                widest = std::max(widest, metrics.horizontalAdvance(line));
            if (widest <= room || size <= smallest) break;
            size = std::max(smallest, std::min(size - 1, size * room / widest));
            font.setPixelSize(size);
        }
    }
    setFont(font);
}

// ---- label

LabelWidget::LabelWidget(form::Control& control, const ViewContext& ctx, QWidget* parent)
    : BoundWidget(control, ctx, parent) {
    setTextFormat(Qt::PlainText);
}

void LabelWidget::sync(form::Change change) {
    BoundWidget::sync(change);
    switch (change) {
        case form::Change::Text:
            setText(QString::fromStdString(control_.caption()));
            placeWidget();
            break;
        case form::Change::Font:
            setFont(ctx_.font(control_.font()));
            placeWidget();
            break;
        case form::Change::Colors:
            applyPalette(*this, control_, QPalette::Window, QPalette::WindowText);
            setAutoFillBackground(!control_.transparent());
            break;
        case form::Change::Layout:
            setAlignment(toQtAlignment(control_.alignment()) | Qt::AlignTop);
            // Text wraps inside a fixed label, as the design's labels do.
            setWordWrap(!control_.autoSize());
            setFrameStyle(control_.border() ? (QFrame::Panel | QFrame::Sunken) : QFrame::NoFrame);
            placeWidget();
            break;
        default:
            break;
    }
}

void LabelWidget::placeWidget() {
    QRect r = ctx_.rect(control_);
    if (control_.autoSize()) {
        r.setSize(sizeHint());
    } else if (control_.alignment() == form::Alignment::Left &&
               !text().contains(QLatin1Char('\n')) && r.height() < 2 * fontMetrics().height()) {
        // A one-line label whose text runs past its right edge shows the text
        // whole rather than cut: the layout's widths were measured with the
        // original system's fonts, which ours need not match to the pixel.
        const int needed = fontMetrics().horizontalAdvance(text()) + 2 * frameWidth() + 1;
        if (needed > r.width()) r.setWidth(needed);
    }
    setGeometry(r);
}

// ---- text box

TextBoxWidget::TextBoxWidget(form::Control& control, const ViewContext& ctx, QWidget* parent)
    : BoundWidget(control, ctx, parent) {
    // Editing goes through the model only: no paste menu, no dropped text.
    setContextMenuPolicy(Qt::NoContextMenu);
    setAcceptDrops(false);
}

void TextBoxWidget::sync(form::Change change) {
    BoundWidget::sync(change);
    switch (change) {
        case form::Change::Text: {
            const QString text = QString::fromStdString(control_.text());
            if (text != this->text()) setText(text);
            break;
        }
        case form::Change::Font:
            setFont(ctx_.font(control_.font()));
            break;
        case form::Change::Colors:
            applyPalette(*this, control_, QPalette::Base, QPalette::Text);
            break;
        case form::Change::Layout:
            setAlignment(toQtAlignment(control_.alignment()) | Qt::AlignVCenter);
            setFrame(control_.border());
            break;
        default:
            break;
    }
}

void TextBoxWidget::keyInput(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Home:
        case Qt::Key_End:
            QLineEdit::keyPressEvent(event);  // moving the cursor changes nothing
            return;
        default:
            break;
    }
    if (const int ch = typedCharacter(*event)) {
        ctx_.post([&c = control_, ch] { c.typeChar(ch); });
    }
    event->accept();
}

void TextBoxWidget::inputMethodEvent(QInputMethodEvent* event) {
    // Text composed with an input method arrives whole; type it character by character.
    typeText(event->commitString());
    event->accept();
}

void TextBoxWidget::typeText(const QString& text) {
    for (const char32_t cp : text.toUcs4()) {
        ctx_.post([&c = control_, ch = static_cast<int>(cp)] { c.typeChar(ch); });
    }
}

// ---- file list

FileListWidget::FileListWidget(form::FileList& list, const ViewContext& ctx, QWidget* parent)
    : BoundWidget(list, ctx, parent), list_(list) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    // A tap on another entry selects it, and the model raises Click for the
    // change of selection.
    connect(this, &QListWidget::currentRowChanged, this,
            [this](int row) { ctx_.post([&l = list_, row] { l.setListIndex(row); }); });
    // A tap on the entry already selected changes nothing, yet every tap is a
    // Click: it previews again and counts as the operator's activity.
    connect(this, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        if (row(item) == rowAtPress_) ctx_.post([&l = list_] { l.click(); });
    });
}

void FileListWidget::mousePressEvent(QMouseEvent* event) {
    rowAtPress_ = currentRow();
    BoundWidget::mousePressEvent(event);
}

void FileListWidget::sync(form::Change change) {
    BoundWidget::sync(change);
    switch (change) {
        case form::Change::List: {
            const QSignalBlocker quiet(this);
            QStringList entries;
            for (const auto& e : list_.entries()) entries << QString::fromStdString(e);
            bool same = count() == entries.size();
            for (int i = 0; same && i < count(); ++i) same = item(i)->text() == entries[i];
            if (!same) {
                clear();
                addItems(entries);
            }
            setCurrentRow(list_.listIndex());
            break;
        }
        case form::Change::Font:
            setFont(ctx_.font(control_.font()));
            break;
        case form::Change::Colors:
            applyPalette(*this, control_, QPalette::Base, QPalette::Text);
            break;
        default:
            break;
    }
}

}  // namespace korvan::qt
