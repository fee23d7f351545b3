/*
 * Runs the event loop between two descriptors and a Server: input bytes pass through MessageReader
 * into frames, the frames become messages handled in batches, and what the server sends is written
 * out at once. At the start of a turn the folder watch is given the folders the server names now.
 * Checks of stale pairs wait until poll finds nothing ready or kLongestWait has passed, so a burst
 * of edits costs one check.
 */
#include "lsp/Loop.h"

#include "lsp/Framing.h"
#include "lsp/Message.h"
#include "lsp/Server.h"
#include "lsp/Watch.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <malloc.h>
#include <poll.h>
#include <unistd.h>
#include <vector>

namespace velmo::lsp {

namespace {

using Clock = std::chrono::steady_clock;

// The longest the pairs wait for their check while input keeps coming.
constexpr auto kLongestWait = std::chrono::milliseconds(100);
// What one read takes from the input.
constexpr std::size_t kChunkBytes = std::size_t(1) << 18;
// A message at least this large leaves free room behind that is given back
// to the system once it has been handled (the text of an opened file, and
// its copies on the way to the pair).
constexpr std::size_t kLargeMessage = std::size_t(1) << 20;

bool WriteAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (wrote < 0 && errno == EINTR)
            continue;
        // A non-blocking output that is full: wait until it takes more rather than spin.
        if (wrote < 0 && errno == EAGAIN) {
            pollfd out{fd, POLLOUT, 0};
            ::poll(&out, 1, -1);
            continue;
        }
        if (wrote <= 0)
            return false;
        done += static_cast<std::size_t>(wrote);
    }
    return true;
}

} // namespace

int Serve(int input, int output) {
    // Writing to a closed pipe would otherwise kill the process; ignored, the write fails and
    // WriteAll returns false.
    std::signal(SIGPIPE, SIG_IGN);
    bool outputFailed = false;
    Server server([&](const Json& message) {
        if (!outputFailed)
            outputFailed = !WriteAll(output, FrameMessage(Serialize(message)));
    });
    MessageReader reader;
    FolderWatch watch;
    std::vector<char> chunk(kChunkBytes);
    // Set when a pair is first seen stale and not moved by later edits, so steady typing cannot
    // put the check off for good.
    std::optional<Clock::time_point> staleSince;

    while (!server.Exited() && !outputFailed) {
        watch.Watch(server.WatchedFolders());
        if (server.HasWork() && !staleSince)
            staleSince = Clock::now();
        if (!server.HasWork())
            staleSince.reset();
        if (staleSince && Clock::now() - *staleSince >= kLongestWait) {
            server.Publish();
            continue;
        }
        pollfd fds[2] = {{input, POLLIN, 0}, {watch.Descriptor(), POLLIN, 0}};
        // With stale pairs poll returns at once, and 0 means no input is waiting; with none it
        // blocks.
        const int ready = ::poll(fds, watch.Descriptor() >= 0 ? 2 : 1, staleSince ? 0 : -1);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready == 0) {
            server.Publish();
            continue;
        }
        if (ready < 0)
            break;
        if (watch.Descriptor() >= 0 && (fds[1].revents & POLLIN))
            for (const std::string& path : watch.Changes())
                server.FileChanged(path);
        // A hang-up must reach read too, which is what reports the end of the input.
        if (!(fds[0].revents & (POLLIN | POLLHUP | POLLERR)))
            continue;
        const ssize_t got = ::read(input, chunk.data(), chunk.size());
        if (got < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (got <= 0) {
            // Finish comes before InputEnded, after which ReceiveBroken logs nothing.
            if (const std::optional<Frame> rest = reader.Finish())
                server.ReceiveBroken(*rest);
            server.InputEnded();
            break;
        }
        reader.Feed(std::string_view(chunk.data(), static_cast<std::size_t>(got)));
        std::vector<Message> messages;
        bool large = false;
        while (std::optional<Frame> frame = reader.Next()) {
            if (frame->kind == Frame::Kind::Message) {
                large = large || frame->body.size() >= kLargeMessage;
                messages.push_back(ReadMessage(frame->body));
                continue;
            }
            // Messages ahead of the broken piece are handled first, which keeps stream order.
            server.Receive(std::move(messages));
            messages.clear();
            server.ReceiveBroken(*frame);
        }
        server.Receive(std::move(messages));
        if (large) {
            // Checking before the trim lets memory freed by the check go back as well.
            server.Publish();
            malloc_trim(0);
        }
    }
    return outputFailed ? 1 : server.ExitCode();
}

} // namespace velmo::lsp
