// korvanwave: the instrument's stored wave files outside the instrument.
#include <QGuiApplication>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "command_line.h"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    // Qt keeps a reference to the count: it must outlive the application.
    int qtArgc = 1;
    std::unique_ptr<QGuiApplication> painterApp;
    if (korvan::wavetool::commandPaints(args)) {
        // Pictures are painted offscreen: no display is needed or touched.
        if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
        painterApp = std::make_unique<QGuiApplication>(qtArgc, argv);
    }
    return korvan::wavetool::runKorvanwave(args, {std::cout, std::cerr});
}
