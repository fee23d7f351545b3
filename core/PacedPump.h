#pragma once

#include <chrono>
#include <functional>
#include <utility>

namespace velmo {

// Lets pending window messages run on a time budget while long work goes on:
// call tick() after every small step, and the pumping operation runs about
// once per interval of work. The operation is given by the caller (the
// windows' message pump, a scan front end's), so the pacing needs no window.
class PacedPump {
public:
    using Clock = std::chrono::steady_clock;

    // `stepsPerClockRead`: reading the clock is cheap but not free, so tick()
    // reads it only every so many steps.
    explicit PacedPump(std::function<void()> pumpMessages,
                       std::chrono::nanoseconds interval = std::chrono::milliseconds(10),
                       unsigned stepsPerClockRead = 64)
        : pumpMessages_(std::move(pumpMessages)), interval_(interval),
          stepsPerClockRead_(stepsPerClockRead), last_(Clock::now()) {}

    void tick() {
        if (++steps_ < stepsPerClockRead_)
            return;
        steps_ = 0;
        if (due())
            pump();
    }
    // Whether the interval has passed since messages last ran (reads the
    // clock every call; for steps that are not tiny).
    bool due() const;
    // Runs messages now and starts the next interval.
    void pump();

private:
    std::function<void()> pumpMessages_;
    Clock::duration interval_;
    unsigned stepsPerClockRead_;
    Clock::time_point last_;
    unsigned steps_ = 0;
};

} // namespace velmo
