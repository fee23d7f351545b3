/*
 * Measures the interval from the end of a pump, so slow pumping does not use it up.
 */
#include "core/PacedPump.h"

namespace velmo {

bool PacedPump::due() const {
    return Clock::now() - last_ >= interval_;
}

void PacedPump::pump() {
    pumpMessages_();
    last_ = Clock::now();
}

} // namespace velmo
