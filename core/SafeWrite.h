#pragma once

#include <string>
#include <string_view>

namespace velmo {

// Safe writing: a file on disk is either its old content or the complete new
// one, never a part. The bytes go to a temporary file in the target's folder,
// are flushed to the disk, and the temporary file is then renamed over the
// target, keeping the old file's permissions. A symbolic link keeps pointing
// where it points, and the file it points to is replaced (or created, for a
// link to a file that does not exist yet).
//
// Failures throw Failure: `Cannot create file "<path>". <reason>` when a file
// cannot be created or replaced (a missing or read-only folder, a folder or a
// read-only file in the target's place), "Stream write error" when writing
// fails after the file was created (a full disk). No temporary file is left
// behind by a failure, and none stays open.
//
// A temporary file that gets a name is named "<target>.velmo-save-<pid>-
// <start>-<6 letters>", the pid and start time (in clock ticks since boot)
// of the process that writes it, so that a later write or open can tell the
// files that a killed writer left from those of one that still runs.

// Removes the temporary files that writers of the file at `path` (its
// links followed) left beside it and that are no longer running; never one
// of a running process, never a file of another name, never a folder or a
// link. Writing calls it first; Open calls it for the files it opens.
void RemoveSaveLeftovers(const std::string& path);

// Replaces the file at `path` with `bytes`.
void WriteFileSafely(const std::string& path, std::string_view bytes);

// One file of a pair to be written.
struct FileContent {
    std::string path;
    std::string_view bytes;
};

// Replaces both files as one: both new files are written completely first,
// then the two targets are replaced right after each other. A failure before
// that leaves both old files; an interruption leaves the old pair or the new
// pair, or, only between the two replacements, the new first file beside the
// old second one. When the second replacement fails, the first is undone
// where the file system allows it.
void WritePairSafely(const FileContent& first, const FileContent& second);

} // namespace velmo
