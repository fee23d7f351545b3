#pragma once

#include "core/Fingerprint.h"
#include "scan/EntityIndex.h"

#include <map>
#include <memory>
#include <optional>
#include <string>

namespace velmo::lsp {

// A map file as the pairs' checks use it: its entity index when it could be
// read, and what stands at its path on disk.
struct LoadedMap {
    std::string path;
    std::optional<EntityIndex> index; // nothing when absent or unreadable
    bool absent = false;              // no file stands at the path
    std::string failure;              // why it could not be read, when it could not
    FileFingerprint fingerprint;      // when it was read
};

// The maps the served pairs use, each read once however many pairs use it.
class MapStore {
public:
    // The map at `path`, read now when it is not held yet.
    std::shared_ptr<const LoadedMap> Get(const std::string& path);
    // Reads the map at `path` again when it is held and the file has changed
    // since it was read. True when it was read again.
    bool Refresh(const std::string& path);
    // Lets go of the maps no pair holds any more.
    void Prune();
    bool Holds(const std::string& path) const { return maps_.count(path) > 0; }

private:
    static void Read(LoadedMap& map);
    std::map<std::string, std::shared_ptr<LoadedMap>> maps_;
};

} // namespace velmo::lsp
