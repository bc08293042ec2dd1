#include "qt/screenshot.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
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

// The image writer does not look at what its device did with the bytes, so a
// write that failed or stopped short (a full disk, a path such as
// /proc/self/mem) would pass for a picture. Every byte is checked here.
bool writeWhole(const QString& path, const QByteArray& bytes, QString& error) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        error = QStringLiteral("cannot write ") + path + QStringLiteral(": ") + file.errorString();
        return false;
    }
    const qint64 written = file.write(bytes);
    if (written != bytes.size()) {
        error = QStringLiteral("cannot write ") + path + QStringLiteral(": ") +
                (written < 0 ? file.errorString() : QStringLiteral("the write stopped short"));
        return false;
    }
    // Closing may still report what the system could not store.
    file.close();
    if (file.error() != QFileDevice::NoError) {
        error = QStringLiteral("cannot write ") + path + QStringLiteral(": ") + file.errorString();
        return false;
    }
    return true;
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
    QByteArray png;
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG")) {
        error = QStringLiteral("cannot encode the picture");
        return false;
    }
    return writeWhole(pngPath, png, error);
}

}  // namespace korvan::qt
