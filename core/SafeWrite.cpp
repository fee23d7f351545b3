#include "core/SafeWrite.h"

#include "core/Failure.h"
#include "core/FileBytes.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace velmo {

namespace {

// As many links as the system itself follows before it gives up.
constexpr int kMaxLinkHops = 40;
constexpr int kNameAttempts = 100;
constexpr std::size_t kSuffixLength = 6;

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
    std::string suffix(kSuffixLength, 'x');
    for (char& c : suffix)
        c = letters[generator() % (sizeof letters - 1)];
    return suffix;
}

// What stands between a target's name and its temporary file's suffix.
constexpr std::string_view kTemporaryMark = ".velmo-save-";

// The start time of process `pid` in clock ticks since boot, from the 22nd
// field of /proc/PID/stat (after the name in parentheses, which may hold
// anything); nothing when it cannot be read.
std::optional<unsigned long long> StartTimeOf(const std::string& pid) {
    std::ifstream file("/proc/" + pid + "/stat");
    std::string stat;
    if (!file || !std::getline(file, stat))
        return std::nullopt;
    const std::size_t nameEnd = stat.rfind(')');
    if (nameEnd == std::string::npos)
        return std::nullopt;
    std::istringstream fields(stat.substr(nameEnd + 1));
    std::string field;
    for (int index = 3; index <= 22; ++index)
        if (!(fields >> field))
            return std::nullopt;
    unsigned long long start = 0;
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), start);
    if (error != std::errc() || end != field.data() + field.size())
        return std::nullopt;
    return start;
}

// This process in a temporary file's name: its pid and its start time,
// which together name one process of one boot.
const std::string& WriterTag() {
    static const std::string tag = [] {
        const std::string pid = std::to_string(::getpid());
        return pid + "-" + std::to_string(StartTimeOf("self").value_or(0));
    }();
    return tag;
}

std::string TemporaryName(const std::string& target) {
    return target + std::string(kTemporaryMark) + WriterTag() + "-" + RandomSuffix();
}

bool AllDigits(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Whether `name` is a temporary file of `fileName` left by a writer that no
// longer runs: "<fileName>.velmo-save-<pid>-<start>-<6 letters or digits>",
// where no process of that pid runs, or one that started at another time. A
// writer whose state cannot be read counts as running.
bool LeftByDeadWriter(std::string_view name, std::string_view fileName) {
    if (!name.starts_with(fileName) || !name.substr(fileName.size()).starts_with(kTemporaryMark))
        return false;
    std::string_view rest = name.substr(fileName.size() + kTemporaryMark.size());
    const std::size_t pidEnd = rest.find('-');
    if (pidEnd == std::string_view::npos)
        return false;
    const std::string_view pid = rest.substr(0, pidEnd);
    rest.remove_prefix(pidEnd + 1);
    const std::size_t startEnd = rest.find('-');
    if (startEnd == std::string_view::npos)
        return false;
    const std::string_view start = rest.substr(0, startEnd);
    const std::string_view suffix = rest.substr(startEnd + 1);
    if (!AllDigits(pid) || !AllDigits(start) || suffix.size() != kSuffixLength ||
        !std::all_of(suffix.begin(), suffix.end(),
                     [](char c) { return std::isalnum(static_cast<unsigned char>(c)); }))
        return false;
    // Without the system's list of processes nothing is known to be dead.
    if (!StartTimeOf("self"))
        return false;
    struct stat process {};
    const std::string processFolder = "/proc/" + std::string(pid);
    if (::stat(processFolder.c_str(), &process) == 0) {
        const std::optional<unsigned long long> started = StartTimeOf(std::string(pid));
        if (!started || std::to_string(*started) == start)
            return false;
    } else if (errno != ENOENT) {
        return false;
    }
    return true;
}

// What a write has made on the disk so far: an open temporary file and its
// name once it has one. Whatever happens, it is closed and its name removed
// when the write ends, so a failed write holds no space of the disk.
struct MadeFile {
    int fd = -1;
    std::string name;

    MadeFile() = default;
    MadeFile(const MadeFile&) = delete;
    MadeFile& operator=(const MadeFile&) = delete;
    ~MadeFile() {
        if (!name.empty())
            ::unlink(name.c_str());
        if (fd >= 0)
            ::close(fd);
    }
};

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

    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    // The file the write replaces, every link followed.
    const std::string& target() const { return target_; }

    // Puts the new file in the target's place. An existing target is
    // exchanged with the temporary file where the file system can, so the
    // old content stays under the temporary name until finish() or undo().
    void replaceTarget() {
        giveName();
        if (targetExisted_ && ::renameat2(AT_FDCWD, made_.name.c_str(), AT_FDCWD, target_.c_str(),
                                          RENAME_EXCHANGE) == 0) {
            exchanged_ = true;
            return;
        }
        if (::rename(made_.name.c_str(), target_.c_str()) != 0)
            ThrowCannotCreate(shownPath_, SystemReason(errno));
        made_.name.clear();
        created_ = !targetExisted_;
    }

    // Puts the old file back, as far as that can be done.
    void undo() {
        if (exchanged_)
            exchanged_ = ::renameat2(AT_FDCWD, made_.name.c_str(), AT_FDCWD, target_.c_str(),
                                     RENAME_EXCHANGE) != 0;
        else if (created_)
            created_ = ::unlink(target_.c_str()) != 0;
    }

    // Drops the old content and makes the new name itself durable.
    void finish() {
        if (exchanged_ && ::unlink(made_.name.c_str()) == 0)
            made_.name.clear();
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
        made_.fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        if (made_.fd < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            ThrowCannotCreate(shownPath_, SystemReason(errno));
        mode_t mode = mode_;
        if (made_.fd < 0) {
            for (int attempt = 0; attempt < kNameAttempts && made_.fd < 0; ++attempt) {
                std::string name = TemporaryName(target_);
                made_.fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
                if (made_.fd >= 0)
                    made_.name = std::move(name);
                else if (errno != EEXIST)
                    ThrowCannotCreate(shownPath_, SystemReason(errno));
            }
            if (made_.fd < 0)
                ThrowCannotCreate(shownPath_, SystemReason(EEXIST));
            if (!targetExisted_) {
                const mode_t mask = ::umask(0);
                ::umask(mask);
                mode = 0666 & ~mask;
            }
        }
        if (targetExisted_ || !made_.name.empty())
            ::fchmod(made_.fd, mode);
    }

    void writeAll(std::string_view bytes) {
        while (!bytes.empty()) {
            const ssize_t put = ::write(made_.fd, bytes.data(), bytes.size());
            if (put < 0 && errno == EINTR)
                continue;
            if (put <= 0)
                ThrowWriteError();
            bytes.remove_prefix(static_cast<std::size_t>(put));
        }
        if (::fsync(made_.fd) != 0)
            ThrowWriteError();
    }

    // An unnamed file gets a name beside the target just before it is used.
    void giveName() {
        if (!made_.name.empty())
            return;
        const std::string self = "/proc/self/fd/" + std::to_string(made_.fd);
        for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
            std::string name = TemporaryName(target_);
            if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
                made_.name = std::move(name);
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
    // A member, so that it is closed and removed also when the constructor
    // fails part-way.
    MadeFile made_;
    bool exchanged_ = false;
    bool created_ = false;
};

} // namespace

void RemoveSaveLeftovers(const std::string& path) {
    std::string target;
    try {
        target = RealTarget(path, path);
    } catch (const Failure&) {
        return;
    }
    const std::string prefix = FolderPrefix(target);
    const std::string fileName = target.substr(prefix.size());
    DIR* folder = ::opendir(FolderOf(target).c_str());
    if (folder == nullptr)
        return;
    std::vector<std::string> dead;
    while (const dirent* entry = ::readdir(folder)) {
        if (LeftByDeadWriter(entry->d_name, fileName))
            dead.push_back(prefix + entry->d_name);
    }
    ::closedir(folder);
    for (const std::string& leftover : dead) {
        // Only a file of its own: never a folder or a link someone put there.
        struct stat info {};
        if (::lstat(leftover.c_str(), &info) == 0 && S_ISREG(info.st_mode))
            ::unlink(leftover.c_str());
    }
}

void WriteFileSafely(const std::string& path, std::string_view bytes) {
    RemoveSaveLeftovers(path);
    TemporaryFile file(path, bytes);
    file.replaceTarget();
    file.finish();
}

void WritePairSafely(const FileContent& first, const FileContent& second) {
    RemoveSaveLeftovers(first.path);
    RemoveSaveLeftovers(second.path);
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
