// logind's PowerOff as it goes over D-Bus, against a stand-in for logind on a
// private bus (dbus-run-session); the system bus is never touched.

#include "services/qt/qt_logind.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QThread>
#include <atomic>
#include <cstdlib>

namespace korvan::services {
namespace {

// Answers org.freedesktop.login1.Manager.PowerOff on the test's bus; runs in a
// thread of its own, since the caller blocks in its call.
class LogindStandIn final : public QDBusVirtualObject {
  public:
    std::atomic<int> calls{0};
    std::atomic<bool> lastInteractive{true};
    std::atomic<bool> refuse{false};

    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.interface() != "org.freedesktop.login1.Manager" ||
            message.member() != "PowerOff" || message.arguments().size() != 1) {
            connection.send(message.createErrorReply(QDBusError::UnknownMethod, "unexpected call"));
            return true;
        }
        ++calls;
        lastInteractive = message.arguments().front().toBool();
        connection.send(refuse ? message.createErrorReply(
                                     "org.freedesktop.DBus.Error.InteractiveAuthorizationRequired",
                                     "Interactive authentication required.")
                               : message.createReply());
        return true;
    }
};

class QtLogindTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
        ASSERT_NE(address, nullptr) << "run under dbus-run-session";
        address_ = address;
        thread_.start();
        standIn_.moveToThread(&thread_);
        bus_ = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(QString::fromStdString(address_), "stand-in"));
        ASSERT_TRUE(bus_->isConnected());
        ASSERT_TRUE(bus_->registerService("org.freedesktop.login1"));
        ASSERT_TRUE(bus_->registerVirtualObject("/org/freedesktop/login1", &standIn_));
    }
    void TearDown() override {
        if (bus_) {
            bus_->unregisterObject("/org/freedesktop/login1");
            bus_->unregisterService("org.freedesktop.login1");
        }
        thread_.quit();
        thread_.wait();
        standIn_.moveToThread(QCoreApplication::instance()->thread());
        bus_.reset();
        QDBusConnection::disconnectFromBus("stand-in");
    }

    std::string address_;
    QThread thread_;
    LogindStandIn standIn_;
    std::unique_ptr<QDBusConnection> bus_;
};

TEST_F(QtLogindTest, AsksForPowerOffWithoutInteraction) {
    QtLogind logind(address_);
    EXPECT_EQ(logind.powerOff(), std::nullopt);
    EXPECT_EQ(standIn_.calls, 1);
    EXPECT_FALSE(standIn_.lastInteractive);
}

TEST_F(QtLogindTest, RefusalComesBackWithItsReason) {
    standIn_.refuse = true;
    QtLogind logind(address_);
    const auto reason = logind.powerOff();
    ASSERT_TRUE(reason.has_value());
    EXPECT_NE(reason->find("InteractiveAuthorizationRequired"), std::string::npos) << *reason;
    EXPECT_NE(reason->find("Interactive authentication required."), std::string::npos);
}

TEST(QtLogind, NoBusIsARefusalWithAReason) {
    QtLogind logind("unix:path=/nonexistent/korvan-test-bus");
    const auto reason = logind.powerOff();
    ASSERT_TRUE(reason.has_value());
    EXPECT_FALSE(reason->empty());
}

}  // namespace
}  // namespace korvan::services

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
