/*
 * Carries out file writes and removals on one thread, through a single slot for the next request.
 * Posting fills the slot and wakes the loop, which empties it, works unlocked and reports the
 * outcome. The mutex guards the slot and both flags.
 */
#include "core/BackgroundWriter.h"

#include "core/FileBytes.h"
#include "core/SafeWrite.h"

#include <cerrno>
#include <exception>
#include <unistd.h>

namespace velmo {

// The thread is the last member, so everything run() uses is built before it starts.
BackgroundWriter::BackgroundWriter(std::string path, Done done)
    : path_(std::move(path)), done_(std::move(done)), thread_([this] { run(); }) {}

BackgroundWriter::~BackgroundWriter() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void BackgroundWriter::write(std::function<std::string()> content) {
    post(Request{std::move(content)});
}

void BackgroundWriter::remove() {
    post(Request{});
}

void BackgroundWriter::post(Request request) {
    {
        const std::lock_guard lock(mutex_);
        waiting_ = std::move(request);
    }
    wake_.notify_one();
}

void BackgroundWriter::waitUntilIdle() {
    std::unique_lock lock(mutex_);
    // Calling this from the done callback would wait forever, as busy_ is still set then.
    idle_.wait(lock, [this] { return !waiting_ && !busy_; });
}

void BackgroundWriter::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return waiting_ || stopping_; });
        // Tested instead of stopping_, so a request left at shutdown is still carried out.
        if (!waiting_)
            return;
        Request request = std::move(*waiting_);
        waiting_.reset();
        // Set under the same lock that empties the slot, so waiters never see a false idle.
        busy_ = true;
        lock.unlock();

        std::string failure;
        try {
            if (request.content) {
                const std::string bytes = request.content();
                WriteFileSafely(path_, bytes);
            } else if (::unlink(path_.c_str()) != 0 && errno != ENOENT) {
                failure = "Cannot delete file \"" + path_ + "\". " + SystemReason(errno);
            }
        } catch (const std::exception& error) {
            failure = error.what();
        }
        if (done_)
            done_(failure);

        lock.lock();
        busy_ = false;
        if (!waiting_)
            idle_.notify_all();
    }
}

} // namespace velmo
