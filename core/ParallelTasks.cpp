/*
 * Spreads numbered tasks over the calling thread and some helpers. The threads share one atomic
 * counter, from which each takes its next index, and one slot for the first exception, guarded by
 * a mutex. Parted works are built on the same loop in two rounds, first the parts and then the
 * finishes.
 */
#include "core/ParallelTasks.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace velmo {

int DefaultThreads() {
    return static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
}

void RunTasks(std::size_t count, int threads, const std::function<void(std::size_t)>& task) {
    if (threads <= 0)
        threads = DefaultThreads();
    // The calling thread works too: 8 threads and 3 tasks start 2 helpers. With no tasks this is 0
    // - 0, so the unsigned value does not wrap.
    const std::size_t helpers = std::min(static_cast<std::size_t>(threads), count) - (count > 0);
    std::atomic<std::size_t> next{0};
    std::mutex failureLock;
    std::exception_ptr failure;
    const auto work = [&] {
        for (std::size_t k = next++; k < count; k = next++) {
            try {
                task(k);
            } catch (...) {
                const std::lock_guard<std::mutex> lock(failureLock);
                if (!failure)
                    failure = std::current_exception();
            }
        }
    };
    std::vector<std::thread> started;
    started.reserve(helpers);
    try {
        for (std::size_t t = 0; t < helpers; ++t)
            started.emplace_back(work);
    } catch (const std::system_error&) {
        // No more threads to be had: those started and this one do it all.
    }
    work();
    // The helpers use this function's locals by reference, so they must end before it returns or
    // throws; after the joins `failure` can be read without the lock.
    for (std::thread& thread : started)
        thread.join();
    if (failure)
        std::rethrow_exception(failure);
}

void RunPartedWorks(const std::vector<PartedWork>& works, int threads) {
    std::size_t parts = 0;
    for (const PartedWork& work : works)
        parts = std::max(parts, work.parts);
    RunTasks(parts, threads, [&](std::size_t k) {
        // Each work's part k runs even when another work's failed: a thread
        // may be waiting until every part of a work has been read.
        std::exception_ptr failure;
        for (const PartedWork& work : works) {
            if (k >= work.parts)
                continue;
            try {
                work.runPart(k);
            } catch (...) {
                if (!failure)
                    failure = std::current_exception();
            }
        }
        if (failure)
            std::rethrow_exception(failure);
    });
    // Not reached when a part threw: the call above rethrows, and then no finish runs.
    RunTasks(works.size(), threads, [&](std::size_t w) {
        if (works[w].finish)
            works[w].finish();
    });
}

} // namespace velmo
