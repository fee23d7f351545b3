#pragma once

#include <cstdint>
#include <string>

namespace velmo {

// What a file looked like at one moment, enough to tell that it has changed
// since without reading it: which file stands at the path (device and inode,
// so a file replaced by a rename counts as changed), its size and its
// modification time in nanoseconds. A path where nothing or a folder stands
// has the fingerprint of an absent file.
struct FileFingerprint {
    bool exists = false;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t modifiedNs = 0;

    friend bool operator==(const FileFingerprint&, const FileFingerprint&) = default;
};

// The fingerprint of the file at `path` now (a symbolic link is followed).
FileFingerprint TakeFingerprint(const std::string& path);

} // namespace velmo
