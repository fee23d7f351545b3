#pragma once

#include <chrono>

namespace velmo {

// Processes all pending window messages and returns: long work calls it
// between steps so that windows repaint and progress shows.
void PumpMessages();

// Pumps messages on a time budget: call tick() after every small step of a
// long job, and messages run about once per interval of work.
class PacedPump {
public:
    explicit PacedPump(std::chrono::milliseconds interval = std::chrono::milliseconds(10));
    void tick();
    // Whether the interval has passed since messages last ran (reads the
    // clock every call; for steps that are not tiny).
    bool due() const;
    // Runs messages now and starts the next interval.
    void pump();

private:
    std::chrono::steady_clock::duration interval_;
    std::chrono::steady_clock::time_point last_;
    unsigned steps_ = 0;
};

} // namespace velmo
