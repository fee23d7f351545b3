#include "scan/MapReading.h"

#include "core/ParallelTasks.h"

namespace velmo {

MapReading ReadMap(const OpenedFile& file, const std::string& path, int threads) {
    const std::shared_ptr<const MapBytes> bytes = ReadMapBytes(file, path);
    MapObjectsWalk walk(bytes->Bytes());
    auto index = std::make_shared<EntityIndex::Parts>(bytes->Bytes(), MapObjectsWalk::kPartBytes);
    MapReading reading;
    // The index takes the parts in order as they are read, and goes on with
    // its tables while the lines are scanned. Then nothing reads the map
    // any more: its pages go.
    reading.entities_ = std::async(std::launch::async, [index, bytes] {
        EntityIndex entities = index->Result();
        bytes->ReleasePages();
        return entities;
    });
    RunPartedWorks({{walk.PartCount(), [&](std::size_t k) { walk.WalkPart(k); }, {}},
                    {index->PartCount(), [&](std::size_t k) { index->ReadPart(k); }, {}}},
                   threads);
    ThrowIfShrunk(*bytes, path);
    reading.lines = MapLines(bytes, std::make_shared<const MapObjects>(walk.Result()));
    return reading;
}

} // namespace velmo
