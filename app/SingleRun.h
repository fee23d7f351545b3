#pragma once

namespace velmo {

// A handler that pumps messages can be called again from inside its own
// pumping (the second click of a double click, a timer). It holds one of
// these for its whole run and returns at once when entered() is false:
//     const velmo::SingleRun run(running_);
//     if (!run.entered())
//         return;
class SingleRun {
public:
    explicit SingleRun(bool& running) : running_(running), entered_(!running) { running_ = true; }
    ~SingleRun() {
        if (entered_)
            running_ = false;
    }
    SingleRun(const SingleRun&) = delete;
    SingleRun& operator=(const SingleRun&) = delete;

    bool entered() const { return entered_; }

private:
    bool& running_;
    bool entered_;
};

} // namespace velmo
