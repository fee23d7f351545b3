#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace velmo {

// Keeps one file up to date from a thread of its own, so that the caller
// never waits for the disk. Each request replaces the one still waiting: the
// file ends as the last request says, and requests overtaken while the
// thread was busy are dropped unwritten. A write goes through WriteFileSafely
// (a temporary file renamed over the old one), so an interruption leaves the
// previous content whole.
class BackgroundWriter {
public:
    // Called on the writer's thread after each request: the failure's
    // message, or empty for success.
    using Done = std::function<void(const std::string& failure)>;

    BackgroundWriter(std::string path, Done done);
    // Carries out the request still waiting, then stops the thread.
    ~BackgroundWriter();
    BackgroundWriter(const BackgroundWriter&) = delete;
    BackgroundWriter& operator=(const BackgroundWriter&) = delete;

    const std::string& path() const { return path_; }

    // Writes the bytes `content` makes; it runs on the writer's thread, so
    // the caller hands over copies and the encoding happens there.
    void write(std::function<std::string()> content);
    // Removes the file (nothing when it does not exist).
    void remove();
    // Returns once every request made so far has been carried out.
    void waitUntilIdle();

private:
    struct Request {
        std::function<std::string()> content; // empty: remove the file
    };

    void post(Request request);
    void run();

    const std::string path_;
    const Done done_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::optional<Request> waiting_;
    bool busy_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace velmo
