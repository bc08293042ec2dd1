#include "qt_session_idle.h"

#include <time.h>

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QVariant>
#include <optional>

#include "login1_bus.h"

namespace korvan::services {
namespace {

// logind's names for the caller's own user and session.
const QString OwnUserPath = QStringLiteral("/org/freedesktop/login1/user/self");
const QString OwnSessionPath = QStringLiteral("/org/freedesktop/login1/session/auto");
const QString UserInterface = QStringLiteral("org.freedesktop.login1.User");
const QString SessionInterface = QStringLiteral("org.freedesktop.login1.Session");
// The object path logind gives for "no such session".
const QString NoObject = QStringLiteral("/");

std::uint64_t systemMonotonicMicroseconds() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint64_t>(now.tv_sec) * 1'000'000u +
           static_cast<std::uint64_t>(now.tv_nsec) / 1'000u;
}

std::optional<QVariant> property(QDBusConnection& bus, const QString& path,
                                 const QString& interface, const QString& name) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        Login1Service, path, QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("Get"));
    call << interface << name;
    const QDBusMessage reply = bus.call(call, QDBus::Block, QtSessionIdle::CallTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1)
        return std::nullopt;
    return qvariant_cast<QDBusVariant>(reply.arguments().front()).variant();
}

// The user's graphical session: the object path of the User's Display, a
// pair (session id, object path); empty when the user has none.
QString graphicalSession(QDBusConnection& bus) {
    const auto display = property(bus, OwnUserPath, UserInterface, QStringLiteral("Display"));
    if (!display || display->userType() != qMetaTypeId<QDBusArgument>()) return {};
    const auto argument = qvariant_cast<QDBusArgument>(*display);
    if (argument.currentSignature() != QStringLiteral("(so)")) return {};
    QString id;
    QDBusObjectPath path;
    argument.beginStructure();
    argument >> id >> path;
    argument.endStructure();
    return path.path() == NoObject ? QString() : path.path();
}

}  // namespace

QtSessionIdle::QtSessionIdle(std::string busAddress,
                             std::function<std::uint64_t()> monotonicMicroseconds)
    : busAddress_(std::move(busAddress)),
      monotonicMicroseconds_(monotonicMicroseconds ? std::move(monotonicMicroseconds)
                                                   : systemMonotonicMicroseconds) {}

std::optional<double> QtSessionIdle::idleSeconds() {
    QDBusConnection bus = login1Bus(busAddress_);
    if (!bus.isConnected()) return std::nullopt;
    // The monitor runs as a service of the user, outside any session, so its
    // "own" session is only the fallback for a monitor started inside one.
    QString session = graphicalSession(bus);
    if (session.isEmpty()) session = OwnSessionPath;

    const auto hint = property(bus, session, SessionInterface, QStringLiteral("IdleHint"));
    if (!hint || hint->userType() != QMetaType::Bool) return std::nullopt;
    if (!hint->toBool()) return 0.0;
    const auto since =
        property(bus, session, SessionInterface, QStringLiteral("IdleSinceHintMonotonic"));
    if (!since || since->userType() != QMetaType::ULongLong) return std::nullopt;
    const auto sinceUs = since->toULongLong();
    // Idle without a time: how long cannot be told.
    if (sinceUs == 0) return std::nullopt;
    const std::uint64_t nowUs = monotonicMicroseconds_();
    if (nowUs <= sinceUs) return 0.0;
    return static_cast<double>(nowUs - sinceUs) / 1e6;
}

}  // namespace korvan::services
