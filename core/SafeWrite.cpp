#include "core/SafeWrite.h"

#include "core/Failure.h"
#include "core/FileBytes.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <fcntl.h>
#include <random>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmo {

namespace {

// As many links as the system itself follows before it gives up.
constexpr int kMaxLinkHops = 40;
constexpr int kNameAttempts = 100;

[[noreturn]] void ThrowCannotCreate(const std::string& shownPath, const std::string& reason) {
    throw Failure(CannotCreateFileMessage(shownPath, reason));
}

[[noreturn]] void ThrowWriteError() {
    throw Failure("Stream write error");
}

// The folder part of `path` with its final "/", or "" for a bare name.
std::string FolderPrefix(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string FolderOf(const std::string& path) {
    const std::string prefix = FolderPrefix(path);
    if (prefix.empty())
        return ".";
    return prefix.size() == 1 ? prefix : prefix.substr(0, prefix.size() - 1);
}

// The target of the symbolic link at `path`, or nothing when it is no link.
bool ReadLink(const std::string& path, std::string& target) {
    std::string buffer(PATH_MAX, '\0');
    for (;;) {
        const ssize_t length = ::readlink(path.c_str(), buffer.data(), buffer.size());
        if (length < 0)
            return false;
        if (static_cast<std::size_t>(length) < buffer.size()) {
            target.assign(buffer.data(), static_cast<std::size_t>(length));
            return true;
        }
        buffer.resize(buffer.size() * 2);
    }
}

// The path whose file a write replaces: `path` with every symbolic link
// followed, also a last link to a file that does not exist yet.
std::string RealTarget(const std::string& shownPath, std::string path) {
    for (int hop = 0; hop < kMaxLinkHops; ++hop) {
        struct stat info {};
        std::string target;
        if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode) || !ReadLink(path, target))
            return path;
        path = target.starts_with('/') ? target : FolderPrefix(path) + target;
    }
    ThrowCannotCreate(shownPath, SystemReason(ELOOP));
}

std::string RandomSuffix() {
    static std::minstd_rand generator(
        static_cast<unsigned>(std::random_device()()) ^ static_cast<unsigned>(::getpid()) ^
        static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count()));
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string suffix(6, 'x');
    for (char& c : suffix)
        c = letters[generator() % (sizeof letters - 1)];
    return suffix;
}

// The new content of one file, written to the disk beside its target, and
// the replacement of the target by it.
class TemporaryFile {
public:
    TemporaryFile(const std::string& shownPath, std::string_view bytes)
        : shownPath_(shownPath), target_(RealTarget(shownPath, shownPath)) {
        inspectTarget();
        create();
        writeAll(bytes);
    }

    ~TemporaryFile() {
        if (!name_.empty())
            ::unlink(name_.c_str());
        if (fd_ >= 0)
            ::close(fd_);
    }

    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    // Puts the new file in the target's place. An existing target is
    // exchanged with the temporary file where the file system can, so the
    // old content stays under the temporary name until finish() or undo().
    void replaceTarget() {
        giveName();
        if (targetExisted_ &&
            ::renameat2(AT_FDCWD, name_.c_str(), AT_FDCWD, target_.c_str(), RENAME_EXCHANGE) == 0) {
            exchanged_ = true;
            return;
        }
        if (::rename(name_.c_str(), target_.c_str()) != 0)
            ThrowCannotCreate(shownPath_, SystemReason(errno));
        name_.clear();
        created_ = !targetExisted_;
    }

    // Puts the old file back, as far as that can be done.
    void undo() {
        if (exchanged_)
            exchanged_ = ::renameat2(AT_FDCWD, name_.c_str(), AT_FDCWD, target_.c_str(),
                                     RENAME_EXCHANGE) != 0;
        else if (created_)
            created_ = ::unlink(target_.c_str()) != 0;
    }

    // Drops the old content and makes the new name itself durable.
    void finish() {
        if (exchanged_ && ::unlink(name_.c_str()) == 0)
            name_.clear();
        const int folder = ::open(FolderOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folder >= 0) {
            ::fsync(folder);
            ::close(folder);
        }
    }

private:
    void inspectTarget() {
        struct stat info {};
        if (::stat(target_.c_str(), &info) != 0) {
            if (errno != ENOENT)
                ThrowCannotCreate(shownPath_, SystemReason(errno));
            return;
        }
        if (S_ISDIR(info.st_mode))
            ThrowCannotCreate(shownPath_, SystemReason(EISDIR));
        if (!S_ISREG(info.st_mode))
            ThrowCannotCreate(shownPath_, kNotARegularFile);
        // A file that refuses writing is not replaced behind its back.
        if (::access(target_.c_str(), W_OK) != 0)
            ThrowCannotCreate(shownPath_, SystemReason(errno));
        targetExisted_ = true;
        mode_ = info.st_mode & 07777;
    }

    // An unnamed file where the system offers one, so that an interrupted
    // write leaves nothing behind; a named one otherwise.
    void create() {
        const std::string folder = FolderOf(target_);
        fd_ = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        if (fd_ < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            ThrowCannotCreate(shownPath_, SystemReason(errno));
        mode_t mode = mode_;
        if (fd_ < 0) {
            std::string name = target_ + ".XXXXXX";
            fd_ = ::mkostemp(name.data(), O_CLOEXEC);
            if (fd_ < 0)
                ThrowCannotCreate(shownPath_, SystemReason(errno));
            name_ = std::move(name);
            if (!targetExisted_) {
                const mode_t mask = ::umask(0);
                ::umask(mask);
                mode = 0666 & ~mask;
            }
        }
        if (targetExisted_ || !name_.empty())
            ::fchmod(fd_, mode);
    }

    void writeAll(std::string_view bytes) {
        while (!bytes.empty()) {
            const ssize_t put = ::write(fd_, bytes.data(), bytes.size());
            if (put < 0 && errno == EINTR)
                continue;
            if (put <= 0)
                ThrowWriteError();
            bytes.remove_prefix(static_cast<std::size_t>(put));
        }
        if (::fsync(fd_) != 0)
            ThrowWriteError();
    }

    // An unnamed file gets a name beside the target just before it is used.
    void giveName() {
        if (!name_.empty())
            return;
        const std::string self = "/proc/self/fd/" + std::to_string(fd_);
        for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
            std::string name = target_ + "." + RandomSuffix();
            if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
                name_ = std::move(name);
                return;
            }
            if (errno != EEXIST)
                ThrowCannotCreate(shownPath_, SystemReason(errno));
        }
        ThrowCannotCreate(shownPath_, SystemReason(EEXIST));
    }

    std::string shownPath_;
    std::string target_;
    bool targetExisted_ = false;
    mode_t mode_ = 0;
    int fd_ = -1;
    std::string name_; // the temporary file's name, once it has one
    bool exchanged_ = false;
    bool created_ = false;
};

} // namespace

void WriteFileSafely(const std::string& path, std::string_view bytes) {
    TemporaryFile file(path, bytes);
    file.replaceTarget();
    file.finish();
}

void WritePairSafely(const FileContent& first, const FileContent& second) {
    TemporaryFile firstFile(first.path, first.bytes);
    TemporaryFile secondFile(second.path, second.bytes);
    firstFile.replaceTarget();
    try {
        secondFile.replaceTarget();
    } catch (...) {
        firstFile.undo();
        throw;
    }
    firstFile.finish();
    secondFile.finish();
}

} // namespace velmo
