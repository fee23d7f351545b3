/*
 * Reads map files into entity indexes shared by path: Get reads on first use, Refresh reads again
 * when the fingerprint differs, and Prune drops entries whose one remaining owner is the store.
 */
#include "lsp/Maps.h"

#include "core/FileBytes.h"
#include "scan/MapReading.h"

namespace velmo::lsp {

void MapStore::Read(LoadedMap& map) {
    // Taken before the reading, so that a write during it can still show as a change later.
    map.fingerprint = TakeFingerprint(map.path);
    map.index.reset();
    map.absent = false;
    map.failure.clear();
    try {
        map.index = ReadMap(OpenFileForReading(map.path), map.path).TakeEntities();
    } catch (const OpenFailure& failure) {
        map.absent = failure.absent();
        map.failure = failure.what();
    } catch (const std::exception& failure) {
        map.failure = failure.what();
    }
}

std::shared_ptr<const LoadedMap> MapStore::Get(const std::string& path) {
    std::shared_ptr<LoadedMap>& held = maps_[path];
    if (!held) {
        held = std::make_shared<LoadedMap>();
        held->path = path;
        Read(*held);
    }
    return held;
}

bool MapStore::Refresh(const std::string& path) {
    const auto held = maps_.find(path);
    if (held == maps_.end() || TakeFingerprint(path) == held->second->fingerprint)
        return false;
    // Refills the object the pairs already hold, so they need no new pointer.
    Read(*held->second);
    return true;
}

void MapStore::Prune() {
    for (auto map = maps_.begin(); map != maps_.end();)
        map = map->second.use_count() == 1 ? maps_.erase(map) : std::next(map);
}

} // namespace velmo::lsp
