/*
 * Takes a file's identity, size and modification time from a single stat call, without opening the
 * file.
 */
#include "core/Fingerprint.h"

#include <sys/stat.h>

namespace velmo {

FileFingerprint TakeFingerprint(const std::string& path) {
    struct stat info {};
    // Any other stat failure, such as a folder that may not be searched, gives the absent
    // fingerprint too.
    if (::stat(path.c_str(), &info) != 0 || S_ISDIR(info.st_mode))
        return {};
    FileFingerprint print;
    print.exists = true;
    print.device = static_cast<std::uint64_t>(info.st_dev);
    print.inode = static_cast<std::uint64_t>(info.st_ino);
    print.size = static_cast<std::uint64_t>(info.st_size);
    print.modifiedNs = static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 +
                       static_cast<std::int64_t>(info.st_mtim.tv_nsec);
    return print;
}

} // namespace velmo
