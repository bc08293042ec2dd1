#pragma once
// A picture of the whole screen as shown: the X server's own picture where
// there is one, else the program's windows composed at their places.

#include <QImage>
#include <QString>

namespace korvan::qt {

QImage grabScreen();
bool saveScreenshot(const QString& pngPath, QString& error);

}  // namespace korvan::qt
