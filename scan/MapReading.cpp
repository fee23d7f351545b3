#include "scan/MapReading.h"

#include "core/ParallelTasks.h"

namespace velmo {

MapReading& MapReading::operator=(MapReading&& other) noexcept {
    if (finisher_.joinable())
        finisher_.join();
    lines = std::move(other.lines);
    entities_ = std::move(other.entities_);
    finisher_ = std::move(other.finisher_);
    return *this;
}

MapReading::~MapReading() {
    if (finisher_.joinable())
        finisher_.join();
}

MapReading ReadMap(const OpenedFile& file, const std::string& path, int threads) {
    const std::shared_ptr<const MapBytes> bytes = ReadMapBytes(file, path);
    MapObjectsWalk walk(bytes->Bytes());
    auto index = std::make_shared<EntityIndex::Parts>(bytes->Bytes(), MapObjectsWalk::kPartBytes);
    MapReading reading;
    // The index takes the parts in order as they are read, and goes on with
    // its tables while the lines are scanned. Then nothing reads the map
    // any more: its pages go.
    std::promise<EntityIndex> entities;
    reading.entities_ = entities.get_future();
    reading.finisher_ = std::thread([index, bytes, entities = std::move(entities)]() mutable {
        try {
            entities.set_value(index->Result());
        } catch (...) {
            entities.set_exception(std::current_exception());
        }
        bytes->ReleasePages();
    });
    RunPartedWorks({{walk.PartCount(), [&](std::size_t k) { walk.WalkPart(k); }, {}},
                    {index->PartCount(), [&](std::size_t k) { index->ReadPart(k); }, {}}},
                   threads);
    ThrowIfShrunk(*bytes, path);
    reading.lines = MapLines(bytes, std::make_shared<const MapObjects>(walk.Result()));
    return reading;
}

} // namespace velmo
