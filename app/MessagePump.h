#pragma once

#include "core/PacedPump.h"

#include <functional>

namespace velmo {

// Processes all pending window messages and returns: long work calls it
// between steps so that windows repaint and progress shows.
void PumpMessages();

// A paced pump over PumpMessages, for the windows' long work.
PacedPump PacedMessagePump();

// Runs `work` on a thread of its own while the windows go on answering
// (their messages run as they come), and returns once it has ended; what it
// throws is thrown here. The work touches no window.
void RunWhileAnswering(const std::function<void()>& work);

} // namespace velmo
