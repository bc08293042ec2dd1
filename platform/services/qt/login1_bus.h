#pragma once
// The bus on which systemd-logind (org.freedesktop.login1) is asked.

#include <QDBusConnection>
#include <QString>
#include <string>

namespace korvan::services {

inline const QString Login1Service = QStringLiteral("org.freedesktop.login1");
inline const QString Login1Path = QStringLiteral("/org/freedesktop/login1");

// `address` empty: the system bus; otherwise a bus of the tests' own.
QDBusConnection login1Bus(const std::string& address);

}  // namespace korvan::services
