#include "qt_serial_port.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <QSerialPort>
#include <filesystem>
#include <system_error>

#include "services/serial_settings.h"

namespace korvan::services {
namespace {

QSerialPort::Parity qtParity(Parity parity) {
    switch (parity) {
        case Parity::Even:
            return QSerialPort::EvenParity;
        case Parity::Odd:
            return QSerialPort::OddParity;
        case Parity::None:
            break;
    }
    return QSerialPort::NoParity;
}

// The slave side of a pseudo-terminal (Unix98 ptys, majors 136 to 143, or
// the legacy BSD ones, major 3), such as the simulator's panel controller.
bool isPseudoTerminal(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISCHR(info.st_mode)) return false;
    const unsigned deviceMajor = major(info.st_rdev);
    return (deviceMajor >= 136 && deviceMajor <= 143) || deviceMajor == 3;
}

}  // namespace

QtSerialPort::QtSerialPort() : port_(std::make_unique<QSerialPort>()) {
    QObject::connect(port_.get(), &QSerialPort::readyRead, port_.get(), [this] { bytesArrived(); });
    QObject::connect(port_.get(), &QSerialPort::errorOccurred, port_.get(),
                     [this](QSerialPort::SerialPortError error) { errorOccurred(error); });
}

QtSerialPort::~QtSerialPort() = default;

void QtSerialPort::errorOccurred(int error) {
    // A failed read means the device went away: unplugged, or the far end of
    // a pseudo-terminal hung up, where reads return end-of-file and Qt would
    // report it again on every turn of the event loop. The port is of no
    // further use. It is closed from the event loop rather than inside Qt's
    // own read handler, which is still running.
    if (error != QSerialPort::ResourceError && error != QSerialPort::ReadError) return;
    if (!port_->isOpen() || closePending_) return;
    closePending_ = true;
    error_ = device_ + ": the device is gone or the far end hung up (" +
             port_->errorString().toStdString() + ")";
    QMetaObject::invokeMethod(
        port_.get(),
        [this, session = session_] {
            if (session == session_) close();
        },
        Qt::QueuedConnection);
}

bool QtSerialPort::open(const std::string& device, const std::string& settings) {
    close();
    device_ = device;
    const auto parsed = parseSerialSettings(settings);
    if (const auto* message = std::get_if<std::string>(&parsed)) {
        error_ = *message;
        return false;
    }
    const auto& wanted = std::get<SerialSettings>(parsed);

    std::error_code ignored;
    const std::filesystem::path resolved = std::filesystem::canonical(device, ignored);
    const std::string path = resolved.empty() ? device : resolved.string();
    port_->setPortName(QString::fromStdString(path));
    if (!port_->open(QIODevice::ReadWrite)) {
        error_ = device + ": " + port_->errorString().toStdString();
        return false;
    }
    // The kernel keeps a pseudo-terminal at 8 bits without parity whatever
    // is asked, and Qt reports that as a failure; there is no line on which
    // parity or a character size could matter, so on a pty those two
    // settings are accepted as they come out.
    const bool pty = isPseudoTerminal(path);
    const bool applied =
        port_->setBaudRate(wanted.baud) && (port_->setParity(qtParity(wanted.parity)) || pty) &&
        (port_->setDataBits(static_cast<QSerialPort::DataBits>(wanted.dataBits)) || pty) &&
        port_->setStopBits(wanted.stopBits == 2 ? QSerialPort::TwoStop : QSerialPort::OneStop) &&
        port_->setFlowControl(QSerialPort::NoFlowControl);
    if (!applied) {
        error_ = device + ": cannot apply " + settings + ": " + port_->errorString().toStdString();
        port_->close();
        return false;
    }
    port_->clear();
    error_.clear();
    return true;
}

void QtSerialPort::close() {
    ++session_;
    closePending_ = false;
    if (port_->isOpen()) port_->close();
}

bool QtSerialPort::isOpen() const {
    return port_->isOpen();
}

std::string QtSerialPort::readAll() {
    if (!port_->isOpen()) return {};
    const QByteArray bytes = port_->readAll();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

int QtSerialPort::bytesWaiting() const {
    return static_cast<int>(port_->bytesAvailable());
}

bool QtSerialPort::write(std::string_view bytes) {
    if (!port_->isOpen()) {
        error_ = "port not open";
        return false;
    }
    port_->clearError();
    const auto size = static_cast<qint64>(bytes.size());
    const bool queued = port_->write(bytes.data(), size) == size;
    // Hand the bytes to the device now rather than on the next turn of the
    // event loop: a shut-down command is followed by the power-off at once.
    if (queued) port_->flush();
    if (!queued || port_->error() != QSerialPort::NoError) {
        error_ = device_ + ": write failed: " + port_->errorString().toStdString();
        return false;
    }
    return true;
}

void QtSerialPort::setReceiveThreshold(int n) {
    threshold_ = n > 0 ? n : 0;
}

std::string QtSerialPort::errorString() const {
    return error_;
}

void QtSerialPort::bytesArrived() {
    if (threshold_ == 0 || bytesWaiting() < threshold_ || !onReceive) return;
    // A copy, so a handler that replaces onReceive does not destroy the
    // function that is running.
    const auto handler = onReceive;
    handler();
}

}  // namespace korvan::services
