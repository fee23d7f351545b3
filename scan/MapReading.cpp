#include "scan/MapReading.h"

#include "core/ParallelTasks.h"

#include <memory>
#include <utility>

namespace velmo {

MapReading& MapReading::operator=(MapReading&& other) noexcept {
    if (finisher_.joinable())
        finisher_.join();
    lines = std::move(other.lines);
    entities_ = std::move(other.entities_);
    startIndex_ = std::move(other.startIndex_);
    other.startIndex_ = nullptr;
    finisher_ = std::move(other.finisher_);
    return *this;
}

MapReading::~MapReading() {
    if (finisher_.joinable())
        finisher_.join();
}

void MapReading::StartIndex() {
    if (startIndex_)
        finisher_ = std::thread(std::exchange(startIndex_, nullptr));
}

MapReading ReadMap(const OpenedFile& file, const std::string& path, int threads, IndexReading when,
                   std::function<void()> indexed) {
    const std::shared_ptr<const MapBytes> bytes = ReadMapBytes(file, path);
    MapObjectsWalk walk(bytes->Bytes());
    auto index = std::make_shared<EntityIndex::Parts>(bytes->Bytes(), MapObjectsWalk::kPartBytes);
    const bool after = when == IndexReading::AfterTheLines;
    MapReading reading;
    // Beside the lines, the index takes the parts in order as they are read,
    // and goes on with its tables while the lines are scanned. After them,
    // it reads the parts itself once started. Then nothing reads the map any
    // more: its pages go. (The promise is shared so that the work can wait
    // in a std::function.)
    const auto entities = std::make_shared<std::promise<EntityIndex>>();
    reading.entities_ = entities->get_future();
    auto finish = [index, bytes, after, threads, entities, indexed = std::move(indexed)] {
        try {
            if (after)
                RunTasks(index->PartCount(), threads, [&](std::size_t k) { index->ReadPart(k); });
            entities->set_value(index->Result());
        } catch (...) {
            entities->set_exception(std::current_exception());
        }
        bytes->ReleasePages();
        if (indexed)
            indexed();
    };
    std::vector<PartedWork> works{{walk.PartCount(), [&](std::size_t k) { walk.WalkPart(k); }, {}}};
    if (!after) {
        works.push_back({index->PartCount(), [&](std::size_t k) { index->ReadPart(k); }, {}});
        reading.finisher_ = std::thread(std::move(finish));
    }
    RunPartedWorks(works, threads);
    ThrowIfShrunk(*bytes, path);
    reading.lines = MapLines(bytes, std::make_shared<const MapObjects>(walk.Result()));
    if (after)
        reading.startIndex_ = std::move(finish);
    return reading;
}

} // namespace velmo
