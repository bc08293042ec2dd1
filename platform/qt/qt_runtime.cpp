#include "qt/qt_runtime.h"

#include <QApplication>

#include "qt/qt_event_loop.h"

namespace korvan::qt {

struct QtRuntime::Impl {
    Impl(int& argc, char** argv) : app(argc, argv) {}
    QApplication app;
    QtEventLoop loop;
};

QtRuntime::QtRuntime(int& argc, char** argv) : impl_(std::make_unique<Impl>(argc, argv)) {}
QtRuntime::~QtRuntime() = default;

form::EventLoop& QtRuntime::loop() { return impl_->loop; }

void QtRuntime::show(form::Desktop&, const ViewOptions&) {}

bool QtRuntime::startAutomation(const std::string&, form::Desktop&, const automation::StateSource&,
                                std::string& error) {
    error = "automation not built yet";
    return false;
}

bool QtRuntime::screenshot(const std::string&) { return false; }

int QtRuntime::exec() { return impl_->app.exec(); }
void QtRuntime::quit(int code) { impl_->app.exit(code); }

}  // namespace korvan::qt
