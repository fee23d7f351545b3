#pragma once

#include <cstddef>
#include <functional>
#include <vector>

namespace velmo {

// How many threads the work on one file takes by default: the machine's,
// at most 8 (more gain little on the work of one file).
int DefaultThreads();

// Runs task(0), task(1), ... task(count - 1), each once, on the calling
// thread and up to `threads` - 1 threads more (0: DefaultThreads()); each
// thread takes the next task nobody has taken yet, so a long first task
// runs beside the short ones after it. Returns when every task has run. When
// tasks throw, the first failure is thrown here after all have ended.
void RunTasks(std::size_t count, int threads, const std::function<void(std::size_t)>& task);

// Work in parts that may run at the same time, and a finish that runs once
// all its parts have.
struct PartedWork {
    std::size_t parts = 0;
    std::function<void(std::size_t part)> runPart;
    std::function<void()> finish;
};

// Runs the parts, then the finishes, on up to `threads` threads as RunTasks
// does, whose failure rule holds. Part k of every work runs on one thread,
// the works in their order: works that split the same bytes alike read each
// part while the one before them has left it in the cache. The finishes run
// at the same time.
void RunPartedWorks(const std::vector<PartedWork>& works, int threads);

} // namespace velmo
