#include "app/MessagePump.h"

#include <QCoreApplication>

namespace velmo {

void PumpMessages() {
    QCoreApplication::processEvents();
}

PacedPump::PacedPump(std::chrono::milliseconds interval)
    : interval_(interval), last_(std::chrono::steady_clock::now()) {}

void PacedPump::tick() {
    // Reading the clock is cheap but not free: look at it every few steps.
    if (++steps_ % 64 != 0)
        return;
    if (due())
        pump();
}

bool PacedPump::due() const {
    return std::chrono::steady_clock::now() - last_ >= interval_;
}

void PacedPump::pump() {
    PumpMessages();
    last_ = std::chrono::steady_clock::now();
}

} // namespace velmo
