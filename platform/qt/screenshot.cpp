#include "qt/screenshot.h"

#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace korvan::qt {

namespace {

// Main windows first, then dialogs and message boxes, each above the ones
// before, as a window manager would stack them.
std::vector<QWidget*> visibleWindows() {
    std::vector<QWidget*> windows;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && w->isWindow()) windows.push_back(w);
    }
    std::stable_sort(windows.begin(), windows.end(), [](QWidget* a, QWidget* b) {
        const auto rank = [](QWidget* w) {
            return (w->isModal() ? 2 : 0) + (w->windowType() == Qt::Window ? 0 : 1);
        };
        return rank(a) < rank(b);
    });
    return windows;
}

QImage composeWindows(const QRect& screenArea) {
    QImage image(screenArea.size(), QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    for (QWidget* w : visibleWindows()) {
        painter.drawPixmap(w->geometry().topLeft() - screenArea.topLeft(), w->grab());
    }
    return image;
}

}  // namespace

QImage grabScreen() {
    // Paint what is pending now, so the picture shows the model as it is.
    for (QWidget* w : visibleWindows()) w->repaint();
    QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) return {};
    // Only a real window system has a screen to read back; the offscreen and
    // minimal platforms answer with nothing.
    const QString platform = QGuiApplication::platformName();
    if (platform != QLatin1String("offscreen") && platform != QLatin1String("minimal")) {
        const QPixmap shot = screen->grabWindow(0);
        if (!shot.isNull()) return shot.toImage();
    }
    return composeWindows(screen->geometry());
}

bool saveScreenshot(const QString& pngPath, QString& error) {
    const QImage image = grabScreen();
    if (image.isNull()) {
        error = QStringLiteral("there is no screen");
        return false;
    }
    if (!image.save(pngPath, "PNG")) {
        error = QStringLiteral("cannot write ") + pngPath;
        return false;
    }
    return true;
}

}  // namespace korvan::qt
