#include "qt/qt_runtime.h"

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "automation/request_handler.h"
#include "automation/socket_server.h"
#include "qt/forms_view.h"
#include "qt/qt_event_loop.h"
#include "qt/qt_fd_watcher.h"
#include "qt/screenshot.h"

namespace korvan::qt {

// Members in the order they are needed; destroyed in reverse, so the socket
// closes first and the QApplication goes last.
struct QtRuntime::Impl {
    std::unique_ptr<QApplication> ownedApp;
    QtEventLoop loop;
    std::unique_ptr<FormsView> view;
    QtFdWatcher watcher;
    std::unique_ptr<automation::RequestHandler> handler;
    std::unique_ptr<automation::SocketServer> server;
};

namespace {

std::unique_ptr<QApplication> makeApplication(int& argc, char** argv) {
    if (QCoreApplication::instance() != nullptr) return nullptr;
    auto app = std::make_unique<QApplication>(argc, argv);
    // Forms come and go by the program's say; a hidden main form while a
    // dialog closes must not end it.
    app->setQuitOnLastWindowClosed(false);
    return app;
}

}  // namespace

QtRuntime::QtRuntime(int& argc, char** argv) : impl_(std::make_unique<Impl>()) {
    impl_->ownedApp = makeApplication(argc, argv);
}

QtRuntime::~QtRuntime() = default;

form::EventLoop& QtRuntime::loop() {
    return impl_->loop;
}

void QtRuntime::show(form::Desktop& desktop, const ViewOptions& options) {
    if (impl_->view) return;
    impl_->view = std::make_unique<FormsView>(desktop, options);
}

bool QtRuntime::startAutomation(const std::string& socketPath, form::Desktop& desktop,
                                const automation::StateSource& state, std::string& error) {
    if (impl_->server) {
        error = "the automation socket is open already";
        return false;
    }
    automation::HandlerHooks hooks;
    hooks.screenshot = [this](const std::string& path, std::string& why) {
        QString reason;
        if (saveScreenshot(QString::fromStdString(path), reason)) return true;
        why = reason.toStdString();
        return false;
    };
    auto handler = std::make_unique<automation::RequestHandler>(desktop, state, std::move(hooks));
    auto server = std::make_unique<automation::SocketServer>(
        impl_->watcher,
        [h = handler.get()](const std::string& line, automation::SocketServer::Reply reply) {
            h->handle(line, std::move(reply));
        });
    if (!server->listen(socketPath, error)) return false;
    impl_->handler = std::move(handler);
    impl_->server = std::move(server);
    return true;
}

bool QtRuntime::screenshot(const std::string& pngPath) {
    QString error;
    return saveScreenshot(QString::fromStdString(pngPath), error);
}

int QtRuntime::exec() {
    return QApplication::exec();
}

void QtRuntime::quit(int code) {
    QCoreApplication::exit(code);
}

void QtRuntime::endProcess(int code) {
    // The server removes its socket file as it goes. Nothing returns from
    // here, so destroying it inside one of its own callbacks is safe.
    impl_->server.reset();
    impl_->handler.reset();
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    // No destructors: they would run while the waits below still hold the
    // objects they wait on, and Qt's own statics would go before the
    // QApplication that still lives.
#if defined(__SANITIZE_ADDRESS__)
    // _Exit also skips the leak check a sanitizer build makes at exit, so a
    // program that always leaves this way would never be checked. Everything
    // still in use is reachable from the stacks here; a leak ends the process
    // with LeakSanitizer's report and exit code instead.
    __lsan_do_leak_check();
#endif
    std::_Exit(code);
}

}  // namespace korvan::qt
