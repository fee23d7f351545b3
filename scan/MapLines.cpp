#include "scan/MapLines.h"

#include "core/Failure.h"
#include "core/FileBytes.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace velmo {

void MapLineSplitter::Add(std::string_view bytes) {
    const std::size_t size = bytes.size();
    std::size_t start = 0;
    if (lfAfterCrPending_ && size > 0) {
        lfAfterCrPending_ = false;
        if (bytes[0] == '\n')
            start = 1;
    }
    // The next LF and the next CR are each searched for again only once the
    // line start has passed them, so bytes without CR are searched for CR once.
    std::size_t nextLf = 0;
    std::size_t nextCr = 0;
    bool searched = false;
    while (start < size) {
        if (!searched || nextLf < start)
            nextLf = std::min(bytes.find('\n', start), size);
        if (!searched || nextCr < start)
            nextCr = std::min(bytes.find('\r', start), size);
        searched = true;
        const std::size_t end = std::min(nextLf, nextCr);
        if (end == size) {
            unfinished_.append(bytes.substr(start));
            return;
        }
        if (unfinished_.empty()) {
            lines_.emplace_back(bytes.substr(start, end - start));
        } else {
            unfinished_.append(bytes.substr(start, end - start));
            lines_.push_back(std::move(unfinished_));
            unfinished_.clear();
        }
        start = end + 1;
        if (bytes[end] == '\r') {
            if (start == size)
                lfAfterCrPending_ = true;
            else if (bytes[start] == '\n')
                ++start;
        }
    }
}

void MapLineSplitter::Finish() {
    if (!unfinished_.empty()) {
        lines_.push_back(std::move(unfinished_));
        unfinished_.clear();
    }
}

namespace {

// Lines of a map are rarely shorter than this on average; the list's
// capacity is reserved from the size so that it seldom grows. Capacity that
// stays unused is never touched.
constexpr std::size_t kReservedBytesPerLine = 24;

} // namespace

std::vector<std::string> SplitMapLines(std::string_view bytes) {
    std::vector<std::string> lines;
    lines.reserve(bytes.size() / kReservedBytesPerLine + 1);
    MapLineSplitter splitter(lines);
    splitter.Add(bytes);
    splitter.Finish();
    return lines;
}

namespace {

class FileHandle {
public:
    explicit FileHandle(int fd) : fd_(fd) {}
    ~FileHandle() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

[[noreturn]] void FailOpen(const std::string& path, int errorNumber) {
    throw Failure(CannotOpenFileMessage(path, SystemReason(errorNumber)));
}

// A small buffer that stays in the cache: the file's bytes never exist as a
// whole in memory, only as lines.
constexpr std::size_t kPieceSize = 256 * 1024;

} // namespace

std::vector<std::string> ReadMapLines(const std::string& path) {
    FileHandle file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0)
        FailOpen(path, errno);
    struct stat info {};
    if (::fstat(file.get(), &info) != 0)
        FailOpen(path, errno);
    // A folder opens for reading on this platform but holds no text.
    if (S_ISDIR(info.st_mode))
        FailOpen(path, EISDIR);

    std::vector<std::string> lines;
    if (S_ISREG(info.st_mode) && info.st_size > 0)
        lines.reserve(static_cast<std::size_t>(info.st_size) / kReservedBytesPerLine + 1);
    MapLineSplitter splitter(lines);
    const std::unique_ptr<char[]> piece(new char[kPieceSize]);
    for (;;) {
        const ssize_t got = ::read(file.get(), piece.get(), kPieceSize);
        if (got == 0)
            break;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            FailOpen(path, errno);
        }
        splitter.Add(std::string_view(piece.get(), static_cast<std::size_t>(got)));
    }
    splitter.Finish();
    return lines;
}

} // namespace velmo
