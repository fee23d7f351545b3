#include "app/MessagePump.h"

#include <QCoreApplication>

namespace velmo {

void PumpMessages() {
    QCoreApplication::processEvents();
}

PacedPump PacedMessagePump() {
    return PacedPump(PumpMessages);
}

} // namespace velmo
