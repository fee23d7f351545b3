#pragma once

// The longest time between two turns of the event loop while a command
// runs: a zero-interval timer fires at every turn, so a stretch without
// turns is one in which the window answers nothing and paints nothing.

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <algorithm>

namespace velmo::bench {

class LoopGaps {
public:
    LoopGaps() {
        timer_.setInterval(0);
        QObject::connect(&timer_, &QTimer::timeout, [this] { turn(); });
    }
    void start() {
        longest_ = 0;
        turns_ = 0;
        clock_.start();
        last_ = 0;
        timer_.start();
    }
    // The longest gap since start(), in milliseconds; stops measuring.
    double stop() {
        turn();
        timer_.stop();
        return longest_;
    }
    long turns() const { return turns_; }

private:
    void turn() {
        const double now = static_cast<double>(clock_.nsecsElapsed()) / 1e6;
        longest_ = std::max(longest_, now - last_);
        last_ = now;
        ++turns_;
    }
    QTimer timer_;
    QElapsedTimer clock_;
    double last_ = 0;
    double longest_ = 0;
    long turns_ = 0;
};

} // namespace velmo::bench
