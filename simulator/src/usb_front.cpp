#include "usb_front.h"

#include <cstdio>
#include <fstream>
#include <stdexcept>

namespace korvansim {
namespace {

// Single quotes keep a value whole in a shell, whatever it holds.
std::string shellQuoted(const std::string& line) {
    const auto eq = line.find('=');
    std::string quoted = line.substr(0, eq + 1) + "'";
    for (const char c : line.substr(eq + 1))
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

}  // namespace

UsbFront::UsbFront(Board& board, std::mutex& boardLock, const std::string& dir, UsbFault fault,
                   bool serialChip, UsbBus::Log log)
    : bus_(std::move(log)), envPath_(envFile(dir)) {
    bus_.plug(kParallelProduct, &board, &boardLock, fault);
    if (serialChip) bus_.plug(kSerialProduct, nullptr, nullptr, {});
    // Written whole under another name, then renamed: a client that sees the
    // file sees all of it.
    const std::string partial = envPath_ + ".partial";
    {
        std::ofstream out(partial, std::ios::trunc);
        for (const std::string& line : bus_.environment()) out << shellQuoted(line) << "\n";
        if (!out.flush()) throw std::runtime_error("cannot write " + partial);
    }
    if (std::rename(partial.c_str(), envPath_.c_str()) != 0)
        throw std::runtime_error("cannot write " + envPath_);
}

UsbFront::~UsbFront() {
    std::remove(envPath_.c_str());
}

}  // namespace korvansim
