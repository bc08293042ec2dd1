/*
 * Picks the bus for logind: the system bus, or a private connection to the given address.
 */
#include "login1_bus.h"

namespace korvan::services {

QDBusConnection login1Bus(const std::string& address) {
    if (address.empty()) return QDBusConnection::systemBus();
    return QDBusConnection::connectToBus(QString::fromStdString(address),
                                         QStringLiteral("korvan-logind"));
}

}  // namespace korvan::services
