#pragma once

#include "core/Failure.h"

#include <cstddef>
#include <string>

namespace velmo {

// Message texts of the file failures, in the platform's wording:
// Cannot open file "<path>". <reason>   and   Cannot create file "<path>". <reason>
std::string CannotOpenFileMessage(const std::string& path, const std::string& reason);
std::string CannotCreateFileMessage(const std::string& path, const std::string& reason);

// The system's text for an errno value ("No such file or directory").
std::string SystemReason(int errorNumber);

// The reason given for a path that names neither a regular file nor a
// folder (a named pipe, a device, a socket): such a file is never read.
inline constexpr const char* kNotARegularFile = "not a regular file";

// A file that cannot be opened or read, with CannotOpenFileMessage. It is
// `absent` when no file stands at the path to be read: nothing of that name,
// or a folder.
class OpenFailure : public Failure {
public:
    OpenFailure(const std::string& path, const std::string& reason, bool absent)
        : Failure(CannotOpenFileMessage(path, reason)), absent_(absent) {}
    bool absent() const { return absent_; }

private:
    bool absent_;
};

// Throws OpenFailure with the system's text for `errorNumber`.
[[noreturn]] void ThrowCannotOpen(const std::string& path, int errorNumber);

// An open file descriptor, closed when the handle goes.
class FileHandle {
public:
    explicit FileHandle(int fd) : fd_(fd) {}
    ~FileHandle();
    FileHandle(FileHandle&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    FileHandle& operator=(FileHandle&&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// A regular file opened for reading, with the size its status gives.
struct OpenedFile {
    FileHandle handle;
    std::size_t size = 0; // 0 also for files that do not know theirs (/proc)
};

// Opens the regular file at `path` (a symbolic link is followed) for reading.
// Throws OpenFailure for a missing file, one without permission, a folder
// (which opens on this platform but holds no text) and anything that is not a
// regular file (kNotARegularFile). Such files are never opened for reading,
// and the open itself never waits (a named pipe without a writer).
OpenedFile OpenFileForReading(const std::string& path);

// Reads the whole file as it is on disk: no decoding, no line-end conversion.
// Throws OpenFailure as OpenFileForReading does, and for a read error.
std::string ReadFileBytes(const std::string& path);
// The same for a file already opened, read from where it stands; `path`
// names it in the failure text.
std::string ReadFileBytes(const OpenedFile& file, const std::string& path);

} // namespace velmo
