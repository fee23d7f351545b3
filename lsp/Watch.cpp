/*
 * Keeps inotify watches on a set of folders and reports the paths that changed in them. Watch
 * brings folders_ in line with the set asked for, and Changes uses that map to turn queued events
 * back into paths. The inotify descriptor is non-blocking and owned by the object; without one,
 * both methods do nothing.
 */
#include "lsp/Watch.h"

#include <cerrno>
#include <sys/inotify.h>
#include <unistd.h>

namespace velmo::lsp {

FolderWatch::FolderWatch() : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}

FolderWatch::~FolderWatch() {
    if (fd_ >= 0)
        ::close(fd_);
}

void FolderWatch::Watch(const std::set<std::string>& folders) {
    if (fd_ < 0)
        return;
    for (auto watched = folders_.begin(); watched != folders_.end();) {
        if (folders.count(watched->second)) {
            ++watched;
            continue;
        }
        // Events still queued for this descriptor find no folder in Changes and are skipped.
        inotify_rm_watch(fd_, watched->first);
        watched = folders_.erase(watched);
    }
    for (const std::string& folder : folders) {
        bool known = false;
        for (const auto& [descriptor, path] : folders_)
            known = known || path == folder;
        if (known)
            continue;
        const int descriptor =
            inotify_add_watch(fd_, folder.c_str(),
                              IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_CREATE | IN_DELETE |
                                  IN_ATTRIB | IN_ONLYDIR);
        // A folder that could not be added is not recorded, so the next Watch that asks for it
        // tries again.
        if (descriptor >= 0)
            folders_[descriptor] = folder;
    }
}

std::vector<std::string> FolderWatch::Changes() {
    std::vector<std::string> paths;
    if (fd_ < 0)
        return paths;
    alignas(inotify_event) char buffer[16384];
    for (;;) {
        const ssize_t got = ::read(fd_, buffer, sizeof buffer);
        // On an empty queue the non-blocking read fails instead of waiting, which ends the loop.
        if (got <= 0)
            break;
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            // Events vary in size: `len` bytes of name follow the fixed part.
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            const auto folder = folders_.find(event->wd);
            // The kernel sends this when a watch is gone, also because the folder was deleted.
            // Without its entry, a later Watch adds the folder anew.
            if (event->mask & IN_IGNORED) {
                if (folder != folders_.end())
                    folders_.erase(folder);
                continue;
            }
            // An event without a name is about the folder itself.
            if (folder == folders_.end() || event->len == 0)
                continue;
            std::string path = folder->second + "/" + event->name;
            bool known = false;
            for (const std::string& seen : paths)
                known = known || seen == path;
            // Creating and then writing a file queues several events but gives one path.
            if (!known)
                paths.push_back(std::move(path));
        }
    }
    return paths;
}

} // namespace velmo::lsp
