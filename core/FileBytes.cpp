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

void ThrowCannotOpen(const std::string& path, int errorNumber) {
    throw Failure(CannotOpenFileMessage(path, SystemReason(errorNumber)));
}

FileHandle::~FileHandle() {
    if (fd_ >= 0)
        ::close(fd_);
}

OpenedFile OpenFileForReading(const std::string& path) {
    OpenedFile file{FileHandle(::open(path.c_str(), O_RDONLY | O_CLOEXEC))};
    if (file.handle.get() < 0)
        ThrowCannotOpen(path, errno);
    struct stat info {};
    if (::fstat(file.handle.get(), &info) != 0)
        ThrowCannotOpen(path, errno);
    if (S_ISDIR(info.st_mode))
        ThrowCannotOpen(path, EISDIR);
    file.regular = S_ISREG(info.st_mode);
    file.size = file.regular && info.st_size > 0 ? static_cast<std::size_t>(info.st_size) : 0;
    return file;
}

std::string ReadFileBytes(const std::string& path) {
    const OpenedFile file = OpenFileForReading(path);
    return ReadFileBytes(file.handle.get(), path);
}

std::string ReadFileBytes(int fd, const std::string& path) {
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        ThrowCannotOpen(path, errno);
    if (S_ISDIR(info.st_mode))
        ThrowCannotOpen(path, EISDIR);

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
            ThrowCannotOpen(path, errno);
        }
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
    return bytes;
}

} // namespace velmo
