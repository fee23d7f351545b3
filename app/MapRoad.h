#pragma once

#include "scan/MapLines.h"
#include "workspace/Workspace.h"

#include <QObject>

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace velmo {

class MapReading;

// The one road by which the windows read a map (Open Map, the loading
// dialog): its lines for the map scanner, read and walked on other threads
// while the window answers; then, once the scan has ended, its entities on
// threads of their own, as the map the workspace hands to the checks.
class MapRoad {
public:
    // Opens the map at `path` (a local path) and reads its lines while the
    // window answers. `entitiesReady`, when given, runs on `receiver`'s
    // thread once the entities have been read or failed after
    // StartEntities (the road's owner tells whether it still wants them).
    // Throws Failure when the map cannot be read.
    MapRoad(const std::string& path, QObject* receiver = nullptr,
            std::function<void()> entitiesReady = {});
    // Waits for a reading of the entities still going on.
    ~MapRoad();

    // The lines, once.
    MapLines TakeLines();
    // Starts reading the entities on threads of their own.
    void StartEntities();
    // The map with its entities and bytes, once: at once after
    // entitiesReady, otherwise once read (while the window answers). Throws
    // what failed.
    std::shared_ptr<const PairMap> TakeEntities();

private:
    std::string path_;
    std::unique_ptr<MapReading> reading_;
    std::shared_ptr<const MapBytes> bytes_;
};

// Reads the map that lies beside a pair, for the checks only, on a thread of
// its own; `done` runs on `receiver`'s thread with the map (null when no
// file is there) or what failed, unless this is let go of first.
class BesideMapReading {
public:
    using Done = std::function<void(std::shared_ptr<const PairMap>, std::exception_ptr)>;

    // With `keepBytes`, the map keeps its bytes (for the map view).
    BesideMapReading(std::string path, QObject* receiver, Done done, bool keepBytes = false);
    ~BesideMapReading();
    BesideMapReading(const BesideMapReading&) = delete;
    BesideMapReading& operator=(const BesideMapReading&) = delete;

    const std::string& path() const { return path_; }

private:
    std::string path_;
    std::shared_ptr<bool> wanted_;
    std::thread thread_;
};

} // namespace velmo
