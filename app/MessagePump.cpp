/*
 * Keeps the windows answering during long work, either by handling messages between its steps or
 * by running it on another thread.
 */
#include "app/MessagePump.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <atomic>
#include <exception>
#include <thread>

namespace velmo {

void PumpMessages() {
    QCoreApplication::processEvents();
}

PacedPump PacedMessagePump() {
    return PacedPump(PumpMessages);
}

void RunWhileAnswering(const std::function<void()>& work) {
    std::atomic<bool> done{false};
    std::exception_ptr failure;
    std::thread worker([&] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
        // Set before the wake-up: the other way round, the loop could wake, still read false and
        // wait again.
        done.store(true);
        // Wakes the loop below if it waits for messages.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [] {}, Qt::QueuedConnection);
    });
    while (!done.load())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // The worker writes failure without a lock, so it is read only after the join.
    worker.join();
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace velmo
