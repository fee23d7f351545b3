#pragma once

#include "core/PacedPump.h"

namespace velmo {

// Processes all pending window messages and returns: long work calls it
// between steps so that windows repaint and progress shows.
void PumpMessages();

// A paced pump over PumpMessages, for the windows' long work.
PacedPump PacedMessagePump();

} // namespace velmo
