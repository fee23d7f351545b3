/*
 * Reads maps while the window goes on answering. MapRoad works in stages on one reading: the
 * constructor fetches the lines, and the entities follow when asked for. BesideMapReading does the
 * whole reading on one thread and posts the outcome to its receiver's event loop.
 */
#include "app/MapRoad.h"

#include "app/MessagePump.h"
#include "core/FileBytes.h"
#include "scan/MapReading.h"

#include <QMetaObject>

#include <sys/stat.h>

namespace velmo {

MapRoad::MapRoad(const std::string& path, QObject* receiver, std::function<void()> entitiesReady)
    : path_(path), reading_(std::make_unique<MapReading>()) {
    const OpenedFile file = OpenFileForReading(path);
    std::function<void()> indexed;
    // The reading calls this from its own side; the queued call brings entitiesReady over to the
    // receiver's thread.
    if (receiver != nullptr && entitiesReady)
        indexed = [receiver, entitiesReady] {
            QMetaObject::invokeMethod(receiver, entitiesReady, Qt::QueuedConnection);
        };
    RunWhileAnswering([&] {
        *reading_ = ReadMap(file, path, 0, IndexReading::AfterTheLines, std::move(indexed));
    });
    // Held here before TakeLines() moves the lines away, since TakeEntities() still puts the bytes
    // into the map.
    bytes_ = reading_->lines.Storage();
}

MapRoad::~MapRoad() = default;

MapLines MapRoad::TakeLines() {
    return std::move(reading_->lines);
}

void MapRoad::StartEntities() {
    reading_->StartIndex();
}

std::shared_ptr<const PairMap> MapRoad::TakeEntities() {
    auto map = std::make_shared<PairMap>();
    map->path = path_;
    map->bytes = bytes_;
    RunWhileAnswering([&] {
        map->entities = reading_->TakeEntities();
        // The extended game's entity files beside the map, as for the map
        // beside a pair, and the names the checks look up, gathered here
        // while the window answers rather than at the first check.
        ReadCompanionEntities(*map);
        map->Names();
    });
    return map;
}

// The flag is shared with the posted call, which may be delivered after this object is gone.
BesideMapReading::BesideMapReading(std::string path, QObject* receiver, Done done, bool keepBytes)
    : path_(std::move(path)), wanted_(std::make_shared<bool>(true)) {
    thread_ =
        std::thread([path = path_, receiver, wanted = wanted_, done = std::move(done), keepBytes] {
            std::shared_ptr<const PairMap> map;
            // An exception leaving a thread's function would end the program, so it travels to
            // `done` as a value.
            std::exception_ptr failure;
            struct stat info {};
            if (::stat(path.c_str(), &info) == 0) {
                try {
                    map = ReadPairMap(path, keepBytes);
                } catch (...) {
                    failure = std::current_exception();
                }
            }
            QMetaObject::invokeMethod(
                receiver,
                [wanted, done, map, failure] {
                    if (*wanted)
                        done(map, failure);
                },
                Qt::QueuedConnection);
        });
}

BesideMapReading::~BesideMapReading() {
    *wanted_ = false;
    // Waits for the reading to end; a call already posted then finds the flag false and does
    // nothing.
    if (thread_.joinable())
        thread_.join();
}

} // namespace velmo
