#include "core/FileBytes.h"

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
    const bool absent = errorNumber == ENOENT || errorNumber == ENOTDIR || errorNumber == EISDIR;
    throw OpenFailure(path, SystemReason(errorNumber), absent);
}

FileHandle::~FileHandle() {
    if (fd_ >= 0)
        ::close(fd_);
}

namespace {

// Fails unless `info` describes a regular file.
void RequireRegularFile(const std::string& path, const struct stat& info) {
    if (S_ISDIR(info.st_mode))
        ThrowCannotOpen(path, EISDIR);
    if (!S_ISREG(info.st_mode))
        throw OpenFailure(path, kNotARegularFile, false);
}

} // namespace

OpenedFile OpenFileForReading(const std::string& path) {
    // Opening a device or a pipe may wait or have effects of its own, so only
    // what stands there as a regular file is opened...
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        ThrowCannotOpen(path, errno);
    RequireRegularFile(path, info);
    // ...and without waiting, in case it was replaced in the meantime; the
    // status of what was opened decides.
    OpenedFile file{FileHandle(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK))};
    if (file.handle.get() < 0)
        ThrowCannotOpen(path, errno);
    if (::fstat(file.handle.get(), &info) != 0)
        ThrowCannotOpen(path, errno);
    RequireRegularFile(path, info);
    const int flags = ::fcntl(file.handle.get(), F_GETFL);
    if (flags < 0 || ::fcntl(file.handle.get(), F_SETFL, flags & ~O_NONBLOCK) != 0)
        ThrowCannotOpen(path, errno);
    file.size = info.st_size > 0 ? static_cast<std::size_t>(info.st_size) : 0;
    return file;
}

std::string ReadFileBytes(const std::string& path) {
    return ReadFileBytes(OpenFileForReading(path), path);
}

std::string ReadFileBytes(const OpenedFile& file, const std::string& path) {
    std::string bytes;
    bytes.reserve(file.size);
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = ::read(file.handle.get(), buffer, sizeof buffer);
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
