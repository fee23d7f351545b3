#include "core/FileBytes.h"

#include "core/Failure.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmo {

std::string CannotOpenFileMessage(const std::string& path, const std::string& reason) {
    return "Cannot open file \"" + path + "\". " + reason;
}

std::string CannotCreateFileMessage(const std::string& path, const std::string& reason) {
    return "Cannot create file \"" + path + "\". " + reason;
}

std::string SystemReason(int errorNumber) {
    return std::strerror(errorNumber);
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

} // namespace

std::string ReadFileBytes(const std::string& path) {
    FileHandle file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0)
        FailOpen(path, errno);
    return ReadFileBytes(file.get(), path);
}

std::string ReadFileBytes(int fd, const std::string& path) {
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        FailOpen(path, errno);
    // A folder opens for reading on this platform but holds no text.
    if (S_ISDIR(info.st_mode))
        FailOpen(path, EISDIR);

    std::string bytes;
    if (S_ISREG(info.st_mode) && info.st_size > 0)
        bytes.reserve(static_cast<std::size_t>(info.st_size));
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got == 0)
            break;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            FailOpen(path, errno);
        }
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
    return bytes;
}

} // namespace velmo
