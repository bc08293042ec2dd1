/*
 * Asks logind to power the machine off with one blocking call on the bus login1Bus picks, and
 * returns a message for each kind of failure or nullopt on success.
 */
#include "qt_logind.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>

#include "login1_bus.h"

namespace korvan::services {

QtLogind::QtLogind(std::string busAddress) : busAddress_(std::move(busAddress)) {}

std::optional<std::string> QtLogind::powerOff() {
    QDBusConnection connection = login1Bus(busAddress_);
    if (!connection.isConnected())
        return "no connection to the bus: " + connection.lastError().message().toStdString();
    QDBusMessage call = QDBusMessage::createMethodCall(
        Login1Service, Login1Path, QStringLiteral("org.freedesktop.login1.Manager"),
        QStringLiteral("PowerOff"));
    // Not interactive: nobody is there to type a password; polkit decides.
    call << false;
    // Waits at most CallTimeoutMs for logind to answer.
    const QDBusMessage reply = connection.call(call, QDBus::Block, CallTimeoutMs);
    if (reply.type() == QDBusMessage::ErrorMessage)
        return (reply.errorName() + QStringLiteral(": ") + reply.errorMessage()).toStdString();
    // Any message other than an error or a proper reply is reported as no reply, so nullopt means
    // logind answered.
    if (reply.type() != QDBusMessage::ReplyMessage) return std::string("no reply from logind");
    return std::nullopt;
}

}  // namespace korvan::services
