#pragma once

#include <cstddef>
#include <functional>

namespace velmo {

// How many threads the work on one file takes by default: the machine's,
// at most 4 (more only add contention for memory).
int DefaultThreads();

// Runs task(0), task(1), ... task(count - 1), each once, on the calling
// thread and up to `threads` - 1 threads more (0: DefaultThreads()); each
// thread takes the next task nobody has taken yet, so a long first task
// runs beside the short ones after it. Returns when every task has run. When
// tasks throw, the first failure is thrown here after all have ended.
void RunTasks(std::size_t count, int threads, const std::function<void(std::size_t)>& task);

} // namespace velmo
