#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

namespace velmo::lsp {

// The server's own watch of folders (inotify): the files written, moved,
// created or deleted in them. For a client that does not watch files for
// the server.
class FolderWatch {
public:
    FolderWatch();
    ~FolderWatch();
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;

    // The descriptor to wait on for changes; -1 when the system gives none.
    int Descriptor() const { return fd_; }
    // Watches exactly these folders from now on.
    void Watch(const std::set<std::string>& folders);
    // The paths of the files that changed since the last call.
    std::vector<std::string> Changes();

private:
    int fd_ = -1;
    std::map<int, std::string> folders_; // by watch descriptor
};

} // namespace velmo::lsp
