// logind's PowerOff and the session's idle hint as they go over D-Bus,
// against a stand-in for logind on a private bus (dbus-run-session); the
// system bus is never touched.

#include "services/qt/qt_logind.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QMutex>
#include <QThread>
#include <atomic>
#include <cstdlib>
#include <map>

#include "services/qt/qt_session_idle.h"

// The user's Display as logind gives it: (session id, object path).
struct DisplayPair {
    QString id;
    QDBusObjectPath path;
};
// Lets QVariant hold a DisplayPair. main must also call qDBusRegisterMetaType before the pair can
// be marshalled onto the bus.
Q_DECLARE_METATYPE(DisplayPair)

QDBusArgument& operator<<(QDBusArgument& out, const DisplayPair& pair) {
    // Marshals the pair as a D-Bus structure of a string and an object path, the (so) form the
    // Display property has.
    out.beginStructure();
    out << pair.id << pair.path;
    out.endStructure();
    return out;
}

// Mirrors the writer, so the fields must be read in the same order they were written.
const QDBusArgument& operator>>(const QDBusArgument& in, DisplayPair& pair) {
    in.beginStructure();
    in >> pair.id >> pair.path;
    in.endStructure();
    return in;
}

namespace korvan::services {
namespace {

// user/self and session/auto are the paths logind resolves for the caller; GraphicalSession is the
// path that the Display property points to.
const QString UserSelf = "/org/freedesktop/login1/user/self";
const QString SessionAuto = "/org/freedesktop/login1/session/auto";
const QString GraphicalSession = "/org/freedesktop/login1/session/c2";

QVariant display(const QString& id, const QString& path) {
    return QVariant::fromValue(DisplayPair{id, QDBusObjectPath(path)});
}

// Answers org.freedesktop.login1.Manager.PowerOff and the properties it was
// given on the test's bus; runs in a thread of its own, since the caller
// blocks in its call.
class LogindStandIn final : public QDBusVirtualObject {
  public:
    // These are atomic because handleMessage runs in LogindStandIn's own thread while the test
    // thread sets and reads them.
    std::atomic<int> calls{0};
    std::atomic<bool> lastInteractive{true};
    std::atomic<bool> refuse{false};

    // A property of an object; without one, Get answers "unknown object".
    void setProperty(const QString& path, const QString& name, const QVariant& value) {
        const QMutexLocker lock(&mutex_);
        properties_[path + " " + name] = value;
    }
    void clearProperties() {
        const QMutexLocker lock(&mutex_);
        properties_.clear();
    }

    QString introspect(const QString&) const override { return {}; }
    // Properties calls are answered from the map. Any other call that is not PowerOff with exactly
    // one argument gets UnknownMethod, so a malformed call surfaces as an error rather than a
    // success.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.interface() == "org.freedesktop.DBus.Properties") {
            connection.send(propertyReply(message));
            return true;
        }
        if (message.interface() != "org.freedesktop.login1.Manager" ||
            message.member() != "PowerOff" || message.arguments().size() != 1) {
            connection.send(message.createErrorReply(QDBusError::UnknownMethod, "unexpected call"));
            return true;
        }
        ++calls;
        // The single argument is PowerOff's interactive flag, and the tests check that it arrives
        // false.
        lastInteractive = message.arguments().front().toBool();
        // With refuse set, the reply is the error name and message that logind gives when
        // authorisation would need interaction.
        connection.send(refuse ? message.createErrorReply(
                                     "org.freedesktop.DBus.Error.InteractiveAuthorizationRequired",
                                     "Interactive authentication required.")
                               : message.createReply());
        return true;
    }

  private:
    QDBusMessage propertyReply(const QDBusMessage& message) {
        const QMutexLocker lock(&mutex_);
        const auto args = message.arguments();
        // Only Get with two arguments is looked up, keyed by object path and property name, and
        // the interface argument is ignored. GetAll, Set and everything else fall through to the
        // UnknownObject error.
        const auto found = args.size() == 2 && message.member() == "Get"
                               ? properties_.find(message.path() + " " + args[1].toString())
                               : properties_.end();
        if (found == properties_.end())
            return message.createErrorReply("org.freedesktop.DBus.Error.UnknownObject",
                                            "no such object or property");
        // The value is wrapped in QDBusVariant so it goes out as a D-Bus variant, as the reply to
        // Get requires.
        return message.createReply(QVariant::fromValue(QDBusVariant(found->second)));
    }

    QMutex mutex_;
    // Keys are "path name". The map is shared between the test thread's setters and the object's
    // thread, hence the mutex.
    std::map<QString, QVariant> properties_;
};

class QtLogindTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The address of the private bus is also passed to QtLogind and QtSessionIdle, so the code
        // under test reaches this object and not the system bus.
        const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
        ASSERT_NE(address, nullptr) << "run under dbus-run-session";
        address_ = address;
        bus_ = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(QString::fromStdString(address_), "stand-in"));
        ASSERT_TRUE(bus_->isConnected());
        ASSERT_TRUE(bus_->registerService("org.freedesktop.login1"));
        // Registered while still in this thread: what the bus attaches to it
        // for the paths below then moves along with it.
        ASSERT_TRUE(bus_->registerVirtualObject("/org/freedesktop/login1", &standIn_,
                                                QDBusConnection::SubPath));
        // Handling messages in a running thread of its own lets the object reply while the test
        // thread is blocked in its D-Bus call.
        thread_.start();
        standIn_.moveToThread(&thread_);
    }
    void TearDown() override {
        if (bus_) {
            bus_->unregisterObject("/org/freedesktop/login1");
            bus_->unregisterService("org.freedesktop.login1");
        }
        // Only the stand-in's own thread may hand it back to the main one.
        QThread* home = QCoreApplication::instance()->thread();
        // The blocking queued call returns only after the object belongs to the main thread again,
        // so the thread is quit and joined only after that.
        QMetaObject::invokeMethod(
            &standIn_, [this, home] { standIn_.moveToThread(home); }, Qt::BlockingQueuedConnection);
        thread_.quit();
        thread_.wait();
        // The connection object is dropped before disconnectFromBus closes the named connection.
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
    // nullopt from powerOff means the request was accepted; a string would be the refusal reason.
    EXPECT_EQ(logind.powerOff(), std::nullopt);
    EXPECT_EQ(standIn_.calls, 1);
    EXPECT_FALSE(standIn_.lastInteractive);
}

TEST_F(QtLogindTest, RefusalComesBackWithItsReason) {
    standIn_.refuse = true;
    QtLogind logind(address_);
    const auto reason = logind.powerOff();
    ASSERT_TRUE(reason.has_value());
    // The reason carries both the D-Bus error name and its message.
    EXPECT_NE(reason->find("InteractiveAuthorizationRequired"), std::string::npos) << *reason;
    EXPECT_NE(reason->find("Interactive authentication required."), std::string::npos);
}

TEST(QtLogind, NoBusIsARefusalWithAReason) {
    // A bus that cannot be reached counts as a refusal with a reason, never as a success.
    QtLogind logind("unix:path=/nonexistent/korvan-test-bus");
    const auto reason = logind.powerOff();
    ASSERT_TRUE(reason.has_value());
    EXPECT_FALSE(reason->empty());
}

// The clock of the session idle tests: CLOCK_MONOTONIC in microseconds.
constexpr qulonglong NowUs = 5'000'000'000;

TEST_F(QtLogindTest, IdleTimeOfTheUsersGraphicalSessionFromItsHint) {
    standIn_.setProperty(UserSelf, "Display", display("c2", GraphicalSession));
    // The monitor's own session, if it had one, is not the one asked.
    standIn_.setProperty(SessionAuto, "IdleHint", true);
    standIn_.setProperty(SessionAuto, "IdleSinceHintMonotonic", NowUs - 10'000'000);
    QtSessionIdle idle(address_, [] { return NowUs; });

    // These properties are set after the QtSessionIdle is built, so it reads them at each
    // idleSeconds call. With idle since NowUs minus 400'500'000 µs, the result is 400.5 s; asking
    // the own session would give 10.
    standIn_.setProperty(GraphicalSession, "IdleHint", true);
    standIn_.setProperty(GraphicalSession, "IdleSinceHintMonotonic", NowUs - 400'500'000);
    EXPECT_EQ(idle.idleSeconds(), 400.5);

    // In use: no idle time, whatever the time of the last change says.
    standIn_.setProperty(GraphicalSession, "IdleHint", false);
    // IdleHint false gives 0.0 whatever the idle-since time says.
    EXPECT_EQ(idle.idleSeconds(), 0.0);
}

TEST_F(QtLogindTest, IdleTimeCannotBeToldWithoutASessionOrItsTime) {
    // A Display of empty id and path "/" counts as no graphical session, and in that case
    // session/auto is asked instead.
    const struct {
        const char* what;
        QVariant display;
        QVariant autoHint;
        QVariant autoSince;
        std::optional<double> idle;
    } cases[] = {
        // Started inside a session: that one is asked.
        {"no graphical session, an own one", display("", "/"), true, NowUs - 30'000'000, 30.0},
        {"no Display at all, an own one", {}, true, NowUs - 30'000'000, 30.0},
        {"no session at all", display("", "/"), {}, {}, std::nullopt},
        {"idle since an unknown time", display("", "/"), true, qulonglong{0}, std::nullopt},
        {"idle since a time to come", display("", "/"), true, NowUs + 1, 0.0},
        {"a hint of the wrong type", display("", "/"), QString("yes"), NowUs, std::nullopt},
        {"a time of the wrong type", display("", "/"), true, QString("0"), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Properties are cleared for each case so that one case's values cannot answer another.
        standIn_.clearProperties();
        if (c.display.isValid()) standIn_.setProperty(UserSelf, "Display", c.display);
        if (c.autoHint.isValid()) standIn_.setProperty(SessionAuto, "IdleHint", c.autoHint);
        if (c.autoSince.isValid())
            standIn_.setProperty(SessionAuto, "IdleSinceHintMonotonic", c.autoSince);
        QtSessionIdle idle(address_, [] { return NowUs; });
        // A since time of 0 gives nullopt, a time after NowUs gives 0.0 rather than a negative
        // value, and a hint or time of the wrong type gives nullopt.
        EXPECT_EQ(idle.idleSeconds(), c.idle);
    }
}

TEST(QtSessionIdle, NoBusCannotTell) {
    // Built without a clock function, and with an unreachable address it reports nullopt.
    QtSessionIdle idle("unix:path=/nonexistent/korvan-test-bus");
    EXPECT_EQ(idle.idleSeconds(), std::nullopt);
}

}  // namespace
}  // namespace korvan::services

int main(int argc, char** argv) {
    // The QCoreApplication is made before any QDBusConnection, and DisplayPair is registered
    // before any test marshals it.
    QCoreApplication app(argc, argv);
    qDBusRegisterMetaType<DisplayPair>();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
