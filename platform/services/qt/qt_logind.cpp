#include "qt_logind.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>

namespace korvan::services {
namespace {

QDBusConnection bus(const std::string& address) {
    if (address.empty()) return QDBusConnection::systemBus();
    return QDBusConnection::connectToBus(QString::fromStdString(address),
                                         QStringLiteral("korvan-logind"));
}

}  // namespace

QtLogind::QtLogind(std::string busAddress) : busAddress_(std::move(busAddress)) {}

std::optional<std::string> QtLogind::powerOff() {
    QDBusConnection connection = bus(busAddress_);
    if (!connection.isConnected())
        return "no connection to the bus: " + connection.lastError().message().toStdString();
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PowerOff"));
    // Not interactive: nobody is there to type a password; polkit decides.
    call << false;
    const QDBusMessage reply = connection.call(call, QDBus::Block, CallTimeoutMs);
    if (reply.type() == QDBusMessage::ErrorMessage)
        return (reply.errorName() + QStringLiteral(": ") + reply.errorMessage()).toStdString();
    if (reply.type() != QDBusMessage::ReplyMessage) return std::string("no reply from logind");
    return std::nullopt;
}

}  // namespace korvan::services
