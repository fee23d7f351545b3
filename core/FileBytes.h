#pragma once

#include <cstddef>
#include <string>

namespace velmo {

// Message texts of the file failures, in the platform's wording:
// Cannot open file "<path>". <reason>   and   Cannot create file "<path>". <reason>
std::string CannotOpenFileMessage(const std::string& path, const std::string& reason);
std::string CannotCreateFileMessage(const std::string& path, const std::string& reason);

// The system's text for an errno value ("No such file or directory").
std::string SystemReason(int errorNumber);

// Throws Failure with CannotOpenFileMessage and the system's text for
// `errorNumber`.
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

// A file opened for reading, with what its status says about it.
struct OpenedFile {
    FileHandle handle;
    bool regular = false; // a regular file, whose size is known
    std::size_t size = 0;
};

// Opens the file for reading. A missing file, one without permission and a
// folder (which opens on this platform but holds no text) fail with
// CannotOpenFileMessage.
OpenedFile OpenFileForReading(const std::string& path);

// Reads the whole file as it is on disk: no decoding, no line-end conversion.
// Throws Failure with CannotOpenFileMessage when the file cannot be opened or
// read (a missing file, a folder, no permission, a read error).
std::string ReadFileBytes(const std::string& path);
// The same for a file already open as `fd`, read from where it stands;
// `path` names it in the failure text.
std::string ReadFileBytes(int fd, const std::string& path);

} // namespace velmo
